// The sequencer's row keywords on a drive started by the offline host on its
// default model: no error texts, and with the Maintainer role its rows are
// configured like the action table's. The action table's row keywords are
// exercised over telnet with the table itself (ActionTableKeywordsTest).
#include <gtest/gtest.h>

#include <string>

#include "OfflineKeywordSession.h"

namespace {

using ActionTableRowKeywordsTest = OfflineKeywordSession;

}  // namespace

TEST_F(ActionTableRowKeywordsTest, SequencerRowsHaveNoErrorTextsAndFollowTheirSource)
{
    EXPECT_EQ(Value("SEQ1.ERRORS"), "Error: [0085] Command was not found.");
    BecomeMaintainer();
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCE"), "0 (No Source)");
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCE 2"), "");
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCEID"), "1 [DIN]");
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCEID 9"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Value("SEQ1.EVENT5.SOURCETEXT"), "Error: [0085] Command was not found.");
}
