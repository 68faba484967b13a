// The table frame and the action table: rows, activation, the row
// observers, linking to the action model, the error texts, the cyclic run
// and the command delay.
#include <gtest/gtest.h>

#include "DriveOperational.h"

#include <cstdint>
#include <string>

#include "ActionTable/CActionTable.h"
#include "ActionTableTestModel.h"
#include "ActionTableTestSupport.h"
#include "AssertException.h"
#include "CStatusMessage.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CActionTableBlockHandler.h"

namespace ActionTable {
using acttest::TestModel;

namespace {

constexpr std::uint64_t NS_PER_S = 1000000000ULL;

class ActionTableTest : public ::testing::Test
{
protected:
    // A drive started by an earlier test of the program leaves the drive
    // operational; these tests begin as before start-up.
    ActionTableTest() : m_resources(acttest::AxesAndCard(&m_axes, nullptr)), m_table(m_resources, 0)
    {
        SetDriveOperational(false);
    }
    // The status texts of the error records.
    static void SetUpTestSuite() { CStatusMessage::BuildTable(); }

    // A row whose source and task are valid.
    void Configure(std::uint8_t row)
    {
        CAction& action = *m_table.GetAction(row);
        ASSERT_EQ(action.SetSourceType(SOURCE_MAINS_READY), 0);
        ASSERT_EQ(action.GetTaskManager().CreateTask(TASK_EVENT_ACTIVE), 0);
    }
    Tessaform::CActionTableBlockHandler& TaskHandler(TestModel& model, std::uint8_t row)
    {
        return dynamic_cast<Tessaform::CActionTableBlockHandler&>(*model.RowBlock(row, 2).GetHandler());
    }
    static std::string RowError(CTable& table, std::uint16_t row)
    {
        CollectingReply reply;
        EXPECT_EQ(table.PrintRowError(reply, CId(row)), 0);
        return reply.Text();
    }
    static std::string Errors(CTable& table)
    {
        CollectingReply reply;
        EXPECT_EQ(table.PrintErrors(reply), 0);
        return reply.Text();
    }

    ScopedLogCapture m_log;
    acttest::FakeAxisManager m_axes{2};
    acttest::TestResources<CActionTableResources> m_resources;
    CActionTable m_table;
};

}  // namespace

TEST_F(ActionTableTest, NewTableHas32InactiveUnconfiguredRows)
{
    EXPECT_EQ(m_table.GetAction(0), nullptr);
    EXPECT_EQ(m_table.GetAction(33), nullptr);
    EXPECT_EQ(m_table.GetAction(255), nullptr);
    for (std::uint8_t n = 1; n <= 32; ++n) {
        SCOPED_TRACE(static_cast<int>(n));
        const CAction* row = m_table.GetAction(n);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetRowNumber(), n);
        EXPECT_EQ(row->IsActive(), 0);
        EXPECT_EQ(row->GetEventState(), 255);
        EXPECT_EQ(row->GetSourceManager().GetSourceType(), SOURCE_NONE);
        EXPECT_EQ(row->GetConditionManager().GetConditionType(), CONDITION_ALWAYS_TRUE);
        EXPECT_EQ(row->GetTaskManager().GetTaskType(), TASK_NONE);
        EXPECT_FALSE(row->IsInUse());
        EXPECT_EQ(row->GetRunCount(), 0u);
    }
    EXPECT_EQ(RowError(m_table, 1), "No error");
    EXPECT_EQ(Errors(m_table), "No errors");
}

TEST_F(ActionTableTest, LinkModelBindsThreeBlocksPerRowInRowOrder)
{
    TestModel model(97);
    for (std::uint8_t n = 1; n <= 32; ++n) {
        EXPECT_FALSE(m_table.GetAction(n)->GetTaskManager().IsLinked());
    }
    m_table.LinkModel(model.model);
    const CAction& first = *m_table.GetAction(1);
    EXPECT_EQ(first.GetSourceManager().GetBlock(), &model.Block(0));
    EXPECT_EQ(first.GetConditionManager().GetBlock(), &model.Block(1));
    EXPECT_EQ(first.GetTaskManager().GetBlock(), &model.Block(2));
    const CAction& last = *m_table.GetAction(32);
    EXPECT_EQ(last.GetSourceManager().GetBlock(), &model.Block(93));
    EXPECT_EQ(last.GetConditionManager().GetBlock(), &model.Block(94));
    EXPECT_EQ(last.GetTaskManager().GetBlock(), &model.Block(95));

    // A table is linked once in its life.
    try {
        m_table.LinkModel(model.model);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/ActionTable/CActionBlock");
        EXPECT_EQ(e.GetLine(), 99);
    }
}

TEST_F(ActionTableTest, LinkModelAssertsWithoutModelOrWithTooFewBlocks)
{
    struct Case
    {
        std::size_t blocks;  // 0: no model
        int line;
    };
    for (const Case c : {Case{0, 82}, Case{95, 83}}) {
        SCOPED_TRACE(c.blocks);
        CActionTable table(m_resources, 0);
        TestModel model(c.blocks);
        try {
            table.LinkModel(c.blocks == 0 ? nullptr : model.model);
            FAIL() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/src/ActionTable/CActionTable");
            EXPECT_EQ(e.GetLine(), c.line);
        }
        EXPECT_EQ(table.GetAction(1)->GetSourceManager().GetBlock(), nullptr);
    }
}

TEST_F(ActionTableTest, ActivationChecksTheConfigurationAndMakesTheHandlers)
{
    CAction& row = *m_table.GetAction(2);
    // Unconfigured: invalid source and task.
    EXPECT_EQ(row.SetActive(1), 252);
    EXPECT_EQ(row.IsActive(), 0);
    EXPECT_EQ(row.SetActive(0), 0);

    // A configured row of a table without its model cannot run.
    Configure(2);
    EXPECT_EQ(row.SetActive(1), 252);
    EXPECT_EQ(row.IsActive(), 0);

    TestModel model;
    m_table.LinkModel(model.model);
    EXPECT_EQ(row.SetActive(1), 0);
    EXPECT_EQ(row.IsActive(), 1);
    for (std::size_t part = 0; part < 3; ++part) {
        EXPECT_NE(model.RowBlock(2, part).GetHandler(), nullptr);
    }
    EXPECT_EQ(row.SetActive(1), 0);
    EXPECT_TRUE(row.IsInUse());

    // Before the drive is operational a row goes off at once.
    EXPECT_EQ(row.SetActive(0), 0);
    EXPECT_EQ(row.IsActive(), 0);
    EXPECT_EQ(row.IsStopRequested(), 0);

    // Writing 1 to an active row whose source became invalid clears it.
    ASSERT_EQ(row.SetActive(1), 0);
    ASSERT_EQ(row.GetSourceManager().CreateSource(SOURCE_NONE), 0);
    ASSERT_EQ(row.IsActive(), 0);
    EXPECT_EQ(row.SetActive(1), 252);
    EXPECT_EQ(row.IsActive(), 0);
}

TEST_F(ActionTableTest, ActivationWithAHandlerThatCannotBeMadeAnswers252)
{
    TestModel model;
    // The row's condition block is of a type that makes no action handler.
    alignas(8) std::array<std::uint8_t, Tessaform::PARAMETER_AREA_BYTES> area{};
    double output = 0.0;
    model.model->m_block_objects[4] = std::make_unique<acttest::CountingBlock>(70, area.data(), &output);
    m_table.LinkModel(model.model);
    Configure(2);
    EXPECT_EQ(m_table.GetAction(2)->SetActive(1), 252);
    EXPECT_EQ(m_table.GetAction(2)->IsActive(), 0);
    EXPECT_TRUE(m_log.Contains("Row 2 could not be activated"));
}

TEST_F(ActionTableTest, ASourceChangeSwitchesTheRowOffAndPassesTheSourceOn)
{
    TestModel model;
    m_table.LinkModel(model.model);
    Configure(3);
    CAction& row = *m_table.GetAction(3);
    ASSERT_EQ(row.SetActive(1), 0);

    ASSERT_EQ(row.SetSourceType(SOURCE_ANALOG_INPUT), 0);
    EXPECT_EQ(row.IsActive(), 0);
    EXPECT_EQ(row.GetTaskManager().GetTask().GetSourceKind(), SOURCE_ANALOG_INPUT);
    EXPECT_EQ(row.GetConditionManager().GetConditionType(),
              row.GetConditionManager().GetCondition().GetDefaultType());
    const auto* record = model.RowBlock(3, 0).GetParameterRecord<Tessaform::SActSourceParameters>();
    EXPECT_EQ(record->kind, SOURCE_ANALOG_INPUT);

    ASSERT_EQ(row.GetSourceManager().SetSourceId(2), 0);
    EXPECT_EQ(row.GetTaskManager().GetTask().GetSourceId(), 2);
    EXPECT_EQ(row.GetConditionManager().GetCondition().GetSourceId(), 2);

    // Back to none: the task hears the kind first, then the none source's id.
    ASSERT_EQ(row.SetSourceType(SOURCE_NONE), 0);
    EXPECT_EQ(row.GetTaskManager().GetTask().GetSourceKind(), SOURCE_NONE);
    EXPECT_EQ(row.GetTaskManager().GetTask().GetSourceId(), row.GetSourceManager().GetSourceId());
}

TEST_F(ActionTableTest, AfterStartUpASwitchedOffRowStopsInTheNextCycle)
{
    TestModel model;
    m_table.LinkModel(model.model);
    Configure(1);
    Configure(5);
    CAction& row = *m_table.GetAction(5);
    ASSERT_EQ(m_table.GetAction(1)->SetActive(1), 0);
    ASSERT_EQ(row.SetActive(1), 0);

    acttest::OperationalDrive operational;
    EXPECT_EQ(row.SetActive(0), 0);
    EXPECT_EQ(row.IsActive(), 1);
    EXPECT_EQ(row.IsStopRequested(), 1);
    // A configuration change only requests the stop as well.
    CConditionManager& condition = m_table.GetAction(1)->GetConditionManager();
    ASSERT_EQ(condition.SetConditionType(condition.GetConditionType()), 0);
    EXPECT_EQ(m_table.GetAction(1)->IsActive(), 1);

    m_table.Execute();
    for (std::uint8_t n : {1, 5}) {
        SCOPED_TRACE(static_cast<int>(n));
        EXPECT_EQ(m_table.GetAction(n)->IsActive(), 0);
        EXPECT_EQ(m_table.GetAction(n)->IsStopRequested(), 0);
        EXPECT_EQ(model.RowBlock(n, 2).stops, 1);
        EXPECT_EQ(model.RowBlock(n, 0).runs, 0);
    }
    EXPECT_EQ(m_table.GetRunningRows(), 0u);
    m_table.Execute();
    EXPECT_EQ(model.RowBlock(5, 2).stops, 1);
}

TEST_F(ActionTableTest, ExecuteRunsTheActiveRowsInOrderAndStoresTheMask)
{
    TestModel model;
    m_table.LinkModel(model.model);
    m_table.Execute();
    EXPECT_EQ(m_table.GetRunningRows(), 0u);
    for (std::size_t k = 0; k < 96; ++k) {
        EXPECT_EQ(model.Block(k).runs, 0);
    }
    Configure(7);
    ASSERT_EQ(m_table.GetAction(7)->SetActive(1), 0);
    m_table.Execute();
    for (std::size_t part = 0; part < 3; ++part) {
        EXPECT_EQ(model.RowBlock(7, part).runs, 1);
    }
    EXPECT_EQ(model.RowBlock(6, 0).runs, 0);
    // The stand-in task handler never reports a running task.
    EXPECT_EQ(m_table.GetRunningRows(), 0u);
}

TEST_F(ActionTableTest, ErrorTextsPrintTheRecordOverTheTimeBase)
{
    CActionTable table(m_resources, 86400ULL * NS_PER_S);
    TestModel model;
    table.LinkModel(model.model);
    for (std::uint8_t n : {2, 4, 9}) {
        CAction& row = *table.GetAction(n);
        ASSERT_EQ(row.SetSourceType(SOURCE_MAINS_READY), 0);
        ASSERT_EQ(row.GetTaskManager().CreateTask(TASK_EVENT_ACTIVE), 0);
        ASSERT_EQ(row.SetActive(1), 0);
    }
    TaskHandler(model, 2).SetReport({NS_PER_S + NS_PER_S / 2, 5, 0, 1});
    EXPECT_EQ(RowError(table, 2), "01d:00h:00m:01s:500ms:000us, , [0005] Too many characters in command.");
    // A record without keyword is left out of the list.
    EXPECT_EQ(Errors(table), "No errors");

    TaskHandler(model, 4).SetReport({3723004005000ULL, 3, 259, 4});
    TaskHandler(model, 9).SetReport({0, 400, 262, 9});
    EXPECT_EQ(RowError(table, 4), "01d:01h:02m:03s:004ms:005us, , [0003] Data value is invalid.");
    EXPECT_EQ(Errors(table),
              "4, 01d:01h:02m:03s:004ms:005us, , [0003] Data value is invalid.\r\n"
              "9, 01d:00h:00m:00s:000ms:000us, , [0400] Error");
    EXPECT_EQ(RowError(table, 1), "No error");
    EXPECT_EQ(RowError(table, 40), "No error");

    // Only cleared warnings (notification 4) clear the records.
    table.OnAxisNotification(5, CId(1));
    EXPECT_NE(Errors(table), "No errors");
    table.OnAxisNotification(4, CId(2));
    EXPECT_EQ(Errors(table), "No errors");
    for (std::uint8_t n : {2, 4, 9}) {
        const auto& report = TaskHandler(model, n).GetReport();
        EXPECT_EQ(report.time, 0u);
        EXPECT_EQ(report.status, 0);
        EXPECT_EQ(report.command_id, 0);
        EXPECT_EQ(report.instance, 1);
    }
}

TEST_F(ActionTableTest, CommandDelayIsOnlyCheckedAgainstItsRange)
{
    struct Case
    {
        std::uint16_t value;
        EStatus status;
    };
    for (const Case c : {Case{0, 6}, Case{1, 0}, Case{25000, 0}, Case{25001, 4}, Case{65535, 4}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(m_table.SetCommandDelay(c.value), c.status);
    }
}

}  // namespace ActionTable
