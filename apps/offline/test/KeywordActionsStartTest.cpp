// The calls that run another keyword's action, made against the real
// keywords of a started and halted drive: the action table's task kinds (run
// entries, the element entry of "AXIS#.MT.MOVE", the controlled-stop kinds,
// the keyword jobs, the command buffer), the motion-control word's jobs, the drive core's enable
// job after a safe brake test and the cogging moves. Each is compared with
// what the keyword itself answers, or with the state its action leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <string>
#include <vector>

#include "ActionTaskBlock.h"
#include "CAxis.h"
#include "CAxisManager.h"
#include "CBrakes.h"
#include "CCoggingCompensation.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CId.h"
#include "CMotion.h"
#include "CMotionProtection.h"
#include "CMotionTask.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "DriveOperational.h"
#include "HaltedModelDrive.h"
#include "Safety/CCyclicRequestFromSmm.h"
#include "Safety/CSafeBrakeTest.h"
#include "Safety/CSafeMotionMonitor.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CActionTask.h"

namespace {

// One axis, no fieldbus: every model of the program is a position indexer.
constexpr const char* kKeywordActionsModel = "VRX7T-SPN-2V03S-A100-0000";
// Single axis on EtherCAT with the safe motion monitor.
constexpr const char* kKeywordActionsMonitorModel = "VRX7T-SPE-2V06S-A300-0000";

class KeywordActionsStartTest : public ::testing::Test
{
protected:
    CDriveCore& Core() { return m_drive.Core(); }
    CAxis& Axis() { return *Core().GetAxisManager().GetAxis(CId(1)); }
    CCommand& Keyword(std::uint16_t id)
    {
        CCommand* command = Core().GetCommandList().GetCommandInstance(id, 1);
        EXPECT_NE(command, nullptr) << id;
        return *command;
    }
    CCommand& Named(const char* name)
    {
        CCommand* command = Core().GetCommandList().FindCommand(name).Value();
        EXPECT_NE(command, nullptr) << name;
        return *command;
    }
    void OpMode(std::uint64_t mode) { ASSERT_EQ(Keyword(CAxisManager::ID_OPMODE).SetValue(mode), STATUS_SUCCESS); }
    void PowerStage(bool enabled) { Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = enabled; }
    // The statuses of the queued jobs, in order, read from the handler's
    // failure lines (0 for a job that logged none).
    std::vector<int> RunJobs()
    {
        std::vector<int> statuses;
        CCommandHandler& handler = Core().GetCommandHandler();
        while (handler.PendingJobs() != 0) {
            ScopedLogCapture log;
            EXPECT_TRUE(handler.ProcessJob());
            int status = 0;
            for (const std::string& line : log.Lines()) {
                const std::size_t at = line.find("in background thread with error ");
                if (at != std::string::npos) {
                    status = std::stoi(line.substr(at + 32));
                }
            }
            statuses.push_back(status);
        }
        return statuses;
    }

    ScopedLogCapture m_log;
    HaltedModelDrive m_drive{kKeywordActionsModel};
};

// Kinds 5 and 30 start a motion task through the element entry of
// "AXIS#.MT.MOVE": the row answers as the keyword written with that element
// (kind 30 takes "AXIS#.MT.ACTIONSELECTED", 0 while no cycle selects one).
TEST_F(KeywordActionsStartTest, MotionTaskKindsAnswerAsTheMoveKeyword)
{
    CCommand& move = Keyword(CAxisManager::ID_MT_MOVE);
    std::uint64_t selected = 1;
    ASSERT_EQ(Named("AXIS1.MT.ACTIONSELECTED").ReadDirect(selected), STATUS_SUCCESS);
    ASSERT_EQ(selected, 0U);
    struct Row
    {
        std::uint8_t kind;
        double parameter;
        std::uint8_t task;
    };
    const Row rows[] = {{5, 3.0, 3}, {30, 0.0, 0}};
    for (const std::uint64_t mode : {0U, 2U}) {
        OpMode(mode);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "opmode " << mode << " kind " << static_cast<int>(row.kind));
            const EStatus expected = move.SetValue(0, row.task);
            EXPECT_EQ(expected, mode == 0 ? CmdStatus::WrongOperationMode : CmdStatus::AxisDisabled);
            ActionTaskBlock task(row.kind, 1, row.parameter);
            task.Run(1.0);
            EXPECT_EQ(task.block.GetStatus(), expected);
        }
    }

    // Enabled and homed in position mode: the task of the row starts.
    OpMode(2);
    PowerStage(true);
    Axis().GetMotion().SetHomed();
    CMotionTask& tasks = Axis().GetMotion().GetMotionTask();
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.kind));
        tasks.GetTask(row.task).velocity = 100;
        tasks.GetTask(row.task).acceleration = 1;
        tasks.GetTask(row.task).deceleration = 1;
        tasks.PendingStartTask() = CMotionTask::NO_TASK;
        ActionTaskBlock task(row.kind, 1, row.parameter);
        task.Run(1.0);
        EXPECT_EQ(task.block.GetStatus(), STATUS_SUCCESS);
        EXPECT_EQ(tasks.PendingStartTask(), row.task);
    }
    PowerStage(false);
}

// Kinds 9, 10 and 11 hand their mode to the controlled-stop request as its
// kind, and withdraw the same kind when the condition drops.
TEST_F(KeywordActionsStartTest, ControlledStopKindsRequestTheirStopKind)
{
    struct Case
    {
        std::uint8_t kind;
        std::uint8_t stop;
    };
    for (const Case& c : {Case{9, 2}, Case{10, 1}, Case{11, 3}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ActionTaskBlock task(c.kind, 1);
        task.Run(1.0);
        EXPECT_EQ(task.block.GetStatus(), STATUS_SUCCESS);
        EXPECT_EQ(Axis().GetControlledStopType(), c.stop);
        task.Run(0.0);
        EXPECT_EQ(Axis().GetControlledStopType(), 0);
    }
}

// The clear-faults job of kind 28 clears with source 32, which keeps the
// software enable of a faulted axis; kind 12 disables it first.
TEST_F(KeywordActionsStartTest, ClearFaultsOfKind28KeepsTheSoftwareEnable)
{
    struct Case
    {
        std::uint8_t kind;
        std::uint32_t id;
        std::uint8_t software_disable;
    };
    for (const Case& c : {Case{12, 1, 1}, Case{28, 1, 0}, Case{12, 0, 1}, Case{28, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " id " << c.id);
        Axis().EnableState().software_disable = 0;
        Axis().GetFaultHandler().SetFaultBits(8, 0x800);
        ASSERT_TRUE(Axis().GetFaultHandler().AnyFaultActive());
        ActionTaskBlock task(c.kind, c.id);
        task.Run(1.0);
        EXPECT_EQ(task.block.GetStatus(), CmdStatus::TaskInProgress);
        EXPECT_EQ(RunJobs(), std::vector<int>{0});
        EXPECT_EQ(task.block.GetStatus(), STATUS_SUCCESS);
        EXPECT_EQ(Axis().EnableState().software_disable, c.software_disable);
    }
}

// Both kinds meet the motion protection of the service channel: while the
// fieldbus or the gantry owns the axis the clear is refused and the faults
// stay. Kind 12's job runs the keyword object (no failure line, no
// background-write notification); kind 28's goes by id with its 32 as the
// requester, so the queue logs the refusal and notifies.
TEST_F(KeywordActionsStartTest, ClearFaultsKindsMeetTheServiceChannelsMotionProtection)
{
    struct Case
    {
        std::uint16_t owner;
        EStatus expected;
    };
    for (const Case& c : {Case{0x2, CmdStatus::FieldbusOperational}, Case{0x10, CmdStatus::GantryMode}}) {
        for (const std::uint8_t kind : {12, 28}) {
            for (const std::uint32_t id : {1U, 0U}) {
                SCOPED_TRACE(testing::Message() << "owner " << c.owner << " kind " << static_cast<int>(kind) << " id "
                                                << id);
                CCommand& keyword = Named(id == 0 ? "DRV.CLRFAULTS" : "AXIS1.CLRFAULTS");
                int notified = 0;
                keyword.SetBackgroundWriteNotification([&notified] { ++notified; });
                Axis().EnableState().software_disable = 0;
                Axis().GetFaultHandler().SetFaultBits(8, 0x800);
                Axis().GetMotionProtection().AddOwner(c.owner);
                ActionTaskBlock task(kind, id);
                task.Run(1.0);
                EXPECT_EQ(RunJobs(), std::vector<int>{kind == 12 ? 0 : static_cast<int>(c.expected)});
                EXPECT_EQ(task.block.GetStatus(), c.expected);
                EXPECT_EQ(notified, kind == 12 ? 0 : 1);
                EXPECT_TRUE(Axis().GetFaultHandler().AnyFaultActive());
                EXPECT_EQ(Axis().EnableState().software_disable, 0);
                Axis().GetMotionProtection().RemoveOwner(c.owner);
                keyword.SetBackgroundWriteNotification({});
            }
        }
    }
}

// The other kinds that run an action or post a job, on a disabled axis in
// position mode: each leaves the status (and the state) of its keyword.
TEST_F(KeywordActionsStartTest, AxisKindsReachTheirKeywordsActions)
{
    OpMode(2);
    struct Case
    {
        const char* what;
        std::uint8_t kind;
        double parameter;
        EStatus expected;
    };
    const Case cases[] = {
        {"stop", 7, 0, STATUS_SUCCESS},
        {"disable", 16, 0, STATUS_SUCCESS},
        {"enable keeping faults", 13, 0, STATUS_SUCCESS},
        {"homing job", 6, 0, CmdStatus::AxisDisabled},
        {"gearing job", 18, 0, CmdStatus::WrongCommandSource},
        {"command source and op mode job: velocity", 27, 1, STATUS_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActionTaskBlock task(c.kind, 1, c.parameter);
        task.Run(1.0);
        (void)RunJobs();
        EXPECT_EQ(task.block.GetStatus(), c.expected);
        EXPECT_EQ(task.Handler().GetReport().status, c.expected);
    }
    EXPECT_EQ(Axis().EnableState().software_disable, 0);
    std::uint64_t mode = 0;
    ASSERT_EQ(Keyword(CAxisManager::ID_OPMODE).GetValue(mode), STATUS_SUCCESS);
    EXPECT_EQ(mode, 1U);
    ActionTaskBlock disable(16, 1);
    disable.Run(1.0);
    EXPECT_EQ(Axis().EnableState().software_disable, 1);
}

// Each bit edge of "AXIS#.MOTIONCONTROL" queues a write of its keyword; run
// by the queue, each reaches that keyword's action with the word's source.
TEST_F(KeywordActionsStartTest, MotionControlWordJobsRunTheirKeywordsActions)
{
    OpMode(2);
    CCommand& word = Keyword(CAxisManager::ID_MOTIONCONTROL);
    struct Case
    {
        std::uint64_t value;
        std::vector<int> statuses;
    };
    const Case cases[] = {
        {0x002, {CmdStatus::AxisDisabled}},                     // SM.MOVE
        {0x000, {0}},                                           // STOP
        {0x004, {CmdStatus::AxisDisabled}},                     // HOME.MOVE
        {0x008, {0, CmdStatus::AxisDisabled}},                  // STOP, JOG.MOVEP
        {0x010, {0, CmdStatus::AxisDisabled}},                  // STOP, JOG.MOVEN
        {0x020, {0, CmdStatus::WrongCommandSource}},            // STOP, GEAR.MOVE
        {0x040, {0, 0}},                                        // STOP, STOP
        {0x000, {CmdStatus::InvalidMotionTaskVelocity}},        // MT.CONTINUE
        {0x001, {0}},                                           // EN
        {0x000, {0}},                                           // DIS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.value);
        ASSERT_EQ(word.SetValue(c.value), STATUS_SUCCESS);
        EXPECT_EQ(RunJobs(), c.statuses);
    }
    EXPECT_EQ(Axis().EnableState().software_disable, 1);
}

// After a safe brake test that ends with the axis asking to be enabled again,
// the drive core's monitoring step queues "AXIS#.EN" once; it runs the
// enable.
TEST_F(KeywordActionsStartTest, EnableJobAfterTheSafeBrakeTestEnablesTheAxis)
{
    Axis().SafeBrakeTest().completed = 1;
    Axis().SafeBrakeTest().acknowledged = 0;
    Axis().SafeBrakeTest().re_enable = 1;
    SetDriveOperational(true);
    Core().UpdateMonitoring();
    Core().UpdateMonitoring();
    SetDriveOperational(false);
    EXPECT_EQ(RunJobs(), std::vector<int>{0});
    EXPECT_EQ(Axis().EnableState().software_disable, 0);
}

// Kind 26 runs its prepared requests on the real keywords, each after the
// previous one succeeded: a write takes its value ("AXIS1.OPMODE 2"), an
// array action its element ("AXIS1.MT.MOVE 3"), which answers as the keyword
// does on the disabled axis and starts that task once the axis is enabled.
TEST_F(KeywordActionsStartTest, CommandBufferRequestsRunTheirKeywords)
{
    CCommand& opmode = Keyword(CAxisManager::ID_OPMODE);
    CCommand& move = Keyword(CAxisManager::ID_MT_MOVE);
    OpMode(0);
    Tessaform::CPreparedCommandList requests{};
    requests[0].command = &opmode;
    requests[0].id = opmode.GetId();
    requests[0].value = 2;
    requests[0].has_value = true;
    requests[0].mode = Tessaform::CPreparedKeywordRequest::MODE_WRITE;
    requests[1].command = &move;
    requests[1].id = move.GetId();
    requests[1].index = 3;
    requests[1].has_value = true;
    requests[1].mode = Tessaform::CPreparedKeywordRequest::MODE_WRITE;
    const auto run = [this, &requests] {
        ActionTaskBlock task(26, 1, 0.0, 0.0, &requests);
        task.Run(1.0);
        EXPECT_EQ(RunJobs().size(), 1U);
        task.Run(1.0);
        RunJobs();
        task.Run(1.0);
        return task.block.GetStatus();
    };
    const EStatus status = run();
    std::uint64_t mode = 0;
    ASSERT_EQ(opmode.ReadDirect(mode), STATUS_SUCCESS);
    EXPECT_EQ(mode, 2U);
    const EStatus expected = move.SetValue(0, 3);
    EXPECT_EQ(expected, CmdStatus::AxisDisabled);
    EXPECT_EQ(status, expected);

    PowerStage(true);
    Axis().GetMotion().SetHomed();
    CMotionTask& tasks = Axis().GetMotion().GetMotionTask();
    tasks.GetTask(3).velocity = 100;
    tasks.GetTask(3).acceleration = 1;
    tasks.GetTask(3).deceleration = 1;
    tasks.PendingStartTask() = CMotionTask::NO_TASK;
    EXPECT_EQ(run(), STATUS_SUCCESS);
    EXPECT_EQ(tasks.PendingStartTask(), 3);
    Core().UpdateMonitoring();
    Core().UpdateMonitoring();
    SetDriveOperational(false);
    RunJobs();
}

// The cogging moves start motion tasks 34 and 33 through the element entry
// of "AXIS#.MT.MOVE": on a disabled axis they answer as the keyword does.
TEST_F(KeywordActionsStartTest, CoggingMovesAnswerAsTheMoveKeyword)
{
    CCommand& move = Keyword(CAxisManager::ID_MT_MOVE);
    for (const std::uint64_t mode : {0U, 2U}) {
        SCOPED_TRACE(mode);
        OpMode(mode);
        const EStatus expected = move.SetValue(0, 1);
        EXPECT_NE(expected, STATUS_SUCCESS);
        EXPECT_EQ(Axis().GetCogging().MoveToStart(), expected);
    }
}

// The safe motion monitor's calls into the axis's keywords: the end of a
// safe stop withdraws the stop kind its start requested (keyword 1238), the
// brake test torque puts the axis into its special mode (1246), and the end
// of a brake test takes it out again (1247) and releases the commands the
// test blocked (1244).
TEST(KeywordActionsMonitorStartTest, MonitorCallsReachTheAxisKeywords)
{
    HaltedModelDrive drive(kKeywordActionsMonitorModel);
    auto* card = dynamic_cast<Safety::CSafeMotionMonitor*>(drive.Core().GetSafetySystem());
    ASSERT_NE(card, nullptr);
    CAxis& axis = *drive.Core().GetAxisManager().GetAxis(CId(1));
    auto& data = card->CyclicData();
    // SS1_1 and SS2_1 of axis 1: bits 0x08 and 0x40 of byte 15.
    for (const auto& [bits, kind] : {std::pair<std::uint8_t, std::uint8_t>{0x08, 2},
                                     std::pair<std::uint8_t, std::uint8_t>{0x40, 3}}) {
        SCOPED_TRACE(static_cast<int>(bits));
        data[15] = bits;
        card->Cycle();
        EXPECT_EQ(axis.GetControlledStopType(), kind);
        data[15] = 0;
        card->Cycle();
        EXPECT_EQ(axis.GetControlledStopType(), 0);
    }

    // Keyword 1246 answers 10 while the axis is in a special mode.
    CCommand* torque_mode = drive.Core().GetCommandList().GetCommandInstance(1246, 1);
    ASSERT_NE(torque_mode, nullptr);
    card->SetTestTorqueRequest(1, true);
    card->Cycle();
    EXPECT_EQ(torque_mode->RunAction(1, 0, 0), CmdStatus::WrongOperationMode);
    axis.GetMotionProtection().AddOwner(Safety::CSafeBrakeTest::BLOCK_OWNER);
    Safety::CSafeBrakeTest* test = card->GetBrakeTest();
    ASSERT_NE(test, nullptr);
    ASSERT_NE(test->GetMachine(1), nullptr);
    test->GetMachine(1)->End(Safety::SafeBrakeTest::ERROR_NONE);
    EXPECT_EQ(torque_mode->RunAction(1, 0, 0), STATUS_SUCCESS);
    EXPECT_TRUE(axis.PassesSafeBrakeCheck());

    // The axis's stop hands a running brake test to the module's abort
    // (keyword 1222) first.
    test->GetMachine(1)->state = Safety::SafeBrakeTest::STATE_TESTING;
    EXPECT_EQ(axis.StopAxisMotion(1), STATUS_SUCCESS);
    EXPECT_EQ(test->GetMachine(1)->state, Safety::SafeBrakeTest::STATE_ABORT_REQUESTED);
    test->GetMachine(1)->state = Safety::SafeBrakeTest::STATE_IDLE;

    // Kind 17 starts the brake test through "AXIS#.SAFE.SBT.MOVE": the row
    // answers as the module's start does.
    const EStatus start = card->StartBrakeTest(1);
    EXPECT_NE(start, CmdStatus::UnknownFault);
    ActionTaskBlock task(17, 1);
    task.Run(1.0);
    EXPECT_EQ(task.block.GetStatus(), start);
}


// The brake test's own calls into the axis's keywords: the module's request
// to end the test torque (command 5) takes the axis out of its special mode
// through keyword 1247; a start blocks the axis's commands for the test's
// owner through 1243 and, when the axis is not ready, releases them again
// through 1244.
TEST(KeywordActionsMonitorStartTest, BrakeTestCallsReachTheAxisKeywords)
{
    HaltedModelDrive drive(kKeywordActionsMonitorModel);
    auto* card = dynamic_cast<Safety::CSafeMotionMonitor*>(drive.Core().GetSafetySystem());
    ASSERT_NE(card, nullptr);
    CCommandList& list = drive.Core().GetCommandList();
    CAxis& axis = *drive.Core().GetAxisManager().GetAxis(CId(1));
    Safety::CSafeBrakeTest* test = card->GetBrakeTest();
    ASSERT_NE(test, nullptr);
    Safety::SafeBrakeTest::CAxisStateMachine* machine = test->GetMachine(1);
    ASSERT_NE(machine, nullptr);

    CCommand* torque_mode = list.GetCommandInstance(1246, 1);
    ASSERT_NE(torque_mode, nullptr);
    // Keyword 1246 answers 10 while the axis is in a special mode.
    ASSERT_EQ(torque_mode->RunAction(1, 0, 0), STATUS_SUCCESS);
    ASSERT_EQ(torque_mode->RunAction(1, 0, 0), CmdStatus::WrongOperationMode);
    machine->state = Safety::SafeBrakeTest::STATE_TESTING;
    Safety::Cyclic::Req::Brake::Test::Data request;
    request.command = Safety::BrakeTestCommand::END_TORQUE;
    request.axis = 1;
    request.value = 1;
    test->OnModuleRequest(request);
    EXPECT_EQ(torque_mode->RunAction(1, 0, 0), STATUS_SUCCESS);
    machine->state = Safety::SafeBrakeTest::STATE_TESTING;
    test->OnModuleRequest(request);
    machine->state = Safety::SafeBrakeTest::STATE_IDLE;

    // Brake 1 is on axis 1; the axis not active: the start fails and leaves the
    // commands free.
    CCommand* brake_axis = list.GetCommandInstance(Safety::CSafeBrakeTest::ID_BRAKE_AXIS, 1);
    ASSERT_NE(brake_axis, nullptr);
    std::uint64_t attached = 0;
    ASSERT_EQ(brake_axis->ReadDirect(attached), STATUS_SUCCESS);
    ASSERT_EQ(attached, 1U);
    EXPECT_EQ(test->Start(1), CmdStatus::AxisDisabled);
    EXPECT_EQ(axis.GetMotionProtection().GetMask(), 0);

    // Active, brake released, at standstill: the start blocks the commands.
    auto& stage = axis.GetControl().GetCurrentRegulator().GetPowerStageState();
    stage.flag_1 = 1;
    stage.flag_2 = 0;
    *const_cast<std::uint8_t*>(drive.Core().GetBrakes().GetBrake(1).second->GetStateAddress()) = 1;
    EXPECT_EQ(test->Start(1), STATUS_SUCCESS);
    EXPECT_EQ(axis.GetMotionProtection().GetMask(), Safety::CSafeBrakeTest::BLOCK_OWNER);
    machine->End(Safety::SafeBrakeTest::ERROR_NONE);
    EXPECT_EQ(axis.GetMotionProtection().GetMask(), 0);
    stage.flag_1 = 0;
}

}  // namespace
