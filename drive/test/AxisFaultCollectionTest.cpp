// The axis's cyclic fault and warning collection, its status words and the
// clearing of what they raised, called directly on axes built without a
// started drive (nothing drives these steps in the program).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CAxis.h"
#include "AxisTestBench.h"
#include "CAxisManager.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CCommandState.h"
#include "CCommutation.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CFeedbackManager.h"
#include "CFaultHandler.h"
#include "CFieldWeakening.h"
#include "CFieldbus.h"
#include "CFpgaCommutation.h"
#include "CFpgaControlModule.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaCyclicFake.h"
#include "CHoming.h"
#include "CHwInterface.h"
#include "CMotion.h"
#include "CMotionTask.h"
#include "CPositionFeedback.h"
#include "CTrajGenerator.h"
#include "CService.h"
#include "CSystemInfo.h"
#include "CollectingReply.h"
#include "CSupervision.h"
#include "CTessaformDrive.h"
#include "CWarningHandler.h"
#include "DriveOperational.h"
#include "PowerStageBoard.h"
#include "FakePositionFeedback.h"
#include "FeedbackResetNotifier.h"
#include "CFpgaGeneralPurposeFake.h"
#include "Compare/CCompare.h"
#include "Compare/CCompareChannel.h"
#include "IPositionFeedback.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"
#include "SimulatedAdapterLink.h"
#include "CSmartFeedbackAdapter.h"
#include "CFpgaFaults.h"
#include "CFpgaExternalModuleMaster.h"

namespace {

using FakeFeedback = FakePositionFeedback;

class AxisFaultCollectionTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(2, m_hw, m_tessaform, m_service, m_memory);
        m_hw.SetCurrentScale(1, 1.0);
        Axis().SetSupervision(&m_supervision);
        Axis().SetCompare(&m_compare);
        // Velocity mode: a controlled-stop reaction stays one.
        ASSERT_EQ(Axis().SetOperationMode(1, CCommandState::Velocity), 0);
    }
    void TearDown() override
    {
        SetDriveOperational(false);
        CConvert::Release();
    }
    CAxis& Axis(std::uint16_t number = 1) { return *m_manager.GetAxis(CId(number)); }
    std::uint32_t Active(std::uint8_t source) { return Axis().GetFaultHandler().GetLatchedWord(source); }
    std::uint32_t Warning(std::uint8_t source) { return Axis().GetWarningHandler().Words()[source].bits; }
    void Enable(bool on) { Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = on; }
    int CountLogged(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : m_log.Lines()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    CSupervision m_supervision;
    CCompare m_compare;
};

// One drive's worth of axis surroundings, for tests that want a fresh axis
// per case.
struct SAxisBench
{
    SAxisBench()
    {
        manager.CreateAxes(1, hw, tessaform, service, memory);
        axis().SetSupervision(&supervision);
        EXPECT_EQ(axis().SetOperationMode(1, CCommandState::Velocity), 0);
    }
    CAxis& axis() { return *manager.GetAxis(CId(1)); }

    CHwInterface hw;
    CTessaformDrive tessaform;
    CService service;
    PooledMemoryResource memory{0};
    CAxisManager manager;
    CSupervision supervision;
};

TEST(AxisFaultInputsTest, EachInputRaisesItsBitsWithTheirReaction)
{
    struct SCase
    {
        const char* name;
        std::function<void(SAxisBench&)> raise;
        std::uint8_t source;
        std::uint32_t bits;
        std::uint8_t reaction;
        // Latched inputs are taken once; flags raise their bit again.
        bool persists;
    };
    const std::vector<SCase> cases = {
        {"latched home peak current", [](SAxisBench& b) { b.axis().LatchFaultBits(0x4000); }, 8, 0x4000,
         CFaultHandler::REACTION_DISABLE, false},
        {"test fault 1", [](SAxisBench& b) { b.axis().SetTestFaults(1, 0); }, 8, 0x800,
         CFaultHandler::REACTION_CONTROLLED_STOP, true},
        {"test fault 2", [](SAxisBench& b) { b.axis().SetTestFaults(0, 1); }, 8, 0x1000,
         CFaultHandler::REACTION_CONTROLLED_STOP, true},
        {"action table", [](SAxisBench& b) { b.axis().FaultInputs().action_table_fault = 1; }, 8, 0x400,
         CFaultHandler::REACTION_CONTROLLED_STOP, false},
        {"firmware error", [](SAxisBench& b) { b.axis().FaultInputs().internal_firmware_error = 1; }, 8, 0x10,
         CFaultHandler::REACTION_DISABLE, false},
        {"factory model", [](SAxisBench& b) { b.tessaform.GetAxisSignals(0).factoryModelFailed = 1; }, 8, 0x4,
         CFaultHandler::REACTION_DISABLE, true},
        {"user model", [](SAxisBench& b) { b.tessaform.GetAxisSignals(0).userModelFailed = 1; }, 8, 0x8,
         CFaultHandler::REACTION_DISABLE, true},
        {"initialisation", [](SAxisBench& b) { b.axis().FaultInputs().initialization_failed = 1; }, 8, 0x2,
         CFaultHandler::REACTION_DISABLE, true},
        {"halls-only position", [](SAxisBench& b) { b.axis().FaultInputs().halls_only_position = 1; }, 8, 0x200,
         CFaultHandler::REACTION_DISABLE, true},
        {"emulated encoder output",
         [](SAxisBench& b) { b.axis().SetEeoFaultTest([](CId id) { return id.Get() == 1; }); }, 8,
         0x2000000, CFaultHandler::REACTION_CONTROLLED_STOP, true},
        // The reactions the fault table gives these two bits. A fieldbus
        // velocity command above the limit, with fault 7016 chosen as its
        // action, is taken from the loops once.
        {"fieldbus velocity too high",
         [](SAxisBench& b) {
             b.axis().GetControl().Fault7016Action() = 0;
             b.axis().GetControl().SetFieldbusVelocityCommand(0x8000001, 1);
         },
         2, 0x100000, CFaultHandler::REACTION_CONTROLLED_STOP, false},
        {"motion overshoot",
         [](SAxisBench& b) { b.axis().GetMotion().GetTrajGenerator().FaultWord() = CTrajGenerator::FAULT_OVERSHOOT; },
         4, 0x20, CFaultHandler::REACTION_DISABLE, false},
        {"brake", [](SAxisBench& b) { b.axis().GetBrakeControl(2)->FaultLatch() = 0x100; }, 5, 0x100,
         CFaultHandler::REACTION_DYNAMIC_BRAKE, false},
        {"injection", [](SAxisBench& b) { b.axis().SetFaultInjection(0x103, 0x40); }, 3, 0x40, 0, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SAxisBench bench;
        CAxis& axis = bench.axis();
        c.raise(bench);
        axis.UpdateFaults();
        EXPECT_EQ(axis.GetFaultHandler().GetLatchedWord(c.source), c.bits);
        EXPECT_EQ(axis.GetPendingReactions(), c.reaction);
        EXPECT_EQ(axis.EnableState().faulted, c.reaction != 0 ? 1 : 0);
        axis.GetFaultHandler().ClearTables();
        axis.UpdateFaults();
        EXPECT_EQ(axis.GetFaultHandler().GetLatchedWord(c.source), c.persists ? c.bits : 0U);
        CConvert::Release();
    }
}

TEST(AxisBrakeFaultClearTest, BrakeFaultOnAMotorWithABrakeResetsTheBrakeStates)
{
    struct SCase
    {
        const char* name;
        std::uint8_t brake;
        std::uint32_t bits;
        std::uint8_t state_after;
    };
    for (const SCase& c : {SCase{"brake fault, motor with a brake", 1, 0x100, 0},
                           SCase{"brake fault, motor without a brake", 0, 0x100, 9},
                           SCase{"no brake fault", 1, 0x1, 9}}) {
        SCOPED_TRACE(c.name);
        CDebugVariable::Reset();
        CDebugVariable::EnableRegistration();
        {
            SAxisBench bench;
            CAxis& axis = bench.axis();
            // The brake state as a debug-variable write leaves it.
            std::uintptr_t address = 0;
            std::uint8_t type = 0;
            ASSERT_TRUE(CDebugVariable::Find("CBrakeControl", "u8_state", address, type));
            *reinterpret_cast<std::uint8_t*>(address) = 9;
            ASSERT_EQ(axis.GetMotorParameters().SetBrake(c.brake), 0);
            axis.GetFaultHandler().SetFaultBits(5, c.bits);
            EXPECT_EQ(axis.ClearFaults(1, false), 0);
            EXPECT_EQ(axis.GetBrakeControl(1)->GetState(), c.state_after);
        }
        CDebugVariable::Reset();
        CConvert::Release();
    }
}

// A feedback fault ends the running motion at once (here a homing, which
// then neither runs nor is signalled); only a fault of the position-loop
// feedback also takes the homed state away.
TEST_F(AxisFaultCollectionTest, FeedbackFaultEndsTheRunningMotionAndAPositionLoopOneUnhomes)
{
    CAxis& axis = Axis();
    FakeFeedback position(30, 2);
    FakeFeedback velocity(30, 3);
    axis.SetPlFeedback(&position);
    axis.SetVlFeedback(&velocity);
    ASSERT_EQ(axis.SetOperationMode(1, CCommandState::Position), 0);
    Enable(true);
    axis.EnableState().m_u8_active_disable_state = 6;
    CMotion& motion = axis.GetMotion();
    CHoming& homing = motion.GetHoming();
    homing.GetOwnParameters().mode = 1;
    const auto cycle = [&homing] {
        std::int32_t velocity_command = 0;
        std::int64_t position_command = 0;
        std::uint32_t status = 0;
        (void)homing.UpdateCycle(velocity_command, position_command, status);
        return velocity_command;
    };
    const auto start = [&] {
        ASSERT_EQ(axis.StartAxisHoming(1), 0);
        ASSERT_EQ(motion.GetMotionType(), CMotion::TYPE_HOMING);
        (void)cycle();
        (void)cycle();
        ASSERT_TRUE(homing.IsRunning());
        ASSERT_EQ(homing.GetSignal(), 1);
    };

    start();
    motion.SetHomed();
    velocity.faults = 0x1;
    axis.UpdateFaults();
    EXPECT_FALSE(homing.IsRunning());
    EXPECT_EQ(homing.GetSignal(), 0);
    EXPECT_EQ(motion.GetAbortDone(), 1);
    EXPECT_EQ(cycle(), 0);
    EXPECT_FALSE(homing.IsRunning());
    EXPECT_EQ(motion.IsHomed(), 1);

    velocity.faults = 0;
    start();
    motion.SetHomed();
    position.faults = 0x1;
    axis.UpdateFaults();
    EXPECT_FALSE(homing.IsRunning());
    EXPECT_EQ(homing.GetSignal(), 0);
    EXPECT_EQ(motion.IsHomed(), 0);
    EXPECT_EQ(motion.GetMotionStatus() & CMotion::STATUS_HOMED_BITS, 0u);
}

// The power-stage sensors of the drive's supervision, by location: axis 1
// reads the stage at location 1, axis 2 the one at location 2 (location 1
// on a board without it), and axis 1 also the stage of axis 2 when asked.
// Levels: fault 100 C, warning 90 C, under-temperature fault -20 C and
// warning 0 C.
TEST_F(AxisFaultCollectionTest, PowerBoardTemperatureReadsThePowerStageSensorsOfTheSupervision)
{
    constexpr std::uint32_t OVER = CAxis::FAULT_POWER_BOARD_OVER_TEMPERATURE;
    constexpr std::uint32_t UNDER = CAxis::FAULT_POWER_BOARD_UNDER_TEMPERATURE;
    constexpr std::uint32_t W_OVER = CAxis::WARNING_POWER_BOARD_OVER_TEMPERATURE;
    constexpr std::uint32_t W_UNDER = CAxis::WARNING_POWER_BOARD_UNDER_TEMPERATURE;
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> stages;  // power-board sensor locations
        std::uint16_t axis;
        bool include_axis2;
        std::int32_t stage1, stage2;  // thousandths of a degree
        std::uint32_t faults, warnings;
    };
    const Case cases[] = {
        {"normal", {1, 2}, 1, false, 50000, 50000, 0, 0},
        {"at the fault level", {1, 2}, 1, false, 100000, 50000, OVER, W_OVER},
        {"between warning and fault", {1, 2}, 1, false, 95000, 50000, 0, W_OVER},
        {"freezing", {1, 2}, 1, false, 0, 50000, 0, W_UNDER},
        {"below -20 C", {1, 2}, 1, false, -25000, 50000, UNDER, W_UNDER},
        {"the other stage is not axis 1's", {1, 2}, 1, false, 50000, 120000, 0, 0},
        {"axis 1 asked to watch stage 2", {1, 2}, 1, true, 50000, 120000, OVER, W_OVER},
        {"axis 2 reads its own stage", {1, 2}, 2, false, 120000, 50000, 0, 0},
        {"axis 2 hot", {1, 2}, 2, false, 50000, 120000, OVER, W_OVER},
        {"axis 2 on a one-sensor board", {1}, 2, false, 120000, 50000, OVER, W_OVER},
        {"no power-board sensor", {}, 1, true, 120000, 120000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PowerStageTest::Board board;
        CSystemInfo& info = board.hw.GetSystemInfo();
        PowerStageTest::DescribeSensors(info, c.stages);
        auto& levels = info.GetPowerUpdateableParams().TempSensors();
        for (std::size_t i = 0; i < levels.GetCount(); ++i) {
            levels.GetRecord(i).FaultTemp = 100;
            levels.GetRecord(i).WarningTemp = 90;
        }
        PowerStageTest::FakeAxes axes(board.hw, 2);
        CSupervision supervision(board.hw, axes, board.users);
        CTemperatureSensorManager& sensors = supervision.GetTemperatureSensorManager();
        (void)sensors.CreateSensors(board.hw);
        sensors.GetRecord(1).thousandths = c.stage1;
        sensors.GetRecord(2).thousandths = c.stage2;

        CAxis& axis = Axis(c.axis);
        axis.SetSupervision(&supervision);
        axis.FaultInputs().power_board_temperature_monitoring = 1;
        axis.FaultInputs().include_axis2_sensors = c.include_axis2 ? 1 : 0;
        for (int collection = 0; collection < 2; ++collection) {
            EXPECT_EQ(axis.CollectDriveFaultBits() & (OVER | UNDER), c.faults);
        }
        EXPECT_EQ(axis.UpdateWarnings() & (W_OVER | W_UNDER), c.warnings);

        // Without monitoring the warnings stay as they were and no fault is
        // raised.
        axis.FaultInputs().power_board_temperature_monitoring = 0;
        sensors.GetRecord(1).thousandths = 50000;
        sensors.GetRecord(2).thousandths = 50000;
        EXPECT_EQ(axis.UpdateWarnings() & (W_OVER | W_UNDER), c.warnings);
        EXPECT_EQ(axis.CollectDriveFaultBits() & (OVER | UNDER), 0u);
        axis.SetSupervision(&m_supervision);
    }
    // The under-temperature fault is logged the first time only.
    EXPECT_EQ(CountLogged("Power board under temperature fault detected"), 1);
}

TEST_F(AxisFaultCollectionTest, MotorAndFeedbackChecksRunOnlyOnAnOperationalDriveThatAsks)
{
    CAxis& axis = Axis();
    FakeFeedback none(1, 1);
    ASSERT_EQ(axis.SetIlFeedback(&none), 0);
    axis.SetVlFeedback(&none);
    FakeFeedback encoder(30, 2);
    axis.SetPlFeedback(&encoder);
    axis.EnableState().software_disable = 0;
    EXPECT_EQ(axis.CollectDriveFaultBits(), 0u);
    SetDriveOperational(true);
    EXPECT_EQ(axis.CollectDriveFaultBits(), 0u);
    axis.FaultInputs().motor_setup_check = 1;
    // A feedback with motor memory (type 1) needs the set-up only for motor type 10.
    EXPECT_EQ(axis.CollectDriveFaultBits(), CAxis::FAULT_IL_FEEDBACK_NONE | CAxis::FAULT_VL_FEEDBACK_NONE);
    FakeFeedback plain(30, 3);
    ASSERT_EQ(axis.SetIlFeedback(&plain), 0);
    EXPECT_EQ(axis.CollectDriveFaultBits(), CAxis::FAULT_MOTOR_SETUP | CAxis::FAULT_VL_FEEDBACK_NONE);
    // The block-model feedbacks (57 to 61) and the ideal one (63) count as a
    // motor memory too; their neighbours do not.
    FakeFeedback models[] = {{56, 4}, {57, 4}, {61, 4}, {62, 4}, {63, 4}, {64, 4}};
    for (FakeFeedback& model : models) {
        const std::uint16_t type = model.GetType();
        ASSERT_EQ(axis.SetIlFeedback(&model), 0);
        const bool memory = type != 56 && type != 62 && type != 64;
        EXPECT_EQ(axis.CollectDriveFaultBits() & CAxis::FAULT_MOTOR_SETUP, memory ? 0u : CAxis::FAULT_MOTOR_SETUP)
            << type;
    }
    ASSERT_EQ(axis.SetIlFeedback(&plain), 0);
    // Software-disabled or open loop: no feedback check.
    axis.GetControl().OpenLoop() = 1;
    EXPECT_EQ(axis.CollectDriveFaultBits(), CAxis::FAULT_MOTOR_SETUP);
}

TEST_F(AxisFaultCollectionTest, SensorlessControlOutsideVelocityModeWarnsOrFaults)
{
    CAxis& axis = Axis();
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(CMotorParameters::MOTOR_TYPE_SENSORLESS), 0);
    EXPECT_EQ(axis.UpdateWarnings() & CAxis::WARNING_SENSORLESS, 0u);
    ASSERT_EQ(axis.SetOperationMode(1, CCommandState::Torque), 0);
    EXPECT_EQ(axis.CheckSensorlessTorque(), 345);
    EXPECT_EQ(axis.UpdateWarnings() & CAxis::WARNING_SENSORLESS, CAxis::WARNING_SENSORLESS);
    EXPECT_EQ(axis.CollectDriveFaultBits() & CAxis::FAULT_SENSORLESS_MODE, 0u);
    Enable(true);
    EXPECT_EQ(axis.UpdateWarnings() & CAxis::WARNING_SENSORLESS, 0u);
    EXPECT_EQ(axis.CollectDriveFaultBits() & CAxis::FAULT_SENSORLESS_MODE, CAxis::FAULT_SENSORLESS_MODE);
    // The phase-current command mode makes torque mode fit.
    axis.GetControl().SetCurrentCommandMode(1);
    EXPECT_EQ(axis.CollectDriveFaultBits() & CAxis::FAULT_SENSORLESS_MODE, 0u);
    Enable(false);
}

TEST_F(AxisFaultCollectionTest, SensorlessMotorOutsideVelocityModeWarnsInTheStatusWords)
{
    // Source 2: 0x100 (6004) in torque mode, 0x80 (6008) in position mode,
    // while the motor runs without feedback; neither in velocity mode nor for
    // a motor with feedback.
    struct SCase
    {
        std::uint8_t motor_type;
        std::uint8_t mode;
        std::uint32_t bits;
        const char* text;
    };
    const std::vector<SCase> cases = {
        {CMotorParameters::MOTOR_TYPE_SENSORLESS, CCommandState::Torque, 0x100,
         "Zero velocity when using induction sensorless feedback type in torque mode"},
        {CMotorParameters::MOTOR_TYPE_SENSORLESS, CCommandState::Position, 0x80,
         "Using derivative of position when using sensorless feedback type in position mode"},
        {CMotorParameters::MOTOR_TYPE_SENSORLESS, CCommandState::Velocity, 0, nullptr},
        {0, CCommandState::Torque, 0, nullptr},
        {0, CCommandState::Position, 0, nullptr},
    };
    CAxis& axis = Axis();
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.motor_type) << " mode " << int(c.mode));
        ASSERT_EQ(axis.GetMotorParameters().SetMotorType(c.motor_type), 0);
        ASSERT_EQ(axis.SetOperationMode(1, c.mode), 0);
        axis.UpdateStatusWords();
        EXPECT_EQ(Warning(2) & 0x180u, c.bits);
        CollectingReply out;
        EXPECT_EQ(axis.GetWarningHandler().PrintWarnings(out, false), 0);
        for (const char* text : {"Zero velocity when using induction", "Using derivative of position"}) {
            const bool expected = c.text != nullptr && std::string(c.text).find(text) == 0;
            EXPECT_EQ(out.Text().find(text) != std::string::npos, expected) << out.Text();
        }
    }
}

TEST_F(AxisFaultCollectionTest, GearingWithoutItsOwnFeedbackWarnsAndFaultsOnlyWhenEnabled)
{
    CAxis& axis = Axis();
    axis.GetCommandState()->ApplyCommand(CCommandState::SOURCE_GEARING, 0);
    ASSERT_EQ(axis.GetCommandState()->GetCommandSource(), CCommandState::ElectronicGearing);
    EXPECT_EQ(axis.UpdateWarnings() & CAxis::WARNING_GEAR_FEEDBACK, CAxis::WARNING_GEAR_FEEDBACK);
    EXPECT_EQ(axis.CollectDriveFaultBits() & CAxis::FAULT_GEARING_FEEDBACK, 0u);
    Enable(true);
    (void)axis.UpdateWarnings();
    EXPECT_EQ(axis.CollectDriveFaultBits() & CAxis::FAULT_GEARING_FEEDBACK, CAxis::FAULT_GEARING_FEEDBACK);
    FakeFeedback gear(30, 4);
    axis.SetGearFeedback(&gear);
    EXPECT_EQ(axis.UpdateWarnings() & CAxis::WARNING_GEAR_FEEDBACK, 0u);
    EXPECT_EQ(axis.CollectDriveFaultBits() & CAxis::FAULT_GEARING_FEEDBACK, 0u);
    Enable(false);

    // Safe torque off: the axis's power stage reports it (its status word
    // without the not-ready bit 6), unless the stage is simulated.
    const std::uint16_t status = m_hw.GetCurrentLoop(0).GetCyclicIndices().status;
    EXPECT_EQ(axis.UpdateWarnings() & CAxis::WARNING_SAFE_TORQUE_OFF, CAxis::WARNING_SAFE_TORQUE_OFF);
    m_hw.GetCyclic().SimWrite16(status, 0x40);
    EXPECT_EQ(axis.UpdateWarnings() & CAxis::WARNING_SAFE_TORQUE_OFF, 0u);
    m_hw.GetCyclic().SimWrite16(status, 0);
}

TEST_F(AxisFaultCollectionTest, StatusWordsFillTheWarningSources)
{
    CAxis& axis = Axis();
    FakeFeedback feedback(30, 2);
    feedback.warnings = 0x8;
    axis.SetPlFeedback(&feedback);
    axis.SetGearFeedback(&feedback);
    axis.FaultInputs().gearing_source_warning = 1;
    axis.GetWakeAndShake().SetState(CWakeAndShake::Armed, 0);
    // The current-loop offset reaches the axis through its model record,
    // which the model keywords' registration points at AXIS#.IL.OFFSET.
    RegisterAxisCommands(9.0);
    TfLoader loader;
    loader.SetUp(m_tessaform);
    loader.RegisterCommands(m_list, {nullptr, 2, 2});
    ASSERT_EQ(m_list.GetCommandInstance(TfLoader::ID_CURRENT_OFFSET, 1)->SetRawValue(CCommandValue::From(0.5)), 0);
    axis.GetControl().SetWarningBits(0x1);
    m_tessaform.GetAxisValues(0).negative_limit = 1;
    m_tessaform.GetAxisValues(0).sw_limit_state = 0x4;
    axis.GetMotion().GetMotionTask().TaskErrorWord() = 0x100;
    axis.GetMotion().GetHoming().WarningLatch() = 0x7;
    axis.FaultInputs().drive_warnings_7 = 0x20;
    axis.FaultInputs().fieldbus_warnings = 0x4;
    axis.FaultInputs().pll_unlocked = 1;
    axis.UpdateStatusWords();
    EXPECT_EQ(Warning(2), 0x1u | 0x10u | 0x400u);
    EXPECT_EQ(Warning(3), 0x3u);
    EXPECT_EQ(Warning(4), 0x104u);
    EXPECT_EQ(Warning(7), 0x20u);
    EXPECT_EQ(Warning(9), 0x5u);
    EXPECT_EQ(Warning(11), 0x8u | 0x10000u);
    // Motion-task and homing warnings stay latched until a clear.
    axis.GetMotion().GetMotionTask().TaskErrorWord() = 0;
    axis.UpdateStatusWords();
    EXPECT_EQ(Warning(4), 0x104u);
    EXPECT_EQ(axis.ClearWarnings(1), 0);
    axis.UpdateStatusWords();
    EXPECT_EQ(Warning(4), 0u);
}

TEST_F(AxisFaultCollectionTest, ClearingFaultsResetsWhatTheFaultsLeftBehind)
{
    CAxis& axis = Axis();
    FakeFeedback feedback(30, 2);
    ASSERT_EQ(axis.SetIlFeedback(&feedback), 0);
    axis.SetPlFeedback(&feedback);
    axis.SetVlFeedback(&feedback);
    // A commutation fault re-arms no search for a device that gives the
    // angle itself; it does for one that requires a search.
    axis.GetFaultHandler().SetFaultBits(2, 0x2);
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    EXPECT_EQ(axis.GetWakeAndShake().GetState(), CWakeAndShake::Idle);
    feedback.device.wake_and_shake = true;
    feedback.faults = 0x4;
    axis.GetFaultHandler().SetFaultBits(11, 0x4);
    axis.GetFaultHandler().SetFaultBits(2, 0x2);
    axis.GetBrakeControl(1)->FaultLatch() = 0x8;
    axis.GetMotion().GetTrajGenerator().FaultWord() = CTrajGenerator::FAULT_OVERSHOOT;

    // Not operational: the feedback keeps its fault.
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    EXPECT_EQ(feedback.resets, 0);
    EXPECT_EQ(axis.GetWakeAndShake().GetState(), CWakeAndShake::Armed);  // not commutated yet: re-armed
    EXPECT_EQ(axis.GetBrakeControl(1)->FaultLatch(), 0u);
    EXPECT_EQ(axis.GetMotion().GetTrajGenerator().FaultWord(), 0u);

    // Operational and asked: each faulted feedback is reset once.
    SetDriveOperational(true);
    axis.GetFaultHandler().SetFaultBits(11, 0x4);
    EXPECT_EQ(axis.ClearFaults(1, false), 0);
    EXPECT_EQ(feedback.resets, 0);
    axis.GetFaultHandler().SetFaultBits(11, 0x4);
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    EXPECT_EQ(feedback.resets, 1);
    // Only bit 31 of a feedback source needs no reset.
    axis.GetFaultHandler().ClearTables();
    axis.GetFaultHandler().SetFaultBits(11, 0x80000000);
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    EXPECT_EQ(feedback.resets, 1);
}

TEST_F(AxisFaultCollectionTest, ClearingFaultsClearsTheMotorDataFaultOfARealChannel)
{
    // A real channel whose motor data could not be taken: its fault bit stays
    // until the axis's fault clear resets the channel.
    constexpr std::uint32_t kAxisFaultCollection_MotorDataFault = 0x40000;
    CPositionFeedback channel(CId(2), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER});
    CAxis& axis = Axis();
    axis.SetPlFeedback(&channel);
    channel.RaiseMotorDataFault();
    ASSERT_NE(channel.GetFaultBits() & kAxisFaultCollection_MotorDataFault, 0u);
    SetDriveOperational(true);
    axis.GetFaultHandler().SetFaultBits(11, kAxisFaultCollection_MotorDataFault);
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    EXPECT_EQ(channel.GetFaultBits() & kAxisFaultCollection_MotorDataFault, 0u);
}

TEST_F(AxisFaultCollectionTest, ReleasedFeedbackLosesItsFaultsOnlyOutsideTheHardFaultHoldOff)
{
    CAxis& axis = Axis();
    FakeFeedback first(30, 2);  // FB2: fault and warning source 11
    FakeFeedback second(30, 3);
    ASSERT_EQ(axis.SetIlFeedback(&first), 0);
    axis.SetVlFeedback(&first);
    axis.SetPlFeedback(&first);
    CFaultHandler& faults = axis.GetFaultHandler();
    (void)faults.SetFaultBits(11, 0x4);
    // An output over current holds the latched faults for 100 ticks.
    (void)faults.SetFaultBits(2, 0x20);
    axis.GetWarningHandler().Words()[11].bits = 0x8;
    ASSERT_EQ(axis.SetIlFeedback(&second), 0);
    axis.SetVlFeedback(&second);
    axis.SetPlFeedback(&second);
    EXPECT_EQ(Active(11), 0x4u);
    EXPECT_EQ(Warning(11), 0u);

    // Once the hold-off has run out, the next release clears the source.
    for (int tick = 0; tick < 100; ++tick) {
        (void)m_hw.NextMillisecondTick();
    }
    axis.SetVlFeedback(&first);
    EXPECT_EQ(Active(11), 0x4u);
    axis.SetVlFeedback(&second);
    EXPECT_EQ(Active(11), 0u);
    EXPECT_EQ(Active(2), 0x20u);
}

TEST_F(AxisFaultCollectionTest, ClearingAnnouncesTheFaultsThatStayOnce)
{
    CAxis& axis = Axis();
    std::vector<std::pair<std::uint32_t, std::uint16_t>> heard;
    axis.GetFaultHandler().GetNotifier().RegisterNotification(
        [&heard](FaultNumber number, CId id) { heard.emplace_back(static_cast<std::uint32_t>(number), id.Get()); });
    axis.GetFaultHandler().SetFaultBits(2, 0x2);
    ASSERT_TRUE(heard.empty());
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].first, 0u);
    EXPECT_EQ(heard[0].second, 1);
}

TEST_F(AxisFaultCollectionTest, FaultReactionAbortsARunningHoming)
{
    CAxis& axis = Axis();
    axis.RequestDisable(CFaultHandler::REACTION_DISABLE);
    EXPECT_EQ(axis.GetMotion().GetHoming().GetStatusBits() & CHoming::STATUS_FAULT_ABORT, 0u);
    axis.GetMotion().GetHoming().SetRunning(true);
    axis.RequestDisable(CFaultHandler::REACTION_DISABLE);
    EXPECT_EQ(axis.GetMotion().GetHoming().GetStatusBits() & CHoming::STATUS_FAULT_ABORT, CHoming::STATUS_FAULT_ABORT);
}

// ---- motion faults and warnings, raised by the axis's real motion task and
// trajectory generator ----

class AxisMotionFaultTest : public AxisFaultCollectionTest
{
protected:
    void SetUp() override
    {
        AxisFaultCollectionTest::SetUp();
        ASSERT_EQ(Axis().SetOperationMode(1, CCommandState::Position), 0);
        Enable(true);
        Axis().GetMotion().SetHomed();
    }
    CMotionTask& Tasks() { return Axis().GetMotion().GetMotionTask(); }
    CTrajGenerator& Generator() { return Axis().GetMotion().GetTrajGenerator(); }
    // An absolute task with acceleration and deceleration 1, started from
    // the service channel.
    EStatus StartTask(std::uint8_t number, std::int64_t target, std::int32_t velocity, std::uint32_t control = 0)
    {
        MotionTaskEntry& entry = Tasks().GetTask(number);
        entry.position = target;
        entry.velocity = velocity;
        entry.control = control;
        entry.acceleration = 1;
        entry.deceleration = 1;
        return Axis().StartMotionTask(1, number);
    }
    // Control cycles of the motion task, which the program does not run:
    // `count` of them, or with `until_still` until the generator has stopped.
    void Cycles(int count, bool until_still = false)
    {
        std::int32_t velocity = 0;
        std::int64_t position = 0;
        std::uint32_t status = 0;
        for (int i = 0; i < count; ++i) {
            Tasks().UpdateCycle(velocity, position, status);
            if (until_still && i > 0 && Generator().GetState() == CTrajGenerator::STATE_IDLE) {
                return;
            }
        }
    }
    // A running task replaced by one whose target lies inside the stopping
    // distance: the generator passes the target and ends the move.
    void Overshoot()
    {
        ASSERT_EQ(StartTask(0, 1000000, 10), 0);
        Cycles(15);
        ASSERT_EQ(Generator().GetVelocity(), 10);
        ASSERT_EQ(StartTask(1, Generator().GetPositionCommand() + 5, 10), 0);
        Cycles(1000, true);
        ASSERT_EQ(Generator().GetState(), CTrajGenerator::STATE_IDLE);
    }
    std::string PrintedWarnings()
    {
        CollectingReply out;
        EXPECT_EQ(Axis().GetWarningHandler().PrintWarnings(out, false), 0);
        return out.Text();
    }
};

TEST_F(AxisMotionFaultTest, RefusedOrLimitedTaskWarnsUntilTheWarningsAreCleared)
{
    struct SCase
    {
        const char* what;
        std::int32_t velocity;
        std::uint32_t control;
        EStatus status;
        std::uint32_t bits;
        std::vector<const char*> texts;
    };
    const std::vector<SCase> cases = {
        {"type code 2", 40, 2, 1, 0x8100,
         {"Warning: Motion task activation failed.", "Warning: Invalid bit combination in the motion task control word."}},
        {"velocity above the generator's limit", 0x10000000, 0, 0, 0x4,
         {"Warning: Last motion command exceeds velocity limit."}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StartTask(2, 1000, c.velocity, c.control), c.status);
        Cycles(1);
        Axis().UpdateStatusWords();
        EXPECT_EQ(Warning(4), c.bits);
        const std::string printed = PrintedWarnings();
        for (const char* text : c.texts) {
            EXPECT_NE(printed.find(text), std::string::npos) << printed;
        }
        // Latched: a cycle later they are still there; a clear ends them.
        Axis().UpdateStatusWords();
        EXPECT_EQ(Warning(4), c.bits);
        EXPECT_EQ(Axis().ClearWarnings(1), 0);
        Axis().UpdateStatusWords();
        EXPECT_EQ(Warning(4), 0u);
        // Other sources may warn (the simulated stage reports safe torque
        // off); none of the motion texts is left.
        const std::string cleared = PrintedWarnings();
        for (const char* text : c.texts) {
            EXPECT_EQ(cleared.find(text), std::string::npos) << cleared;
        }
    }
}

TEST_F(AxisMotionFaultTest, OvershotTargetFaultsTheAxisUntilTheFaultsAreCleared)
{
    CAxis& axis = Axis();
    Overshoot();
    axis.UpdateFaults();
    EXPECT_EQ(Active(4), CTrajGenerator::FAULT_OVERSHOOT);
    EXPECT_EQ(axis.GetPendingReactions(), CFaultHandler::REACTION_DISABLE);
    CollectingReply faults;
    EXPECT_EQ(axis.GetFaultHandler().PrintFaults(faults, false), 0);
    EXPECT_NE(faults.Text().find("6004"), std::string::npos) << faults.Text();
    EXPECT_NE(faults.Text().find("Target position was overshot due to invalid motion task activation."),
              std::string::npos)
        << faults.Text();
    // Taken once: the next cycle reports the source empty.
    axis.UpdateFaults();

    // An overshoot the fault cycle has not taken yet is dropped by the clear.
    Overshoot();
    EXPECT_EQ(axis.ClearFaults(1, true), 0);
    axis.UpdateFaults();
    EXPECT_EQ(Active(4), 0u);
}

// ---- position, current scaling and motor changes ----

class AxisStartupTest : public AxisFaultCollectionTest
{
protected:
    void SetUp() override
    {
        AxisFaultCollectionTest::SetUp();
        RegisterAxisCommands(9.0);
    }
    // The units the motor keywords of axis 1 print, as "MOTOR.KE units ...".
    std::string MotorUnitTexts()
    {
        std::string texts;
        for (const std::uint16_t id : {584, 585, 577, 578, 598}) {
            const CCommand* command = m_list.GetCommandInstance(id, 1);
            const std::string name = command->GetNameString();
            texts += (texts.empty() ? "" : " ") + name.substr(name.find('.') + 1) +
                     command->GetUnits();
        }
        return texts;
    }
};

TEST_F(AxisStartupTest, GantrySlaveFollowsItsFeedbackLessTheGantryOffset)
{
    CAxis& axis = Axis();
    m_tessaform.GetAxisValues(0).raw_position = 500;
    (void)axis.UpdatePositionFeedback();
    axis.GantryPositionOffset() = 20;
    axis.GetControl().SetPositionCommandScales(0.5);
    axis.SyncPositionCommandWithOffset();
    EXPECT_EQ(axis.GetMotion().GetPositionCommand(), 480);
    EXPECT_EQ(axis.GetControl().GetPositionCommandScale(0), 1.0);
    EXPECT_EQ(axis.GetControl().GetPositionCommandScale(1), 1.0);
    EXPECT_EQ(axis.GetControl().PositionCommandMode(), 4);
}

// The homing captures the reference pulse on the smart feedback adapter that
// serves an adapter-type position-loop feedback (the hardware interface's
// adapter of that feedback number), else on its own capture channel.
TEST_F(AxisStartupTest, HomingUsesTheAdapterOfItsAdapterPositionFeedback)
{
    CAxis& axis = Axis();
    CHoming& homing = axis.GetMotion().GetHoming();
    CFpgaFaults faults(m_hw);
    CFpgaExternalModuleMaster emm(1, 0, m_hw.GetGeneralPurposeFake());
    SimulatedAdapterLink link(emm);
    CSmartFeedbackAdapter first(link, m_hw.GetGeneralPurposeFake(), m_hw.GetCyclic(), faults, 1);
    CSmartFeedbackAdapter second(link, m_hw.GetGeneralPurposeFake(), m_hw.GetCyclic(), faults, 2);
    m_hw.AddAdapter(first);
    m_hw.AddAdapter(second);
    struct Case
    {
        std::uint16_t type;
        std::uint8_t number;
        CSmartFeedbackAdapter* adapter;
    };
    // Connecting the position-loop feedback refreshes the homing's source.
    std::vector<std::unique_ptr<FakeFeedback>> feedbacks;
    for (const Case& c : {Case{110, 2, &second}, Case{121, 1, &first}, Case{30, 2, nullptr}, Case{112, 2, nullptr},
                          Case{111, 3, nullptr}, Case{120, 2, &second}}) {
        SCOPED_TRACE(::testing::Message() << c.type << " on feedback " << static_cast<int>(c.number));
        axis.SetPlFeedback(feedbacks.emplace_back(std::make_unique<FakeFeedback>(c.type, c.number)).get());
        EXPECT_EQ(homing.UsesAdapter(), c.adapter != nullptr ? 1 : 0);
        if (c.adapter != nullptr) {
            EXPECT_EQ(homing.GetAdapter(), c.adapter);
        }
    }
    // So does a reset of the feedback: the adapter may have gone.
    m_hw.ClearAdapters();
    feedbacks.back()->reset_notifier.Notify();
    EXPECT_EQ(homing.UsesAdapter(), 0);
}

// A position-loop feedback of another type on an operational drive, and a
// reset of the position-loop feedback, clear the stored offset and decide
// the homed state anew: an incremental feedback leaves the axis not homed.
TEST_F(AxisStartupTest, PositionFeedbackChangeOrResetDecidesTheHomedStateAnew)
{
    CAxis& axis = Axis();
    FakeFeedback first(30, 2);
    FakeFeedback same_type(30, 3);
    FakeFeedback other_type(40, 4);
    axis.SetPlFeedback(&first);
    SetDriveOperational(true);
    const auto home = [&axis, this] {
        m_hw.WriteHomingOffset(1, 5);
        axis.GetMotion().SetHomed();
    };
    home();
    axis.SetPlFeedback(&same_type);
    EXPECT_EQ(axis.GetMotion().IsHomed(), 1);
    EXPECT_TRUE(m_hw.IsHomingOffsetValid(1));
    axis.SetPlFeedback(&other_type);
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);
    EXPECT_EQ(axis.GetMotion().GetMotionStatus() & CMotion::STATUS_HOMED_BITS, 0u);
    EXPECT_FALSE(m_hw.IsHomingOffsetValid(1));
    home();
    other_type.reset_notifier.Notify();
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);
    EXPECT_FALSE(m_hw.IsHomingOffsetValid(1));
    // A multiturn feedback in "Always Homed" keeps the axis homed at its
    // actual position.
    ASSERT_EQ(m_list.GetCommandInstance(552, 1)->SetValue(1, 0, 1), 0);  // AXIS1.HOME.MULTITURNMODE
    ASSERT_EQ(axis.GetMotion().IsHomed(), 0);
    other_type.multiturn = true;
    m_tessaform.GetAxisValues(0).raw_position = 321;
    (void)axis.UpdatePositionFeedback();
    other_type.reset_notifier.Notify();
    EXPECT_EQ(axis.GetMotion().IsHomed(), 1);
    EXPECT_EQ(axis.GetMotion().GetPositionCommand(), 321);
}

TEST_F(AxisStartupTest, HomingOrTaskActivationInProgressLeavesTheAxisUnhomed)
{
    CAxis& axis = Axis();
    FakeFeedback feedback(30, 2);
    feedback.multiturn = true;
    axis.SetPlFeedback(&feedback);
    m_hw.WriteHomingOffset(1, 5);
    axis.GetMotion().GetHoming().SetRunning(true);
    axis.SyncPositionCommandToFeedback();
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);
    EXPECT_EQ(axis.GetMotion().GetMotionStatus() & 0x8006u, 0u);
    axis.GetMotion().GetHoming().SetRunning(false);
    // A started motion task waits for the next cycle to take it over; until
    // then its activation is in progress.
    CMotionTask& tasks = axis.GetMotion().GetMotionTask();
    MotionTaskEntry& entry = tasks.GetTask(3);
    entry.position = 1000;
    entry.velocity = 40;
    ASSERT_EQ(tasks.StartTask(3), 0);
    axis.SyncPositionCommandToFeedback();
    EXPECT_EQ(axis.GetMotion().IsHomed(), 0);
    EXPECT_EQ(axis.GetMotion().GetMotionStatus() & 0x8006u, 0u);
    std::int32_t velocity = 0;
    std::int64_t position = 0;
    std::uint32_t status = 0;
    tasks.UpdateCycle(velocity, position, status);
    ASSERT_EQ(tasks.GetRunningTaskNumber(), 3);
    axis.SyncPositionCommandToFeedback();
    EXPECT_EQ(axis.GetMotion().IsHomed(), 1);

    // A restored offset lets the compare channels re-resolve and resets the
    // loops' position-command scale.
    // A compare channel on the axis's position shows it in its window.
    m_compare.SetAxisManager(&m_manager);
    m_compare.Initialize(m_hw.GetGeneralPurposeFake(), nullptr, 1, m_feedbacks);
    ASSERT_EQ(m_compare.GetChannel(1)->SetSource(11), 0);
    constexpr std::uint32_t SOURCE_LOW = 0x5800 + 0xC0;
    axis.GetControl().SetPositionCommandScales(0.25);
    EXPECT_TRUE(axis.RestoreHomingOffset());
    EXPECT_EQ(m_hw.GetGeneralPurposeFake().SimRead32(SOURCE_LOW),
              static_cast<std::uint32_t>(static_cast<std::uint64_t>(*axis.GetAxisPositionAddress())));
    EXPECT_EQ(axis.GetControl().GetPositionCommandScale(0), 1.0);
}

TEST_F(AxisStartupTest, CurrentScalingUsesTheDriveTablesAndScalePairs)
{
    CAxis& axis = Axis();
    ASSERT_EQ(axis.GetDriveDefaultCurrent(), 3000u);
    axis.UpdateCurrentScaling();
    const CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    EXPECT_EQ(regulator.GetDynamicBrakeLimit(), 50793);
    EXPECT_EQ(regulator.GetDrivePeakCounts(), CAxis::CurrentCounts(axis.GetDrivePeakCurrent(), 1.0));
    // 50.793 and 1000 / 50793 as mantissa and shift, the second with its reciprocal.
    EXPECT_EQ(regulator.GetFieldbusPermilleShift(), 9U);
    EXPECT_EQ(regulator.GetFieldbusPermilleMantissa(), 26006);
    const CControl& control = axis.GetControl();
    EXPECT_EQ(control.GetFieldbusPermilleShift(), 20U);
    EXPECT_EQ(control.GetFieldbusPermilleMantissa(), 20644);
    EXPECT_EQ(control.GetFieldbusPermilleReciprocal(), 25);
    EXPECT_EQ(regulator.GetPeakCurrent(), CAxis::CurrentCounts(axis.GetMotorParameters().GetPeakCurrent(), 1.0));
    EXPECT_EQ(regulator.GetContinuousCurrentLimit(),
              CAxis::CurrentCounts(axis.GetMotorParameters().GetContinuousCurrent(), 1.0));

    // The drive's scale divides: a 9 A drive gives 16931 counts at 9000 mA.
    m_hw.SetCurrentScale(1, 9.0);
    axis.GetMotorParameters().SetPeakCurrent(9000);
    EXPECT_EQ(regulator.GetPeakCurrent(), 16931);
    // Without a scale there are no counts.
    m_hw.SetCurrentScale(1, 0.0);
    axis.UpdateCurrentScaling();
    EXPECT_EQ(regulator.GetDynamicBrakeLimit(), 0);
    EXPECT_EQ(control.GetFieldbusPermilleMantissa(), 0);
    EXPECT_EQ(control.GetFieldbusPermilleReciprocal(), 0);
}

TEST_F(AxisStartupTest, MotorTypeSetsUnitsTextsAndFeedbackMechanics)
{
    CAxis& axis = Axis();
    FakeFeedback feedback(32, 1);
    ASSERT_EQ(feedback.user_parameters.SetFeedbackType(32), 0);
    ASSERT_EQ(axis.SetIlFeedback(&feedback), 0);
    EXPECT_TRUE(feedback.user_parameters.IsSingleturnBitsGuarded());
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(CMotorParameters::MOTOR_TYPE_LINEAR), 0);
    EXPECT_EQ(axis.GetUnits()->GetAxisKind(), CUnits::AXIS_KIND_LINEAR);
    EXPECT_EQ(MotorUnitTexts(), "MOTOR.KE [Vpeak/(m/s)] MOTOR.KT [N/Arms] MOTOR.INERTIA [kg] LOAD.INERTIA [kg] "
                                "MOTOR.VMAX [mm/s]");
    // The feedback's mechanical type follows, and with it its bit-count guards.
    EXPECT_EQ(feedback.user_parameters.GetMechType().Value(), CFeedbackUserParameters::LINEAR);
    EXPECT_FALSE(feedback.user_parameters.IsSingleturnBitsGuarded());
    EXPECT_FALSE(feedback.user_parameters.IsMultiturnBitsGuarded());
    // The limits kept for the loops follow the linear units.
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    ASSERT_EQ(axis.GetUnits()->GetVelocityLimits(minimum, maximum), 0);
    EXPECT_EQ(axis.GetUnitScales().velocity_max, maximum);
    EXPECT_EQ(axis.GetUnitScales().velocity_max_x4, maximum * 4);
    ASSERT_EQ(axis.GetUnits()->GetPositionLimits(minimum, maximum), 0);
    EXPECT_EQ(axis.GetUnitScales().position_min, minimum);

    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(CMotorParameters::MOTOR_TYPE_SENSORLESS), 0);
    EXPECT_EQ(axis.GetUnits()->GetAxisKind(), CUnits::AXIS_KIND_ROTARY);
    EXPECT_TRUE(axis.GetControl().GetCurrentRegulator().IsSensorless());
    EXPECT_EQ(MotorUnitTexts(),
              "MOTOR.KE [Vrms/k-rpm] MOTOR.KT [Nm/Arms] MOTOR.INERTIA [kg*cm^2] LOAD.INERTIA [kg*cm^2] "
              "MOTOR.VMAX [rpm]");
    EXPECT_EQ(feedback.user_parameters.GetMechType().Value(), CFeedbackUserParameters::ROTARY);
    EXPECT_TRUE(feedback.user_parameters.IsSingleturnBitsGuarded());
    EXPECT_TRUE(feedback.user_parameters.IsMultiturnBitsGuarded());
    // A unit-mode write recomputes the kept limits.
    ASSERT_EQ(m_list.GetCommandInstance(932, 1)->SetValue(1, 0, 1), 0);  // AXIS1.UNIT.VROTARY
    std::int64_t low = 0;
    std::int64_t high = 0;
    ASSERT_EQ(axis.GetUnits()->GetVelocityLimits(low, high), 0);
    EXPECT_EQ(axis.GetUnitScales().velocity_max, high);

    // The commutation settings follow the type into the FPGA: the sensorless
    // type commutates in the firmware, a rotary motor by its pole pairs, a
    // linear one in its own mode.
    const CCommutation& commutation = axis.GetControl().GetCurrentRegulator().GetCommutation();
    EXPECT_TRUE(commutation.IsFirmwareCommutation());
    EXPECT_EQ(commutation.GetMode(), 0);
    ASSERT_EQ(axis.GetMotorParameters().SetPoles(8), 0);
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(0), 0);
    EXPECT_FALSE(commutation.IsFirmwareCommutation());
    EXPECT_EQ(commutation.GetMode(), 8);

    // A refused type leaves the units' kind alone.
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(CMotorParameters::MOTOR_TYPE_LINEAR), 0);
    ASSERT_NE(axis.GetMotorParameters().SetMotorType(3), 0);
    EXPECT_EQ(axis.GetUnits()->GetAxisKind(), CUnits::AXIS_KIND_LINEAR);
    EXPECT_FALSE(axis.GetControl().GetCurrentRegulator().IsSensorless());
}

// The current-loop feedback's number selects its commutation entry; a
// number beyond the five entries is refused and selects none.
TEST_F(AxisStartupTest, CurrentLoopFeedbackSelectsItsCommutationEntry)
{
    CAxis& axis = Axis();
    const CCommutation& commutation = axis.GetControl().GetCurrentRegulator().GetCommutation();
    FakeFeedback fifth(30, 5);
    FakeFeedback sixth(30, 6);
    ASSERT_EQ(axis.SetIlFeedback(&fifth), 0);
    EXPECT_EQ(commutation.GetSelectedIndex(), 4u);
    EXPECT_EQ(axis.SetIlFeedback(&sixth), CmdStatus::InvalidData);
    EXPECT_EQ(commutation.GetSelectedIndex(), 4u);
}

TEST_F(AxisStartupTest, MotorChangesReachTheRegulatorFeedbacksAndRequiredParameters)
{
    CAxis& axis = Axis();
    FakeFeedback il(30, 1);
    FakeFeedback pl(30, 2);
    ASSERT_EQ(axis.SetIlFeedback(&il), 0);
    axis.SetVlFeedback(&il);
    axis.SetPlFeedback(&pl);
    CMotorParameters::ChangeNotifier& notifier = axis.GetMotorParameters().GetNotifier();
    CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();

    // A pole change writes the commutation's pole pairs (half its mode) into
    // the power stage: the pole count for a rotary motor, 2 for a linear one.
    CFpgaControlModule& stage = *m_hw.GetPowerStageWindow(1);
    const auto pole_pairs_after_notify = [&] {
        EXPECT_EQ(stage.Write8(CFpgaCommutation::REG_POLE_PAIRS, 0xAA), 0);
        notifier.Notify(0x8);  // poles
        std::uint8_t value = 0;
        EXPECT_EQ(stage.Read8(CFpgaCommutation::REG_POLE_PAIRS, value), 0);
        return value;
    };
    ASSERT_EQ(axis.GetMotorParameters().GetPoles(), 6);
    EXPECT_EQ(pole_pairs_after_notify(), 3);
    EXPECT_EQ(il.poles, axis.GetMotorParameters().GetPoles());
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(CMotorParameters::MOTOR_TYPE_LINEAR), 0);
    EXPECT_EQ(pole_pairs_after_notify(), 1);

    il.pitch_writes = 0;
    pl.pitch_writes = 0;
    notifier.Notify(0x800000);  // pitch: each feedback once
    EXPECT_EQ(il.pitch_writes, 1);
    EXPECT_EQ(pl.pitch_writes, 1);
    EXPECT_EQ(axis.GetUnits()->GetPitch(), axis.GetMotorParameters().GetPitch());

    // LQLL, LDLL and LISAT rewrite the gains and, while the hardware layer
    // allows it, the gain table.
    CFpgaCurrentLoop& loop = *regulator.GetFirstLoop();
    ASSERT_EQ(axis.GetMotorParameters().SetLisat(1000), 0);
    ASSERT_EQ(regulator.GetKpLookupEntry(255), 255);
    m_hw.SetGainTableWriteFlag(1);
    loop.WriteGains(0x1234, 0x1234, 0x1234);
    notifier.Notify(0xE000);
    EXPECT_NE(loop.GetCachedQGain(), 0x1234);
    EXPECT_NE(loop.GetCachedDGain(), 0x1234);
    EXPECT_LT(regulator.GetKpLookupEntry(255), 255);

    // A feedback without commutation information no longer needs VOLTMAX.
    ASSERT_NE(axis.GetRequiredParameters().GetPending() & 0x40000u, 0u);
    notifier.Notify(0x2000ULL << 32);
    EXPECT_NE(axis.GetRequiredParameters().GetPending() & 0x40000u, 0u);
    il.device_state = 1;
    notifier.Notify(0x2000ULL << 32);
    EXPECT_EQ(axis.GetRequiredParameters().GetPending() & 0x40000u, 0u);
    // The regulator hears the changes: field weakening follows its switch.
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(0), 0);
    ASSERT_FALSE(regulator.GetFieldWeakening().IsFeatureEnabled());
    ASSERT_EQ(axis.GetMotorParameters().SetFieldWeakening(1), 0);
    EXPECT_TRUE(regulator.GetFieldWeakening().IsFeatureEnabled());
}

// The search is needed only for a permanent-magnet strategy (motor types 0,
// 1, 6 and 10) whose current-loop feedback device requires it; disarming
// recomputes the need and a motor reload re-arms what is needed.
TEST_F(AxisStartupTest, CommutationSearchIsRearmedForAPermanentMagnetMotorWhoseDeviceRequiresIt)
{
    struct SCase
    {
        std::uint8_t motor_type;
        bool device_requires;
        bool armed;
    };
    const SCase cases[] = {
        {0, true, true},  {0, false, false}, {1, true, true},  {2, true, false},
        {4, true, false}, {6, true, true},   {6, false, false}, {10, true, true},
    };
    CAxis& axis = Axis();
    FakeFeedback feedback(30, 1);
    ASSERT_EQ(axis.SetIlFeedback(&feedback), 0);
    CWakeAndShake& ws = axis.GetWakeAndShake();
    EXPECT_FALSE(ws.IsRequired());
    for (const SCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int{c.motor_type} << " device requires " << c.device_requires);
        ASSERT_EQ(axis.GetMotorParameters().SetMotorType(c.motor_type), 0);
        feedback.device.wake_and_shake = c.device_requires;
        ASSERT_EQ(ws.Disarm(), 0);
        EXPECT_EQ(ws.IsRequired(), c.armed);
        axis.ReloadMotorParameters();
        EXPECT_EQ(ws.GetState(), c.armed ? CWakeAndShake::Armed : CWakeAndShake::Idle);
    }
    ASSERT_EQ(axis.GetMotorParameters().SetMotorType(0), 0);
    // A pending search always starts again.
    ASSERT_EQ(ws.Arm(), 0);
    ws.SetState(CWakeAndShake::Failed, 0);
    axis.ReloadMotorParameters();
    EXPECT_EQ(ws.GetState(), CWakeAndShake::Armed);
}

TEST_F(AxisStartupTest, StartupStepPreparesTheCoggingChecksAndTheDynamicBrake)
{
    CAxis& axis = Axis();
    m_hw.SetCurrentScale(1, 1.0);
    m_hw.SetBrakeConfiguration(3);
    RegisterLoopModelKeywords(2);
    axis.InitializeAfterThreadsStart(m_list);
    EXPECT_EQ(axis.GetControl().GetCurrentRegulator().GetDynamicBrakeLimit(), 50793);
    // Both brake controls take the board's brake configuration as their type.
    EXPECT_EQ(axis.GetBrakeControl(1)->GetBrakeType(), 3u);
    EXPECT_EQ(axis.GetBrakeControl(2)->GetBrakeType(), 3u);
    // The cogging compensation hooks onto the five table keywords; the
    // minimum and maximum are in use only for a table that is not modulo
    // (the factory table is modulo), the modulo value only for one that is.
    for (const std::uint16_t id : {150, 149, 146, 151, 152}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(m_list.IsInstanceAvailable(id, 1));
        EXPECT_TRUE(m_list.GetCommandInstance(id, 1)->HasWriteCallback());
    }
    EXPECT_FALSE(m_list.GetCommandInstance(150, 1)->IsInUse());
    EXPECT_FALSE(m_list.GetCommandInstance(149, 1)->IsInUse());
    EXPECT_TRUE(m_list.GetCommandInstance(152, 1)->IsInUse());
    EXPECT_EQ(axis.EnableState().disable_sources_mask & 0x40u, 0u);
}

// A fieldbus whose second flag is the given value.
class AxisFaultCollectionTest_FlagFieldbus : public CFieldbus
{
public:
    AxisFaultCollectionTest_FlagFieldbus(CHwInterface& hw, std::uint8_t flag)
        : CFieldbus(hw, FieldbusTypes::ETHERCAT, "CFieldbus"), m_flag(flag)
    {
    }
    bool QueryAxisFlag(CId) override { return false; }
    std::uint8_t GetSecondFlag() override { return m_flag; }

private:
    std::uint8_t m_flag;
};

// The start-up step sets bit 6 of the disable-sources mask while the
// fieldbus's second flag is set and clears it otherwise.
TEST_F(AxisStartupTest, StartupStepTakesBit6OfTheDisableSourcesFromTheFieldbus)
{
    CAxis& axis = Axis();
    RegisterLoopModelKeywords(2);
    for (const std::uint8_t flag : {1, 0, 2}) {
        SCOPED_TRACE(int{flag});
        AxisFaultCollectionTest_FlagFieldbus fieldbus(m_hw, flag);
        axis.SetFieldbus(&fieldbus);
        // Start from the opposite bit.
        std::uint16_t& mask = axis.EnableState().disable_sources_mask;
        mask = static_cast<std::uint16_t>(flag != 0 ? mask & ~0x40u : mask | 0x40u);
        const std::uint16_t others = mask & ~0x40u;
        axis.InitializeAfterThreadsStart(m_list);
        EXPECT_EQ(mask, flag != 0 ? others | 0x40u : others);
        axis.SetFieldbus(nullptr);
    }
}

TEST_F(AxisStartupTest, SetupListNamesConfiguredAndUnconfiguredParameters)
{
    CAxis& axis = Axis();
    FakeFeedback feedback(30, 1);
    feedback.device_state = 1;
    ASSERT_EQ(axis.SetIlFeedback(&feedback), 0);
    axis.GetRequiredParameters().SetSupported(0x40001);
    axis.GetMotorParameters().GetNotifier().Notify(0x2000ULL << 32);
    CollectingReply reply(1024);
    ASSERT_EQ(axis.GetRequiredParameters().PrintRequiredList(reply, 1), 0);
    EXPECT_EQ(reply.Text(), "AXIS1.MOTOR.IPEAK unconfigured\r\nAXIS1.MOTOR.VOLTMAX configured\r\n");
}

}  // namespace

TEST_F(AxisStartupTest, GearFeedbackRegistrationFollowsTheSourceAlsoToNone)
{
    CAxis& axis = Axis();
    FakeFeedback first(30, 1);
    FakeFeedback second(30, 2);
    axis.SetGearFeedback(&first);
    EXPECT_EQ(first.reset_notifier.GetCount(), 1u);
    // Clearing the source takes the registration from the old feedback; the
    // next source gets it alone.
    axis.SetGearFeedback(nullptr);
    EXPECT_TRUE(axis.IsGearFeedbackNone());
    EXPECT_EQ(first.reset_notifier.GetCount(), 0u);
    axis.SetGearFeedback(&second);
    EXPECT_EQ(first.reset_notifier.GetCount(), 0u);
    EXPECT_EQ(second.reset_notifier.GetCount(), 1u);
}

TEST_F(AxisStartupTest, FeedbackResetReachesTheReactionOfEachRole)
{
    CAxis& axis = Axis();
    FakeFeedback current(30, 1);
    FakeFeedback velocity(30, 2);
    FakeFeedback position(30, 3);
    FakeFeedback gear(30, 4);
    ASSERT_EQ(axis.SetIlFeedback(&current), 0);
    axis.SetVlFeedback(&velocity);
    axis.SetPlFeedback(&position);
    axis.SetGearFeedback(&gear);
    EXPECT_EQ(current.reset_kinds, std::vector<std::uint32_t>{0});
    EXPECT_EQ(velocity.reset_kinds, std::vector<std::uint32_t>{1});
    EXPECT_EQ(position.reset_kinds, std::vector<std::uint32_t>{2});
    EXPECT_EQ(gear.reset_kinds, std::vector<std::uint32_t>{3});
    // A reset of the current-loop feedback reloads the motor data and checks
    // the commutation, which this feedback cannot supply.
    current.device.wake_and_shake = true;
    CWakeAndShake& ws = axis.GetWakeAndShake();
    current.reset_notifier.Notify();
    EXPECT_EQ(ws.GetState(), CWakeAndShake::Armed);
    // The other roles leave the search alone.
    ws.SetState(CWakeAndShake::Idle, 0);
    velocity.reset_notifier.Notify();
    position.reset_notifier.Notify();
    gear.reset_notifier.Notify();
    EXPECT_EQ(ws.GetState(), CWakeAndShake::Idle);
    // A velocity feedback of Hall sensors alone is filtered; any other
    // clears the filter mode.
    FakeFeedback halls(12, 5);
    axis.SetVlFeedback(&halls);
    halls.reset_notifier.Notify();
    EXPECT_EQ(axis.GetControl().GetVelocityFilterMode(), 2);
    axis.SetVlFeedback(&velocity);
    velocity.reset_notifier.Notify();
    EXPECT_EQ(axis.GetControl().GetVelocityFilterMode(), 0);
}
