// The HIPERFACE DSL device against a scripted encoder behind the FPGA feedback
// module: registers, long messages and files, identification with the safety
// identity, parameter writes with their access levels, the multi-turn
// position, the temperature measurement and the status dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CStringCharBuf.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CHiperfaceDSLFeedback.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "ScopedLogCapture.h"
#include "ScriptedFpgaFeedback.h"

namespace {

using Command = ScriptedFpgaFeedback::Command;
using Response = ScriptedFpgaFeedback::Response;
using LongMessage = ScriptedFpgaFeedback::LongMessage;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t LONG = 0x2000000;
// Swapped parameter headers as sent: access level, position, user id write, reset.
constexpr std::uint32_t ACCESS_LEVEL = 0x041D;
constexpr std::uint32_t POSITION = 0x011D;
constexpr std::uint32_t USER_ID_WRITE = 0x0915;
constexpr std::uint32_t RESET = 0x0011;

Bytes BigEndian(std::uint32_t value)
{
    return {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}
Bytes HiperfaceDSLFeedbackText(const char* text) { return Bytes(text, text + std::strlen(text)); }

// Sets a setting for the length of a test.
class ScopedSetting
{
public:
    ScopedSetting(const char* name, const char* value) : m_name(name) { setenv(name, value, 1); }
    ~ScopedSetting() { unsetenv(m_name); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    const char* m_name;
};

class HiperfaceDSLFeedbackTest : public ::testing::Test
{
protected:
    // A rotary encoder with resolution 2^20 and range 4096.
    void Encoder(std::uint32_t resolution = 1U << 20, std::uint32_t range = 4096, std::uint16_t type = 0)
    {
        m_fpga.SetDslResource(0, 0x8178, Response{0, 0, BigEndian(resolution)});
        m_fpga.SetDslResource(0, 0x8278, Response{0, 0, BigEndian(range)});
        m_fpga.SetDslResource(0, 0x8074, Response{0, 0, {std::uint8_t(type >> 8), std::uint8_t(type)}});
        m_fpga.SetDslResource(0, 0x837C, Response{0, 0, HiperfaceDSLFeedbackText("EDS35-2A")});
        m_fpga.SetDslResource(2048, 0x837C, Response{0, 0, HiperfaceDSLFeedbackText("BCDEFGHI")});
        m_fpga.SetDslResource(4096, 0x8374, Response{0, 0, HiperfaceDSLFeedbackText("JK")});
        m_fpga.SetDslResource(0, 0x847C, Response{0, 0, HiperfaceDSLFeedbackText("12345678")});
        m_fpga.SetDslResource(2048, 0x8474, Response{0, 0, HiperfaceDSLFeedbackText("90")});
        m_fpga.SetDslResource(0, 0x0955, Response{0, 0, {0x00, 0x07}});
        m_fpga.SetDslRegister(0x0D, 0x12);
        m_fpga.SetDslRegister(0x0E, 0x34);
        m_fpga.SetDslRegister(0x0F, 0x56);
        Bytes file(512);
        for (std::size_t i = 0; i < file.size(); ++i) {
            file[i] = static_cast<std::uint8_t>(i);
        }
        m_fpga.SetDslFile("HALV-ID", Response{0, 0, file});
    }
    std::vector<Command> ModuleCommands() const
    {
        std::vector<Command> commands;
        for (const Command& command : m_fpga.Commands()) {
            if (command.first != 1) {
                commands.push_back(command);
            }
        }
        return commands;
    }
    std::vector<LongMessage> LongMessagesSince(std::size_t first) const
    {
        const auto& all = m_fpga.LongMessages();
        return std::vector<LongMessage>(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    }
    std::string Print(void (CHiperfaceDSLFeedback::*print)(CCharBuf&))
    {
        CStringCharBuf out(1024);
        (m_device.*print)(out);
        out.OnFull();
        return out.GetCollected();
    }

    ScopedLogCapture m_log;
    ScriptedFpgaFeedback m_fpga;
    CFeedbackUserParameters m_parameters{{-1, 46}};
    EncoderSafetyInfo m_safety;
    CHiperfaceDSLFeedback m_device{m_fpga.Feedback(), m_parameters, &m_safety};
};

TEST_F(HiperfaceDSLFeedbackTest, InitializeIdentifiesTheEncoderAndFillsTheSafetyIdentity)
{
    Encoder();
    m_fpga.SetDslRegister(0x63, 0x0A);
    ASSERT_TRUE(m_device.Initialize());
    EXPECT_TRUE(m_device.IsInitialized());
    EXPECT_EQ(ModuleCommands(), (std::vector<Command>{{45, 1}, {6, 46}, {7, 0x0C14}, {4, 0x7A000000}, {2, 0x400000},
                                                      {41, 1282}, {45, 0}}));
    // The status registers were cleared.
    EXPECT_EQ(m_fpga.GetDslRegister(0x63), 0);
    EXPECT_EQ(m_device.GetResolution(), 1U << 20);
    EXPECT_EQ(m_device.GetPositionResolution(), 1ULL << 32);
    EXPECT_EQ(m_device.GetUserId(), 7);
    EXPECT_EQ(m_device.GetEncoderId(), 0x123456U);
    EXPECT_TRUE(m_device.WasMemoryRead());
    EXPECT_EQ(m_device.GetImage()[1], 1);
    EXPECT_EQ(m_device.GetImage()[511], 255);

    EXPECT_EQ(m_safety.identity_valid, 1);
    EXPECT_EQ(m_safety.identity[0], 20);
    EXPECT_EQ(m_safety.identity[1], 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(&m_safety.identity[2]), "EDS35-2ABCDEFGHIJK");
    EXPECT_STREQ(reinterpret_cast<const char*>(&m_safety.identity[32]), "1234567890");

    // The seventh character '2' makes it SIL2; the safety file is not read
    // while its flag is clear: the only file opened is the motor memory.
    EXPECT_TRUE(m_device.IsSil2());
    std::size_t opened = 0;
    for (const LongMessage& message : m_fpga.LongMessages()) {
        opened += (message.word2 & 0xFFFFU) == 0x303D ? 1 : 0;
    }
    EXPECT_EQ(opened, 1U);
    EXPECT_EQ(m_safety.state, EncoderSafetyInfo::STATE_EMPTY);
    EXPECT_EQ(Print(&CHiperfaceDSLFeedback::PrintIdentity),
              "Safety: SIL2\r\nModel number: EDS35-2ABCDEFGHIJK\r\nSerial number: 1234567890\r\n"
              "Single-turn bits: 20\r\nMulti-turn bits: 12\r\nEncoder ID: 1193046\r\n");

    // A second initialisation finds its observer attached already.
    EXPECT_FALSE(m_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Error Failed observing feedback parameters"));
}

// A failing first step ends the initialisation in setup mode.
TEST_F(HiperfaceDSLFeedbackTest, ResetRequestFaultModeAndFailingFirstSteps)
{
    Encoder();
    m_fpga.SetDslRegister(0x60, 0x80);
    m_parameters.SetDslFaultMode(1);
    ASSERT_TRUE(m_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Debug Device reset start"));
    EXPECT_EQ(m_fpga.LongMessages().front(), (LongMessage{0, 0, RESET}));
    EXPECT_EQ(ModuleCommands()[5], (Command{41, 6146}));

    ScriptedFpgaFeedback failing_reset;
    CHiperfaceDSLFeedback reset_device(failing_reset.Feedback(), m_parameters, nullptr);
    failing_reset.SetDslRegister(0x60, 0x80);
    failing_reset.SetDslResource(0, RESET, Response{0, 0x04, {}});
    EXPECT_FALSE(reset_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Warning Failed to reset encoder (1)"));
    EXPECT_EQ(std::count(failing_reset.Commands().begin(), failing_reset.Commands().end(), Command{45, 0}), 0);

    ScriptedFpgaFeedback failing_st0;
    CHiperfaceDSLFeedback st0_device(failing_st0.Feedback(), m_parameters, nullptr);
    failing_st0.SetDslRegister(0x60, 0, 0x04);
    EXPECT_FALSE(st0_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Warning Error executing read of ST0"));
    EXPECT_EQ(std::count(failing_st0.Commands().begin(), failing_st0.Commands().end(), Command{45, 0}), 0);

    ScriptedFpgaFeedback failing_range;
    CHiperfaceDSLFeedback range_device(failing_range.Feedback(), m_parameters, nullptr);
    failing_range.SetDslResource(0, 0x8278, Response{0, 0x04, {}});
    EXPECT_FALSE(range_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Warning Failed to read range (1)"));
    EXPECT_EQ(std::count(failing_range.Commands().begin(), failing_range.Commands().end(), Command{45, 0}), 0);

    ScriptedFpgaFeedback failing_type;
    CHiperfaceDSLFeedback type_device(failing_type.Feedback(), m_parameters, nullptr);
    failing_type.Script(6, Response{0, 0x04, {}});
    EXPECT_FALSE(type_device.Initialize());
    EXPECT_TRUE(m_log.Contains("Info Failed initializing feedback 1"));
    EXPECT_EQ(failing_type.Commands(), (std::vector<Command>{{45, 1}, {6, 46}}));
}

TEST_F(HiperfaceDSLFeedbackTest, ZeroResolutionAndRangeGiveZeroBits)
{
    Encoder(0, 0);
    ASSERT_TRUE(m_device.Initialize());
    EXPECT_EQ(ModuleCommands()[2], (Command{7, 0}));
    EXPECT_EQ(m_device.GetResolution(), 1U);
}

TEST_F(HiperfaceDSLFeedbackTest, LinearEncoderSetsPitchesAndFollowsTheMotorPitch)
{
    // Resolution 1000 nm, range 2^24 signal periods.
    Encoder(1000, 1U << 24, 1);
    ASSERT_TRUE(m_device.Initialize());
    EXPECT_EQ(m_parameters.GetMechType().Value(), CFeedbackUserParameters::LINEAR);
    EXPECT_EQ(m_parameters.GetLinePitch(), 1000000U);
    // No axis uses the channel: 32 single-turn bits and count 0.
    EXPECT_EQ(ModuleCommands()[2], (Command{14, 0}));
    EXPECT_EQ(ModuleCommands()[3], (Command{7, 32}));
    EXPECT_EQ(m_device.GetResolution(), 1000U);

    m_parameters.SetUsedByAxis([] { return true; });
    std::uint64_t seen = 0;
    auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
        [&seen](std::uint64_t bits) { seen |= bits; });
    ASSERT_TRUE(m_parameters.AttachObserver(observer));
    const std::size_t before = ModuleCommands().size();
    m_parameters.SetMotorPitch(32000);
    const std::vector<Command> all = ModuleCommands();
    // 24 single-turn bits: 32000 * 2^8 * 1000 / 1000.
    EXPECT_EQ(std::vector<Command>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (std::vector<Command>{{45, 1}, {14, 8192000}, {7, 24}, {45, 0}}));
    EXPECT_NE(seen & CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED, 0U);
    EXPECT_EQ(m_device.GetPositionResolution(), (1000ULL << 32) / 32000);
}

TEST_F(HiperfaceDSLFeedbackTest, MultiturnPositionChecksTheRevolutionsAndWritesUnderAccessLevelFour)
{
    Encoder();
    ASSERT_TRUE(m_device.Initialize());
    struct Case
    {
        std::int32_t revolutions;
        bool is_signed;
        EStatus result;
    };
    const Case cases[] = {
        {2047, true, 0}, {2048, true, 3}, {-2048, true, 0}, {-2049, true, 3},
        {4095, false, 0}, {4096, false, 3}, {-1, false, 3}, {0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revolutions);
        EXPECT_EQ(m_device.SetMultiturnPosition(0, c.is_signed, c.revolutions), c.result);
    }
    EXPECT_TRUE(m_log.Contains("Error Number of revolutions 2048 too large for supported number of bits 12"));

    const ScopedSetting password("VRX_DSL_LEVEL4_PASSWORD", "0x2A");
    std::size_t first = m_fpga.LongMessages().size();
    EXPECT_EQ(m_device.SetMultiturnPosition(0x80000000ULL, false, 3), 0);
    EXPECT_EQ(LongMessagesSince(first),
              (std::vector<LongMessage>{{4, 42, ACCESS_LEVEL}, {0x380000, 0, POSITION}, {0, 0, ACCESS_LEVEL}}));
    // Negative revolutions are sign-extended and kept to 32 bits.
    first = m_fpga.LongMessages().size();
    EXPECT_EQ(m_device.SetMultiturnPosition(0x80000000ULL, true, -1), 0);
    EXPECT_EQ(LongMessagesSince(first)[1], (LongMessage{0xFFF80000U, 0, POSITION}));

    // A failing position write leaves setup mode without the level-0 write.
    m_fpga.SetDslResource(0, POSITION, Response{0, 0x04, {}});
    first = m_fpga.LongMessages().size();
    EXPECT_EQ(m_device.SetMultiturnPosition(0, false, 1), 1);
    EXPECT_EQ(LongMessagesSince(first).size(), 2U);
    EXPECT_EQ(m_fpga.Commands().back(), (Command{45, 0}));
    EXPECT_TRUE(m_log.Contains("Error Failed to set position (1)"));
}

TEST_F(HiperfaceDSLFeedbackTest, UserIdAndResetWriteTheirParameters)
{
    const ScopedSetting password("VRX_DSL_LEVEL3_PASSWORD", "305419896");
    EXPECT_EQ(m_device.SetUserId(5), 0);
    EXPECT_EQ(m_fpga.LongMessages(),
              (std::vector<LongMessage>{
                  {3, 305419896, ACCESS_LEVEL}, {0x500, 0, USER_ID_WRITE}, {0, 0, ACCESS_LEVEL}}));
    EXPECT_EQ(m_device.GetUserId(), 5);
    EXPECT_EQ(m_fpga.Commands().front(), (Command{45, 1}));
    EXPECT_EQ(m_fpga.Commands().back(), (Command{45, 0}));
    // The password is never logged.
    for (const std::string& line : m_log.Lines()) {
        EXPECT_EQ(line.find("305419896"), std::string::npos) << line;
    }

    const std::size_t first = m_fpga.LongMessages().size();
    EXPECT_EQ(m_device.ResetEncoder(), 0);
    EXPECT_EQ(LongMessagesSince(first), (std::vector<LongMessage>{{0, 0, RESET}}));

    m_fpga.Script(45, Response{0, 0x04, {}});
    EXPECT_EQ(m_device.ResetEncoder(), 1);
    EXPECT_TRUE(m_log.Contains("Warning Failed to get into Setupmode (1)"));
}

TEST_F(HiperfaceDSLFeedbackTest, FilesAndParameterAccess)
{
    std::vector<std::uint8_t> buffer(512);
    EXPECT_EQ(m_device.ReadFile("HALV-ID", buffer.data(), 512), 0);
    EXPECT_EQ(m_fpga.Commands().back(), (Command{2, 0x400000}));
    EXPECT_EQ(m_fpga.LongMessages().back(), (LongMessage{0x564C4148, 0x44492D, 0x303D}));
    EXPECT_EQ(m_device.ReadFile("HALVSAFE", buffer.data(), 32), 0);
    EXPECT_EQ(m_fpga.Commands().back(), (Command{2, 0x40000}));

    const std::size_t sent = m_fpga.Commands().size();
    EXPECT_EQ(m_device.ReadFile("ABCDEFGHI", buffer.data(), 32), 52);
    EXPECT_TRUE(m_log.Contains("Warning Invalid filename (ABCDEFGHI)"));
    EXPECT_EQ(m_fpga.Commands().size(), sent);
    m_fpga.SetDslFile("HALV-ID", Response{0, 0x04, {}});
    EXPECT_EQ(m_device.ReadFile("HALV-ID", buffer.data(), 512), 1);
    EXPECT_TRUE(m_log.Contains("Warning Fail to read the file (HALV-ID)"));

    EXPECT_EQ(m_device.ReadParameter(0x109, 3, buffer.data()), 1);
    EXPECT_TRUE(m_log.Contains("Warning Length is not valid (3)"));

    // A device parameter read inside setup mode: header 0x200 + 0x5000 + 0x800, swapped.
    m_fpga.SetDslResource(0, 0x005A, Response{0, 0, {1, 2, 3, 4}});
    std::uint8_t value[4] = {};
    EXPECT_EQ(m_device.ReadDeviceParameter(0x200, 4, value), 0);
    EXPECT_EQ(value[3], 4);
    EXPECT_EQ(m_fpga.Commands().back(), (Command{45, 0}));
    EXPECT_EQ(m_device.WriteDeviceParameter(0x200, 4, 9, 0), 0);
    EXPECT_EQ(m_fpga.LongMessages().back(), (LongMessage{9, 0, 0x001A}));
}

TEST_F(HiperfaceDSLFeedbackTest, StatusRegisterDump)
{
    m_fpga.SetDslRegister(0x63, 0x0A);
    m_fpga.SetDslRegister(0x67, 0xFF);
    m_fpga.SetDslRegister(0x65, 0, 0x04);
    EXPECT_EQ(Print(&CHiperfaceDSLFeedback::PrintStatusRegisters),
              "ENC_ST0: 0x0\r\nENC_ST1: 0x0\r\nENC_ST2: 0x0\r\nENC_ST3: 0xA\r\nENC_ST4: 0x0\r\n"
              "Error reading register ENC_ST5\r\nENC_ST6: 0x0\r\nENC_ST7: 0xFF\r\n");
}

TEST_F(HiperfaceDSLFeedbackTest, EncoderTemperatureMeasurement)
{
    // Nothing is measured before the device is initialised.
    m_device.MeasureEncoderTemperature();
    EXPECT_TRUE(m_fpga.Commands().empty());
    Encoder();
    ASSERT_TRUE(m_device.Initialize());
    const std::size_t before = ModuleCommands().size();

    m_fpga.SetDslRegister(0x28, 0xD4);  // 0x54 with the top bit set
    m_fpga.SetRegister(44, 0x00003412);
    m_device.MeasureEncoderTemperature();
    EXPECT_EQ(m_device.GetEncoderTemperature(), 0x1234 * 100);
    // The end state never came: the measurement still runs.
    EXPECT_FALSE(m_device.IsEncoderTemperatureIdle());
    EXPECT_TRUE(m_device.IsEncoderTemperatureReady());

    m_fpga.SetDslRegister(0x28, 0x5A);
    m_device.MeasureEncoderTemperature();
    EXPECT_EQ(m_device.GetEncoderTemperature(), 0);
    EXPECT_TRUE(m_device.IsEncoderTemperatureIdle());
    EXPECT_FALSE(m_device.IsEncoderTemperatureReady());
    const std::vector<Command> all = ModuleCommands();
    EXPECT_EQ(std::vector<Command>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              (std::vector<Command>{{4, 0x54C10000}, {4, 0x7A000000}}));

    std::uint32_t value = 0;
    bool valid = false;
    bool supported = false;
    m_fpga.SetRegister(44, 0x11223344);
    m_device.ReadMotorTemperature(value, valid, supported);
    EXPECT_EQ(value, 0x44332211U);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(supported);
}

}  // namespace
