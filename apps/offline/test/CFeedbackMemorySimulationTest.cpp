#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CFeedbackMemorySimulation.h"
#include "CFpga_offline.h"
#include "CMotorDataFile.h"

namespace {

using offline::CFeedbackMemorySimulation;

constexpr std::uint32_t STATUS = 0x2418;
constexpr std::uint32_t COMMAND = 0x2424;
constexpr std::uint32_t ARGUMENT = 0x2428;
constexpr std::uint32_t WINDOW = 0x2800;

class CFeedbackMemorySimulationTest : public ::testing::Test
{
protected:
    // The drive's selection: channel 1 selects `m_selected_on_1`, the others
    // the automatic search.
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.Attach(&Gp(), [this](std::uint16_t channel) {
            return channel == 1 ? m_selected_on_1 : std::int16_t{-1};
        }));
    }

    CFpgaGeneralPurposeFake& Gp() { return m_fpga->GeneralPurpose(); }
    std::uint8_t WindowByte(std::uint32_t module, std::uint32_t offset)
    {
        return Gp().Read8(module * 0x40000 + WINDOW + offset);
    }
    // The drive's side: argument, then command, in the channel's module.
    void Request(std::uint32_t module, std::uint32_t argument, std::uint32_t command)
    {
        Gp().Write32(module * 0x40000 + ARGUMENT, argument);
        Gp().Write32(module * 0x40000 + COMMAND, command);
    }
    // Fills the first window of a module with a non-zero pattern.
    void Dirty(std::uint32_t module)
    {
        for (std::uint32_t offset = 0; offset < 256; offset += 4) {
            Gp().SimWrite32(module * 0x40000 + WINDOW + offset, 0xA5A5A5A5);
        }
    }

    std::unique_ptr<vrx_offline::CFpga> m_fpga = std::make_unique<vrx_offline::CFpga>();
    CFeedbackMemorySimulation m_sim;
    std::int16_t m_selected_on_1 = -1;
};

// The image the SFD device builds from the window: bytes 0 to 127 stay 0xFF,
// the window's 384 bytes follow with the two bytes of each 16-bit half swapped.
std::vector<std::uint8_t> SfdImage(CFpgaGeneralPurposeFake& gp)
{
    std::vector<std::uint8_t> image(512, 0xFF);
    for (std::uint32_t offset = 0; offset < 384; ++offset) {
        image[128 + (offset ^ 1u)] = gp.Read8(WINDOW + offset);
    }
    return image;
}

std::vector<std::uint8_t> DslImage(CFpgaGeneralPurposeFake& gp)
{
    std::vector<std::uint8_t> image(512);
    for (std::uint32_t offset = 0; offset < 512; ++offset) {
        image[offset] = gp.Read8(WINDOW + offset);
    }
    return image;
}

TEST_F(CFeedbackMemorySimulationTest, SmartFeedbackMemoryReadOfMatchingType)
{
    Gp().SimWrite32(STATUS, 0x55);
    Dirty(0);
    Request(0, 45, 6);
    EXPECT_EQ(Gp().Read32(STATUS), 0u);
    // The version (4) and its complement, swapped into image bytes 0x80, 0x81.
    EXPECT_EQ(WindowByte(0, 0), 0xFB);
    EXPECT_EQ(WindowByte(0, 1), 0x04);
    const std::vector<std::uint8_t> image = SfdImage(Gp());
    const auto expected = CFeedbackMemorySimulation::BuildMotorImage(4);
    EXPECT_TRUE(std::equal(image.begin() + 128, image.end(), expected.begin() + 128));
}

TEST_F(CFeedbackMemorySimulationTest, ArgumentOfAnotherTypeAnswersStatus8AndKeepsTheWindow)
{
    Dirty(0);
    Request(0, 30, 6);
    EXPECT_EQ(Gp().Read32(STATUS), 8u);
    EXPECT_EQ(WindowByte(0, 0), 0xA5);
}

// The ideal and the block-model feedbacks set the FPGA's own encoder (63),
// which answers on a channel whose selection names one of them, whatever
// encoder the channel has, and nowhere else: an automatic search does not
// stop on it.
TEST_F(CFeedbackMemorySimulationTest, TheFpgaIdealEncoderAnswersWhereItIsSelected)
{
    struct Case
    {
        std::int16_t selected;
        std::uint32_t status;
    };
    for (std::int16_t type : {std::int16_t{45}, std::int16_t{1}, std::int16_t{30}}) {
        for (const Case c : {Case{63, 0}, Case{57, 0}, Case{61, 0}, Case{-1, 8}, Case{62, 8}, Case{45, 8}}) {
            SCOPED_TRACE(std::to_string(type) + " selected " + std::to_string(c.selected));
            ASSERT_EQ(m_sim.SetIdentified(1, type), 0);
            m_selected_on_1 = c.selected;
            Gp().SimWrite32(STATUS, 8);
            Request(0, 63, 6);
            EXPECT_EQ(Gp().Read32(STATUS), c.status);
        }
    }
    // Channel 2 searches: its ideal encoder stays silent.
    m_selected_on_1 = 63;
    Request(1, 63, 6);
    EXPECT_EQ(Gp().Read32(0x40000 + STATUS), 8u);
}

TEST_F(CFeedbackMemorySimulationTest, ArgumentZeroOrOneSkipsTheTypeCheck)
{
    for (std::uint32_t argument : {0u, 1u, 0x10000u}) {
        SCOPED_TRACE(argument);
        Dirty(1);
        Request(1, argument, 6);
        EXPECT_EQ(Gp().Read32(0x40000 + STATUS), 0u);
        EXPECT_EQ(WindowByte(1, 0), 0xFB);
        EXPECT_EQ(WindowByte(1, 1), 0x04);
    }
}

// The SFD and HIPERFACE DSL memories decode, in every memory version, into the
// simulated motor with a valid checksum.
TEST_F(CFeedbackMemorySimulationTest, MotorMemoryDecodesIntoTheSimulatedMotor)
{
    for (std::int16_t type : {std::int16_t{41}, std::int16_t{45}, std::int16_t{46}}) {
        for (std::uint8_t version = 1; version <= 4; ++version) {
            SCOPED_TRACE(testing::Message() << "type " << type << " version " << int{version});
            ASSERT_EQ(m_sim.SetIdentified(1, type), 0);
            ASSERT_EQ(m_sim.SetMemoryVersion(1, version), 0);
            Dirty(0);
            Request(0, static_cast<std::uint32_t>(type), 6);
            if (type == 46) {
                // The device reads the memory as a file (command 2), after its
                // long messages have used the window.
                Dirty(0);
                Request(0, 0x400000, 2);
            }
            const std::vector<std::uint8_t> image = type == 46 ? DslImage(Gp()) : SfdImage(Gp());
            CMotorDataFile file;
            file.SetLayout(CMotorDataFile::SFD_LAYOUT);
            ASSERT_EQ(file.Decode(image.size(), image.data(), false), 0);
            EXPECT_EQ(file.GetMemoryVersion().Value(), version);
            std::string name;
            EXPECT_EQ(file.GetMotorName(name), 0);
            EXPECT_EQ(name, "VSM230-30-8P");
            EXPECT_EQ(file.GetPoles().Value(), 8);
            EXPECT_EQ(file.GetPeakCurrent().Value(), 9000u);
            EXPECT_EQ(file.GetContinuousCurrent().Value(), 3000u);
            EXPECT_EQ(file.GetTorqueConstant().Value(), 500u);
            EXPECT_EQ(file.GetBackEmfConstant().Value(), 30270u);
            EXPECT_EQ(file.GetInertia().Value(), 750u);
            EXPECT_EQ(file.GetResistance().Value(), 3500u);
            EXPECT_EQ(file.GetQAxisInductance().Value(), 12023u);
            EXPECT_EQ(file.GetDAxisInductance().Value(), 12023u);
            EXPECT_EQ(file.GetCoilThermalConstant().Value(), version < 2 ? 15678u : 15625u);
            if (version >= 2) {
                EXPECT_EQ(file.GetMaxSpeed().Value(), 5120);
                EXPECT_EQ(file.GetMaxVoltage().Value(), 480);
                EXPECT_EQ(file.GetBrakeCharacteristics().Value(), 0);
            }
            if (version >= 3) {
                EXPECT_EQ(file.GetMotorType().Value(), 0);
                EXPECT_EQ(file.GetQAxisSaturationCurrent().Value(), 18000);
                EXPECT_EQ(file.GetMaxDAxisCurrent().Value(), 9000);
                EXPECT_EQ(file.GetThermalSensorType().Value(), 0);
                EXPECT_EQ(file.GetThermalSensorFaultThreshold().Value(), 1600u);
            } else {
                EXPECT_EQ(file.GetThermalSensorFaultThreshold().Value(), 1571u);
            }
        }
    }
}

TEST_F(CFeedbackMemorySimulationTest, EnDatAnswers)
{
    ASSERT_EQ(m_sim.SetIdentified(1, 31), 0);
    ASSERT_EQ(m_sim.SetMemoryVersion(1, 2), 0);

    Request(0, 31, 6);
    EXPECT_EQ(WindowByte(0, 0x80), 0x02);
    EXPECT_EQ(WindowByte(0, 0x81), 0xFD);

    Dirty(0);
    Request(0, 0xA30504, 2);
    EXPECT_EQ(Gp().Read32(WINDOW), 0x400u);
    EXPECT_EQ(WindowByte(0, 4), 0xA5) << "only the first word is written";

    Request(0, 0x123456, 2);
    EXPECT_EQ(Gp().Read32(WINDOW), 0u);

    struct Case
    {
        std::uint32_t argument;
        std::uint32_t offset;
        std::uint8_t byte;
    };
    const Case parameterAnswers[] = {
        {0xA10F04, 0x15, 0xC0},
        {0xA30F00, 0x0A, 0x08},
        {0xA50F00, 0x1E, 0x08},
    };
    for (const auto& c : parameterAnswers) {
        SCOPED_TRACE(c.argument);
        Dirty(0);
        Request(0, c.argument, 2);
        int nonZero = 0;
        for (std::uint32_t offset = 0; offset < 256; ++offset) {
            nonZero += WindowByte(0, offset) != 0 ? 1 : 0;
        }
        EXPECT_EQ(WindowByte(0, c.offset), c.byte);
        EXPECT_EQ(nonZero, c.argument == 0xA50F00 ? 2 : 1);
    }
    EXPECT_EQ(WindowByte(0, 0x1F), 0xC0);

    Dirty(0);
    Request(0, 0xA9FF40, 2);
    EXPECT_EQ(WindowByte(0, 0x80), 0x02);
    EXPECT_EQ(WindowByte(0, 0), 0x00);
}

TEST_F(CFeedbackMemorySimulationTest, AnyOtherWriteOfAChannelClearsItsStatus)
{
    Gp().SimWrite32(0x80000 + STATUS, 8);
    Gp().Write32(0x80000 + 0x100, 1);
    EXPECT_EQ(Gp().Read32(0x80000 + STATUS), 0u);

    Gp().SimWrite32(0x80000 + STATUS, 8);
    Gp().Write16(0x80000 + 0x100, 1);  // only 32-bit writes are handled
    EXPECT_EQ(Gp().Read32(0x80000 + STATUS), 8u);
}

TEST_F(CFeedbackMemorySimulationTest, ModulesWithoutChannelAreLeftAlone)
{
    Gp().SimWrite32(0x140000 + STATUS, 8);
    Request(5, 45, 6);
    EXPECT_EQ(Gp().Read32(0x140000 + STATUS), 8u);
    EXPECT_EQ(Gp().Read32(0x140000 + WINDOW), 0u);
}

TEST_F(CFeedbackMemorySimulationTest, ChannelsWithoutMemoryOnlyClearStatus)
{
    Gp().SimWrite32(0x80000 + STATUS, 3);
    Request(2, 1, 6);  // channel 3 defaults to "No Encoder"
    EXPECT_EQ(Gp().Read32(0x80000 + STATUS), 0u);
    EXPECT_EQ(Gp().Read32(0x80000 + WINDOW), 0u);
}

TEST_F(CFeedbackMemorySimulationTest, DetachedSimulationIgnoresWrites)
{
    m_sim.Detach();
    Gp().SimWrite32(STATUS, 8);
    Request(0, 45, 6);
    EXPECT_EQ(Gp().Read32(STATUS), 8u);
}

TEST(CFeedbackMemorySimulationSettingsTest, DefaultsAndIndexChecks)
{
    CFeedbackMemorySimulation sim;
    const std::int16_t defaults[] = {45, 45, 1, 1, 1};
    for (std::uint16_t id = 1; id <= 5; ++id) {
        EXPECT_EQ(sim.GetIdentified(id).Value(), defaults[id - 1]);
        EXPECT_EQ(sim.GetMemoryVersion(id).Value(), 4);
    }
    EXPECT_EQ(sim.GetIdentified(0).GetStatus(), 60);
    EXPECT_EQ(sim.GetMemoryVersion(6).GetStatus(), 60);
    EXPECT_EQ(sim.SetIdentified(6, 45), 60);
    EXPECT_EQ(sim.SetMemoryVersion(0, 1), 60);
    EXPECT_EQ(sim.SetIdentified(2, 46), 0);
    EXPECT_EQ(sim.GetIdentified(2).Value(), 46);
    EXPECT_EQ(sim.SetIdentified(2, 32), 3) << "not a simulated feedback type";
    EXPECT_EQ(sim.SetMemoryVersion(2, 5), 3);
    EXPECT_EQ(sim.GetIdentified(2).Value(), 46);
    EXPECT_EQ(sim.GetMemoryVersion(2).Value(), 4);
    EXPECT_THROW(sim.Attach(nullptr), AssertException);
}

}  // namespace
