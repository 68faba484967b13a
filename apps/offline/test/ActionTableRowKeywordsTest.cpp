// The row keywords of the action table and the sequencer on a drive started
// by the offline host on its default model: error texts, kinds and ids with
// their texts and ranges, the source text and the command buffer, the
// sequencer's protected rows, and kinds saved before their ids.
#include <gtest/gtest.h>

#include <string>

#include "OfflineKeywordSession.h"

namespace {

using ActionTableRowKeywordsTest = OfflineKeywordSession;

}  // namespace

TEST_F(ActionTableRowKeywordsTest, RowKeywordsAnswerTheirTextsAndRanges)
{
    const std::string out_of_range = "Error: [0009] Argument is out of data-range.";
    const std::string nine(
        "ACTION.RUNNING;ACTION.RUNNING;ACTION.RUNNING;ACTION.RUNNING;ACTION.RUNNING;ACTION.RUNNING;"
        "ACTION.RUNNING;ACTION.RUNNING;ACTION.RUNNING");
    const struct
    {
        std::string line;
        std::string reply;
    } cases[] = {
        {"ACTION2.ERROR", "No error"},
        {"ACTION.ERRORS", "No errors"},
        {"ACTION2.ERROR 1", "Error: [0091] Wrong number of arguments for parameter."},
        {"ACTION2.SOURCE 2", ""},
        {"ACTION2.SOURCE", "2 (Digital Input)"},
        {"ACTION2.SOURCEID", "1 [DIN]"},
        {"ACTION2.SOURCEID 9", out_of_range},
        {"ACTION2.SOURCE 29", out_of_range},
        {"ACTION2.SOURCE", "2 (Digital Input)"},
        {"ACTION3.SOURCE 26", ""},
        {"ACTION3.SOURCETEXT NO.SUCH", "Error: [0135] Parameter is not readable."},
        {"ACTION3.SOURCETEXT DRV.CMDDELAY", "Error: [0087] Parameter not recordable."},
        {"ACTION3.SOURCETEXT action.running", ""},
        {"ACTION3.SOURCETEXT", "ACTION.RUNNING"},
        {"ACTION4.TASK 26", ""},
        {"ACTION4.TASKTEXT DRV.CMDDELAY 100", ""},
        {"ACTION4.TASKTEXT " + nine, "Error: [0301] Too many commands identified."},
        {"ACTION4.TASKTEXT NO.SUCH", "Error: [0302] A command entered was not valid."},
        {"ACTION4.TASKTEXT USER.INT1", "Error: [0303] Command buffer requires action commands or value writes."},
        {"ACTION4.TASKTEXT DRV.INFO", "Error: [0304] Info commands are not valid for the Command Buffer."},
        // A failed command buffer keeps the previous one.
        {"ACTION4.TASKTEXT", "DRV.CMDDELAY 100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.line), c.reply) << c.line;
    }
}

TEST_F(ActionTableRowKeywordsTest, SequencerRowsNeedARoleAndHaveNoErrorTexts)
{
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCE"), "Error: [0291] Insufficient privilege.");
    EXPECT_EQ(Value("SEQ1.EVENT1.ERROR"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Value("SEQ1.ERRORS"), "Error: [0085] Command was not found.");
    BecomeMaintainer();
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCE"), "0 (No Source)");
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCE 2"), "");
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCEID"), "1 [DIN]");
}

TEST_F(ActionTableRowKeywordsTest, KindsAreSavedBeforeTheirIds)
{
    ASSERT_EQ(Value("ACTION2.SOURCE 2"), "");
    const std::string list = Value("DRV.NVLIST");
    const std::size_t kind = list.find("\r\nACTION2.SOURCE 2\r\n");
    const std::size_t id = list.find("\r\nACTION2.SOURCEID 1\r\n");
    ASSERT_NE(kind, std::string::npos) << list;
    ASSERT_NE(id, std::string::npos) << list;
    EXPECT_LT(kind, id);
}
