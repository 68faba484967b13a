#include "CCurrentRegulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "AssertException.h"
#include "CCommandList.h"
#include "CCurrentFeedback.h"
#include "CFieldWeakening.h"
#include "CFpgaCurrentLoop.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CMotorPhaseLoss.h"
#include "CPwmFrequencyControl.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSensorlessObserver.h"
#include "CSetCommandData.h"

namespace
{
using R = CCurrentRegulator;

constexpr const char* SOURCE_PATH = "drive/src/CCurrentRegulator";
constexpr std::uint8_t FB_INTEGER = 1;
constexpr std::uint8_t FB_CURRENT = 2;
constexpr const char* UNITS_KHZ = " [kHz]";
constexpr std::uint32_t HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
constexpr std::uint32_t HIGH_MAINTAINER = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr std::uint32_t HIGH_SUPERUSER = static_cast<std::uint32_t>(ATT_SUPERUSER >> 32);

// PWM periods count 20 ns ticks of the 50 MHz clock; the loop ignores the
// low six bits.
constexpr std::uint32_t PWM_CLOCK_HZ = 50000000;
constexpr std::uint32_t PWM_PERIOD_MASK = ~std::uint32_t{63};
constexpr std::uint32_t PWM_FREQUENCY_MINIMUM = 764;
constexpr std::uint32_t PWM_FREQUENCY_MAXIMUM = 200000;
constexpr std::uint32_t PWM_FREQUENCY_DEFAULT = 8000;
constexpr std::int32_t VOLTAGE_BANDWIDTH_MAXIMUM = 62167;
constexpr std::uint32_t VOLTAGE_GAIN_MAXIMUM = 32767;

constexpr double FULL_SCALE_COUNTS = 16931.0;

template <typename T>
std::shared_ptr<CGetCommandData> Getter(R* regulator, std::function<T(R*)> function)
{
    return std::make_shared<CGetCmdDataReturnType<R, T>>(regulator, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCommandData> Store(R* regulator, std::function<void(R*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnVoid<R, T>>(regulator, std::move(function));
}

template <typename T>
std::shared_ptr<CCommandLimits> Limits(T minimum, T maximum)
{
    return std::make_shared<CCommandLimitsMinMax<T>>(minimum, maximum);
}

std::uint16_t PeriodOfFrequency(std::uint32_t hz)
{
    return hz == 0 ? 0 : static_cast<std::uint16_t>(PWM_CLOCK_HZ / hz);
}
} // namespace

CCurrentRegulator::CCurrentRegulator(CHwInterface& hw, std::uint16_t axis_id, CCommandState& command_state)
    : m_axis_id(axis_id), m_hw(hw), m_command_state(command_state), m_foldback(axis_id, hw.GetDataStorage())
{
    VRX_ASSERT_AT(axis_id == 1 || axis_id == 2, SOURCE_PATH, 81);
    // Axis 1 runs on power stage 1, axis 2 on power stage 2.
    m_first_loop = &hw.GetCurrentLoop(static_cast<std::uint16_t>(axis_id - 1));
    m_current_feedback = std::make_unique<CCurrentFeedback>(axis_id, m_first_loop);
    m_field_weakening = std::make_unique<CFieldWeakening>(axis_id, &hw, m_first_loop);
    m_sensorless_observer = std::make_unique<CSensorlessObserver>(axis_id);
    m_current_loop_state = std::make_shared<CurrentLoopState>();
    m_current_loop_state->loop = m_first_loop;
    m_pwm_frequency_control = std::make_unique<CPwmFrequencyControl>(axis_id, m_first_loop);
    m_motor_phase_loss = std::make_unique<CMotorPhaseLoss>(axis_id, m_first_loop, &hw);
}

CCurrentRegulator::~CCurrentRegulator() = default;

void CCurrentRegulator::AttachMotorParameters(CMotorParameters* parameters)
{
    m_motor_parameters = parameters;
    m_field_weakening->AttachMotorParameters(parameters);
    m_motor_phase_loss->AttachMotorParameters(parameters);
}

bool CCurrentRegulator::IsSensorlessObserverActive() const
{
    return m_sensorless_observer->IsActive();
}

void CCurrentRegulator::SetSensorless(bool on)
{
    m_sensorless_observer->SetActive(on);
}

void CCurrentRegulator::SetPeakCurrent(std::int32_t counts)
{
    m_peak_current = counts;
    CMotorFoldback& motor = m_foldback.GetMotorFoldback();
    motor.SetPeakCurrent(counts);
    motor.Recalculate();
    m_foldback.ApplyPeakCurrent(counts);
    m_boost_active = 0;
}

void CCurrentRegulator::SetContinuousCurrentLimit(std::int32_t counts)
{
    m_continuous_limit = counts;
    m_continuous_changed = 0;
    CMotorFoldback& motor = m_foldback.GetMotorFoldback();
    motor.SetContinuousCurrent(counts);
    motor.Recalculate();
    m_boost_active = 0;
}

void CCurrentRegulator::OnMotorParametersChanged(std::uint32_t low, std::uint32_t high)
{
    ++m_motor_changes;
    m_last_change_low = low;
    m_last_change_high = high;
    if (m_motor_parameters == nullptr) {
        return;
    }
    const CMotorParameters& motor = *m_motor_parameters;
    const auto has = [low](int bit) { return (low & (std::uint32_t{1} << bit)) != 0; };
    const std::uint32_t pole_pairs = motor.GetPoles() / 2U;

    if (has(CMotorParameters::BIT_IDMAX)) {
        const double scale = m_hw.GetCurrentScale(m_axis_id);
        m_field_weakening->SetMotorIdLimits(
            static_cast<float>(scale / FULL_SCALE_COUNTS * static_cast<double>(motor.GetIdMax())));
    }
    if (has(CMotorParameters::BIT_POLES) || has(CMotorParameters::BIT_KE) || has(CMotorParameters::BIT_LDLL)) {
        if (pole_pairs == 0) {
            m_field_weakening->SetFeatureEnable(false);
        } else {
            const auto k = static_cast<float>(static_cast<double>(motor.GetKe()) / 1000.0);
            const double lambda = std::sqrt(2.0 / 3.0) * (static_cast<double>(k) / 1000.0) * 0.5 / std::numbers::pi *
                                  60.0 / static_cast<double>(pole_pairs);
            const auto ld = static_cast<float>(static_cast<double>(motor.GetLdll()) / 1000.0 * 0.5 / 1000.0);
            m_field_weakening->SetMotorModel(static_cast<float>(lambda), ld);
            m_field_weakening->Recalculate();
        }
    }
    if (has(CMotorParameters::BIT_FIELDWEAKENING)) {
        m_field_weakening->SetFeatureEnable(static_cast<int>(motor.GetFieldWeakening()) == 1);
    }
    if (has(CMotorParameters::BIT_VMAX) || has(CMotorParameters::BIT_POLES)) {
        const double by_poles = pole_pairs == 0 ? std::numeric_limits<double>::infinity()
                                                : 72000.0 / static_cast<double>(pole_pairs);
        const double limit = std::min(by_poles, 2.0 * static_cast<double>(motor.GetVMax())) * 1000.0;
        m_sensorless_observer->SetSpeedLimit(static_cast<std::int32_t>(std::trunc(limit)));
        if (has(CMotorParameters::BIT_POLES)) {
            std::int32_t speed_scale = 0;
            if (pole_pairs != 0) {
                const std::uint64_t quotient = std::uint64_t{35940000} / pole_pairs;
                const auto single = static_cast<float>(static_cast<double>(quotient) * 4.473924266666667);
                speed_scale = static_cast<std::int32_t>(std::round(single));
            }
            m_sensorless_observer->SetSpeedScale(speed_scale);
        }
    }
    m_sensorless_observer->OnMotorParametersChanged(low, high);
}

std::uint32_t CCurrentRegulator::PeriodToFrequency(std::uint32_t period)
{
    const std::uint32_t masked = period & PWM_PERIOD_MASK;
    return masked == 0 ? 0 : PWM_CLOCK_HZ / masked;
}

std::uint32_t CCurrentRegulator::GetPwmFrequency() const
{
    std::uint32_t period = m_first_loop->GetPwmPeriod();
    if ((m_first_loop->GetCachedControlWord() & CFpgaCurrentLoop::CONTROL_DOUBLE_PERIOD) != 0) {
        period *= 2;
    }
    return PeriodToFrequency(period);
}

void CCurrentRegulator::RegisterCommands(CCommandList& list, CUnits& /*units*/)
{
    m_current_feedback->RegisterCommands(list);
    m_foldback.RegisterCommands(list);
    m_pwm_frequency_control->RegisterCommands(list);
    m_field_weakening->RegisterCommands(list);
    m_sensorless_observer->RegisterCommands(list);
    RegisterLoopCommands(list);
}

void CCurrentRegulator::RegisterLoopCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;

    auto* pwm = new CReadOnlyCommand<std::uint32_t>(123, "AXIS#.IL.PWMFREQ", n, 0, ATT_RECORDABLE | ATT_FLOAT, 0,
                                                    FB_CURRENT,
                                                    Getter<std::uint32_t>(this, [](R* r) { return r->GetPwmFrequency(); }));
    pwm->SetUnits(UNITS_KHZ);
    list.RegisterCommand(pwm);

    for (const bool high : {true, false}) {
        auto* command = new CReadWriteCommand<std::uint32_t>(
            high ? 125 : 124, high ? "AXIS#.IL.PWMFREQHIGH" : "AXIS#.IL.PWMFREQNOMINAL", n, PWM_FREQUENCY_DEFAULT,
            ATT_FLOAT, HIGH_MAINTAINER, FB_CURRENT, true,
            high ? Getter<std::uint32_t>(this,
                                         [](R* r) { return PeriodToFrequency(r->m_first_loop->GetHighFrequencyPeriod()); })
                 : Getter<std::uint32_t>(this, [](R* r) { return PeriodToFrequency(r->m_first_loop->GetPwmPeriod()); }),
            high ? Store<std::uint32_t>(
                       this, [](R* r, std::uint32_t hz) { r->m_first_loop->SetHighFrequencyPeriod(PeriodOfFrequency(hz)); })
                 : Store<std::uint32_t>(
                       this, [](R* r, std::uint32_t hz) { r->m_first_loop->WritePwmPeriod(PeriodOfFrequency(hz)); }),
            Limits<std::uint32_t>(PWM_FREQUENCY_MINIMUM, PWM_FREQUENCY_MAXIMUM));
        command->SetUnits(UNITS_KHZ);
        list.RegisterCommand(command);
    }

    list.RegisterCommand(new CReadWriteCommand<bool>(
        83, "AXIS#.IL.VOLTEN", n, false, 0, HIGH_SUPERUSER, FB_INTEGER, true,
        Getter<bool>(this, [](R* r) { return r->m_first_loop->GetVoltageMode(); }),
        Store<bool>(this, [](R* r, bool on) { r->m_first_loop->SetVoltageMode(on); }), Limits<bool>(false, true)));
    auto* voltage_bandwidth = new CReadWriteCommand<std::int32_t>(
        84, "AXIS#.IL.VOLTBW", n, 0, ATT_FLOAT, HIGH_SUPERUSER, FB_CURRENT, true,
        Getter<std::int32_t>(this, [](R* r) { return static_cast<std::int32_t>(r->m_first_loop->GetVoltageBandwidth()); }),
        Store<std::int32_t>(this,
                            [](R* r, std::int32_t hz) {
                                r->m_first_loop->SetVoltageBandwidth(static_cast<std::uint16_t>(hz));
                            }),
        Limits<std::int32_t>(0, VOLTAGE_BANDWIDTH_MAXIMUM));
    voltage_bandwidth->SetUnits(UNITS_KHZ);
    list.RegisterCommand(voltage_bandwidth);
    list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
        85, "AXIS#.IL.VOLTGAIN", n, 0, 0, HIGH_SUPERUSER, FB_INTEGER, true,
        Getter<std::uint32_t>(this, [](R* r) { return static_cast<std::uint32_t>(r->m_first_loop->GetVoltageGain()); }),
        Store<std::uint32_t>(this,
                             [](R* r, std::uint32_t gain) {
                                 r->m_first_loop->SetVoltageGain(static_cast<std::uint16_t>(gain));
                             }),
        Limits<std::uint32_t>(0, VOLTAGE_GAIN_MAXIMUM)));

    list.RegisterCommand(new CReadOnlyCommand<bool>(
        CCommand::AUTOMATIC_ID, "AXIS#.IL.ENABLED", n, 0, ATT_RECORDABLE, HIGH_NOLIST, FB_INTEGER,
        Getter<bool>(this, [](R* r) { return r->m_current_loop_state->flag_1 != 0; })));
}
