// The ACTTask block's handlers, run in process against a drive whose command
// list holds recording keywords: the common run step and its count, the
// latches of the controlled stop and the brake release, the feedrate and
// op-mode words, the keyword jobs with their pending status, the failure
// messages, and the command buffer's phases.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ActionTableTestSupport.h"
#include "ActionTaskBlock.h"
#include "AssertException.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CCommandRequest.h"
#include "CTessaformDrive.h"
#include "ScopedIsrLogCapture.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionTask.h"
#include "Tessaform/CBlock.h"

using Tessaform::CActionTask;
using Tessaform::CBlock;

namespace {

// A keyword that records its direct writes, actions and jobs and answers
// with the status the test sets.
class RecordingKeyword : public CCommand
{
public:
    RecordingKeyword(std::uint16_t id, const char* name, std::uint16_t instance = 1) : CCommand(id, name, instance) {}

    EStatus Execute(CCommandRequest& request) override
    {
        jobs.emplace_back(request.value, request.argument);
        return job_status;
    }
    EStatus WriteDirect(std::uint32_t /*argument*/, const std::uint64_t* value) override
    {
        writes.push_back(*value);
        value_now = *value;
        return status;
    }
    EStatus ReadDirect(std::uint64_t& result) override
    {
        result = value_now;
        return 0;
    }
    // Records the requesting source and the argument.
    EStatus RunAction(std::uint32_t requester, std::uint32_t a, std::uint32_t /*b*/) override
    {
        actions.emplace_back(requester, a);
        return status;
    }
    EStatus RunElementAction(std::uint32_t index, std::uint32_t /*requester*/, std::uint32_t /*a*/,
                             std::uint32_t /*b*/) override
    {
        elements.push_back(index);
        return status;
    }

    std::vector<std::uint64_t> writes;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> actions;
    std::vector<std::uint32_t> elements;
    std::vector<std::pair<std::uint64_t, std::uintptr_t>> jobs;
    std::uint64_t value_now = 0;
    EStatus status = 0;
    EStatus job_status = 0;
};

// A drive whose command list holds a recording keyword for each id or name
// the tasks use, at instance 1.
class TaskTest : public ::testing::Test
{
protected:
    TaskTest()
    {
        m_drive.SetCommandList(&m_handler);
        for (std::uint16_t id : {CActionTask::ID_DIGITAL_OUTPUT_STATE, CActionTask::ID_DIO_STATE,
                                 CActionTask::ID_CONTROLLED_STOP, CActionTask::ID_CONTROLLED_STOP_CLEAR,
                                 CActionTask::ID_BRAKE_RELEASE_REQUEST, CActionTask::ID_CMD_SOURCE_OP_MODE}) {
            Add(id, "");
        }
        Add(1600, "AXIS1.MT.MOVE");
        Add(1601, "AXIS1.MT.FEEDRATE");
        Add(1602, "AXIS1.CLRFAULTS");
        Add(1603, "USER.INT1");
    }

    RecordingKeyword& Add(std::uint16_t id, const char* name, std::uint16_t instance = 1)
    {
        auto* keyword = new RecordingKeyword(id, name, instance);
        m_handler.RegisterCommand(keyword);
        m_keywords.emplace_back(id, keyword);
        return *keyword;
    }
    RecordingKeyword& Keyword(std::uint16_t id)
    {
        for (auto& [kid, keyword] : m_keywords) {
            if (kid == id) {
                return *keyword;
            }
        }
        throw std::logic_error("no such test keyword");
    }

    using TaskBlock = ActionTaskBlock;

    CCommandHandler m_handler;
    CTessaformDrive m_drive;
    std::vector<std::pair<std::uint16_t, RecordingKeyword*>> m_keywords;
};

struct WriteCase
{
    const char* what;
    std::uint8_t kind;
    std::uint16_t keyword;
    std::vector<double> conditions;
    std::vector<std::uint64_t> writes;
    std::uint32_t run_count;
    bool running_after;
};

TEST_F(TaskTest, OutputKindsWriteAndCountAsTheirStepSays)
{
    const std::vector<WriteCase> cases = {
        {"set output on each true run, counted", 2, CActionTask::ID_DIGITAL_OUTPUT_STATE, {1, 1, 1}, {1, 1, 1}, 3,
         true},
        {"set output skips false runs", 2, CActionTask::ID_DIGITAL_OUTPUT_STATE, {1, 0, 1, 0}, {1, 1}, 2, false},
        {"clear output", 3, CActionTask::ID_DIGITAL_OUTPUT_STATE, {1}, {0}, 1, true},
        {"continuous output follows the condition, counts 0", 1, CActionTask::ID_DIGITAL_OUTPUT_STATE, {1, 0, 1},
         {1, 0, 1}, 0, true},
        {"continuous DIO", 21, CActionTask::ID_DIO_STATE, {0, 1}, {0, 1}, 0, true},
        {"set DIO", 22, CActionTask::ID_DIO_STATE, {1, 1}, {1, 1}, 2, true},
        {"clear DIO", 23, CActionTask::ID_DIO_STATE, {1}, {0}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Keyword(c.keyword).writes.clear();
        TaskBlock task(c.kind, 1);
        for (double condition : c.conditions) {
            task.Run(condition);
        }
        EXPECT_EQ(Keyword(c.keyword).writes, c.writes);
        EXPECT_EQ(task.Handler().GetRunCount(), c.run_count);
        EXPECT_EQ(task.Handler().IsRunning(), c.running_after);
        EXPECT_EQ(task.Handler().GetReport().command_id, c.keyword);
    }
}

TEST_F(TaskTest, AFailedWriteAndAMissingKeywordReportTheirStatus)
{
    Keyword(CActionTask::ID_DIGITAL_OUTPUT_STATE).status = 7;
    TaskBlock failing(2, 1);
    failing.Run(1);
    EXPECT_EQ(failing.block.GetStatus(), 7);
    EXPECT_EQ(failing.Handler().GetReport().status, 7);

    // Instance 2 has no keyword: the empty command's status 1.
    TaskBlock missing(2, 2);
    missing.Run(1);
    EXPECT_EQ(missing.block.GetStatus(), 1);
    EXPECT_EQ(missing.Handler().GetReport().status, 1);
    EXPECT_EQ(missing.Handler().GetReport().instance, 2);
}

TEST_F(TaskTest, ControlledStopRunsStopOnceAndClearOnceWhenTheConditionDrops)
{
    auto& stop = Keyword(CActionTask::ID_CONTROLLED_STOP);
    auto& clear = Keyword(CActionTask::ID_CONTROLLED_STOP_CLEAR);
    TaskBlock task(10, 1);
    task.Run(0);
    EXPECT_FALSE(task.Handler().IsRunning());
    task.Run(1);
    task.Run(1);
    EXPECT_TRUE(task.Handler().IsRunning());
    EXPECT_EQ(stop.actions, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}}));
    EXPECT_TRUE(clear.actions.empty());
    task.Run(0);
    task.Run(0);
    EXPECT_EQ(clear.actions, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1}}));
    EXPECT_EQ(stop.actions.size(), 1U);
    EXPECT_FALSE(task.Handler().IsRunning());
    EXPECT_EQ(task.Handler().GetRunCount(), 0U);

    // Stopping the row with the latch set clears the stop (mode 3 for kind 11).
    TaskBlock other(11, 1);
    other.Run(1);
    other.block.Stop();
    EXPECT_EQ(clear.actions.back(), (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
    EXPECT_EQ(clear.actions.size(), 2U);
}

TEST_F(TaskTest, BrakeReleaseIsWrittenOnceAndStaysWhenTheRowStops)
{
    auto& brake = Keyword(CActionTask::ID_BRAKE_RELEASE_REQUEST);
    TaskBlock task(25, 1);
    task.Run(1);
    task.Run(1);
    EXPECT_EQ(brake.writes, (std::vector<std::uint64_t>{1}));
    task.block.Stop();
    EXPECT_EQ(brake.value_now, 1U);

    TaskBlock dropped(25, 1);
    dropped.Run(1);
    dropped.Run(0);
    dropped.Run(0);
    EXPECT_EQ(brake.writes, (std::vector<std::uint64_t>{1, 1, 0}));
}

TEST_F(TaskTest, FeedrateIsClampedBeforeItBecomesAnInteger)
{
    struct Case
    {
        double input;
        double gain;
        std::uint16_t feedrate;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{13056, 20, 65535}, Case{13056, 40, 65535}, Case{-13056, 20, 0},
                          Case{6528, 20, 32768}, Case{1e300, 1e300, 65535}, Case{-inf, 1, 0},
                          Case{std::numeric_limits<double>::quiet_NaN(), 20, 0}}) {
        EXPECT_EQ(CActionTask::Feedrate(c.input, c.gain), c.feedrate) << c.input << " at " << c.gain;
    }
    // The continuous kind writes it on every run, whatever the condition.
    TaskBlock task(20, 1, 20.0);
    task.Run(0, 13056);
    task.Run(1, 6528);
    EXPECT_EQ(Keyword(1601).writes, (std::vector<std::uint64_t>{65535, 32768}));
    EXPECT_EQ(task.Handler().GetRunCount(), 0U);
}

TEST_F(TaskTest, OpModeCodesGiveTheirWords)
{
    const std::vector<std::pair<double, std::uint16_t>> words = {
        {0, 257},   {1, 258},    {2, 260},    {9, 256},    {10, 513},  {11, 514}, {12, 516},
        {19, 512},  {22, 1028},  {30, 2049},  {31, 2050},  {32, 2052}, {39, 2048}, {49, 4096},
        {90, 1},    {91, 2},     {92, 4},     {3, 0},      {-1, 0},    {1e12, 0},
    };
    for (const auto& [code, word] : words) {
        EXPECT_EQ(CActionTask::CmdSourceOpModeWord(code), word) << code;
    }
    // Kind 27 posts the word on keyword 1260 with argument 1.
    TaskBlock task(27, 1, 31.0);
    task.Run(1);
    EXPECT_EQ(task.block.GetStatus(), CmdStatus::TaskInProgress);
    ASSERT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(Keyword(CActionTask::ID_CMD_SOURCE_OP_MODE).jobs,
              (std::vector<std::pair<std::uint64_t, std::uintptr_t>>{{2050, 1}}));
    EXPECT_EQ(task.block.GetStatus(), 0);
}

TEST_F(TaskTest, JobKindsSetPendingThenReportTheFinalStatus)
{
    auto& clear = Keyword(1602);
    clear.job_status = 9;
    TaskBlock task(12, 1);
    task.Run(1);
    EXPECT_EQ(task.block.GetStatus(), CmdStatus::TaskInProgress);
    // While the job is pending a dropped condition keeps the row running.
    task.Run(0);
    EXPECT_TRUE(task.Handler().IsRunning());
    EXPECT_EQ(task.Handler().GetRunCount(), 2U);
    ASSERT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(clear.jobs, (std::vector<std::pair<std::uint64_t, std::uintptr_t>>{{0, 1}}));
    EXPECT_EQ(task.block.GetStatus(), 9);
    EXPECT_EQ(task.Handler().GetReport().status, 9);
    EXPECT_EQ(task.Handler().GetReport().command_id, 1602);
    task.Run(0);
    EXPECT_FALSE(task.Handler().IsRunning());
    EXPECT_EQ(m_handler.PendingJobs(), 0U);
}

TEST_F(TaskTest, HomingFollowsTheTaskIdOfEachRunAndLeavesTheStatusToTheJob)
{
    auto& axis1 = Add(1604, "AXIS#.HOME.MOVE");
    auto& axis2 = Add(1604, "AXIS#.HOME.MOVE", 2);
    TaskBlock task(6, 1);
    task.Run(1);
    // The homing job reports its own progress: no 305 while it is queued.
    EXPECT_EQ(task.block.GetStatus(), 0);
    ASSERT_TRUE(m_handler.ProcessJob());
    // The row's task id changes while the row stays active.
    task.block.GetParameterRecord<Tessaform::SActTaskParameters>()->id = 2;
    task.Run(1);
    ASSERT_TRUE(m_handler.ProcessJob());
    const std::vector<std::pair<std::uint64_t, std::uintptr_t>> one_job{{0, 1}};
    EXPECT_EQ(axis1.jobs, one_job);
    EXPECT_EQ(axis2.jobs, one_job);
    EXPECT_EQ(task.Handler().GetReport().instance, 2);
}

TEST_F(TaskTest, AxisKindsActOnTheirKeywordWithTheirArgument)
{
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    using Jobs = std::vector<std::pair<std::uint64_t, std::uintptr_t>>;
    struct Case
    {
        const char* what;
        std::uint8_t kind;
        std::uint16_t keyword;
        const char* name;
        double parameter;
        Pairs actions;
        std::vector<std::uint64_t> writes;
        Jobs jobs;
    };
    const std::vector<Case> cases = {
        {"stop", 7, 1610, "AXIS1.STOP", 0, {{1, 0}}, {}, {}},
        {"enable", 13, CActionTask::ID_ENABLE_AXIS, "", 0, {{1, 0}}, {}, {}},
        {"disable", 16, 1611, "AXIS1.DIS", 0, {{1, 0}}, {}, {}},
        {"safe brake test", 17, 1612, "AXIS1.SAFE.SBT.MOVE", 0, {{8, 0}}, {}, {}},
        {"jog, 32-bit sign-extended", 8, CActionTask::ID_JOG_COMMAND, "", -12.7, {}, {0xFFFFFFFFFFFFFFF4ULL}, {}},
        {"gearing position", 19, CActionTask::ID_ADD_GEARING_POSITION, "", 5e9, {}, {5000000000ULL}, {}},
        {"sequencer state, low byte", 101, 1613, "SEQ1.STATE", 258.9, {}, {2}, {}},
        {"gearing", 18, 1614, "AXIS1.GEAR.MOVE", 0, {}, {}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& keyword = Add(c.keyword, c.name);
        TaskBlock task(c.kind, 1, c.parameter);
        task.Run(1);
        if (m_handler.PendingJobs() != 0) {
            ASSERT_TRUE(m_handler.ProcessJob());
        }
        EXPECT_EQ(keyword.actions, c.actions);
        EXPECT_EQ(keyword.writes, c.writes);
        EXPECT_EQ(keyword.jobs, c.jobs);
        EXPECT_EQ(task.Handler().GetRunCount(), 1U);
    }
}

// A failed action posts its message of the interrupt-level log's table, with
// the argument or the status where the kind gives one; nothing goes to the
// thread log, and nothing is posted while the ISR source is off.
TEST_F(TaskTest, FailedActionsPostTheirTableMessageToTheInterruptLog)
{
    struct Case
    {
        const char* what;
        std::uint8_t kind;
        std::uint16_t keyword;
        const char* name;
        double parameter;
        EStatus status;
        const char* message;
    };
    const Case cases[] = {
        {"motion task, low 8 bits of 259", 5, 1600, nullptr, 259.7, 4,
         "Action table: Fail to start the motion task (0x3)"},
        {"stop", 7, 1610, "AXIS1.STOP", 0, 4, "Action table: Fail to stop"},
        {"enable, with the status", 13, CActionTask::ID_ENABLE_AXIS, "", 0, 43,
         "Action table: Fail to enable the axis (0x2b)"},
        {"disable", 16, 1611, "AXIS1.DIS", 0, 4, "Action table: Fail to disable axis"},
        {"safe brake test, with the status", 17, 1612, "AXIS1.SAFE.SBT.MOVE", 0, 52,
         "Action table: Cannot start safe brake test (0x34)"},
    };
    ScopedLogCapture thread_log;
    ScopedIsrLogCapture isr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingKeyword& keyword = c.name != nullptr ? Add(c.keyword, c.name) : Keyword(c.keyword);
        keyword.status = c.status;
        TaskBlock task(c.kind, 1, c.parameter);
        task.Run(1);
        EXPECT_EQ(task.block.GetStatus(), c.status);
        const std::vector<std::string> lines = isr.Take();
        ASSERT_EQ(lines.size(), 1U);
        const std::string& line = lines.front();
        EXPECT_NE(line.find(") (ISR) (Error) CActionTask:"), std::string::npos) << line;
        const std::string tail = std::string(": ") + c.message + "\n";
        EXPECT_TRUE(line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            << line;
    }
    EXPECT_FALSE(thread_log.Contains("Action table"));

    isr.Publisher().SetEnabledMask(0);
    TaskBlock stop(7, 1);
    stop.Run(1);
    EXPECT_EQ(stop.block.GetStatus(), 4);
    EXPECT_TRUE(isr.Take().empty());
}

TEST_F(TaskTest, UnknownKindsAndMissingIds)
{
    ScopedLogCapture log;
    TaskBlock unknown(99, 1);
    unknown.Run(1);
    EXPECT_EQ(unknown.Handler().GetRunCount(), 0U);
    EXPECT_TRUE(log.Contains("Tessaform action source type unrecognized"));
    EXPECT_THROW(TaskBlock(2, 0), CIdAssertException);
}

TEST_F(TaskTest, AxisFlagKindsSetAndClearTheirAxisFlags)
{
    acttest::DriveAxes axes(m_drive, 2);
    TaskBlock fault(24, 2);
    fault.Run(0.0);
    EXPECT_EQ(axes.Axis(2).FaultInputs().action_table_fault, 0);
    fault.Run(1.0);
    EXPECT_EQ(axes.Axis(2).FaultInputs().action_table_fault, 1);
    EXPECT_EQ(axes.Axis(1).FaultInputs().action_table_fault, 0);
    EXPECT_EQ(fault.Handler().GetRunCount(), 1u);
    EXPECT_EQ(fault.Handler().GetReport().time, 0u);  // no report

    TaskBlock bit3(29, 1, 3.0);
    TaskBlock bit0(29, 1, 0.0);
    TaskBlock beyond(29, 1, 9.0);
    bit3.Run(1.0);
    bit0.Run(1.0);
    beyond.Run(1.0);
    EXPECT_EQ(axes.Axis(1).MotionTaskSelectBits(), 0b1001);
    EXPECT_TRUE(bit3.Handler().IsRunning());
    EXPECT_EQ(bit3.Handler().GetRunCount(), 0u);  // continuous
    bit3.Run(0.0);
    beyond.Run(0.0);
    EXPECT_EQ(axes.Axis(1).MotionTaskSelectBits(), 0b0001);
    EXPECT_FALSE(bit3.Handler().IsRunning());
    EXPECT_EQ(axes.Axis(2).MotionTaskSelectBits(), 0);

    EXPECT_THROW(TaskBlock(24, 3), AssertException);  // beyond the axes
    EXPECT_THROW(TaskBlock(29, 0), CIdAssertException);
}

TEST_F(TaskTest, UserBitsAreSetAndClearedByTheMask)
{
    auto& user = Keyword(1603);
    user.value_now = 0x0F01;
    TaskBlock task(31, 1, 0x00F0);
    task.Run(1);
    task.Run(0);
    EXPECT_EQ(user.writes, (std::vector<std::uint64_t>{0x0FF1, 0x0F01}));
}

// The command buffer over three requests on keywords of their own.
class CommandBufferTest : public TaskTest
{
protected:
    CommandBufferTest()
    {
        for (std::uint16_t i = 0; i < 3; ++i) {
            auto& keyword = Add(static_cast<std::uint16_t>(1700 + i), "");
            m_requests[i].command = &keyword;
            m_requests[i].id = static_cast<std::uint16_t>(1700 + i);
            m_requests[i].value = 10U + i;
            m_requests[i].mode = Tessaform::CPreparedKeywordRequest::MODE_WRITE;
        }
    }
    std::vector<std::uint64_t> Values(std::uint16_t i)
    {
        std::vector<std::uint64_t> values;
        for (const auto& job : Keyword(static_cast<std::uint16_t>(1700 + i)).jobs) {
            values.push_back(job.first);
        }
        return values;
    }
    Tessaform::CPreparedCommandList m_requests{};
};

TEST_F(CommandBufferTest, RequestsRunInOrderEachAfterThePreviousSucceeded)
{
    TaskBlock task(26, 1, 0, 0, &m_requests);
    task.Run(1);
    EXPECT_EQ(task.block.GetStatus(), CmdStatus::TaskInProgress);
    task.Run(1);  // still pending: nothing more is posted
    EXPECT_EQ(m_handler.PendingJobs(), 1U);
    for (std::uint16_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(m_handler.ProcessJob());
        EXPECT_EQ(Values(i), (std::vector<std::uint64_t>{10U + i}));
        task.Run(0);
    }
    EXPECT_EQ(m_handler.PendingJobs(), 0U);
    task.Run(0);  // the run that found the list's end still counted as running
    EXPECT_FALSE(task.Handler().IsRunning());

    // A new rising condition starts again at the first request.
    task.Run(1);
    ASSERT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(Values(0).size(), 2U);
}

TEST_F(CommandBufferTest, AFailedRequestStopsTheList)
{
    Keyword(1701).job_status = 5;
    TaskBlock task(26, 1, 0, 0, &m_requests);
    task.Run(1);
    ASSERT_TRUE(m_handler.ProcessJob());
    task.Run(1);
    ASSERT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(task.block.GetStatus(), 5);
    task.Run(1);
    task.Run(1);
    EXPECT_TRUE(Values(2).empty());
    EXPECT_EQ(m_handler.PendingJobs(), 0U);
    EXPECT_FALSE(task.Handler().IsRunning());
}

TEST_F(CommandBufferTest, ARisingConditionRestartsOnlyWhenIdle)
{
    TaskBlock task(26, 1, 0, 0, &m_requests);
    task.Run(1);
    task.Run(0);
    task.Run(1);  // rising while the first request is pending: ignored
    ASSERT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(m_handler.PendingJobs(), 0U);
    task.Run(1);  // posts the second request
    ASSERT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(Values(0).size(), 1U);
    EXPECT_EQ(Values(1).size(), 1U);
}

}  // namespace
