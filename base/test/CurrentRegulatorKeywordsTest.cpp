// The current regulator's keywords: through the interpreter on one axis built
// in process (PWM frequencies, voltage loop, foldback thresholds), and over
// telnet on a started drive.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <string>

#include "CAxis.h"
#include "CAxisManager.h"
#include "AssertException.h"
#include "CCommutation.h"
#include "CConvert.h"
#include "CFpgaCommutation.h"
#include "CFpgaControlModule.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaRmmFake.h"
#include "CCurrentRegulator.h"
#include "CFeedbackManager.h"
#include "CFieldWeakening.h"
#include "CFpgaCurrentLoop.h"
#include "CHwInterface.h"
#include "CSystemInfo.h"
#include "CPowerUpdateableParams.h"
#include "CTessaformDrive.h"
#include "PooledMemoryResource.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t CURRENT_REGULATOR_KEYWORDS_ROLE_MAINTAINER = 1;
constexpr std::uint8_t ROLE_SUPERUSER = 3;

class CurrentRegulatorServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager.CreateAxes(1, m_hw, m_tessaform, m_svc.service, m_memory);
        m_manager.SetUpConversions([](CId) { return 9.0; });
        m_manager.RegisterCommands(m_svc.list, m_feedbacks, nullptr);
        m_svc.Generate();
    }
    void TearDown() override { CConvert::Release(); }

    std::string Line(const std::string& line) { return m_svc.Line(line); }
    // The reply without the prompt.
    std::string Value(const std::string& line)
    {
        std::string reply = Line(line);
        const std::string prompt = "\r\n-->";
        if (reply.size() >= prompt.size() && reply.compare(reply.size() - prompt.size(), prompt.size(), prompt) == 0) {
            reply.erase(reply.size() - prompt.size());
        }
        return reply;
    }
    CFpgaCurrentLoop& Loop() { return m_hw.GetCurrentLoop(0); }

    ScopedLogCapture m_log;
    svctest::ServiceFixture m_svc;
    CHwInterface m_hw;
    CTessaformDrive m_tessaform;
    PooledMemoryResource m_memory{0};
    CFeedbackManager m_feedbacks;
    CAxisManager m_manager;
};

TEST_F(CurrentRegulatorServiceTest, PwmFrequenciesReadWithTheLowPeriodBitsCleared)
{
    // A stage without a description record has period 0: every frequency reads 0.
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQ"), "0.000 [kHz]");
    m_svc.role = CURRENT_REGULATOR_KEYWORDS_ROLE_MAINTAINER;
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH"), "0.000 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQNOMINAL"), "0.000 [kHz]");

    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH 8"), "");
    EXPECT_EQ(Loop().GetHighFrequencyPeriod(), 6250);
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH"), "8.054 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQNOMINAL 4"), "");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQNOMINAL"), "4.006 [kHz]");
    // The running frequency comes from the loop's own period.
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQ"), "0.000 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH 0.763"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Value("AXIS1.IL.PWMFREQHIGH 200.001"), "Error: [0004] Argument greater than maximum.");

    m_svc.role = 0;
    EXPECT_NE(Value("AXIS1.IL.PWMFREQHIGH 8").find("Error"), std::string::npos);
}

TEST_F(CurrentRegulatorServiceTest, VoltageLoopGainFollowsBandwidthOnlyInVoltageMode)
{
    m_svc.role = ROLE_SUPERUSER;
    EXPECT_EQ(Value("AXIS1.IL.VOLTEN 1"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW 1"), "");
    EXPECT_EQ(Loop().GetVoltageGain(), 527);
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "527");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW"), "0.999 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW 62.167"), "");
    EXPECT_EQ(Loop().GetVoltageGain(), 32766);

    EXPECT_EQ(Value("AXIS1.IL.VOLTEN 0"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTBW 1"), "");
    EXPECT_EQ(Loop().GetVoltageGain(), 0);
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "0");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN 100"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "0");
    // Switching voltage mode on leaves the gain at 0 until it is written again.
    EXPECT_EQ(Value("AXIS1.IL.VOLTEN 1"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "0");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN 100"), "");
    EXPECT_EQ(Value("AXIS1.IL.VOLTGAIN"), "100");
}

TEST_F(CurrentRegulatorServiceTest, PeakCurrentChangesMoveTheFoldThresholds)
{
    CAxis& axis = *m_manager.GetAxis(CId(1));
    CFoldbackManager& foldback = axis.GetControl().GetCurrentRegulator().GetFoldbackManager();
    // Above both peaks the effective threshold is the smaller peak.
    EXPECT_EQ(Value("AXIS1.IL.FOLDFTHRESHU 99"), "");
    EXPECT_EQ(foldback.GetFaultThreshold(), 16931);
    EXPECT_EQ(Value("AXIS1.IL.FOLDWTHRESH 1"), "");
    EXPECT_EQ(foldback.GetDriveFoldback().GetWarningLevel(), 16931);
    // A lower motor peak lowers it and hands the peak to the motor model.
    axis.GetControl().GetCurrentRegulator().SetPeakCurrent(8000);
    EXPECT_EQ(foldback.GetMotorFoldback().GetPeakCurrent(), 8000);
    EXPECT_EQ(foldback.GetFaultThreshold(), 8000);
    EXPECT_EQ(Value("AXIS1.IL.FOLDFTHRESHU 100.001"), "Error: [0004] Argument greater than maximum.");
}

TEST_F(CurrentRegulatorServiceTest, ZeroBandwidthWritesZeroGainsAndTheLargestReciprocal)
{
    CCurrentRegulator& regulator = m_manager.GetAxis(CId(1))->GetControl().GetCurrentRegulator();
    EXPECT_EQ(Value("AXIS1.IL.BW"), "1.500 [kHz]");
    EXPECT_EQ(Value("AXIS1.IL.BW 0"), "");
    EXPECT_EQ(regulator.GetBandwidth(), 0u);
    EXPECT_EQ(Loop().GetCachedQGain(), 0);
    EXPECT_EQ(Loop().GetCachedDGain(), 0);
    EXPECT_EQ(Loop().GetCachedReciprocalGain(), 0x8000);
    EXPECT_EQ(Value("AXIS1.IL.KPDRATIO"), "1.000");
    EXPECT_EQ(Value("AXIS1.IL.BW 5.001"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("AXIS1.IL.BW -0.001"), "Error: [0006] Argument less than minimum.");
    // Operations beyond read, write, limits and default are refused.
    CCommand* command = m_svc.list.GetCommandInstance(117, 1);
    ASSERT_NE(dynamic_cast<CCurrentLoopBandWidthCommand*>(command), nullptr);
    for (const std::uint8_t operation : {CmdOperation::None, CmdOperation::ValueList, CmdOperation::Help}) {
        CCommandRequest request;
        request.operation = operation;
        EXPECT_EQ(command->Execute(request), 3);
    }
    CCommandRequest maximum;
    maximum.operation = CmdOperation::Maximum;
    EXPECT_EQ(command->Execute(maximum), 0);
}

TEST(CurrentRegulatorGainTest, RegisterGainRoundsInDouble)
{
    struct Case
    {
        std::uint32_t ipeak;
        std::uint64_t gain;
        std::uint32_t scale;
    };
    for (const Case& c : {Case{18000, 94247, 100}, Case{9000, 1, 255}, Case{36000, 300000, 7}, Case{18000, 5000, 0}}) {
        SCOPED_TRACE(c.gain);
        const double reference =
            c.scale == 0 ? 0.0 : std::trunc(double(c.ipeak) * double(c.gain) / c.scale / 1473156.4587217127 + 0.5);
        EXPECT_EQ(CCurrentRegulator::RegisterGain(c.ipeak, c.gain, c.scale),
                  static_cast<std::uint16_t>(static_cast<std::uint64_t>(reference)));
    }
}

TEST_F(CurrentRegulatorServiceTest, GainTableFollowsLisatOnlyWhileTheHardwareFlagIsSet)
{
    CAxis& axis = *m_manager.GetAxis(CId(1));
    CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    m_svc.role = CURRENT_REGULATOR_KEYWORDS_ROLE_MAINTAINER;
    // Flag clear: the entries keep 255 (100.000 %).
    EXPECT_EQ(Value("AXIS1.MOTOR.LISAT 10"), "");
    for (const int index : {0, 1, 128, 255}) {
        EXPECT_EQ(Value("AXIS1.IL.KPLOOKUP " + std::to_string(index)), "100.000 [%]") << index;
    }
    m_hw.SetGainTableWriteFlag(1);
    for (const char* amps : {"0.2", "10"}) {
        SCOPED_TRACE(amps);
        EXPECT_EQ(Value(std::string("AXIS1.MOTOR.LISAT ") + amps), "");
        const double b = axis.GetMotorParameters().GetLisat();
        ASSERT_GT(b, 0.0);
        for (int i = 0; i < 256; ++i) {
            const double c = b + std::floor(i * 32767.0 / 255.0);
            const double reference = std::nearbyint(255.0 * (b / c) * (b / c));
            ASSERT_EQ(regulator.GetKpLookupEntry(static_cast<std::uint8_t>(i)), reference) << i;
        }
        EXPECT_EQ(regulator.GetKpLookupEntry(0), 255);
    }
}

TEST_F(CurrentRegulatorServiceTest, CommutationFollowsPolesTypeCommandModeAndEntry)
{
    CCurrentRegulator& regulator = m_manager.GetAxis(CId(1))->GetControl().GetCurrentRegulator();
    CFpgaControlModule& stage = *m_hw.GetPowerStageWindow(1);
    const auto pole_pairs = [&stage] {
        std::uint8_t value = 0xFF;
        EXPECT_EQ(stage.Read8(CFpgaCommutation::REG_POLE_PAIRS, value), STATUS_SUCCESS);
        return value;
    };
    m_svc.role = CURRENT_REGULATOR_KEYWORDS_ROLE_MAINTAINER;
    ASSERT_EQ(Value("AXIS1.MOTOR.AUTOSET 0"), "");
    EXPECT_EQ(Value("AXIS1.MOTOR.POLES 8"), "");
    EXPECT_EQ(pole_pairs(), 4);

    // Torque mode: the UVW command mode forces firmware commutation.
    EXPECT_EQ(Value("AXIS1.IL.CMDMODE 1"), "");
    EXPECT_EQ(pole_pairs(), 0);
    EXPECT_TRUE(regulator.GetCommutation().IsFirmwareCommutation());
    EXPECT_EQ(Value("AXIS1.IL.CMDMODE 0"), "");
    EXPECT_EQ(pole_pairs(), 4);
    EXPECT_FALSE(regulator.GetCommutation().IsFirmwareCommutation());
    // Not while the axis is enabled.
    regulator.GetPowerStageState().enabled = true;
    EXPECT_EQ(Value("AXIS1.IL.CMDMODE 1"), "Error: [0011] Axis enabled! Disable axis first.");
    regulator.GetPowerStageState().enabled = false;

    // Each feedback entry keeps its own offset and mode.
    EXPECT_EQ(Value("AXIS1.MOTOR.PHASE 90"), "");
    const std::uint16_t offset = m_hw.GetCommutationOffset(1);
    EXPECT_NE(offset, 0);
    regulator.SelectCommutationEntry(1);
    EXPECT_EQ(m_hw.GetCommutationOffset(1), 0);
    EXPECT_EQ(Value("AXIS1.MOTOR.PHASE 180"), "");
    EXPECT_NE(m_hw.GetCommutationOffset(1), offset);
    regulator.SelectCommutationEntry(0);
    EXPECT_EQ(m_hw.GetCommutationOffset(1), offset);
    EXPECT_EQ(regulator.GetCommutation().GetMode(), 8);
    EXPECT_EQ(pole_pairs(), 4);
    regulator.SelectCommutationEntry(5);  // outside the table: ignored
    EXPECT_EQ(regulator.GetCommutation().GetSelectedIndex(), 0u);

    // A type-1 motor with poles commutates with mode 2.
    EXPECT_EQ(Value("AXIS1.MOTOR.TYPE 1"), "");
    EXPECT_EQ(Value("AXIS1.MOTOR.POLES 6"), "");
    EXPECT_EQ(pole_pairs(), 1);
}

TEST_F(CurrentRegulatorServiceTest, CurrentLimitsFollowPeakPercentAndPeak)
{
    CCurrentRegulator& regulator = m_manager.GetAxis(CId(1))->GetControl().GetCurrentRegulator();
    struct Case
    {
        std::int16_t value;
        bool positive;
        EStatus status;
    };
    for (const Case& c : {Case{16931, true, 0}, Case{16932 - 1, true, 0}, Case{-1, true, 6}, Case{-16931, false, 0},
                          Case{1, false, 4}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.positive ? regulator.SetPositiveCurrentLimit(c.value) : regulator.SetNegativeCurrentLimit(c.value),
                  c.status);
    }
    EXPECT_EQ(regulator.SetPositiveCurrentLimit(static_cast<std::int16_t>(16932)), 4);

    // A peak below the stored limit lowers the effective limit; raising it restores.
    regulator.ApplyPositiveCurrentLimit(12000);
    regulator.SetPeakCurrent(9000);
    EXPECT_EQ(regulator.GetEffectivePositiveLimit(), 9000);
    EXPECT_EQ(regulator.GetEffectiveNegativeLimit(), -9000);
    EXPECT_EQ(regulator.GetOvercurrentLevel(), 9000 * 78643);
    EXPECT_EQ(regulator.GetScaledPositiveDLimit(), 8550);
    regulator.SetPeakCurrent(16931);
    EXPECT_EQ(regulator.GetEffectivePositiveLimit(), 12000);
    EXPECT_EQ(regulator.GetScaledNegativeDLimit(), -16084);
    EXPECT_EQ(Value("AXIS1.FBUS.IL.LIMIT 9.001"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("AXIS1.FBUS.IL.LIMIT 4.5"), "");
    EXPECT_EQ(regulator.GetEffectiveNegativeLimit(), -8466);
    EXPECT_EQ(Value("AXIS1.FBUS.IL.LIMIT"), "4.500 [Arms]");

    // At 50 % the drive-limited peak truncates (8465), the checked limit rounds (8466).
    auto& tables = m_hw.GetSystemInfo().GetPowerUpdateableParams().CurrentLoops();
    tables.SetCount(2);
    tables.GetRecord(0).IPeakPercent = 50;
    regulator.UpdateDriveCurrentLimit(16931);
    EXPECT_EQ(regulator.GetDriveLimitedPeak(), 8465);
    EXPECT_EQ(regulator.SetPositiveCurrentLimit(8466), 0);
    EXPECT_EQ(regulator.GetEffectivePositiveLimit(), 8465);
    EXPECT_EQ(regulator.SetPositiveCurrentLimit(8467), 4);
}

TEST_F(CurrentRegulatorServiceTest, PhaseCommandViewsDeadTimeAndIntegrator)
{
    CCurrentRegulator& regulator = m_manager.GetAxis(CId(1))->GetControl().GetCurrentRegulator();
    for (const std::int32_t q : {0, 1000, -1000, 7}) {
        SCOPED_TRACE(q);
        regulator.SetQCommand(q);
        EXPECT_EQ(regulator.GetPhaseUCommand(), static_cast<std::int32_t>(std::round(std::sqrt(2.0f) * q)));
        // With no d command the V and W views share the q part and sum with U to 0 within rounding.
        EXPECT_EQ(regulator.GetPhaseVCommand(), regulator.GetPhaseWCommand());
        EXPECT_LE(std::abs(regulator.GetPhaseUCommand() + 2 * regulator.GetPhaseVCommand()), 1);
    }
    m_svc.role = CURRENT_REGULATOR_KEYWORDS_ROLE_MAINTAINER;
    EXPECT_EQ(Value("AXIS1.IL.DEADBAND 4200"), "");
    EXPECT_EQ(Loop().GetCachedDeadTime(), 105);
    EXPECT_EQ(Value("AXIS1.IL.DEADBAND 10201"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Value("AXIS1.IL.INTEN 0"), "");
    EXPECT_EQ(Value("AXIS1.IL.INTEN 2"), "Error: [0004] Argument greater than maximum.");
}

TEST_F(CurrentRegulatorServiceTest, FeedbackViewsOffsetsAndVoltageChannels)
{
    CCurrentRegulator& regulator = m_manager.GetAxis(CId(1))->GetControl().GetCurrentRegulator();
    const auto text = [](std::int64_t thousandths) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(thousandths) / 1000.0);
        return std::string(buffer);
    };
    // 9 A full scale: 12924 feedback counts are 9 Arms, 9775 phase counts 9 x sqrt2 A.
    regulator.SetFeedbacks(6462, -12924, 9775, -9775);
    EXPECT_EQ(Value("AXIS1.IL.FB"), "4.500 [Arms]");
    EXPECT_EQ(Value("AXIS1.IL.DFB"), "-9.000 [Arms]");
    EXPECT_EQ(Value("AXIS1.IL.IUFB"), "12.728 [A]");
    EXPECT_EQ(Value("AXIS1.IL.IVFB"), "-12.728 [A]");
    EXPECT_EQ(Value("AXIS1.IL.FB 1").find("Error"), 0u);
    // Hardware without a measured q feedback shows the command in feedback counts.
    m_hw.m_drive_option_word = 2;
    regulator.SetCommandValues(16931, 0);
    EXPECT_EQ(Value("AXIS1.IL.FB"), "9.000 [Arms]");
    regulator.SetCommandValues(-1000, 0);
    EXPECT_EQ(regulator.GetCurrentFeedbackValue(), -763);  // trunc(-763.33)
    m_hw.m_drive_option_word = 4;
    EXPECT_EQ(Value("AXIS1.IL.FB"), "4.500 [Arms]");

    // The offset register holds twice the offset in its low half.
    m_svc.role = CURRENT_REGULATOR_KEYWORDS_ROLE_MAINTAINER;
    ASSERT_TRUE(m_hw.GetRmmFake().EnableLink());
    EXPECT_EQ(Value("AXIS1.IL.IUOFFSET -0.13"), "");
    const std::int32_t counts = CConvert::CurrentRmsMilliAmpsToInternal(CId(1), -130);
    std::uint32_t raw = 0;
    ASSERT_EQ(m_hw.GetRmmFake().Read(Loop().GetRegisterBase() + CFpgaCurrentLoop::REG_IU_OFFSET, raw), 0);
    EXPECT_EQ(static_cast<std::int16_t>(raw), 2 * counts);
    EXPECT_EQ(Value("AXIS1.IL.IUOFFSET"), text(CConvert::CurrentRmsMilliAmpsToUser(CId(1), counts)) + " [A]");
    EXPECT_EQ(Value("AXIS1.IL.IVOFFSET"), "0.000 [A]");
    EXPECT_EQ(Value("AXIS1.IL.IVOFFSET 30").find("Error: [0004]"), 0u);

    // Voltage channels come from the stage's cyclic words through the loop's scaling.
    Loop().SetPwmCounts(6250);
    Loop().UpdatePwmScaling(100);
    const auto& indices = Loop().GetCyclicIndices();
    m_hw.GetCyclic().SimWriteS16(indices.voltage_command, -300);
    m_hw.GetCyclic().SimWriteS16(indices.voltage_feedback_v, 1000);
    EXPECT_EQ(Value("AXIS1.IL.VCMD"), text(Loop().VoltageCommandToUser(-300)) + " [Vrms L-N]");
    EXPECT_NE(Loop().VoltageCommandToUser(-300), 0);
    EXPECT_EQ(Value("AXIS1.IL.VVFB"), text(Loop().VoltageFeedbackToUser(1000)) + " [V L-N]");
    EXPECT_EQ(Value("AXIS1.IL.VDCMD"), "0.000 [Vrms L-N]");
}

// AXIS#.DIR turns the loops' feedback and command views: the q, d and phase
// feedbacks and the d command change sign, and the d part of the V and W
// phase commands does, so that those two swap.
TEST_F(CurrentRegulatorServiceTest, DirectionTurnsTheFeedbackAndCommandViews)
{
    CCurrentRegulator& regulator = m_manager.GetAxis(CId(1))->GetControl().GetCurrentRegulator();
    // 9 A full scale: 12924 feedback counts are 9 Arms, 9775 phase counts
    // 9 x sqrt2 A, 16931 command counts 9 Arms.
    regulator.SetFeedbacks(6462, -12924, 9775, -9775);
    regulator.SetDCurrentCommand(16931);
    regulator.SetQCommand(1000);
    struct View
    {
        const char* keyword;
        const char* positive;
        const char* negative;
    };
    const View views[] = {
        {"AXIS1.IL.FB", "4.500 [Arms]", "-4.500 [Arms]"},
        {"AXIS1.IL.DFB", "-9.000 [Arms]", "9.000 [Arms]"},
        {"AXIS1.IL.IUFB", "12.728 [A]", "-12.728 [A]"},
        {"AXIS1.IL.IVFB", "-12.728 [A]", "12.728 [A]"},
        {"AXIS1.IL.DCMD", "9.000 [Arms]", "-9.000 [Arms]"},
    };
    const std::string phase_u = Value("AXIS1.IL.IUCMD");
    const std::string phase_v = Value("AXIS1.IL.IVCMD");
    const std::string phase_w = Value("AXIS1.IL.IWCMD");
    ASSERT_NE(phase_v, phase_w);
    for (const char* direction : {"1 (Negative Commutation)", "0 (Positive Commutation)"}) {
        SCOPED_TRACE(direction);
        const bool negative = direction[0] == '1';
        ASSERT_EQ(Value(std::string("AXIS1.DIR ") + direction[0]), "");
        EXPECT_EQ(Value("AXIS1.DIR"), direction);
        EXPECT_EQ(regulator.GetDirectionSign(), negative ? -1 : 1);
        for (const View& view : views) {
            EXPECT_EQ(Value(view.keyword), negative ? view.negative : view.positive) << view.keyword;
        }
        EXPECT_EQ(Value("AXIS1.IL.IUCMD"), phase_u);
        EXPECT_EQ(Value("AXIS1.IL.IVCMD"), negative ? phase_w : phase_v);
        EXPECT_EQ(Value("AXIS1.IL.IWCMD"), negative ? phase_v : phase_w);
    }
}

TEST_F(CurrentRegulatorServiceTest, PermilleFieldbusLimitResetBlockAndDriveFoldbackFromICont)
{
    CAxis& axis = *m_manager.GetAxis(CId(1));
    CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    // 9 A full scale, ICont 3 A: 5644 counts; the axis's scaling sets the
    // drive foldback's continuous current and the per-mille factor from it.
    auto& factory = m_hw.GetSystemInfo().GetPowerFactoryParams().CurrentLoops();
    factory.SetCount(1);
    factory.GetRecord(0).ICont = 3000;
    m_hw.SetCurrentScale(1, 9.0);
    axis.UpdateCurrentScaling();
    EXPECT_EQ(regulator.GetFoldbackManager().GetDriveFoldback().GetContinuousCurrent(), 5644);
    // The fieldbus limit stays below the peak; take the motor's peak out of the way.
    regulator.SetPeakCurrent(16931);

    struct Case
    {
        std::uint16_t permille;
        std::int32_t limit;
    };
    for (const Case& c : {Case{1000, 5644}, Case{500, 2822}, Case{0, 0}, Case{4000, 16931}}) {
        SCOPED_TRACE(c.permille);
        regulator.SetFieldbusCurrentLimitPermille(c.permille);
        EXPECT_NEAR(regulator.GetFieldbusCurrentLimit(), c.limit, 1);
    }
    // Without a factor every per-mille value gives 0 instead of an undefined shift.
    regulator.SetFieldbusPermilleFactor(100, 0);
    regulator.SetFieldbusCurrentLimitPermille(7);
    EXPECT_EQ(regulator.GetFieldbusCurrentLimit(), 700);
    regulator.SetFieldbusPermilleFactor(100, 200);
    regulator.SetFieldbusCurrentLimitPermille(1000);
    EXPECT_EQ(regulator.GetFieldbusCurrentLimit(), 0);

    // The reset restores limits and peak and keeps the q command.
    regulator.SetQCommand(321);
    regulator.SetPeakCurrent(4000);
    regulator.ResetCommandBlock();
    EXPECT_EQ(regulator.GetPeakCurrent(), 16931);
    EXPECT_EQ(regulator.GetEffectivePositiveLimit(), 16931);
    EXPECT_EQ(regulator.GetEffectiveNegativeLimit(), -16931);
    EXPECT_EQ(regulator.GetScaledPositiveDLimit(), 16084);
    EXPECT_EQ(regulator.GetScaledNegativeDLimit(), -16084);
    EXPECT_EQ(regulator.GetOvercurrentLevel(), 16931 * 78643);
    EXPECT_EQ(regulator.GetPhaseUCommand(), static_cast<std::int32_t>(std::round(std::sqrt(2.0f) * 321)));
}

TEST(CommutationTest, DuplicateStageAndMissingModuleAssert)
{
    CHwInterface hw;
    CCommutation commutation(hw, 1);
    try {
        (void)commutation.ReadCommutationAngle();
        ADD_FAILURE();
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/CCommutation");
        EXPECT_EQ(e.GetLine(), 170);
    }
    commutation.AddPowerStage(1);
    EXPECT_EQ(commutation.ReadCommutationAngle(), 0);
    try {
        commutation.AddPowerStage(1);
        ADD_FAILURE();
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/src/CCommutation");
        EXPECT_EQ(e.GetLine(), 45);
    }
}

class CurrentRegulatorTelnetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_client.Connect(m_drive.Port(), 5s));
        ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    }
    std::string Ask(const std::string& line) { return m_client.Ask(line, 20s); }

    ScopedLogCapture m_log;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST_F(CurrentRegulatorTelnetTest, QuietModeFoldThresholdAndBusMargin)
{
    EXPECT_EQ(Ask("AXIS1.IL.PWMQUIET"), "1");
    EXPECT_EQ(Ask("AXIS1.IL.FOLDFTHRESHU 0"), "");
    EXPECT_EQ(Ask("AXIS1.IL.FOLDFTHRESH"), "0.000 [Arms]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING 1"), "");
    EXPECT_EQ(Ask("AXIS1.FIELDWEAKENING.VBUSMARGIN 95"), "");
    EXPECT_EQ(Ask("AXIS1.FIELDWEAKENING.VBUSMARGIN"), "95 [%]");
    EXPECT_EQ(Ask("AXIS1.FIELDWEAKENING.VBUSMARGIN 101"), "Error: [0004] Argument greater than maximum.");
}

}  // namespace
