// The serial absolute encoders against a scripted FPGA feedback module:
// BiSS-C and SSI configured from the user parameters, and BiSS-B analog with
// its memory banks and the one known memory layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CStringCharBuf.h"
#include "Feedback/CBiSSCFeedback.h"
#include "Feedback/CBissBAnalogFeedback.h"
#include "Feedback/CBissBKnownLayoutMemory.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CSSIFeedback.h"
#include "Feedback/FeedbackType.h"
#include "ScopedLogCapture.h"
#include "ScriptedFpgaFeedback.h"

namespace {

using Command = ScriptedFpgaFeedback::Command;
using Response = ScriptedFpgaFeedback::Response;
using Commands = std::vector<Command>;

constexpr std::uint32_t kSerialAbsoluteFeedbackFailed = 0x04;  // an error bit in the status register

// The text an identity print writes.
template <typename Print>
std::string Printed(Print print)
{
    CStringCharBuf out(512);
    print(out);
    out.OnFull();
    return out.GetCollected();
}

struct SerialAbsoluteFeedbackParameters
{
    SerialAbsoluteFeedbackParameters() : values({FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER})
    {
        values.SetUsedByAxis([this] { return used_by_axis; });
    }
    CFeedbackUserParameters values;
    bool used_by_axis = false;
};

// Counts the change bits every observer of the parameters sees.
std::uint64_t* WatchChanges(CFeedbackUserParameters& parameters)
{
    auto* seen = new std::uint64_t(0);
    EXPECT_TRUE(parameters.AttachObserver(new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
        [seen](std::uint64_t bits) { *seen |= bits; })));
    return seen;
}

TEST(BiSSCFeedbackTest, PositionBitsAndLinearCount)
{
    struct Case
    {
        const char* name;
        bool linear;
        std::uint16_t bits;   // FB#.BITS
        bool used_by_axis;
        std::uint32_t position_bits;  // data of command 7
        std::uint32_t count;          // data of command 14
        std::uint64_t resolution;
    };
    // Rotary with 20 single-turn and 12 multi-turn bits; linear scales with
    // motor pitch 32000 um and line pitch 20,000,000 pm: 1600 lines per pitch.
    const Case cases[] = {
        {"rotary", false, 26, true, 0x0C14, 0, 1ULL << 26},
        {"rotary, 64 bits", false, 64, true, 0x0C14, 0, 0},
        {"linear 26 bits", true, 26, true, 26, 102400, 50},
        {"linear 40 bits", true, 40, true, 8 << 8 | 32, 1600, 50},
        {"linear without an axis", true, 26, false, 26, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialAbsoluteFeedbackParameters parameters;
        parameters.used_by_axis = c.used_by_axis;
        ASSERT_EQ(parameters.values.SetSingleturnBits(20), 0);
        ASSERT_EQ(parameters.values.SetMultiturnBits(12), 0);
        ASSERT_EQ(parameters.values.SetBits(c.bits), 0);
        ASSERT_EQ(parameters.values.SetMechType(c.linear ? CFeedbackUserParameters::LINEAR
                                                         : CFeedbackUserParameters::ROTARY),
                  0);
        ScriptedFpgaFeedback fpga;
        CBiSSCFeedback device(fpga.Feedback(), parameters.values);
        EXPECT_TRUE(device.Initialize());
        EXPECT_EQ(fpga.Commands(), (Commands{{45, 1}, {6, 34}, {7, c.position_bits}, {14, c.count}, {45, 0}}));
        EXPECT_EQ(device.GetResolution(), c.resolution);
        EXPECT_EQ(device.GetMultiturnBits(), c.position_bits >> 8);
        EXPECT_EQ(Printed([&device](CCharBuf& out) { device.PrintIdentity(out); }),
                  "Multi-turn bits: " + std::to_string(c.position_bits >> 8) + "\r\n");
    }
}

TEST(BiSSCFeedbackTest, ChangesReconfigureAndAnnounceIt)
{
    ScopedLogCapture log;
    SerialAbsoluteFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    CBiSSCFeedback device(fpga.Feedback(), parameters.values);
    ASSERT_TRUE(device.Initialize());
    EXPECT_FALSE(device.Initialize());
    EXPECT_TRUE(log.Contains("Error Failed observing feedback parameters"));
    std::unique_ptr<std::uint64_t> seen(WatchChanges(parameters.values));
    const std::size_t before = fpga.Commands().size();
    ASSERT_EQ(parameters.values.SetSingleturnBits(24), 0);
    EXPECT_EQ(Commands(fpga.Commands().begin() + static_cast<std::ptrdiff_t>(before), fpga.Commands().end()),
              (Commands{{45, 1}, {7, 0x0C18}, {14, 0}, {45, 0}}));
    EXPECT_NE(*seen & CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED, 0U);

    // A zero line pitch on a linear scale used by an axis fails the resolution.
    parameters.used_by_axis = true;
    ASSERT_EQ(parameters.values.SetMechType(CFeedbackUserParameters::LINEAR), 0);
    parameters.values.SetLinePitch(0);
    EXPECT_TRUE(log.Contains("Error Line pitch zero"));
    EXPECT_EQ(fpga.Commands().back(), (Command{45, 0}));
    EXPECT_EQ(device.GetResolution(), 0U);
    ScriptedFpgaFeedback second;
    CBiSSCFeedback failing(second.Feedback(), parameters.values);
    EXPECT_FALSE(failing.Initialize());
    // The failed resolution leaves the module in setup mode.
    EXPECT_EQ(second.Commands(), (Commands{{45, 1}, {6, 34}, {7, 26}}));
}

TEST(SSIFeedbackTest, SpecialModesFollowTheSsiType)
{
    struct Case
    {
        std::uint8_t type;
        std::uint32_t modes;
    };
    const Case cases[] = {{0, 0x20000000}, {1, 0x20000001}, {2, 0x2000007C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SerialAbsoluteFeedbackParameters parameters;
        ASSERT_EQ(parameters.values.SetSsiType(static_cast<CFeedbackUserParameters::SsiType>(c.type)), 0);
        ScriptedFpgaFeedback fpga;
        CSSIFeedback device(fpga.Feedback(), parameters.values);
        EXPECT_TRUE(device.Initialize());
        EXPECT_EQ(fpga.Commands(),
                  (Commands{{45, 1}, {6, 36}, {7, 0x0C13}, {41, c.modes}, {47, 1}, {14, 0}, {43, 0}, {45, 0}}));
        EXPECT_TRUE(device.IsSsi());
    }
}

TEST(SSIFeedbackTest, UnknownSsiTypeAndFailingCommandsFail)
{
    ScopedLogCapture log;
    SerialAbsoluteFeedbackParameters parameters;
    ASSERT_EQ(parameters.values.SetSsiType(static_cast<CFeedbackUserParameters::SsiType>(3)), 0);
    ScriptedFpgaFeedback fpga;
    CSSIFeedback device(fpga.Feedback(), parameters.values);
    EXPECT_FALSE(device.Initialize());
    EXPECT_TRUE(log.Contains("Error Failed to retrieve SSI type"));
    // A failed step leaves the module in setup mode.
    EXPECT_EQ(fpga.Commands(), (Commands{{45, 1}, {6, 36}, {7, 0x0C13}}));

    // A change of the SSI type is sent at once.
    ASSERT_EQ(parameters.values.SetSsiType(CFeedbackUserParameters::SSI_TYPE_1), 0);
    EXPECT_EQ(fpga.Commands()[fpga.Commands().size() - 5], (Command{41, 0x20000001}));

    ScriptedFpgaFeedback second;
    CSSIFeedback other(second.Feedback(), parameters.values);
    second.Script(6, Response{0, kSerialAbsoluteFeedbackFailed, {}});
    EXPECT_FALSE(other.Initialize());
    EXPECT_TRUE(log.Contains("Warning Failed setting SSI feedback type, status = 1"));
    EXPECT_EQ(second.Commands(), (Commands{{45, 1}, {6, 36}}));

    // A refused resolution is logged and the incremental channel's
    // resolution still follows; the initialisation fails there.
    ScriptedFpgaFeedback third;
    CSSIFeedback resolution(third.Feedback(), parameters.values);
    third.Script(14, Response{0, kSerialAbsoluteFeedbackFailed, {}});
    EXPECT_FALSE(resolution.Initialize());
    EXPECT_TRUE(log.Contains("Warning Failed to set encoder resolution, status = 1"));
    EXPECT_FALSE(log.Contains("Failed to set encoder incremental channel resolution"));
    EXPECT_EQ(third.Commands(), (Commands{{45, 1}, {6, 36}, {7, 0x0C13}, {41, 0x20000001}, {47, 1}, {14, 0}, {43, 0}}));
}

// Bank 0 of the known layout: BCD serial 12345678, date 24/06/2019, article
// 00360012; 12 multi-turn bits, 13 + 0 single-turn bits, 20 48 cycles; the
// variant byte holds multi-turn class 1 and 13 single-turn bits; "HE".
std::vector<std::uint8_t> KnownData()
{
    return {0x12, 0x34, 0x56, 0x78, 0x24, 0x06, 0x20, 0x19, 0x00, 0x36, 0x00, 0x12,
            0x12, 0x13, 0x00, 0x20, 0x48, 0x00};
}
std::vector<std::uint8_t> KnownId() { return {0, 0, 0, 1 << 5 | 13, 0, 0, 'H', 'E'}; }

TEST(BissBKnownLayoutMemoryTest, ParsesBcdFieldsAndMatchesOnlyConsistentBytes)
{
    CBissBKnownLayoutMemory layout;
    std::vector<SEncoderMemoryReadRequest> requests;
    layout.AddReadRequests(requests);
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].low, 0x34);
    EXPECT_EQ(requests[0].high, 0x45);
    EXPECT_EQ(requests[1].low, 0x78);
    EXPECT_EQ(requests[1].high, 0x7F);

    struct Case
    {
        const char* name;
        std::size_t data_index;  // byte to change in the data range, or in the id range when >= 100
        std::uint8_t value;
        bool matches;
    };
    const Case cases[] = {
        {"as read", 0, 0x12, true},
        {"maker", 106, 'h', false},
        {"variant too large", 103, 160, false},
        {"single-turn bits differ", 13, 0x14, false},
        {"multi-turn bits differ", 12, 0x16, false},
        {"other multi-turn class", 103, 2 << 5 | 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> data = KnownData();
        std::vector<std::uint8_t> id = KnownId();
        (c.data_index >= 100 ? id[c.data_index - 100] : data[c.data_index]) = c.value;
        std::copy(data.begin(), data.end(), requests[0].destination);
        std::copy(id.begin(), id.end(), requests[1].destination);
        layout.Parse();
        EXPECT_EQ(layout.Matches(), c.matches);
    }
    EXPECT_EQ(layout.GetCyclesPerRevolution(), 2048U);
    EXPECT_EQ(layout.GetSingleTurnBits(), 13);
    EXPECT_EQ(layout.GetMultiTurnBits(), 12);
    EXPECT_EQ(Printed([&layout](CCharBuf& out) { layout.Print(out); }),
              "Article code: 00360012\r\nSerial number: 12345678\r\nDate: 24/06/2019\r\n");
}

// Scripts the four bank reads of the device in list order.
void ScriptBanks(ScriptedFpgaFeedback& fpga, const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& id)
{
    std::vector<std::uint8_t> bank1(256);
    for (std::size_t i = 0; i < bank1.size(); ++i) {
        bank1[i] = static_cast<std::uint8_t>(i);
    }
    fpga.Script(2, Response{0, 0, data});
    fpga.Script(2, Response{0, 0, id});
    fpga.Script(2, Response{0, 0, {0xC8, 0xC9, 0xCA}});
    fpga.Script(2, Response{0, 0, bank1});
}

TEST(BissBAnalogFeedbackTest, KnownLayoutGivesBitsAndCycles)
{
    SerialAbsoluteFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    CBissBAnalogFeedback device(fpga.Feedback(), parameters.values, 1);
    ScriptBanks(fpga, KnownData(), KnownId());
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (Commands{{6, 32},
                                         {2, 0xFF004534},
                                         {2, 0xFF007F78},
                                         {2, 0xFF00CAC8},
                                         {2, 0xFF01FF00},
                                         {7, 12 << 8 | 13},
                                         {47, 1},
                                         {43, 2048},
                                         {45, 0}}));
    EXPECT_TRUE(device.WasMemoryRead());
    EXPECT_EQ(device.GetImage()[200], 0xC8);
    EXPECT_EQ(device.GetImage()[202], 0xCA);
    EXPECT_EQ(device.GetImage()[256 + 0x42], 0x42);
    EXPECT_EQ(device.GetImage()[0x34], 0);  // layout ranges stay out of the image
    EXPECT_NE(device.GetMatchedLayout(), nullptr);
    EXPECT_FALSE(device.UsesUserResolution());
    EXPECT_EQ(device.GetResolution(), 2048ULL << 24);
    EXPECT_EQ(device.GetPositionResolution(), 1ULL << 32);
    EXPECT_FALSE(parameters.values.IsSingleturnBitsGuarded());
    EXPECT_FALSE(parameters.values.IsMultiturnBitsGuarded());
    EXPECT_EQ(Printed([&device](CCharBuf& out) { device.PrintIdentity(out); }),
              "Safety: None\r\nArticle code: 00360012\r\nSerial number: 12345678\r\nDate: 24/06/2019\r\n"
              "Cycles per rev.: 2048\r\nMulti-turn bits: 12\r\n");
    // The layout's values do not follow the user parameters.
    const std::size_t count = fpga.Commands().size();
    ASSERT_EQ(parameters.values.SetEncoderLines(4096), 0);
    EXPECT_EQ(fpga.Commands().size(), count);
}

TEST(BissBAnalogFeedbackTest, UnknownMemoryFallsBackToTheUserParameters)
{
    SerialAbsoluteFeedbackParameters parameters;
    ASSERT_EQ(parameters.values.SetEncoderLines(512), 0);
    ScriptedFpgaFeedback fpga;
    CBissBAnalogFeedback device(fpga.Feedback(), parameters.values, 0);
    std::vector<std::uint8_t> id = KnownId();
    id[7] = 'X';
    ScriptBanks(fpga, KnownData(), id);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(Commands(fpga.Commands().begin() + 5, fpga.Commands().end()),
              (Commands{{7, 12 << 8 | 19}, {47, 0}, {43, 512 << 8}, {45, 0}}));
    EXPECT_EQ(device.GetMatchedLayout(), nullptr);
    EXPECT_TRUE(device.UsesUserResolution());
    EXPECT_TRUE(parameters.values.IsSingleturnBitsGuarded());
    EXPECT_TRUE(parameters.values.IsMultiturnBitsGuarded());

    std::unique_ptr<std::uint64_t> seen(WatchChanges(parameters.values));
    ASSERT_EQ(parameters.values.SetEncoderLines(1024), 0);
    EXPECT_EQ(Commands(fpga.Commands().end() - 5, fpga.Commands().end()),
              (Commands{{45, 1}, {7, 12 << 8 | 19}, {47, 0}, {43, 1024 << 8}, {45, 0}}));
    EXPECT_EQ(device.GetResolution(), 1024ULL << 24);
    EXPECT_NE(*seen & CFeedbackUserParameters::CHANGE_DEVICE_RECONFIGURED, 0U);
}

// A refused type or resolution command fails the initialisation at once:
// no setup-mode command follows it.
TEST(BissBAnalogFeedbackTest, FailingStepEndsTheInitialisationWhereItStands)
{
    for (const std::uint32_t failing : {6U, 43U}) {
        SCOPED_TRACE(failing);
        ScopedLogCapture log;
        SerialAbsoluteFeedbackParameters parameters;
        ScriptedFpgaFeedback fpga;
        CBissBAnalogFeedback device(fpga.Feedback(), parameters.values, 1);
        ScriptBanks(fpga, KnownData(), KnownId());
        fpga.Script(failing, Response{0, kSerialAbsoluteFeedbackFailed, {}});
        EXPECT_FALSE(device.Initialize());
        EXPECT_EQ(fpga.Commands().back().first, failing);
        EXPECT_TRUE(log.Contains(failing == 6U ? "Info Failed to set FB type (1)" : "Info Failed to set Resolution 2048 (1)"));
    }
}

// A bank read waits (length + 1) x 20 busy tests: 5140 for the 256 bytes of
// bank 1; a failed read stops the list with a warning.
TEST(BissBAnalogFeedbackTest, BankReadTimeOutFollowsTheLength)
{
    for (const std::uint32_t busy : {5140U, 5141U}) {
        SCOPED_TRACE(busy);
        ScopedLogCapture log;
        SerialAbsoluteFeedbackParameters parameters;
        ScriptedFpgaFeedback fpga;
        CBissBAnalogFeedback device(fpga.Feedback(), parameters.values, 1);
        fpga.Script(2, Response{});
        fpga.Script(2, Response{});
        fpga.Script(2, Response{});
        fpga.Script(2, Response{busy, 0, {}});
        EXPECT_EQ(device.ReadMotorMemory(), busy == 5140U ? 0 : 125);
        EXPECT_EQ(log.Contains("Warning Failed reading encoder memory (125), bank 1, low offset 0, high offset 255"),
                  busy != 5140U);
    }
    ScopedLogCapture log;
    SerialAbsoluteFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    CBissBAnalogFeedback device(fpga.Feedback(), parameters.values, 1);
    fpga.Script(2, Response{0, kSerialAbsoluteFeedbackFailed, {}});
    EXPECT_TRUE(device.Initialize());  // the motor data stay invalid
    EXPECT_EQ(fpga.Commands()[1], (Command{2, 0xFF004534}));
    EXPECT_EQ(fpga.Commands()[2], (Command{7, 12 << 8 | 19}));
    EXPECT_FALSE(device.WasMemoryRead());
    EXPECT_FALSE(device.HasValidMotorData());
    EXPECT_TRUE(log.Contains("Warning Failed reading encoder memory (1), bank 0, low offset 52, high offset 69"));
}

}  // namespace
