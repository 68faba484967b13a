// The wake-and-shake commutation search stepped by hand: nothing drives it in
// the program. The hardware interface's millisecond clock advances by one on
// every step, so each step is one millisecond.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "AxisTestBench.h"
#include "CAxis.h"
#include "CCommand.h"
#include "CCommandState.h"
#include "CCommutation.h"
#include "CConvert.h"
#include "CControl.h"
#include "CCurrentRegulator.h"
#include "CFpgaCommutation.h"
#include "CFpgaControlModule.h"
#include "CGetCommandData.h"
#include "CMotorParameters.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CWakeAndShake.h"
#include "FakePositionFeedback.h"

namespace {

// A search whose axis position the test sets.
class ScriptedWakeAndShake : public CWakeAndShake
{
public:
    using CWakeAndShake::CWakeAndShake;
    std::int64_t GetAxisPosition() override { return position; }
    std::int64_t position = 0;
};

class WakeAndShakeTest : public ::testing::Test, protected AxisTestBench
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_service, m_memory);
        m_hw.SetCurrentScale(1, 1.0);
        // 1000 mA continuous at scale 1: a current ceiling of the full 16931 counts.
        ASSERT_EQ(Motor().SetContinuousCurrent(1000), 0);
        ASSERT_EQ(Motor().SetPhase(1000), 0);
        m_ws = std::make_unique<ScriptedWakeAndShake>(1, m_hw, *Axis().GetCommandState());
        m_ws->SetLinks(&Axis(), &Axis().GetControl(), &Motor());
    }
    void TearDown() override { CConvert::Release(); }

    CAxis& Axis() { return *m_manager.GetAxis(CId(1)); }
    CMotorParameters& Motor() { return Axis().GetMotorParameters(); }
    void Enable(bool on) { Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = on; }
    ScriptedWakeAndShake& Ws() { return *m_ws; }
    // Steps until the substate leaves `substate` (bounded).
    int StepWhile(std::int8_t substate, int limit = 20000)
    {
        int steps = 0;
        while (Ws().GetState() == CWakeAndShake::Running && Ws().GetSubstate() == substate && steps < limit) {
            Ws().Step();
            ++steps;
        }
        return steps;
    }
    // A running ramp-mode search at the start of the validation.
    void StartValidation()
    {
        RegisterScriptedCommands();
        ASSERT_EQ(Keyword(942)->SetValue(1), 0);
        ASSERT_EQ(Axis().GetCommandState()->GetRawWord(), 0x101);
        Ws().BeginSearch();
        Axis().GetCommandState()->ApplyCommand(0x100, 0x1);
        ASSERT_EQ(Ws().GetValidateIpeak(), 16931);
        Enable(true);
        Ws().SetState(CWakeAndShake::Running, CWakeAndShake::SUB_PREPARE_VALIDATION);
    }
    CCommand* Keyword(std::uint16_t id) { return m_list.GetCommandInstance(id, 1); }
    // The pole pairs the FPGA commutates with on the axis's power stage; 0
    // while the firmware supplies the angle.
    std::uint8_t PolePairsRegister()
    {
        std::uint8_t value = 0xFF;
        EXPECT_EQ(m_hw.GetPowerStageWindow(1)->Read8(CFpgaCommutation::REG_POLE_PAIRS, value), 0);
        return value;
    }
    // The keywords of the scripted search, and the eight velocity-loop filter
    // keywords it saves (the control loops register those in the program).
    void RegisterScriptedCommands()
    {
        if (m_registered) {
            return;
        }
        m_registered = true;
        m_manager.SetUpConversions([](CId) { return 10.0; });
        Axis().GetControl().GetCurrentRegulator().UpdateDriveCurrentLimit(16931);
        Ws().RegisterCommands(m_list, Axis().GetAxisCommandData(), *Axis().GetUnits());
        static const char* const names[] = {"AXIS#.VL.ARZF3", "AXIS#.VL.ARZQ3", "AXIS#.VL.ARPF3", "AXIS#.VL.ARPQ3",
                                            "AXIS#.VL.ARZF4", "AXIS#.VL.ARZQ4", "AXIS#.VL.ARPF4", "AXIS#.VL.ARPQ4"};
        for (std::size_t i = 0; i < CWakeAndShake::FILTER_COUNT; ++i) {
            m_filters[i] = 1.5 + static_cast<double>(i);
            m_list.RegisterCommand(new CReadWriteCommand<double>(
                CWakeAndShake::FILTER_IDS[i], names[i], 1, 0.0, 0, 0, 0, true,
                std::make_shared<CGetCmdDataDirect<double>>(&m_filters[i]),
                std::make_shared<CSetCmdDataDirect<double>>(&m_filters[i]),
                std::make_shared<CCommandLimitsMinMax<double>>(-1e9, 1e9)));
        }
    }

    std::unique_ptr<ScriptedWakeAndShake> m_ws;
    std::array<double, CWakeAndShake::FILTER_COUNT> m_filters{};
    bool m_registered = false;
};

TEST_F(WakeAndShakeTest, KeywordsServeTheSettingsAndGuardTheMode)
{
    RegisterAxisCommands(10.0);
    CWakeAndShake& ws = Axis().GetWakeAndShake();
    std::uint64_t value = 0;
    ASSERT_EQ(Keyword(950)->GetValue(value), 0);
    EXPECT_EQ(value, 11u);
    EXPECT_EQ(ws.GetSamplesToHold(), 80u);
    ASSERT_EQ(Keyword(940)->SetRawValue(8000000), 0);
    EXPECT_EQ(ws.GetSamplesToHold(), 0u);
    ASSERT_EQ(Keyword(940)->SetRawValue(1), 0);
    EXPECT_EQ(ws.GetSamplesToHold(), 800000u);
    ASSERT_EQ(Keyword(945)->SetValue(1000), 0);
    EXPECT_EQ(ws.GetTIRampStep(), 62);
    EXPECT_EQ(Keyword(942)->SetValue(3), 4);
    // While a search runs the mode stays, and arming answers 55.
    ws.SetState(CWakeAndShake::Running, 0);
    EXPECT_EQ(Keyword(942)->SetValue(1), 55);
    EXPECT_EQ(ws.Arm(), 55);
    EXPECT_TRUE(ws.IsPending());
    // An enabled axis is neither armed nor disarmed, but the search is required.
    ws.SetState(CWakeAndShake::Idle, 0);
    Enable(true);
    EXPECT_EQ(ws.Arm(), 11);
    EXPECT_EQ(ws.Disarm(), 11);
    EXPECT_EQ(ws.GetState(), CWakeAndShake::Idle);
    Enable(false);
}

TEST_F(WakeAndShakeTest, PositiveValidationCurrentDoublesThenGrowsBy338)
{
    StartValidation();
    std::vector<std::int16_t> currents;
    for (int step = 0; step < 20000 && (currents.empty() || currents.back() < 1188); ++step) {
        Ws().Step();
        ASSERT_EQ(Ws().GetSubstate(), step == 0 ? 9 : CWakeAndShake::SUB_VALIDATE_POSITIVE);
        if (currents.empty() || currents.back() != Ws().GetIqCommand()) {
            currents.push_back(Ws().GetIqCommand());
        }
    }
    const std::vector<std::int16_t> expected = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 850, 1188};
    EXPECT_EQ(currents, expected);
}

TEST_F(WakeAndShakeTest, ValidationPassesBothDirectionsAndKeepsTheAngle)
{
    StartValidation();
    ASSERT_EQ(Motor().SetPhase(4321), 0);
    Ws().Step();  // prepare
    Ws().Step();
    ASSERT_EQ(Ws().GetSubstate(), CWakeAndShake::SUB_VALIDATE_POSITIVE);
    // Exactly 2^24 counts forward passes.
    Ws().position = std::int64_t{1} << 24;
    Ws().Step();
    EXPECT_EQ(Ws().GetSubstate(), CWakeAndShake::SUB_SETTLE_POSITIVE);
    EXPECT_EQ(Ws().GetValidationDelta(), std::int64_t{1} << 24);
    EXPECT_GT(StepWhile(CWakeAndShake::SUB_SETTLE_POSITIVE), 800);
    ASSERT_EQ(Ws().GetSubstate(), CWakeAndShake::SUB_VALIDATE_NEGATIVE);
    // -2^24 is not enough backwards: it takes -2^25.
    Ws().position -= std::int64_t{1} << 24;
    for (int i = 0; i < 10; ++i) {
        Ws().Step();
    }
    EXPECT_EQ(Ws().GetSubstate(), CWakeAndShake::SUB_VALIDATE_NEGATIVE);
    EXPECT_LT(Ws().GetIqCommand(), 0);
    Ws().position -= std::int64_t{1} << 24;
    Ws().Step();
    EXPECT_EQ(Ws().GetSubstate(), CWakeAndShake::SUB_SETTLE_NEGATIVE);
    StepWhile(CWakeAndShake::SUB_SETTLE_NEGATIVE);
    Ws().Step();
    EXPECT_EQ(Ws().GetState(), CWakeAndShake::Done);
    EXPECT_EQ(Ws().FaultWord(), 0u);
    EXPECT_EQ(Motor().GetPhase(), 4321);
}

TEST_F(WakeAndShakeTest, ValidationFailuresRestoreThePhaseAndEndFailed)
{
    struct SCase
    {
        const char* name;
        std::int64_t move;      // applied after the first validation step
        std::uint32_t fault;
    };
    const SCase cases[] = {
        {"timeout", 0, CWakeAndShake::FAULT_VALIDATION_TIMEOUT},
        {"wrong way", -(std::int64_t{1} << 24), CWakeAndShake::FAULT_POSITIVE_MOVE},
        {"too far", 178956970, CWakeAndShake::FAULT_MOVED_TOO_FAR},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Ws().FaultWord() = 0;
        Ws().position = 0;
        ASSERT_EQ(Motor().SetPhase(1000), 0);
        StartValidation();
        Ws().Step();
        ASSERT_EQ(Motor().SetPhase(2222), 0);  // an angle under test
        Ws().position = c.move;
        StepWhile(CWakeAndShake::SUB_VALIDATE_POSITIVE, 7000);
        EXPECT_EQ(Ws().FaultWord(), c.fault);
        EXPECT_EQ(Ws().GetIqCommand(), 0);
        Ws().Step();
        EXPECT_EQ(Ws().GetState(), CWakeAndShake::Failed);
        EXPECT_EQ(Motor().GetPhase(), 1000);
        Enable(false);
    }
}

TEST_F(WakeAndShakeTest, DisablingDuringASearchIsAFaultAndRestoresThePhase)
{
    StartValidation();
    Ws().Step();
    ASSERT_EQ(Motor().SetPhase(3000), 0);
    Enable(false);
    Ws().Step();
    EXPECT_EQ(Ws().FaultWord(), CWakeAndShake::FAULT_NOT_INITIALIZED);
    EXPECT_EQ(Ws().GetState(), CWakeAndShake::Failed);
    EXPECT_EQ(Motor().GetPhase(), 1000);
    // Enabled while required and failed: the fault again at every step.
    Ws().FaultWord() = 0;
    ASSERT_EQ(Ws().Arm(), 0);
    Ws().SetState(CWakeAndShake::Failed, 0);
    Enable(true);
    Ws().Step();
    EXPECT_EQ(Ws().FaultWord(), CWakeAndShake::FAULT_NOT_INITIALIZED);
    Enable(false);
}

// A service velocity command from before the arming (AXIS#.VL.CMDU) is not
// left in force while the search moves the motor, nor after a search that
// began in velocity mode from Service.
TEST_F(WakeAndShakeTest, SearchHoldsTheServiceVelocityCommandAtZero)
{
    RegisterScriptedCommands();
    ASSERT_EQ(Keyword(942)->SetValue(1), 0);
    Axis().GetCommandState()->ApplyCommand(CCommandState::SOURCE_SERVICE, CCommandState::OP_VELOCITY);
    CControl& control = Axis().GetControl();
    control.SetServiceVelocityCommand(5000);
    ASSERT_EQ(Ws().Arm(), 0);
    Enable(true);
    Ws().Step();
    ASSERT_EQ(Ws().GetState(), CWakeAndShake::Running);
    EXPECT_EQ(control.GetServiceVelocityCommand(), 0);

    control.SetServiceVelocityCommand(700);
    Ws().EndSearch(false);
    EXPECT_EQ(control.GetServiceVelocityCommand(), 0);
    Enable(false);
}

TEST_F(WakeAndShakeTest, AxisFaultUpdateTakesTheSearchFaults)
{
    CWakeAndShake& ws = Axis().GetWakeAndShake();
    ws.FaultWord() = CWakeAndShake::FAULT_NOT_INITIALIZED;
    Axis().UpdateFaults();
    EXPECT_EQ(ws.FaultWord(), 0u);
    EXPECT_EQ(Axis().GetFaultHandler().GetLatchedWord(2) & CWakeAndShake::FAULT_NOT_INITIALIZED,
              CWakeAndShake::FAULT_NOT_INITIALIZED);
}

TEST_F(WakeAndShakeTest, PulseModeStartsItsFirstSeriesAfterTheFirstWaitOnly)
{
    RegisterScriptedCommands();
    for (const std::uint16_t first_wait : {2000, 0}) {
        SCOPED_TRACE(first_wait);
        ASSERT_EQ(Keyword(949)->SetValue(first_wait), 0);
        Ws().SetRtTimer(0);  // the sample-rate side finished the last request
        Ws().SetState(CWakeAndShake::Idle, 0);
        ASSERT_EQ(Ws().Arm(), 0);
        Enable(true);
        Ws().Step();
        ASSERT_EQ(Ws().GetState(), CWakeAndShake::Running);
        EXPECT_EQ(PolePairsRegister(), 0);  // firmware commutation while it moves the motor
        EXPECT_EQ(Motor().GetPhase(), 0);
        Ws().Step();
        EXPECT_EQ(Ws().GetSubstate(), 1);
        EXPECT_EQ(Ws().GetRtTimer(), first_wait != 0 ? 33 : 0);
        Enable(false);
    }
}

// Mode 0 run whole, the test standing in for the sample-rate side: it answers
// each pulse series with the sums of a rotor at 90 (or 0) degrees electrical,
// holds the dither current (actual q current 0) and applies the requested op
// modes.
TEST_F(WakeAndShakeTest, PulseModeFindsTheCoarseAngleOrFailsOnTooLittleResponse)
{
    struct SCase
    {
        const char* name;
        std::uint8_t loops;
        std::int32_t response;  // size of the pulse response
        bool movement_seen;
        bool after_stopped_dither;  // a search at 0 degrees was stopped in its dither first
        std::uint32_t fault;
    };
    const SCase cases[] = {
        {"no loop count still runs one loop", 0, 5000, true, false, 0},
        {"two loops", 2, 5000, true, false, 0},
        {"response below DISTMIN", 1, 100, true, false, CWakeAndShake::FAULT_INSUFFICIENT_MOVEMENT},
        {"motor never moved", 1, 5000, false, false, CWakeAndShake::FAULT_INSUFFICIENT_MOVEMENT},
        {"after a search stopped in its dither", 1, 5000, true, true, 0},
    };
    RegisterScriptedCommands();
    ASSERT_EQ(Keyword(949)->SetValue(0), 0);  // no first wait
    Ws().SetActiveChecks(false);
    CCommandState& command = *Axis().GetCommandState();
    // Runs a search until it ends, or until `dither_steps` steps of its dither
    // when that is not 0; answers the number of pulse series.
    const auto run = [&](std::int32_t response, bool quarter_turn, bool movement_seen, int dither_steps) {
        Ws().FaultWord() = 0;
        Ws().SetRtTimer(0);
        Ws().SetState(CWakeAndShake::Idle, 0);
        EXPECT_EQ(Ws().Arm(), 0);
        Enable(true);
        int series = 0;
        int in_dither = 0;
        for (int step = 0; step < 5000 && (step == 0 || Ws().GetState() == CWakeAndShake::Running); ++step) {
            if (dither_steps != 0 && Ws().GetSubstate() == 5 && ++in_dither > dither_steps) {
                break;
            }
            Ws().Step();
            if (Ws().GetRtTimer() == 33) {
                // P0 offset, P1..P4 responses, P5/P6 the references of the angle.
                auto& p = Ws().PulseSums();
                p[0] = 7;
                p[1] = response + 7;
                p[2] = 7;
                p[3] = response + 7;
                p[5] = quarter_turn ? response + 7 : 7;
                p[6] = quarter_turn ? 0 : response + 7;
                Ws().SetRtTimer(0);
                ++series;
                if (movement_seen) {
                    Ws().SetMovementSeen();
                }
            }
            if (command.HasPending()) {
                const std::uint16_t word = command.GetRequestedWord();
                command.ApplyCommand(static_cast<std::uint16_t>(word & 0x3F00U), static_cast<std::uint16_t>(word & 0x7U));
            }
        }
        Enable(false);
        return series;
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Motor().SetPhase(1000), 0);
        ASSERT_EQ(Keyword(943)->SetValue(c.loops), 0);
        if (c.after_stopped_dither) {
            run(5000, false, true, 10);
            Ws().Step();  // disabled: the search fails and restores the phase
            ASSERT_EQ(Ws().GetState(), CWakeAndShake::Failed);
        }
        const int series = run(c.response, true, c.movement_seen, 0);
        EXPECT_EQ(Ws().FaultWord(), c.fault);
        if (c.fault == 0) {
            EXPECT_EQ(Ws().GetState(), CWakeAndShake::Done);
            EXPECT_EQ(series, std::max<int>(c.loops, 1));
            EXPECT_EQ(Motor().GetPhase(), 0x4000);
        } else {
            EXPECT_EQ(Ws().GetState(), CWakeAndShake::Failed);
            EXPECT_EQ(Motor().GetPhase(), 1000);
        }
    }
}

TEST_F(WakeAndShakeTest, LoopAnglesAverageAcrossZero)
{
    // 359 and 1 degree (in whole degrees of the 16-bit angle).
    Ws().LoopCounter() = 1;
    Ws().SetPhaseRaw(65400);
    Ws().AverageLoopAngle();
    EXPECT_EQ(Ws().GetLoopAngleMean(), 359);
    Ws().LoopCounter() = 2;
    Ws().SetPhaseRaw(200);
    Ws().AverageLoopAngle();
    EXPECT_EQ(Ws().GetLoopAngleMean(), 0);
    EXPECT_EQ(Ws().GetPhase(), 0);
}

TEST_F(WakeAndShakeTest, DitherEndsAtOnceWhenTheCurrentChangesSign)
{
    Ws().SetPhaseRaw(5000);
    Ws().SetActualQCurrent(40);
    EXPECT_FALSE(Ws().DitherPhase());
    Ws().SetActualQCurrent(-3);
    EXPECT_TRUE(Ws().DitherPhase());
    EXPECT_EQ(Ws().GetPhase(), 5000);
    EXPECT_EQ(Motor().GetPhase(), 1000);
    // Without a sign change the dither runs its 40 steps and keeps the best angle.
    Ws().SetActualQCurrent(40);
    int steps = 1;
    while (!Ws().DitherPhase() && steps < 100) {
        ++steps;
        // The current is smallest one degree below the start.
        Ws().SetActualQCurrent(Ws().GetPhase() == 5000 - 182 ? 1 : 40);
    }
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(Ws().GetPhase(), 5000 - 182);
    EXPECT_EQ(Motor().GetPhase(), 5000 - 182);
}

TEST_F(WakeAndShakeTest, PhaseFromBinsAgreesWithADoublePrecisionFit)
{
    for (const double true_phase : {12.5, 37.3, 123.6, 251.45, 333.7}) {
        for (const std::uint32_t start : {0U, 90U, 270U}) {
            SCOPED_TRACE(true_phase + start * 1000.0);
            std::array<std::int32_t, CWakeAndShake::BIN_COUNT> bins{};
            for (std::size_t j = 0; j < bins.size(); ++j) {
                const double theta = (20.0 * static_cast<double>(j) + start) * std::numbers::pi / 180.0;
                bins[j] = static_cast<std::int32_t>(std::lround(
                    500000.0 + 300000.0 * std::sin(theta + true_phase * std::numbers::pi / 180.0)));
            }
            // The same fit in double precision.
            double sum = 0;
            for (std::int32_t b : bins) {
                sum += b;
            }
            const double mean = std::trunc(sum / 18.0);
            double x = 0, y = 0, s = 0, c = 0;
            for (std::size_t j = 0; j < bins.size(); ++j) {
                const double theta = (20.0 * static_cast<double>(j) + start) * std::numbers::pi / 180.0;
                x += (bins[j] - mean) * std::sin(theta);
                y += (bins[j] - mean) * std::cos(theta);
                s += std::sin(theta) * std::sin(theta);
                c += std::sin(theta) * std::cos(theta);
            }
            const double phi = (std::atan2(c, s) - std::atan2(y, x)) * 180.0 / std::numbers::pi + start;
            const auto expected = static_cast<std::uint16_t>(
                static_cast<std::int64_t>(std::trunc(phi)) * 65536 / 360);
            const std::uint16_t actual = CWakeAndShake::PhaseFromBins(bins, start);
            const auto difference = static_cast<std::uint16_t>(actual - expected);
            EXPECT_LE(std::min<int>(difference, 65536 - difference), 2);
        }
    }
}

TEST_F(WakeAndShakeTest, RampModeRaisesByOneBelowSixteenAndSetsTheAngle)
{
    RegisterScriptedCommands();
    ASSERT_EQ(Keyword(941)->SetRawValue(10), 0);
    ASSERT_EQ(Keyword(942)->SetValue(1), 0);
    ASSERT_EQ(Motor().SetPoles(4), 0);
    Ws().SetActiveChecks(false);
    ASSERT_EQ(Ws().Arm(), 0);
    Ws().Step();
    EXPECT_EQ(Ws().GetState(), CWakeAndShake::Armed);  // waits for the enable
    Enable(true);
    Ws().Step();
    ASSERT_EQ(Ws().GetState(), CWakeAndShake::Running);
    EXPECT_EQ(Motor().GetPhase(), 0);
    std::vector<std::int16_t> currents;
    while (Ws().GetSubstate() == 0 && currents.size() < 100) {
        Ws().Step();
        if (Ws().GetIqCommand() != (currents.empty() ? 0 : currents.back())) {
            currents.push_back(Ws().GetIqCommand());
        }
    }
    EXPECT_EQ(currents, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A quarter turn on two pole pairs is half an electrical turn.
    Ws().position = std::int64_t{1} << 30;
    StepWhile(1);
    EXPECT_EQ(Ws().GetElectricalAngle(), 0x8000);
    EXPECT_EQ(Motor().GetPhase(), 0xC000);
    StepWhile(2);
    Ws().Step();
    EXPECT_EQ(Ws().GetState(), CWakeAndShake::Done);
    EXPECT_EQ(Motor().GetPhase(), 0xC000);
    Enable(false);
}

// Modes 0 and 1 move the motor at angles of their own: from their start the
// FPGA commutation is held (firmware commutation, no pole pairs in the
// FPGA) until the mode has its angle, and a search that fails meanwhile
// gives it back too.
TEST_F(WakeAndShakeTest, SearchHoldsTheFpgaCommutationWhileItMovesTheMotor)
{
    RegisterScriptedCommands();
    ASSERT_EQ(Keyword(941)->SetRawValue(10), 0);
    ASSERT_EQ(Motor().SetPoles(8), 0);
    const CCommutation& commutation = Axis().GetControl().GetCurrentRegulator().GetCommutation();
    Ws().SetActiveChecks(false);
    const auto start = [&](std::uint8_t mode) {
        ASSERT_EQ(Keyword(942)->SetValue(mode), 0);
        Ws().FaultWord() = 0;
        Ws().SetRtTimer(0);
        Ws().SetState(CWakeAndShake::Idle, 0);
        ASSERT_EQ(Ws().Arm(), 0);
        ASSERT_EQ(PolePairsRegister(), 4);
        Enable(true);
        Ws().Step();
        ASSERT_EQ(Ws().GetState(), CWakeAndShake::Running);
        EXPECT_EQ(PolePairsRegister(), 0);
        EXPECT_TRUE(commutation.IsFirmwareCommutation());
    };

    // Mode 1 hands the FPGA back once it has set the angle it found.
    start(1);
    StepWhile(0);
    ASSERT_EQ(Ws().GetSubstate(), 1);
    EXPECT_EQ(PolePairsRegister(), 0);
    StepWhile(1);
    ASSERT_EQ(Ws().GetSubstate(), 2);
    EXPECT_EQ(PolePairsRegister(), 4);
    EXPECT_FALSE(commutation.IsFirmwareCommutation());
    StepWhile(2);
    Ws().Step();
    EXPECT_EQ(Ws().GetState(), CWakeAndShake::Done);
    Enable(false);

    // Disabled before they have an angle: both modes fail and give it back.
    for (const std::uint8_t mode : {0, 1}) {
        SCOPED_TRACE(int{mode});
        start(mode);
        Enable(false);
        Ws().Step();
        ASSERT_EQ(Ws().GetState(), CWakeAndShake::Failed);
        EXPECT_EQ(PolePairsRegister(), 4);
        EXPECT_FALSE(commutation.IsFirmwareCommutation());
    }
}

// Mode 2 run whole, the test standing in for the sample-rate side: it reports
// each bin's movement window; a bin that moved 25 thresholds or more cuts the
// amplitude and restarts the sweep at the current angle, and the phase comes
// from the 18 bins of the last sweep.
TEST_F(WakeAndShakeTest, SineModeFitsThePhaseToTheLastFullSweep)
{
    RegisterScriptedCommands();
    ASSERT_EQ(Keyword(942)->SetValue(2), 0);
    Ws().SetActiveChecks(false);
    FakePositionFeedback feedback(40, 1);  // threshold 65536
    ASSERT_EQ(Axis().SetIlFeedback(&feedback), 0);
    struct SCase
    {
        const char* name;
        int reduce_at;  // the bin that moves too far, or -1
        std::uint32_t sweep_start;
    };
    const SCase cases[] = {{"one sweep", -1, 0}, {"sweep restarted after the sixth bin", 5, 60}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Motor().SetPhase(1000), 0);
        Ws().SetState(CWakeAndShake::Idle, 0);
        Ws().position = 0;
        ASSERT_EQ(Ws().Arm(), 0);
        Enable(true);
        std::vector<std::int32_t> fed;
        std::int32_t amplitude_before_cut = -1;
        for (int step = 0; step < 40000 && (step == 0 || Ws().GetState() == CWakeAndShake::Running); ++step) {
            switch (Ws().GetSubstate()) {
            case 2:
                // Still for 3 s: the amplitude doubles on the 400 ms timer first.
                Ws().SetDisplacementWindow(0, step < 3000 ? 0 : 100000);
                break;
            case 4: {
                const int j = static_cast<int>(fed.size());
                std::int32_t pp = 200000 + static_cast<std::int32_t>(
                                               90000.0 * std::sin((20.0 * j + 35.0) * std::numbers::pi / 180.0));
                if (j == c.reduce_at) {
                    pp = 65536 * 25;
                    amplitude_before_cut = Axis().GetControl().Injection().amplitude;
                    EXPECT_GE(amplitude_before_cut, 64);
                }
                fed.push_back(pp);
                Ws().SetDisplacementWindow(0, pp);
                break;
            }
            case 6: Ws().position = std::int64_t{1} << 25; break;
            default: break;
            }
            Ws().Step();
            if (fed.size() == static_cast<std::size_t>(c.reduce_at + 1) && amplitude_before_cut >= 0) {
                EXPECT_EQ(Axis().GetControl().Injection().amplitude, (amplitude_before_cut * 11) >> 4);
                amplitude_before_cut = -1;
            }
        }
        EXPECT_EQ(amplitude_before_cut, -1);
        ASSERT_EQ(Ws().GetState(), CWakeAndShake::Done);
        ASSERT_EQ(fed.size(), CWakeAndShake::BIN_COUNT + static_cast<std::size_t>(c.reduce_at + 1));
        std::array<std::int32_t, CWakeAndShake::BIN_COUNT> last{};
        std::copy(fed.end() - CWakeAndShake::BIN_COUNT, fed.end(), last.begin());
        EXPECT_EQ(Ws().GetBins().bins, last);
        // The fitted angle, sign-extended, a quarter turn on and halved.
        const std::uint16_t fitted = CWakeAndShake::PhaseFromBins(last, c.sweep_start);
        const auto expected =
            static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int16_t>(fitted) + 0x4000) >> 1U);
        EXPECT_EQ(Motor().GetPhase(), expected);
        EXPECT_EQ(Axis().GetControl().Injection().waveform, 0);
        Enable(false);
    }
}

TEST_F(WakeAndShakeTest, SineModeChoosesItsThresholdAndRestoresTheFilters)
{
    RegisterScriptedCommands();
    ASSERT_EQ(Keyword(942)->SetValue(2), 0);
    Ws().SetActiveChecks(false);
    std::uint64_t raw = 0;
    const auto filter = [&](std::uint16_t id) {
        EXPECT_EQ(Keyword(id)->GetRawValue(raw), 0);
        return std::bit_cast<double>(raw);
    };
    struct SCase
    {
        std::uint16_t type;
        std::int32_t threshold;
        bool fail;
    };
    FakePositionFeedback feedbacks[] = {FakePositionFeedback(40, 1), FakePositionFeedback(10, 1)};
    const SCase cases[] = {{40, 65536, false}, {10, 15000, true}};
    for (std::size_t k = 0; k < 2; ++k) {
        const SCase& c = cases[k];
        SCOPED_TRACE(c.type);
        ASSERT_EQ(Axis().SetIlFeedback(&feedbacks[k]), 0);
        ASSERT_EQ(Ws().Arm(), 0);
        Enable(true);
        Ws().Step();
        ASSERT_EQ(Ws().GetState(), CWakeAndShake::Running);
        EXPECT_EQ(Ws().GetMoveThreshold(), c.threshold);
        EXPECT_EQ(filter(761), 200.0);
        EXPECT_EQ(filter(769), 0.5);
        if (c.fail) {
            Ws().FaultWord() = CWakeAndShake::FAULT_EXCESS_MOVEMENT;
        } else {
            Ws().SetState(CWakeAndShake::Running, 7);
        }
        Ws().Step();
        Ws().Step();
        EXPECT_EQ(Ws().GetState(), c.fail ? CWakeAndShake::Failed : CWakeAndShake::Done);
        for (std::size_t i = 0; i < CWakeAndShake::FILTER_COUNT; ++i) {
            EXPECT_EQ(filter(CWakeAndShake::FILTER_IDS[i]), 1.5 + static_cast<double>(i));
        }
        EXPECT_EQ(Axis().GetControl().Injection().waveform, 0);
        Ws().FaultWord() = 0;
        Enable(false);
    }
}

}  // namespace
