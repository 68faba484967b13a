// The action table's and the sequencer's keywords on a drive started by the
// offline host on its default model: the tables at start-up, row activation,
// the command delay, the rows' texts naming keywords hidden from the role,
// and the sequencer's role, limit and blocked checks with the stop waiting
// for the cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ActionTable/CTable.h"
#include "CDriveCore.h"
#include "OfflineKeywordSession.h"

namespace {

constexpr const char* BLOCKED = "Error: [0306] Sequencer Changes Blocked while it is Active.";

struct Exchange
{
    const char* line;
    const char* reply;
};

class ActionTableKeywordsTest : public OfflineKeywordSession
{
protected:
    // Each line in order, with the reply it must get.
    void Expect(std::initializer_list<Exchange> exchanges)
    {
        for (const Exchange& e : exchanges) {
            EXPECT_EQ(Value(e.line), e.reply) << e.line;
        }
    }
};

}  // namespace

TEST_F(ActionTableKeywordsTest, ActionTableIsLinkedToTheActionModelAndTheSequencerIsNot)
{
    CDriveCore& core = *m_host.GetDriveCore();
    ASSERT_NE(core.GetActionTable(), nullptr);
    ASSERT_NE(core.GetSequencer(), nullptr);
    // A table is linked when its rows' holders are bound to model blocks.
    const auto linked = [](const ActionTable::CTable& table) {
        const ActionTable::CAction& row = *table.GetAction(32);
        return row.GetSourceManager().IsLinked() && row.GetConditionManager().IsLinked() &&
               row.GetTaskManager().IsLinked();
    };
    EXPECT_TRUE(linked(*core.GetActionTable()));
    EXPECT_FALSE(linked(*core.GetSequencer()));

    EXPECT_EQ(Value("ACTION2.ACTIVE 1"), "Error: [0252] Action table configuration invalid.");
    EXPECT_EQ(Value("ACTION2.ACTIVE"), "0");
    EXPECT_EQ(Value("ACTION2.ACTIVE 0"), "");
    EXPECT_EQ(Value("ACTION.RUNNING"), "0");
    EXPECT_EQ(Value("ACTION32.RUNCOUNT"), "0");
}

TEST_F(ActionTableKeywordsTest, RowKeywordsConfigureTheRowAndRefuseWhatDoesNotFit)
{
    constexpr const char* OUT_OF_RANGE = "Error: [0009] Argument is out of data-range.";
    Expect({
        {"ACTION2.ERROR", "No error"},
        {"ACTION.ERRORS", "No errors"},
        {"ACTION2.ERROR 1", "Error: [0091] Wrong number of arguments for parameter."},
        {"ACTION2.SOURCE 2", ""},
        {"ACTION2.SOURCE", "2 (Digital Input)"},
        {"ACTION2.SOURCEID", "1 [DIN]"},
        {"ACTION2.SOURCEID 9", OUT_OF_RANGE},
        {"ACTION2.SOURCE 29", OUT_OF_RANGE},
        {"ACTION3.SOURCE 26", ""},
        {"ACTION3.SOURCETEXT NO.SUCH", "Error: [0135] Parameter is not readable."},
        {"ACTION3.SOURCETEXT DRV.CMDDELAY", "Error: [0087] Parameter not recordable."},
        {"ACTION3.SOURCETEXT action.running", ""},
        {"ACTION3.SOURCETEXT", "ACTION.RUNNING"},
        {"ACTION4.TASK 26", ""},
        {"ACTION4.TASKTEXT DRV.CLRFAULTS", ""},
        {"ACTION4.TASKTEXT DRV.CLRFAULTS;DRV.CLRFAULTS;DRV.CLRFAULTS;DRV.CLRFAULTS;DRV.CLRFAULTS;DRV.CLRFAULTS;"
         "DRV.CLRFAULTS;DRV.CLRFAULTS;DRV.CLRFAULTS",
         "Error: [0301] Too many commands identified."},
        {"ACTION4.TASKTEXT NO.SUCH", "Error: [0302] A command entered was not valid."},
        {"ACTION4.TASKTEXT USER.INT1", "Error: [0303] Command buffer requires action commands or value writes."},
        {"ACTION4.TASKTEXT DRV.INFO", "Error: [0304] Info commands are not valid for the Command Buffer."},
        {"ACTION4.TASKTEXT", "DRV.CLRFAULTS"},
        // A configured row of the linked table switches on.
        {"ACTION4.SOURCE 1", ""},
        {"ACTION4.ACTIVE 1", ""},
        {"ACTION4.ACTIVE", "1"},
    });
}

// A keyword the role may not see does not exist for it: a row's text that
// names one answers as for a name no keyword has, and keeps its text, for
// every role. Those the role sees are found.
TEST_F(ActionTableKeywordsTest, TextsNamingAKeywordHiddenFromTheRoleAnswerAsForAnUnknownName)
{
    constexpr const char* SUPERUSER = "AXIS1.IL.VOLTEN";
    constexpr const char* PRODUCTION = "AXIS1.IL.DISABLEFBOFFSET";
    constexpr const char* FEEDBACK = "FB1.CALSINOFFSET";  // behind the feedback password
    const struct
    {
        const char* role;
        std::function<void()> raise;
        std::vector<const char*> visible;
    } roles[] = {
        {"none", [] {}, {}},
        {"Maintainer", [this] { BecomeMaintainer(); }, {}},
        {"Production", [this] { BecomeProduction(); }, {PRODUCTION}},
        {"SuperUser", [this] { BecomeSuperUser(); }, {PRODUCTION, SUPERUSER}},
    };
    ASSERT_EQ(Value("ACTION5.TASK 26"), "");
    ASSERT_EQ(Value("ACTION6.SOURCE 26"), "");
    for (const auto& role : roles) {
        SCOPED_TRACE(role.role);
        ASSERT_NO_FATAL_FAILURE(role.raise());
        for (const char* keyword : {SUPERUSER, PRODUCTION, FEEDBACK}) {
            SCOPED_TRACE(keyword);
            const std::string name = keyword;
            ASSERT_EQ(Value("ACTION5.TASKTEXT DRV.CLRFAULTS"), "");
            ASSERT_EQ(Value("ACTION6.SOURCETEXT ACTION.RUNNING"), "");
            if (std::find(role.visible.begin(), role.visible.end(), keyword) != role.visible.end()) {
                // Found: the task takes it, the source refuses it for what it is.
                EXPECT_EQ(Value("ACTION5.TASKTEXT " + name + " 1"), "");
                EXPECT_EQ(Value("ACTION6.SOURCETEXT " + name), "Error: [0087] Parameter not recordable.");
                continue;
            }
            EXPECT_EQ(Value("ACTION5.TASKTEXT " + name + " 1"), "Error: [0302] A command entered was not valid.");
            EXPECT_EQ(Value("ACTION5.TASKTEXT DRV.CLRFAULTS;" + name + " 1"),
                      "Error: [0302] A command entered was not valid.");
            EXPECT_EQ(Value("ACTION6.SOURCETEXT " + name), "Error: [0135] Parameter is not readable.");
            EXPECT_EQ(Value("ACTION5.TASKTEXT"), "DRV.CLRFAULTS");
            EXPECT_EQ(Value("ACTION6.SOURCETEXT"), "ACTION.RUNNING");
        }
    }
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
    ASSERT_EQ(Value("ACTION2.SOURCE 2"), "");
    const std::string list = Value("DRV.NVLIST");
    const std::size_t first_active = list.find("ACTION1.ACTIVE");
    ASSERT_NE(first_active, std::string::npos);
    EXPECT_NE(list.find("ACTION32.ACTIVE"), std::string::npos);
    // Kinds before ids.
    ASSERT_NE(list.find("ACTION2.SOURCEID"), std::string::npos);
    EXPECT_LT(list.find("ACTION2.SOURCE "), list.find("ACTION2.SOURCEID"));
    // Every other row parameter is restored before any row is switched on.
    for (std::size_t at = list.find("ACTION"); at != std::string::npos; at = list.find("ACTION", at + 1)) {
        const std::size_t end = list.find_first_of(" \r\n", at);
        const std::string name = list.substr(at, end - at);
        if (name.find(".ACTIVE") == std::string::npos) {
            EXPECT_LT(at, first_active) << name;
        }
    }
}

TEST_F(ActionTableKeywordsTest, UnlinkedSequencerRefusesAConfiguredRow)
{
    // Logged in as admin, but without the role the sequencer needs.
    Expect({
        {"SEQ1.EVENT5.SOURCE", "Error: [0291] Insufficient privilege."},
        {"SEQ1.STATE", "Error: [0291] Insufficient privilege."},
        {"SEQ1.EVENT1.ERROR", "Error: [0085] Command was not found."},
    });
    EXPECT_EQ(Value("DRV.LIST").find("SEQ1.EVENT5.SOURCE"), std::string::npos);
    BecomeMaintainer();
    Expect({
        {"SEQ1.EVENT5.SOURCE 2", ""},
        {"SEQ1.ACTIVE 1", "Error: [0252] Action table configuration invalid."},
        {"SEQ1.ACTIVE", "0"},
        {"SEQ1.EVENT5.SOURCE 0", ""},
    });
}

TEST_F(ActionTableKeywordsTest, SequencerKeywordsNeedARoleAndAreBlockedWhileActive)
{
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
