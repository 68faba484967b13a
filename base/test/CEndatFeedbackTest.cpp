// The EnDat device against a scripted FPGA feedback module whose EnDat memory
// answers by (area, word): memory access bounds, the parameter block and its
// checksum, position bits and every kind of resolution, the OEM image, the
// safety block with the short recovery time, and the prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CStringCharBuf.h"
#include "Feedback/CEndatFeedback.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Feedback/FeedbackType.h"
#include "ScopedLogCapture.h"
#include "ScriptedFpgaFeedback.h"

namespace {

using Command = ScriptedFpgaFeedback::Command;

constexpr std::uint8_t kA1 = 0xA1;
constexpr std::uint8_t kA3 = 0xA3;
constexpr std::uint8_t kA5 = 0xA5;
constexpr std::uint8_t kA7 = 0xA7;
constexpr std::uint8_t kB9 = 0xB9;
constexpr std::uint8_t kBD = 0xBD;

// Word 10 of a single-turn rotary encoder and of an absolute linear one.
constexpr std::uint16_t kRotaryModel = 0xC000;
constexpr std::uint16_t kLinearModel = 0x6000;
// Word 33: EnDat 2.2, and EnDat 2.2 with functional safety.
constexpr std::uint16_t kEndat22 = 0x1;
constexpr std::uint16_t kEndat22Safety = 0x5;

class EndatFeedbackTest : public ::testing::Test
{
protected:
    // Puts a parameter block with its checksum into the encoder memory.
    void SetParameters(const std::map<std::size_t, std::uint16_t>& words)
    {
        std::uint16_t block[44] = {};
        for (const auto& [index, value] : words) {
            block[index] = value;
        }
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 43; ++i) {
            sum = static_cast<std::uint16_t>(sum + block[i]);
        }
        block[43] = sum;
        for (std::size_t i = 0; i < 44; ++i) {
            const std::uint8_t area = i < 12 ? kA1 : i < 28 ? kA3 : kA5;
            const std::size_t word = i < 12 ? i + 4 : i < 28 ? i - 12 : i - 28;
            m_fpga.SetEndatWord(area, static_cast<std::uint8_t>(word), block[i]);
        }
    }
    CEndatFeedback& Make(std::int16_t type, std::uint8_t format = 1)
    {
        m_device = std::make_unique<CEndatFeedback>(m_fpga.Feedback(), type, m_user, &m_safety, format);
        return *m_device;
    }
    std::vector<std::uint32_t> DataOf(std::uint32_t command) const
    {
        std::vector<std::uint32_t> data;
        for (const Command& c : m_fpga.Commands()) {
            if (c.first == command) {
                data.push_back(c.second);
            }
        }
        return data;
    }
    std::vector<Command> CommandsExcept(std::uint32_t command) const
    {
        std::vector<Command> commands;
        for (const Command& c : m_fpga.Commands()) {
            if (c.first != command) {
                commands.push_back(c);
            }
        }
        return commands;
    }
    // The commands sent since the mark.
    std::vector<Command> Since(std::size_t mark) const
    {
        return {m_fpga.Commands().begin() + static_cast<std::ptrdiff_t>(mark), m_fpga.Commands().end()};
    }
    std::string Identity()
    {
        CStringCharBuf out(256);
        m_device->PrintIdentity(out);
        out.OnFull();
        return out.GetCollected();
    }

    ScriptedFpgaFeedback m_fpga;
    CFeedbackUserParameters m_user{{FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, 30, 31}};
    EncoderSafetyInfo m_safety;
    // Declared last: the device leaves the user parameters' observers first.
    std::unique_ptr<CEndatFeedback> m_device;
};

TEST_F(EndatFeedbackTest, MemoryAccessStaysInsideTheAreaAndPacksTwoWordsPerWrite)
{
    ScopedLogCapture log;
    CEndatFeedback& device = Make(31);
    std::uint8_t bytes[256] = {};
    EXPECT_EQ(device.ReadEndatMemory(kA1, 250, bytes, 14), 3);
    EXPECT_TRUE(log.Contains("Warning Failed to get end offset (3)"));
    EXPECT_EQ(device.ReadEndatMemory(kA1, 4, bytes, 3), 3);
    EXPECT_EQ(device.ReadEndatMemory(kA1, 4, bytes, 0), 3);
    EXPECT_TRUE(m_fpga.Commands().empty());

    m_fpga.SetEndatWord(kA1, 4, 0x1234);
    m_fpga.SetEndatWord(kA1, 15, 0xBEEF);
    EXPECT_EQ(device.ReadEndatMemory(kA1, 4, bytes, 24), 0);
    EXPECT_EQ(m_fpga.Commands().back(), (Command{2, 0xA10F04}));
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[22], 0xEF);
    EXPECT_EQ(bytes[23], 0xBE);
    EXPECT_EQ(device.ReadEndatMemory(kA1, 250, bytes, 12), 0) << "word 255 is the last";

    const std::uint16_t words[3] = {0x1111, 0x2222, 0x3333};
    EXPECT_EQ(device.WriteEndatMemory(kBD, 254, words, 3), 3);
    EXPECT_EQ(device.WriteEndatMemory(kBD, 10, words, 0), 3);
    EXPECT_EQ(device.WriteEndatMemory(kBD, 10, words, 3), 0);
    EXPECT_EQ(m_fpga.Commands().back(), (Command{3, 0xBD0C0A}));
    EXPECT_EQ(m_fpga.GetEndatWord(kBD, 10), 0x1111);
    EXPECT_EQ(m_fpga.GetEndatWord(kBD, 11), 0x2222);
    EXPECT_EQ(m_fpga.GetEndatWord(kBD, 12), 0x3333);
}

// A failed read of the parameter block ends the initialisation in setup
// mode.
TEST_F(EndatFeedbackTest, ParameterBlockFailuresStayInSetupMode)
{
    struct Case
    {
        std::uint8_t failing_area;
        bool bad_checksum;
        const char* log;
    };
    const Case cases[] = {
        {kA1, false, "Warning Failed to read Parameters_Of_The_Encoder_Manufacturer_Part_1 (1)"},
        {kA3, false, "Warning Failed to read Parameters_Of_The_Encoder_Manufacturer_Part_2 (1)"},
        {kA5, false, "Warning Failed to read Parameters_Of_The_Encoder_Manufacturer_Part_3 (1)"},
        {0, true, "Invalid parameters of encoder checksum. expected: 49160 calculated: 49161"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        SetParameters({{10, kRotaryModel}, {17, 8}});
        m_fpga.SetEndatWord(kA1, 5, c.bad_checksum ? 1 : 0);
        if (c.failing_area != 0) {
            m_fpga.FailEndatWord(c.failing_area, 5, 0x4);
        }
        ScopedLogCapture log;
        CEndatFeedback& device = Make(31);
        EXPECT_FALSE(device.Initialize());
        EXPECT_TRUE(log.Contains(c.log));
        EXPECT_TRUE(log.Contains(c.bad_checksum ? "Info Failed to read encoder parameters 3"
                                                : "Info Failed to read encoder parameters 1"));
        EXPECT_EQ(std::count(m_fpga.Commands().begin(), m_fpga.Commands().end(), Command{45, 0}), 0);
        m_device.reset();
        m_fpga.FailEndatWord(c.failing_area, 5, 0);
    }
}

// A rotary EnDat 2.1 encoder with 8192 steps and 4096 revolutions.
TEST_F(EndatFeedbackTest, DigitalRotaryInitializationSequenceAndIdentity)
{
    SetParameters({{10, kRotaryModel},
                   {16, 8192},
                   {13, 4096},
                   {20, 0x4142},
                   {21, 0xD687},  // 1234567 = 0x12D687
                   {22, 0x0012},
                   {23, 0x3958},  // 'X', then the low byte of the number 57
                   {25, 0x5300},  // 'S'
                   {36, 0x3231}});
    m_fpga.SetEndatWord(kB9, 3, 0x0102);
    ScopedLogCapture log;
    CEndatFeedback& device = Make(31);
    ASSERT_TRUE(device.Initialize());
    EXPECT_EQ(m_fpga.Commands(), (std::vector<Command>{{45, 1},
                                                        {6, 31},
                                                        {2, 0xA10F04},
                                                        {2, 0xA30F00},
                                                        {2, 0xA50F00},
                                                        {2, 0xB90303},
                                                        {7, 0x0C0D},
                                                        {2, 0xA9FF40},
                                                        {2, 0xAB3F00},
                                                        {0, 1},
                                                        {45, 0}}));
    EXPECT_EQ(m_user.GetMechType().Value(), CFeedbackUserParameters::ROTARY);
    EXPECT_EQ(device.GetResolution(), 8192U);
    EXPECT_EQ(device.GetPositionResolution(), 1ULL << 32);
    EXPECT_EQ(device.GetSingleturnBits(), 13);
    EXPECT_EQ(device.GetMultiturnBits(), 12);
    EXPECT_EQ(device.GetInitFunction(), 0x0102);
    EXPECT_TRUE(device.WasMemoryRead());
    EXPECT_EQ(Identity(), "Safety: None\r\n"
                          "Encoder model: 12 (Single turn rotary)\r\n"
                          "Model number: 1234567-AB\r\n"
                          "Serial number: S-57-X\r\n"
                          "Cycles per rev.: 8192\r\n"
                          "Single-turn bits: 13\r\n"
                          "Multi-turn bits: 12\r\n"
                          "EnDat protocol: 2.1\r\n"
                          "Ordering designation: EnDat21\r\n");

    // Steps that are no power of two round up; 0 fails.
    struct Case
    {
        std::uint16_t steps;
        std::uint16_t revolutions;
        std::uint32_t bits;
    };
    for (const Case& c : {Case{3000, 0, 0x0C}, Case{1, 1, 0x00}, Case{0x8000, 3, 0x020F}}) {
        SCOPED_TRACE(c.steps);
        SetParameters({{10, kRotaryModel}, {16, c.steps}, {13, c.revolutions}});
        ASSERT_TRUE(Make(31).Initialize());
        EXPECT_EQ(DataOf(7).back(), c.bits);
    }
    SetParameters({{10, kRotaryModel}, {16, 0}});
    EXPECT_FALSE(Make(31).Initialize());
    EXPECT_TRUE(log.Contains("Warning Single turn resolution was not power of two (0)"));
    EXPECT_TRUE(log.Contains("Info Failed to set position bits 1"));
    EXPECT_NE(m_fpga.Commands().back(), (Command{45, 0}));  // still in setup mode
}

TEST_F(EndatFeedbackTest, AnalogRotaryResolutionFollowsTheFormatFlag)
{
    for (const std::uint8_t format : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(format));
        SetParameters({{10, kRotaryModel}, {11, 2048}, {16, 0}, {17, 1}});
        CEndatFeedback& device = Make(30, format);
        ASSERT_TRUE(device.Initialize());
        const std::uint32_t value = format == 0 ? 524288 : 2048;
        EXPECT_EQ(DataOf(47).back(), format);
        EXPECT_EQ(DataOf(43).back(), value);
        EXPECT_EQ(DataOf(7).back(), 16U);
        EXPECT_EQ(device.GetResolution(), std::uint64_t{value} << 24);
    }
    // A failing resolution command stops the initialisation.
    ScopedLogCapture log;
    m_fpga.Script(43, ScriptedFpgaFeedback::Response{0, 0x4, {}});
    EXPECT_FALSE(Make(30).Initialize());
    EXPECT_TRUE(log.Contains("Warning Failed to set FB Resolution (1)"));
    EXPECT_TRUE(log.Contains("Info Failed to set resolution 1"));
    EXPECT_EQ(m_fpga.Commands().back(), (Command{43, 2048}));  // still in setup mode
}

TEST_F(EndatFeedbackTest, OrderingDesignationDecidesForAnalogSignals)
{
    struct Case
    {
        std::uint16_t word;
        std::int16_t type;
        bool initialized;
        const char* printed;
    };
    const Case cases[] = {
        {0x3231, 30, false, nullptr},
        {0x3231, 31, true, "Ordering designation: EnDat21\r\n"},
        {0x3005, 30, true, "Ordering designation: EnDat0\x05\r\n"},
        {0xFFFF, 30, true, "Ordering designation: none\r\n"},
        {0, 31, true, "Ordering designation: none\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        SCOPED_TRACE(c.type);
        SetParameters({{10, kRotaryModel}, {16, 1024}, {36, c.word}});
        ScopedLogCapture log;
        CEndatFeedback& device = Make(c.type);
        EXPECT_EQ(device.Initialize(), c.initialized);
        EXPECT_EQ(log.Contains("Info Analog signals not supported"), !c.initialized);
        // Refused analog signals leave the module in setup mode.
        EXPECT_EQ(m_fpga.Commands().back() == (Command{45, 0}), c.initialized);
        if (c.printed != nullptr) {
            EXPECT_NE(Identity().find(c.printed), std::string::npos) << Identity();
        }
    }
}

// A linear encoder: word 10 below 0x7000, no OEM image, resolution from the
// measuring step and the motor pitch.
TEST_F(EndatFeedbackTest, LinearResolutionWithAndWithoutAnAxis)
{
    bool used = false;
    m_user.SetUsedByAxis([&used] { return used; });
    SetParameters({{9, 24}, {10, kLinearModel}, {16, 50}});
    CEndatFeedback& device = Make(31);
    ASSERT_TRUE(device.Initialize());
    EXPECT_EQ(m_user.GetMechType().Value(), CFeedbackUserParameters::LINEAR);
    EXPECT_EQ(DataOf(7).back(), 24U);
    EXPECT_EQ(DataOf(14).back(), 0U) << "no axis uses the channel";
    EXPECT_TRUE(DataOf(43).empty());
    EXPECT_FALSE(device.WasMemoryRead());
    EXPECT_EQ(device.GetResolution(), 20000U);
    EXPECT_EQ(device.GetPositionResolution(), 20000U);
    EXPECT_NE(Identity().find("Encoder model: 6 (Absolute linear with cycle coding)\r\n"), std::string::npos);

    // 32000 um pitch / 50 nm step = 640000 steps, 8 bits below 32.
    used = true;
    EXPECT_EQ(device.GetPositionResolution(), (1000ULL << 32) / 32000U);
    m_user.SetMotorPitch(32000);
    EXPECT_EQ(DataOf(14).back(), 640000U * 256U);

    // Type 30 also sends the offset, and without an axis its count comes
    // from the signal periods.
    used = false;
    SetParameters({{9, 40}, {10, kLinearModel}, {11, 4}, {16, 50}});
    ASSERT_TRUE(Make(30, 0).Initialize());
    EXPECT_EQ(DataOf(7).back(), 0x0820U);
    EXPECT_EQ(DataOf(14).back(), (4U * 256U / 50U) << 8);
    EXPECT_EQ(DataOf(43).back(), 256U << 8);
    EXPECT_EQ(m_device->GetResolution(), (1000000ULL << 24) / 4U);

    // Without a measuring step EnDat 2.1 cannot scale.
    ScopedLogCapture log;
    SetParameters({{10, kLinearModel}});
    EXPECT_FALSE(Make(31).Initialize());
    EXPECT_TRUE(log.Contains("Warning measuring step length equals 0"));
    EXPECT_NE(m_fpga.Commands().back(), (Command{45, 0}));  // still in setup mode
}

// EnDat 2.2 without a measuring step reads its scaling from area 0xBD.
TEST_F(EndatFeedbackTest, LinearScalingFactorsOfEndat22)
{
    struct Case
    {
        std::uint16_t factor;
        std::uint32_t steps;
        std::uint32_t count;
        std::uint64_t resolution;
    };
    // 32000 um pitch, 4 signal periods, 32 position bits.
    const Case cases[] = {
        {1, 8, 64000000, 2000000},
        {2, 3, 64000000, 2000000},
        {3, 500, 64000000, 2000000},
        {0xB, 500, 64000000, 2000000},  // only the low three bits count
        {3, 0, 0, 0},                   // a zero divisor gives 0
        {5, 500, 0, 0},                 // unknown factor: nothing
    };
    m_user.SetUsedByAxis([] { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        SetParameters({{9, 32}, {10, kLinearModel}, {11, 4}, {33, kEndat22}});
        m_fpga.SetEndatWord(kBD, 27, c.factor);
        m_fpga.SetEndatWord(kBD, 28, static_cast<std::uint16_t>(c.steps));
        m_fpga.SetEndatWord(kBD, 29, static_cast<std::uint16_t>(c.steps >> 16));
        CEndatFeedback& device = Make(31);
        ASSERT_TRUE(device.Initialize());
        EXPECT_EQ(DataOf(14).back(), c.count);
        EXPECT_EQ(device.GetResolution(), c.resolution);
    }
    ScopedLogCapture log;
    m_fpga.FailEndatWord(kBD, 28, 0x4);
    EXPECT_FALSE(Make(31).Initialize());
    EXPECT_TRUE(log.Contains("Error Failed to read low word of measuring steps (offset: 28, status: 1"));
    EXPECT_NE(m_fpga.Commands().back(), (Command{45, 0}));  // still in setup mode
}

TEST_F(EndatFeedbackTest, Endat22DesignationAndAdditionalData)
{
    SetParameters({{10, kRotaryModel}, {16, 1024}, {33, kEndat22}});
    const char text[] = "EQN1325x";
    for (std::uint8_t i = 0; i < 4; ++i) {
        m_fpga.SetEndatWord(kBD, static_cast<std::uint8_t>(0x11 + i),
                            static_cast<std::uint16_t>(text[2 * i] | text[2 * i + 1] << 8));
    }
    CEndatFeedback& device = Make(31);
    ASSERT_TRUE(device.Initialize());
    EXPECT_EQ(std::string(device.GetDesignation()), "EQN1325x");
    EXPECT_EQ(DataOf(41), (std::vector<std::uint32_t>{6}));
    EXPECT_TRUE(DataOf(4).empty()) << "the temperature needs a safety encoder";
    EXPECT_NE(Identity().find("Encoder designation: EQN1325x\r\nModel number: "), std::string::npos);
    EXPECT_NE(Identity().find("EnDat protocol: 2.2\r\n"), std::string::npos);

    // A word that fails twice stays empty and ends the text; the others go on.
    ScopedLogCapture log;
    m_fpga.FailEndatWord(kBD, 0x12, 0x4);
    const std::size_t mark = m_fpga.Commands().size();
    ASSERT_TRUE(Make(31).Initialize());
    EXPECT_TRUE(log.Contains("Error Failed to read encoder designation (offset: 18, size: 2, status: 1"));
    const std::vector<Command> sent = Since(mark);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), Command{2, 0xBD1212}), 2);
    EXPECT_EQ(std::string(m_device->GetDesignation()), "EQ");
    EXPECT_EQ(m_fpga.Commands().back(), (Command{45, 0}));
}

// A rotary EnDat 2.2 encoder with functional safety.
TEST_F(EndatFeedbackTest, SafetyBlockRecoveryTimeAndTemperature)
{
    SetParameters({{10, kRotaryModel}, {16, 1024}, {33, kEndat22Safety}});
    m_fpga.SetEndatWord(kBD, 2, 0x0002);  // byte 4: the short recovery time is allowed
    m_fpga.SetEndatWord(kBD, 63, 0x7788);
    m_fpga.SetEndatWord(kA7, 2, 0x99AA);
    m_fpga.SetEndatWord(kB9, 3, 0x0006);
    CEndatFeedback& device = Make(31);
    EXPECT_FALSE(device.IsSil3()) << "known from the parameter block";
    ASSERT_TRUE(device.Initialize());
    EXPECT_TRUE(device.IsSil3());
    EXPECT_EQ(CommandsExcept(2), (std::vector<Command>{{45, 1},
                                                       {6, 31},
                                                       {7, 10},
                                                       {41, 6},
                                                       {4, 0x4C0000},
                                                       {3, 0xB90303},
                                                       {0, 1},
                                                       {41, 6},
                                                       {4, 0x14C0000},
                                                       {45, 0}}));
    EXPECT_EQ(m_safety.state, EncoderSafetyInfo::STATE_COMPLETE);
    EXPECT_EQ(m_safety.fill_length, 256U);
    EXPECT_EQ(m_safety.data[4], 0x02);
    EXPECT_EQ(m_safety.data[126], 0x88);
    EXPECT_EQ(m_safety.data[127], 0x77);
    EXPECT_EQ(m_safety.data[128 + 20], 0x00) << "word 10 of the parameter block, low byte";
    EXPECT_EQ(m_safety.data[128 + 21], 0xC0);
    EXPECT_EQ(m_safety.data[220], 0xAA);
    EXPECT_EQ(m_safety.data[221], 0x99);
    EXPECT_EQ(m_safety.data[222], 0x00);
    EXPECT_EQ(m_fpga.GetEndatWord(kB9, 3), 0x0005);
    EXPECT_EQ(device.GetInitFunctionAfterRecoveryTime(), 0x0005);
    EXPECT_NE(Identity().find("Safety: SIL3\r\n"), std::string::npos);

    // The temperature: bits 16 to 20 must read 0x0C.
    struct Case
    {
        std::uint32_t word;
        bool valid;
        std::uint32_t value;
    };
    for (const Case& c : {Case{0x0C0000 | 1000, true, 302}, Case{0x0C0000, true, 574}, Case{0x0B0000 | 1000, false, 0}}) {
        SCOPED_TRACE(c.word);
        m_fpga.SetRegister(CEndatFeedback::REG_TEMPERATURE, c.word);
        std::uint32_t value = 0;
        bool valid = false;
        bool supported = false;
        device.ReadMotorTemperature(value, valid, supported);
        EXPECT_TRUE(supported);
        EXPECT_EQ(valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }

    // An init function with the short time already set is not written again;
    // a forbidden short time fails the initialisation.
    m_safety.Clear();
    m_fpga.SetEndatWord(kB9, 3, 0x0001);
    const std::size_t mark = m_fpga.Commands().size();
    ASSERT_TRUE(Make(31).Initialize());
    for (const Command& c : Since(mark)) {
        EXPECT_NE(c.first, 3U);
    }
    ScopedLogCapture log;
    m_safety.Clear();
    m_fpga.SetEndatWord(kBD, 2, 0);
    EXPECT_FALSE(Make(31).Initialize());
    EXPECT_TRUE(log.Contains("Info Recovery time is not allowed to be set."));
    EXPECT_TRUE(log.Contains("Info Failed reduce recovery time"));
    EXPECT_NE(m_fpga.Commands().back(), (Command{45, 0}));  // still in setup mode

    // A failing safety read empties the record; the rest goes on.
    m_safety.SetIdentity(1, 2, "x", "y");
    m_fpga.FailEndatWord(kA7, 1, 0x4);
    ASSERT_TRUE(Make(31).Initialize());
    EXPECT_EQ(m_safety.state, EncoderSafetyInfo::STATE_EMPTY);
    EXPECT_EQ(m_safety.identity_valid, 0);
    EXPECT_EQ(m_safety.fill_length, 0U);
}

TEST_F(EndatFeedbackTest, TemperatureNeedsTheSafetyFlag)
{
    SetParameters({{10, kRotaryModel}, {16, 1024}});
    CEndatFeedback& device = Make(31);
    ASSERT_TRUE(device.Initialize());
    m_fpga.SetRegister(CEndatFeedback::REG_TEMPERATURE, 0x0C0000);
    std::uint32_t value = 7;
    bool valid = true;
    bool supported = true;
    device.ReadMotorTemperature(value, valid, supported);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(supported);
    EXPECT_EQ(device.ReadSafetyData(), 0) << "with a record";
    CEndatFeedback without(m_fpga.Feedback(), 31, m_user, nullptr);
    EXPECT_EQ(without.ReadSafetyData(), 3);
}

TEST_F(EndatFeedbackTest, UserParameterChangesReconfigureUntilTheDeviceIsGone)
{
    SetParameters({{9, 24}, {10, kLinearModel}, {16, 50}});
    std::uint64_t seen = 0;
    auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
        [&seen](std::uint64_t bits) { seen |= bits; });
    ASSERT_TRUE(m_user.AttachObserver(observer));
    CEndatFeedback& device = Make(31);
    ASSERT_TRUE(device.Initialize());
    EXPECT_FALSE(device.Initialize()) << "the observer is attached already";

    const std::size_t mark = m_fpga.Commands().size();
    seen = 0;
    m_user.SetMotorPitch(16000);
    EXPECT_EQ(Since(mark), (std::vector<Command>{{45, 1}, {7, 24}, {47, 1}, {14, 0}, {45, 0}}));
    EXPECT_EQ(seen, CFeedbackUserParameters::CHANGE_MOTOR_PITCH | CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED);

    const std::size_t observers = m_user.GetNotifier().GetCount();
    m_device.reset();
    EXPECT_EQ(m_user.GetNotifier().GetCount(), observers - 1);
    const std::size_t commands = m_fpga.Commands().size();
    m_user.SetMotorPitch(32000);
    EXPECT_EQ(m_fpga.Commands().size(), commands);
}

TEST_F(EndatFeedbackTest, DiagnosticsListTheLabelledWords)
{
    SetParameters({{3, 7}, {10, kRotaryModel}, {16, 1024}, {36, 0x3231}});
    m_fpga.SetEndatWord(kB9, 3, 0x0102);
    CEndatFeedback& device = Make(31);
    ASSERT_TRUE(device.Initialize());
    CStringCharBuf out(256);
    device.PrintDiagnostics(out);
    out.OnFull();
    const std::string text = out.GetCollected();
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 2U + 37U + 3U);
    for (const char* line : {"\r\nMask_0: 0\r\nMask_1: 0\r\nMask_2: 0\r\nMask 3: 7\r\n",
                             "\r\nEncoder_Model: 49152\r\n",
                             "\r\nMeasuring_Step_Length_Or_Measuring_Steps_Per_Revolution_With_Serial_Data_Transfer[0]: "
                             "1024\r\n",
                             "\r\nEnDat ordering designation: 12849\r\nInit function after bootup: 258\r\n"
                             "Init function after setting recovery time: 0\r\nChecksum: 63032\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

}  // namespace
