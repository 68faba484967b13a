// The motor-control strategies and the sensorless observer of an axis: the
// strategy picked by MOTOR.TYPE with the current loop's mode bits and the
// setup-required mask, the speed limits, the set-up values of the
// strategies, and the observer's bandwidths, thresholds, gains and tables
// (in process); the supported-parameter lists and the SENSORLESS keywords
// over telnet.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "CAxis.h"
#include "CCurrentRegulator.h"
#include "CDebugVariable.h"
#include "CFpgaCurrentLoop.h"
#include "CHwInterface.h"
#include "CMotorControlManager.h"
#include "CSensorlessObserver.h"
#include "OneAxisService.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"
#include "Utilities.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t MOTOR_CONTROL_ROLE_MAINTAINER = 1;

class MotorControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_one.svc.role = MOTOR_CONTROL_ROLE_MAINTAINER;
        ASSERT_EQ(Value("AXIS1.MOTOR.AUTOSET 0"), "");
    }

    std::string Value(const std::string& line) { return m_one.Value(line); }
    CAxis& Axis() { return m_one.Axis(); }
    CMotorParameters& Motor() { return Axis().GetMotorParameters(); }
    CMotorControlManager& Control() { return Axis().GetMotorControl(); }
    CSensorlessObserver& Observer() { return Axis().GetControl().GetCurrentRegulator().GetSensorlessObserver(); }
    // The mode register as the loop keeps it (no power-board link in process).
    std::uint32_t ModeRegister() { return m_one.hw.GetCurrentLoop(0).GetCachedControlWord(); }

    ScopedLogCapture m_log;
    svctest::OneAxisService m_one;
    CHwInterface& m_hw = m_one.hw;
};

// |m / 2^s - x| within one unit of the mantissa's last bit, the mantissa
// using its width (at least half of 2^bits in magnitude).
void ExpectPair(const SMantissaShift& pair, double x, int bits)
{
    const double unit = std::ldexp(1.0, -pair.shift);
    EXPECT_NEAR(pair.mantissa * unit, x, unit) << "value " << x;
    EXPECT_LT(std::abs(std::int64_t{pair.mantissa}), std::int64_t{1} << bits);
    EXPECT_GE(std::abs(std::int64_t{pair.mantissa}), std::int64_t{1} << (bits - 1));
}

TEST_F(MotorControlTest, MotorTypePicksTheStrategyLoopModeBitsAndSetupMask)
{
    // Construction selects nothing: the mode bits stay as they were.
    EXPECT_EQ(ModeRegister() & 0x224U, 0U);
    EXPECT_EQ(Control().GetActiveStrategy(), 0);

    struct Case
    {
        int type;
        std::uint8_t index;
        std::uint32_t mode_bits;  // of bits 2, 5 and 9
        std::uint32_t setup_mask;
        bool permanent_magnet;
    };
    const Case cases[] = {
        {4, 2, 0x020, 1739, false}, {2, 1, 0x224, 6155, false},  {0, 0, 0x220, 203, true},
        {1, 0, 0x220, 0x200CB, true}, {6, 3, 0x220, 385483, true}, {10, 0, 0x220, 203, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(Value("AXIS1.MOTOR.TYPE " + std::to_string(c.type)), "");
        EXPECT_EQ(Control().GetActiveStrategy(), c.index);
        EXPECT_EQ(ModeRegister() & 0x224U, c.mode_bits);
        EXPECT_EQ(Axis().GetRequiredParameters().GetSupported(), c.setup_mask);
        EXPECT_EQ(Control().IsPermanentMagnet(), c.permanent_magnet);
        EXPECT_EQ(Observer().IsActive(), c.type == 10);
    }
}

TEST_F(MotorControlTest, OverspeedLimitIsCappedByTheBackEmfOnlyWithKeAndABusVoltage)
{
    std::uint16_t bus_volts = 0;
    Control().SetBusVoltageSource(&bus_volts);
    ASSERT_EQ(Motor().SetMotorType(0), 0);
    ASSERT_EQ(Motor().SetKe(0), 0);
    ASSERT_EQ(Motor().SetVMax(3000), 0);
    // 3600000 x 4.4739... = 16106127.36, held as 16106127 in single
    // precision; the added half rounds it up.
    EXPECT_EQ(Control().GetOverspeedLimit(), 16106128U);

    // With KE but without a bus voltage there is no cap.
    ASSERT_EQ(Motor().SetKe(100000), 0);
    EXPECT_EQ(Control().GetOverspeedLimit(), 16106128U);
    // 320 V: 2307 thousandths of an rpm... times 1000 and the velocity factor.
    bus_volts = 320;
    EXPECT_EQ(Control().GetOverspeedLimit(), 10321344U);
    ASSERT_EQ(Motor().SetMotorType(6), 0);
    EXPECT_EQ(Control().GetOverspeedLimit(), 10321344U);
    // The speed limit wins when it is the smaller one.
    ASSERT_EQ(Motor().SetVMax(1000), 0);
    EXPECT_LT(Control().GetOverspeedLimit(), 10321344U);
    EXPECT_EQ(Control().GetOverspeedLimit(), static_cast<std::uint32_t>(CMotorControl::RoundSingle(1200000 * 4.473924266666667)));
    // The induction strategies have no cap.
    ASSERT_EQ(Motor().SetVMax(3000), 0);
    ASSERT_EQ(Motor().SetMotorType(4), 0);
    EXPECT_EQ(Control().GetOverspeedLimit(), 16106128U);
}

TEST_F(MotorControlTest, OpenLoopClampsVelocitiesTo599HzElectrical)
{
    ASSERT_EQ(Motor().SetPoles(8), 0);
    ASSERT_EQ(Motor().SetMotorType(2), 0);
    CMotorControlInductionOpenLoop& open_loop = Control().GetInductionOpenLoop();
    EXPECT_EQ(open_loop.GetPolePairs(), 4);
    // 8985000 x 4.4739... in single precision is a multiple of 4 below the
    // exact product.
    EXPECT_EQ(Control().GetMaximumVelocity(), 40198208);
    struct Case
    {
        std::int32_t in, out;
        bool limited;
    };
    for (const Case& c : {Case{50000000, 40198208, true}, Case{-50000000, -40198208, true}, Case{1000, 1000, false},
                          Case{40198208, 40198208, false}}) {
        std::int32_t velocity = c.in;
        EXPECT_EQ(Control().LimitVelocityCommand(velocity), c.limited) << c.in;
        EXPECT_EQ(velocity, c.out);
    }
    ASSERT_EQ(Motor().SetPoles(0), 0);
    EXPECT_EQ(Control().GetMaximumVelocity(), 0);
    // Without VRATED the slope is the largest value.
    ASSERT_EQ(Motor().SetVRated(0), 0);
    EXPECT_EQ(open_loop.GetSlope(), 0x7FFFFFFF);

    // The surface-PM strategy does not limit.
    ASSERT_EQ(Motor().SetMotorType(0), 0);
    std::int32_t velocity = 50000000;
    EXPECT_FALSE(Control().LimitVelocityCommand(velocity));
    EXPECT_EQ(velocity, 50000000);
    EXPECT_EQ(Control().GetMaximumVelocity(), 0x8000000);
}

TEST_F(MotorControlTest, InductionAndInteriorPmSetUpValues)
{
    ASSERT_EQ(Motor().SetIMid(1000), 0);
    EXPECT_EQ(Control().GetInductionClosedLoop().GetIdThresholdHigh(), 648);
    // trunc(2^32 / (2 pi x 16000) x 12924 / 16931 x 1000), fixed at construction.
    EXPECT_EQ(Control().GetInductionClosedLoop().GetSlipConstant(), 32611768u);
    ASSERT_EQ(Motor().SetIMtr(250), 0);
    EXPECT_EQ(Control().GetInductionClosedLoop().GetInverseRotorTimeConstant(), DoubleToMantissaShift16(1.0 / 250));

    // k1 and k2 follow the phase-advance factors only while interior PM is active.
    CMotorControlInteriorPM& interior = Control().GetInteriorPM();
    ASSERT_EQ(Motor().SetPhaseAdvanceK1(16384), 0);
    EXPECT_EQ(interior.GetK1Mantissa(), 0);
    ASSERT_EQ(Motor().SetMotorType(6), 0);
    EXPECT_NEAR(std::ldexp(interior.GetK1Mantissa(), -interior.GetK1Shift()), 0.5, 1e-4);
    m_hw.SetCurrentScale(1, 9.0);
    ASSERT_EQ(Motor().SetPhaseAdvanceK2(32768), 0);
    EXPECT_NEAR(std::ldexp(interior.GetK2Mantissa(), -interior.GetK2Shift()), 9.0 / 16931.0, 1e-12);
}

TEST_F(MotorControlTest, ObserverBandwidthThresholdsGainsAndTables)
{
    ASSERT_EQ(Value("AXIS1.MOTOR.TYPE 10"), "");
    ASSERT_EQ(Value("AXIS1.MOTOR.POLES 8"), "");
    ASSERT_EQ(Value("AXIS1.MOTOR.VMAX 6000"), "");
    ASSERT_EQ(Value("AXIS1.SENSORLESS.BWU 6000"), "");
    CSensorlessObserver& observer = Observer();
    // min(72000 / 4, 2 x 6000) rpm bounds the bandwidth.
    EXPECT_EQ(observer.GetUpperBandwidthBound(), 12000000);
    EXPECT_EQ(observer.GetEffectiveBandwidth(), 6000000);
    EXPECT_EQ(observer.GetElectricalBandwidth(), 400000);
    EXPECT_EQ(observer.GetElectricalBandwidthHz(), 400);
    EXPECT_EQ(observer.GetAlpha().GetElectricalBandwidth(), 400000);
    EXPECT_EQ(observer.GetBeta().GetElectricalBandwidth(), 400000);
    CAdaptivePhaseLockLoop& pll = observer.GetPhaseLockLoop();
    EXPECT_EQ(pll.GetOmega(), 2513274);  // 400 Hz x 2 pi, in mrad/s

    ASSERT_EQ(Value("AXIS1.SENSORLESS.FAULTTIME 10"), "");
    EXPECT_EQ(pll.GetFaultTimerMaxTicks(), 160);
    ExpectPair(pll.GetInverseFaultTime(), 1.0 / 160, 31);

    ASSERT_EQ(Value("AXIS1.SENSORLESS.RPMSTART 300"), "");
    EXPECT_EQ(observer.GetLowerStartThreshold(), 1207959);
    EXPECT_EQ(observer.GetUpperStartThreshold(), 1491307);
    EXPECT_EQ(Value("AXIS1.SENSORLESS.RPMSTART 6000.001"), "Error: [0004] Argument greater than maximum.");

    // The start current in counts of the 9 A full scale, half away from zero.
    ASSERT_EQ(Value("AXIS1.SENSORLESS.ISTART 4.5"), "");
    EXPECT_EQ(Value("AXIS1.SENSORLESS.ISTART"), "4.500 [Arms]");
    EXPECT_EQ(Value("AXIS1.SENSORLESS.ISTART 9.001"), "Error: [0004] Argument greater than maximum.");

    ASSERT_EQ(Value("AXIS1.SENSORLESS.FAULTANGLE 0"), "");
    EXPECT_EQ(pll.GetFaultThreshold(), 0);
    ASSERT_EQ(Value("AXIS1.SENSORLESS.FAULTANGLE 90"), "");
    EXPECT_EQ(pll.GetFaultThreshold(), static_cast<std::int32_t>(2513274 / 2000.0 / std::numbers::pi * 1024));

    EXPECT_EQ(Value("AXIS1.SENSORLESS.PLLVMIN 2.047"), "Error: [0006] Argument less than minimum.");
    ASSERT_EQ(Value("AXIS1.SENSORLESS.PLLVMIN 20.48"), "");
    // Flat up to the minimum voltage, then inversely with the magnitude.
    const auto& table = pll.GetGainTable();
    EXPECT_EQ(table[0], 160);
    for (std::size_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(table[i], table[0]) << i;
    }
    for (std::size_t i = 10; i < 256; ++i) {
        EXPECT_NEAR(table[2 * i], table[i] / 2.0, 1.0) << i;
    }
    ASSERT_EQ(Value("AXIS1.SENSORLESS.PLLVMIN 2.048"), "");
    EXPECT_EQ(table[0], 1600);
    EXPECT_EQ(table[1], 1600);

    // Gains A to D of the loop, the observer's pair.
    const double omega = 2513274;
    ExpectPair(pll.GetGainA(), omega * 0.5 / 1000 / 16000, 15);
    ExpectPair(pll.GetGainB(), omega / 1000 / 16000, 10);
    ExpectPair(pll.GetGainC(), omega * 0.1 / 1000 / 16000, 12);
    ExpectPair(pll.GetSpeedGain(), 262.144 / 4, 11);
    ExpectPair(observer.GetBandwidthPair(), 400000 * 0.1 / 1000 * 2 * std::numbers::pi / 1000, 10);

    EXPECT_EQ(Value("DRV.HELP AXIS1.SENSORLESS.PLLVMIN").find("[NotInUse]"), std::string::npos);
    ASSERT_EQ(Motor().SetMotorType(0), 0);
    EXPECT_NE(Value("DRV.HELP AXIS1.SENSORLESS.PLLVMIN").find("[NotInUse]"), std::string::npos);
    ASSERT_EQ(Motor().SetMotorType(10), 0);

    // Above the bound the bandwidth is the bound.
    ASSERT_EQ(Value("AXIS1.SENSORLESS.BWU 20000"), "");
    EXPECT_EQ(observer.GetEffectiveBandwidth(), 12000000);
    EXPECT_EQ(observer.GetElectricalBandwidth(), 800000);
}

TEST_F(MotorControlTest, EstimatorsTakeTheCurrentScaleAndTheWindingModel)
{
    CSensorlessObserver& observer = Observer();
    CBackEmfEstimator& alpha = observer.GetAlpha();
    // Built with no current scale: no clamp.
    EXPECT_EQ(alpha.GetCurrentClampHigh(), 0);
    observer.SetCurrentScale(9.0);
    // mA per current count for 9 A full scale: the clamps are the peak
    // phase current, 9 A x sqrt 2, in mA.
    ExpectPair(alpha.GetCurrentScale(), 9.0 * std::numbers::sqrt2 * 1000 / 9775, 15);
    for (CBackEmfEstimator* estimator : {&alpha, &observer.GetBeta()}) {
        EXPECT_EQ(estimator->GetCurrentClampHigh(), 12727);
        EXPECT_EQ(estimator->GetCurrentClampLow(), -12728);
    }

    ASSERT_EQ(Motor().SetResistance(2000), 0);  // 2 ohm
    ASSERT_EQ(Motor().SetLqll(4000), 0);        // 4 mH
    ASSERT_EQ(Motor().SetKe(50000), 0);
    ASSERT_EQ(Motor().SetVMax(3000), 0);
    ExpectPair(alpha.GetHalfResistance(), 1.0, 13);
    ExpectPair(alpha.GetDecayTerm(), 2000.0 * 1000 / 4000 / 16000, 30);
    // The integration gain carries one more shift than its pair.
    const SMantissaShift integration = alpha.GetIntegrationGain();
    EXPECT_NEAR(std::ldexp(integration.mantissa, -integration.shift), 2.0 / 4000 * 1000000 / 16000 / 2, 1e-6);
    const auto clamp = static_cast<std::int32_t>(std::sqrt(2.0 / 3.0) * 0.001 * 50000 * 3000);
    EXPECT_EQ(alpha.GetBackEmfClampHigh(), clamp);
    EXPECT_EQ(alpha.GetBackEmfClampLow(), -clamp);
    ASSERT_EQ(Motor().SetKe(10000000), 0);
    EXPECT_EQ(alpha.GetBackEmfClampHigh(), 1048575);

    // Fewer than 2 poles: no speed gain.
    ASSERT_EQ(Motor().SetPoles(0), 0);
    observer.SetUserBandwidth(6000000);
    EXPECT_EQ(observer.GetPhaseLockLoop().GetSpeedGain().mantissa, 0);
    EXPECT_EQ(observer.GetElectricalBandwidth(), 0);
}

class MotorControlTelnetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_client.Connect(m_drive.Port(), 5s));
        ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    }
    std::string Ask(const std::string& line) { return m_client.Ask(line, 20s); }
    std::vector<std::string> Lines(const std::string& line)
    {
        const std::string reply = Ask(line);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < reply.size()) {
            const std::size_t end = reply.find("\r\n", start);
            lines.push_back(reply.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 2;
        }
        return lines;
    }
    static std::vector<std::string> Names(std::initializer_list<const char*> parameters)
    {
        std::vector<std::string> names;
        for (const char* parameter : parameters) {
            names.push_back(std::string("AXIS1.MOTOR.") + parameter);
        }
        return names;
    }

    ScopedLogCapture m_log;
    StartedDriveCore m_drive;
    TelnetClient m_client;
};

TEST_F(MotorControlTelnetTest, SupportedParametersFollowTheMotorType)
{
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 6"), "");
    EXPECT_EQ(Lines("AXIS1.MOTOR.SUPPORTEDPARAMS"),
              Names({"CTF0", "FIELDWEAKENING", "ICONT", "IDMAX", "INERTIA", "IPEAK", "KE", "KT", "LDLL", "LISAT", "LQLL",
                     "PHASE", "PHSADVK1", "PHSADVK2", "POLES", "R", "VMAX", "VOLTMAX"}));
    // Each name ends in CR LF.
    const std::string raw = Ask("AXIS1.MOTOR.SUPPORTEDPARAMS");
    EXPECT_EQ(raw.rfind("AXIS1.MOTOR.CTF0\r\nAXIS1.MOTOR.FIELDWEAKENING\r\n", 0), 0U);

    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 2"), "");
    EXPECT_EQ(Lines("AXIS1.MOTOR.SUPPORTEDPARAMS"), Names({"CTF0", "ICONT", "INERTIA", "IPEAK", "POLES", "R", "VMAX",
                                                            "VOLTMAX", "VOLTMIN", "VOLTRATED", "VRATED"}));
    const std::string required = Ask("AXIS1.SETUPREQLIST");
    EXPECT_NE(required.find("AXIS1.MOTOR.VOLTRATED"), std::string::npos);
    EXPECT_EQ(required.find("AXIS1.MOTOR.LQLL"), std::string::npos);

    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 1"), "");
    EXPECT_EQ(Lines("AXIS1.MOTOR.SUPPORTEDPARAMS"),
              Names({"CTF0", "ICONT", "INERTIA", "IPEAK", "KE", "KT", "LDLL", "LISAT", "LQLL", "PHASE", "PITCH", "POLES",
                     "R", "VMAX", "VOLTMAX"}));

    const auto rotary = [](bool idmax) {
        std::vector<std::string> names = Names({"CTF0", "FIELDWEAKENING", "ICONT", "INERTIA", "IPEAK", "KE", "KT", "LDLL",
                                                "LISAT", "LQLL", "PHASE", "POLES", "R", "VMAX", "VOLTMAX"});
        if (idmax) {
            names.insert(names.begin() + 3, "AXIS1.MOTOR.IDMAX");
        }
        return names;
    };
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 0"), "");
    EXPECT_EQ(Lines("AXIS1.MOTOR.SUPPORTEDPARAMS"), rotary(false));
    ASSERT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING 1"), "");
    ASSERT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING 1"), "");
    EXPECT_EQ(Lines("AXIS1.MOTOR.SUPPORTEDPARAMS"), rotary(true));
    ASSERT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING 0"), "");
    EXPECT_EQ(Lines("AXIS1.MOTOR.SUPPORTEDPARAMS"), rotary(false));
}

TEST_F(MotorControlTelnetTest, SensorlessKeywordsAnswerWhileTheMotorIsSensorless)
{
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 10"), "");
    ASSERT_EQ(Ask("AXIS1.MOTOR.POLES 8"), "");
    ASSERT_EQ(Ask("AXIS1.MOTOR.VMAX 6000"), "");
    ASSERT_EQ(Ask("AXIS1.SENSORLESS.BWU 6000"), "");
    EXPECT_EQ(Ask("AXIS1.SENSORLESS.BW"), "6000.000 [rpm]");
    ASSERT_EQ(Ask("AXIS1.SENSORLESS.BWU 20000"), "");
    EXPECT_EQ(Ask("AXIS1.SENSORLESS.BW"), "12000.000 [rpm]");
    ASSERT_EQ(Ask("AXIS1.SENSORLESS.FAULTTIME 10"), "");
    EXPECT_EQ(Ask("AXIS1.SENSORLESS.FAULTTIME"), "10.000 [ms]");
    EXPECT_EQ(Ask("AXIS1.SENSORLESS.FAULTTIME 0.999"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Ask("AXIS1.SENSORLESS.BW 1"), "Error: [0007] Command is read-only.");

    // (PLLVMIN needs a role: checked in process.)
    const char* const keywords[] = {"BWU", "BW", "FAULTANGLE", "FAULTTIME", "RPMSTART", "ISTART",
                                    "ENPHASELEAD"};
    EXPECT_EQ(Ask("DRV.HELP AXIS1.SENSORLESS.BWU").find("[NotInUse]"), std::string::npos);
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 0"), "");
    for (const char* keyword : keywords) {
        EXPECT_NE(Ask(std::string("DRV.HELP AXIS1.SENSORLESS.") + keyword).find("[NotInUse]"), std::string::npos)
            << keyword;
    }
    // Hidden until its first access.
    EXPECT_EQ(Ask("AXIS1.SENSORLESS.TRQEN"), "0");
    const std::string trqen = Ask("DRV.HELP AXIS1.SENSORLESS.TRQEN");
    EXPECT_NE(trqen.find("AXIS1.SENSORLESS.TRQEN"), std::string::npos);
    EXPECT_EQ(trqen.find("[NotInUse]"), std::string::npos);
}

}  // namespace

namespace {

// The state of the current loop's companions is exposed for diagnosis under
// the class names with the types the diagnosis expects.
TEST(MotorControlDebugVariablesTest, RegulatorStrategiesObserverAndFieldWeakeningRegisterTheirState)
{
    ScopedLogCapture log;
    CDebugVariable::EnableRegistration();
    {
        svctest::OneAxisService one;
        struct Entry
        {
            const char* class_name;
            const char* name;
            std::uint8_t type;
        };
        using D = CDebugVariable;
        const Entry entries[] = {
            {"CMotorControlManager", "active_motor_control_type", D::TYPE_U8},
            {"CMotorControlInteriorPM", "k1_fix", D::TYPE_S16},
            {"CMotorControlInteriorPM", "k2_fix", D::TYPE_S32},
            {"CMotorControlInductionClosedLoop", "m_id_threshold_high", D::TYPE_S16},
            {"CMotorControlInductionClosedLoop", "m_b_is_rotor_flux_ready", D::TYPE_U8},
            {"FrameAlpha", "m_estimated_back_emf_mv", D::TYPE_S32},
            {"FrameBeta", "m_estimated_current_ma", D::TYPE_S32},
            {"Observer", "m_state", D::TYPE_U8},
            {"Observer", "m_est_commutation_angle_with_phase_lead_ticks", D::TYPE_U16},
            {"AdaptivePLL", "m_fault_timer_max_ticks", D::TYPE_S32},
            {"AdaptivePLL", "m_est_commutation_angle_short_ticks", D::TYPE_U16},
            {"CCurrentRegulator", "m_s16_copy_of_max_pos_id_current", D::TYPE_S16},
            {"CCurrentRegulator", "m_s16_pos_iq_lim_eff", D::TYPE_S32},
            {"CCurrentRegulator", "m_DrvDir", D::TYPE_U8},
            {"CCurrentRegulator", "m_motor_peak_current", D::TYPE_U32},
            {"CCurrentRegulator", "iu_offset", D::TYPE_S16},
            {"CFieldWeakening", "m_feature_enable", D::TYPE_U8},
            {"CFieldWeakening", "m_vq_error", D::TYPE_FLT},
            {"CFieldWeakening", "m_integrator", D::TYPE_FLT},
        };
        for (const Entry& entry : entries) {
            std::uintptr_t address = 0;
            std::uint8_t type = 0;
            EXPECT_TRUE(D::Find(entry.class_name, entry.name, address, type)) << entry.class_name << "." << entry.name;
            EXPECT_EQ(type, entry.type) << entry.class_name << "." << entry.name;
        }
        // The peak current in force reads through its entry.
        std::uintptr_t address = 0;
        std::uint8_t type = 0;
        ASSERT_TRUE(D::Find("CCurrentRegulator", "m_motor_peak_current", address, type));
        EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(address), 16931U);
    }
    CDebugVariable::Reset();
}

}  // namespace
