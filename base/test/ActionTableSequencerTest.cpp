// The sequencer: activation and the stop hand-over to the cycle, the state
// and event-state rules, the blocked check, task errors with their error
// actions and the delayed event.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "ActionTable/CSequencer.h"
#include "ActionTableTestModel.h"
#include "ActionTableTestSupport.h"
#include "AssertException.h"
#include "CCommandList.h"
#include "ScopedLogCapture.h"

namespace ActionTable {
using acttest::TestModel;

namespace {

class SequencerTest : public ::testing::Test
{
protected:
    SequencerTest() : m_resources(acttest::AxesAndCard(&m_axes, nullptr)), m_sequencer(m_resources, 0) {}

    void Link() { m_sequencer.LinkModel(m_model.model); }
    // A row that can be switched on, running in `event_state`.
    void Configure(std::uint8_t row, std::uint8_t event_state)
    {
        CAction& action = *m_sequencer.GetAction(row);
        ASSERT_EQ(action.SetSourceType(SOURCE_MAINS_READY), 0);
        ASSERT_EQ(action.GetTaskManager().CreateTask(TASK_EVENT_ACTIVE), 0);
        ASSERT_EQ(action.SetEventState(event_state), 0);
    }
    int SourceRuns(std::uint8_t row) { return m_model.RowBlock(row, 0).runs; }

    ScopedLogCapture m_log;
    acttest::FakeAxisManager m_axes{2};
    acttest::TestResources<CSequencerResources> m_resources;
    CSequencer m_sequencer;
    TestModel m_model{96, 9};
};

}  // namespace

TEST_F(SequencerTest, StateAndEventStateTakeOnlyTheirValues)
{
    EXPECT_EQ(m_sequencer.GetState(), 1);
    for (std::uint8_t state : {0, 65, 255}) {
        EXPECT_EQ(m_sequencer.SetState(state), 3);
    }
    EXPECT_EQ(m_sequencer.SetState(64), 0);
    EXPECT_EQ(m_sequencer.GetState(), 64);

    CAction& row = *m_sequencer.GetAction(5);
    for (std::uint8_t state : {65, 100, 254}) {
        EXPECT_EQ(row.SetEventState(state), 3);
    }
    for (std::uint8_t state : {0, 1, 64, 255}) {
        EXPECT_EQ(row.SetEventState(state), 0);
        EXPECT_EQ(row.GetEventState(), state);
    }
}

TEST_F(SequencerTest, StopRequestWaitsForTheCycle)
{
    Link();
    // No row configured: the sequencer alone goes active.
    EXPECT_EQ(m_sequencer.SetActive(true), 0);
    EXPECT_TRUE(m_sequencer.IsActive());
    EXPECT_EQ(m_sequencer.GetChangeBlockedStatus(), 306);
    EXPECT_EQ(m_sequencer.SetActive(true), 0);

    EXPECT_EQ(m_sequencer.SetActive(false), 0);
    EXPECT_TRUE(m_sequencer.IsActive());
    EXPECT_TRUE(m_sequencer.IsStopRequested());
    EXPECT_EQ(m_sequencer.GetChangeBlockedStatus(), 306);

    m_sequencer.Execute();
    EXPECT_FALSE(m_sequencer.IsActive());
    EXPECT_FALSE(m_sequencer.IsStopRequested());
    EXPECT_EQ(m_sequencer.GetChangeBlockedStatus(), 0);
    // Every row's task block was stopped once.
    for (std::uint8_t n = 1; n <= 32; ++n) {
        EXPECT_EQ(m_model.RowBlock(n, 2).stops, 1);
    }
}

TEST_F(SequencerTest, ActivationSwitchesOnEveryConfiguredRowOrFailsWithItsStatus)
{
    Link();
    Configure(1, 0);
    Configure(3, 2);
    // A half-configured row (source, no task) fails the activation.
    ASSERT_EQ(m_sequencer.GetAction(6)->SetSourceType(SOURCE_MAINS_READY), 0);
    EXPECT_EQ(m_sequencer.SetActive(true), 252);
    EXPECT_FALSE(m_sequencer.IsActive());
    EXPECT_TRUE(m_sequencer.IsStopRequested());
    // The rows before it stay on until the cycle stops them.
    EXPECT_EQ(m_sequencer.GetAction(1)->IsActive(), 1);
    m_sequencer.Execute();
    EXPECT_EQ(m_sequencer.GetAction(1)->IsActive(), 0);

    ASSERT_EQ(m_sequencer.GetAction(6)->SetSourceType(SOURCE_NONE), 0);
    EXPECT_EQ(m_sequencer.SetActive(true), 0);
    EXPECT_EQ(m_sequencer.GetAction(1)->IsActive(), 1);
    EXPECT_EQ(m_sequencer.GetAction(3)->IsActive(), 1);
    EXPECT_EQ(m_sequencer.GetAction(2)->IsActive(), 0);
    EXPECT_EQ(m_sequencer.GetErrorEvent(), 0);
    EXPECT_EQ(m_sequencer.GetDelayedEvent(), 0);
}

TEST_F(SequencerTest, UnlinkedSequencerRefusesToSwitchOnAConfiguredRow)
{
    ASSERT_EQ(m_sequencer.GetAction(5)->SetSourceType(SOURCE_DIGITAL_INPUT), 0);
    EXPECT_EQ(m_sequencer.SetActive(true), 252);
    EXPECT_FALSE(m_sequencer.IsActive());
    EXPECT_EQ(m_sequencer.GetAction(5)->IsActive(), 0);
}

TEST_F(SequencerTest, RowsRunOnlyInTheirEventStateOrInEveryState)
{
    Link();
    Configure(1, 3);
    Configure(2, 0);
    Configure(4, 255);
    ASSERT_EQ(m_sequencer.SetActive(true), 0);
    m_sequencer.Execute();
    EXPECT_EQ(SourceRuns(1), 0);
    EXPECT_EQ(SourceRuns(2), 1);
    EXPECT_EQ(SourceRuns(4), 0);

    ASSERT_EQ(m_sequencer.SetState(3), 0);
    m_sequencer.Execute();
    EXPECT_EQ(SourceRuns(1), 1);
    EXPECT_EQ(SourceRuns(2), 2);
    EXPECT_EQ(m_model.RowBlock(1, 1).runs, 1);
    EXPECT_EQ(m_model.RowBlock(1, 2).runs, 1);
    EXPECT_EQ(SourceRuns(4), 0);
}

TEST_F(SequencerTest, TaskErrorsAreRecordedAndHandledByTheErrorAction)
{
    Link();
    CCommandList list;
    m_sequencer.RegisterCommands(list);
    ASSERT_EQ(list.SetValue(CSequencer::ID_TASK_ERROR_STATE, 7, 0, 1), 0);
    ASSERT_EQ(m_sequencer.SetState(2), 0);
    Configure(4, 0);
    CAction& row = *m_sequencer.GetAction(4);
    m_model.RowBlock(4, 2).SetStatus(0);
    EXPECT_FALSE(m_sequencer.CheckTaskStatus(row));
    EXPECT_EQ(m_sequencer.GetErrorEvent(), 0);

    struct Case
    {
        std::uint8_t action;
        bool ends_cycle;
        bool stop_requested;
        std::uint8_t state;
    };
    for (const Case c : {Case{1, false, false, 2}, Case{2, false, false, 7}, Case{0, true, true, 7}}) {
        SCOPED_TRACE(static_cast<int>(c.action));
        ASSERT_EQ(list.SetValue(CSequencer::ID_TASK_ERROR_ACTION, c.action, 0, 1), 0);
        m_model.RowBlock(4, 2).SetStatus(5);
        EXPECT_EQ(m_sequencer.CheckTaskStatus(row), c.ends_cycle);
        EXPECT_EQ(m_sequencer.GetErrorEvent(), 4);
        EXPECT_EQ(m_sequencer.GetErrorEventStatus(), 5);
        EXPECT_EQ(m_sequencer.IsStopRequested(), c.stop_requested);
        EXPECT_EQ(m_sequencer.GetState(), c.state);
    }
}

TEST_F(SequencerTest, KeywordsAreBlockedWhileActiveAndCheckTheirLimits)
{
    Link();
    CCommandList list;
    m_sequencer.RegisterCommands(list);
    struct Case
    {
        std::uint16_t id;
        std::uint16_t instance;
        std::uint64_t value;
        EStatus inactive;
    };
    const Case cases[] = {
        {CSequencer::ID_STATE, 1, 65, 4},           {CSequencer::ID_STATE, 1, 0, 6},
        {CSequencer::ID_STATE, 1, 12, 0},           {CSequencer::ID_TASK_ERROR_STATE, 1, 64, 0},
        {CSequencer::ID_TASK_ERROR_ACTION, 1, 3, 4}, {CSequencer::ID_EVENT_STATE, 5, 100, 3},
        {CSequencer::ID_EVENT_STATE, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(list.SetValue(c.id, c.value, 0, c.instance), c.inactive);
    }
    std::uint64_t state = 0;
    ASSERT_EQ(list.GetValue(CSequencer::ID_STATE, state, 0, 1), 0);
    EXPECT_EQ(state, 12u);

    ASSERT_EQ(list.SetValue(CSequencer::ID_ACTIVE, 1, 0, 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.inactive == 0) {
            EXPECT_EQ(list.SetValue(c.id, c.value, 0, c.instance), 306);
        }
    }
    ASSERT_EQ(list.GetValue(CSequencer::ID_STATE, state, 0, 1), 0);
    EXPECT_EQ(state, 12u);
    // Switching off is never blocked; it waits for the cycle.
    EXPECT_EQ(list.SetValue(CSequencer::ID_ACTIVE, 0, 0, 1), 0);
    std::uint64_t active = 0;
    ASSERT_EQ(list.GetValue(CSequencer::ID_ACTIVE, active, 0, 1), 0);
    EXPECT_EQ(active, 1u);
    EXPECT_EQ(list.SetValue(CSequencer::ID_STATE, 2, 0, 1), 306);
    m_sequencer.Execute();
    EXPECT_EQ(list.SetValue(CSequencer::ID_STATE, 2, 0, 1), 0);
}

TEST_F(SequencerTest, ADelayedEventHoldsEveryRowUntilItsJobIsDone)
{
    Link();
    Configure(1, 0);
    Configure(2, 0);
    ASSERT_EQ(m_sequencer.SetActive(true), 0);
    m_model.RowBlock(2, 2).SetStatus(305);
    EXPECT_TRUE(m_sequencer.CheckTaskStatus(*m_sequencer.GetAction(2)));
    EXPECT_EQ(m_sequencer.GetDelayedEvent(), 2);

    m_sequencer.Execute();
    EXPECT_EQ(SourceRuns(1), 0);
    EXPECT_EQ(SourceRuns(2), 0);
    EXPECT_EQ(m_sequencer.GetDelayedEvent(), 2);

    m_model.RowBlock(2, 2).SetStatus(0);
    m_sequencer.Execute();
    EXPECT_EQ(m_sequencer.GetDelayedEvent(), 0);
    EXPECT_EQ(SourceRuns(1), 1);
    EXPECT_EQ(SourceRuns(2), 1);
}

TEST_F(SequencerTest, ARowSwitchedOffAfterStartUpIsStoppedAtTheNextActivation)
{
    Link();
    Configure(1, 0);
    ASSERT_EQ(m_sequencer.GetAction(6)->SetSourceType(SOURCE_MAINS_READY), 0);
    // The failed activation leaves row 1 on.
    ASSERT_EQ(m_sequencer.SetActive(true), 252);
    CAction& row = *m_sequencer.GetAction(1);
    ASSERT_EQ(row.IsActive(), 1);

    std::optional<acttest::OperationalDrive> operational(std::in_place);
    // Emptying the row after start-up only requests its stop.
    ASSERT_EQ(row.GetTaskManager().ReplaceTask(TASK_NONE), 0);
    ASSERT_EQ(row.SetSourceType(SOURCE_NONE), 0);
    EXPECT_EQ(row.IsActive(), 1);
    EXPECT_EQ(row.IsStopRequested(), 1);
    ASSERT_EQ(m_sequencer.GetAction(6)->SetSourceType(SOURCE_NONE), 0);

    EXPECT_EQ(m_sequencer.SetActive(true), 0);
    operational.reset();
    EXPECT_TRUE(m_sequencer.IsActive());
    EXPECT_EQ(row.IsActive(), 0);
    EXPECT_EQ(row.IsStopRequested(), 0);
    EXPECT_EQ(m_model.RowBlock(1, 2).stops, 1);
}

}  // namespace ActionTable
