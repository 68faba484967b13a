// The action table's and the sequencer's keywords on a drive started by the
// offline host on its default model: the tables at start-up, row activation,
// the command delay, and the sequencer's role, limit and blocked checks with
// the stop waiting for the cycle.
#include <gtest/gtest.h>

#include <string>

#include "CDriveCore.h"
#include "OfflineKeywordSession.h"

namespace {

constexpr const char* BLOCKED = "Error: [0306] Sequencer Changes Blocked while it is Active.";

using ActionTableKeywordsTest = OfflineKeywordSession;

}  // namespace

TEST_F(ActionTableKeywordsTest, ActionTableIsLinkedToTheActionModelAndTheSequencerIsNot)
{
    CDriveCore& core = *m_host.GetDriveCore();
    ASSERT_NE(core.GetActionTable(), nullptr);
    ASSERT_NE(core.GetSequencer(), nullptr);
    EXPECT_TRUE(core.GetActionTable()->IsLinked());
    EXPECT_FALSE(core.GetSequencer()->IsLinked());
    EXPECT_FALSE(core.IsSequencerLinked());

    EXPECT_EQ(Value("ACTION2.ACTIVE 1"), "Error: [0252] Action table configuration invalid.");
    EXPECT_EQ(Value("ACTION2.ACTIVE"), "0");
    EXPECT_EQ(Value("ACTION2.ACTIVE 0"), "");
    EXPECT_EQ(Value("ACTION.RUNNING"), "0");
    EXPECT_EQ(Value("ACTION32.RUNCOUNT"), "0");
}

TEST_F(ActionTableKeywordsTest, CommandDelayIsRangeCheckedAndUnlisted)
{
    EXPECT_EQ(Value("DRV.CMDDELAY 25001"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("DRV.CMDDELAY 0"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Value("DRV.CMDDELAY 1"), "");
    EXPECT_EQ(Value("DRV.CMDDELAY 25000"), "");
    const std::string list = Value("DRV.LIST");
    EXPECT_EQ(list.find("DRV.CMDDELAY"), std::string::npos);
    EXPECT_NE(list.find("ACTION.RUNNING"), std::string::npos);
    EXPECT_EQ(list.find("SEQ1."), std::string::npos);
}

TEST_F(ActionTableKeywordsTest, RowActivationIsTheLastActionTableParameterSaved)
{
    const std::string list = Value("DRV.NVLIST");
    const std::size_t first_active = list.find("ACTION1.ACTIVE");
    ASSERT_NE(first_active, std::string::npos);
    EXPECT_NE(list.find("ACTION32.ACTIVE"), std::string::npos);
    // Every other row parameter is restored before any row is switched on.
    for (std::size_t at = list.find("ACTION"); at != std::string::npos; at = list.find("ACTION", at + 1)) {
        const std::size_t end = list.find_first_of(" \r\n", at);
        const std::string name = list.substr(at, end - at);
        if (name.find(".ACTIVE") == std::string::npos) {
            EXPECT_LT(at, first_active) << name;
        }
    }
}

TEST_F(ActionTableKeywordsTest, SequencerKeywordsNeedARoleAndAreBlockedWhileActive)
{
    // Logged in as admin, but without the role the sequencer needs.
    EXPECT_EQ(Value("SEQ1.STATE"), "Error: [0291] Insufficient privilege.");
    BecomeMaintainer();
    EXPECT_EQ(Value("SEQ1.STATE 65"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("SEQ1.EVENT5.STATE 100"), "Error: [0003] Data value is invalid.");
    EXPECT_EQ(Value("SEQ1.STATE 3"), "");
    EXPECT_EQ(Value("SEQ1.STATE"), "3");

    // No row is configured: the sequencer alone goes active.
    EXPECT_EQ(Value("SEQ1.ACTIVE 1"), "");
    EXPECT_EQ(Value("SEQ1.ACTIVE"), "1");
    EXPECT_EQ(Value("SEQ1.STATE 2"), BLOCKED);
    EXPECT_EQ(Value("SEQ1.EVENT5.STATE 2"), BLOCKED);
    EXPECT_EQ(Value("SEQ1.TASKERRORACTION 1"), BLOCKED);
    EXPECT_EQ(Value("SEQ1.STATE"), "3");
    // The stop waits for the cycle, which no thread runs here.
    EXPECT_EQ(Value("SEQ1.ACTIVE 0"), "");
    EXPECT_EQ(Value("SEQ1.ACTIVE"), "1");
    EXPECT_EQ(Value("SEQ1.STATE 2"), BLOCKED);
}
