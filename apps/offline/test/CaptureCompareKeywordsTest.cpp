// The capture and compare channels of a drive that the offline host started
// on the default model, over telnet: the trigger and source checks, the
// configuration conflicts, the diagnostics listing and its role, the compare
// setpoint checks, and the registers the keywords program.
#include <gtest/gtest.h>

#include <string>

#include "CCommandList.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "OfflineKeywordSession.h"

namespace {

const std::string kCaptureCompareKeywordsOutOfRange = "Error: [0009] Argument is out of data-range.";
constexpr std::uint32_t kCaptureControl = 0x3800;
constexpr std::uint32_t kCompareStatus = 0x5804;

class CaptureCompareKeywordsTest : public OfflineKeywordSession
{
protected:
    // Only between replies: the service thread then waits for a line.
    CFpgaGeneralPurposeFake& Gp() { return Hw().GetGeneralPurposeFake(); }
};

TEST_F(CaptureCompareKeywordsTest, CaptureTriggersSourcesAndConflicts)
{
    for (const char* line : {"CAP1.TRIGGER 5", "CAP1.TRIGGER 31", "CAP1.TRIGGER 42", "CAP1.SOURCE 3"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Line(line), kCaptureCompareKeywordsOutOfRange + kPrompt);
    }
    EXPECT_EQ(Line("CAP1.TRIGGER 51"), kPrompt);
    EXPECT_EQ(Value("CAP1.TRIGGER"), "51 (Compare 1)");
    // The compare output's code and the preselect code set at start-up.
    const std::uint32_t control = Gp().SimRead32(kCaptureControl);
    EXPECT_EQ((control >> 8) & 0x3FU, 32U);
    EXPECT_EQ((control >> 20) & 0x3FU, 1U);

    EXPECT_EQ(Line("CAP2.EDGE 3"), kPrompt);
    EXPECT_EQ((Gp().SimRead32(kCaptureControl + 4) >> 4) & 0x3U, 3U);

    EXPECT_EQ(Line("CAP1.TRIGGER 41"), kPrompt);
    EXPECT_NE(Value("DRV.CONFIGCONFLICTS")
                  .find("CAP1.TRIGGER, CAP1.TRIGGER, [019] CAP1.TRIGGER is configured to use a Z-pulse on a "
                        "feedback that does not support it\r\n"),
              std::string::npos);

    EXPECT_EQ(Line("CAP1.REARM 2"), kPrompt);
    EXPECT_EQ(Value("CAP1.ARM"), "1");
    // No cyclic update fills the samples: nothing captured, position 0.
    EXPECT_EQ(Value("CAP1.P").rfind("0", 0), 0U);
    EXPECT_EQ(Value("CAP1.COUNT"), "0");
    EXPECT_EQ(Value("CAP1.STATE"), "0");
    EXPECT_EQ(Value("CAP3.ARM"), "Error: [0085] Command was not found.");
}

TEST_F(CaptureCompareKeywordsTest, CaptureDiagnosticsNeedARole)
{
    EXPECT_EQ(Value("CAP.DIAG"), "Error: [0291] Insufficient privilege.");
    BecomeMaintainer();
    const std::string diag = Value("CAP.DIAG");
    const std::string header = "#\tarm\trearm\tstate\tsrc\ttrig\tedge\tsfa\tcount\tpos\ttime\tfbus_time\r\n";
    ASSERT_EQ(diag.rfind(header, 0), 0U) << diag;
    std::size_t lines = 0;
    std::size_t last = header.size();
    for (std::size_t at = header.size(); at < diag.size();) {
        const std::size_t end = diag.find("\r\n", at);
        last = at;
        ++lines;
        at = end == std::string::npos ? diag.size() : end + 2;
    }
    EXPECT_EQ(lines, 12U) << diag;
    EXPECT_EQ(diag.compare(last, 3, "12\t"), 0) << diag;
    // Channel 1: disarmed, single shot, nothing captured, source FB1, DIN1.
    EXPECT_EQ(diag.compare(header.size(), 12, "1\t0\t0\t0\t1\t1\t"), 0) << diag;
}

// The help of one element of an enumeration array ends in the value list; the
// list is asked for that element, as the array numbered from 1 checks it.
TEST_F(CaptureCompareKeywordsTest, HelpOfAnEnumerationElementListsItsValues)
{
    EXPECT_EQ(Line("DRV.HELP CMP1.REARM 1"),
              "Help for: CMP1.REARM [Array] [NV] [ReadWrite] [Grouped] [Enum]\r\nItem type = Integer\r\n"
              "Index range = [1 to 8]\r\nIndex = 1\r\nMinval = 0\r\nMaxval = 2\r\nDefault = 0\r\n"
              "Actual value = 0\r\nValues = 0 (Single Shot), 1 (Continuous), 2 (Continuous Auto-Arm)" +
                  kPrompt);
}

TEST_F(CaptureCompareKeywordsTest, CompareArmingChecksAndEqualModuloBoundaries)
{
    EXPECT_EQ(Value("CMP1.ARM 1 1"), "Error: [0131] Compare width has not been set");
    EXPECT_EQ(Value("CMP1.ARM 0 1"), "Error: [0006] Argument less than minimum.");
    // The interpreter refuses an element past the last before the keyword
    // sees it (the keyword itself would answer 4).
    EXPECT_EQ(Value("CMP1.ARM 9 1"), "Error: [0060] Invalid index (out-of-range)!");

    const std::string equal = "Error: [0132] Compare modulo boundary 1 and 2 have the same value";
    EXPECT_EQ(Line("CMP1.MODVAL2 0"), kPrompt);
    EXPECT_EQ(Value("CMP1.MODEN 1"), equal);
    EXPECT_EQ(Value("CMP1.MODEN"), "1");
    // A width over a range of 0 cannot be wrapped: the same answer, no fault.
    EXPECT_EQ(Value("CMP1.WIDTHVAL 1 1"), equal);
    EXPECT_EQ(Value("CMP1.STARTVAL 1 5"), equal);
    EXPECT_EQ(Value("CMP1.MODEN 0"), "");
    EXPECT_EQ(Value("CMP1.MODEN"), "0");
}

// The setpoint arrays carry their units text on every element: the whole
// listing and a single element show it, and the position arrays follow the
// position label of the source the channel takes.
TEST_F(CaptureCompareKeywordsTest, CompareArraysShowTheirUnitsOnEveryElement)
{
    const auto listing = [](const char* label) {
        std::string text;
        for (int i = 1; i <= 8; ++i) {
            text += "[" + std::to_string(i) + "] 0.000" + label + "\r\n";
        }
        return text;
    };
    struct SLine
    {
        const char* line;
        std::string reply;
    };
    const SLine lines[] = {
        {"CMP1.WIDTHT", listing(" [ms]")},
        {"CMP1.WIDTHT 3", "0.000 [ms]"},
        {"CMP1.STARTVAL", listing(" [Counts]")},
        {"CMP1.WIDTHVAL 8", "0.000 [Counts]"},
        {"CMP1.SOURCE 11", ""},
        {"CMP1.STARTVAL", listing(" [Counts16Bit]")},
        {"CMP1.WIDTHVAL 8", "0.000 [Counts16Bit]"},
        {"CMP1.WIDTHT", listing(" [ms]")},
    };
    for (const SLine& c : lines) {
        EXPECT_EQ(Value(c.line), c.reply) << c.line;
    }
}

TEST_F(CaptureCompareKeywordsTest, CompareStatusRegisterAndChannelCount)
{
    Gp().SimWrite32(kCompareStatus, 0x50000);
    EXPECT_EQ(Value("CMP1.STATES"), "5");
    EXPECT_EQ(Value("CMP1.STATE 3"), "1");
    EXPECT_EQ(Value("CMP1.STATE 2"), "0");
    EXPECT_EQ(Value("CMP2.STATES"), "0");
    CCommandList& list = m_host.GetDriveCore()->GetCommandList();
    const CExpected<CCommand*> count = list.GetCommand(65, 1);
    ASSERT_TRUE(count.HasValue());
    std::uint64_t value = 0;
    ASSERT_EQ(count.Value()->GetValue(value), 0);
    EXPECT_EQ(value, 2U);
}

}  // namespace
