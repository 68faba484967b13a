#include "CSensorlessObserver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvert.h"
#include "CConvertCommandData.h"
#include "CDebugVariable.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteHiddenUntilAccessedCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "NvParameterActivity.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Store;
using O = CSensorlessObserver;
constexpr const char* SENSORLESS_OBSERVER_DEBUG_CLASS = "Observer";
constexpr const char* UNITS_RPM = " [rpm]";
constexpr std::int32_t SENSORLESS_OBSERVER_BANDWIDTH_MAXIMUM = 72000000;
constexpr std::int32_t BANDWIDTH_DEFAULT = 6000000;
constexpr std::int32_t START_SPEED_DEFAULT = 300000;
constexpr std::int32_t START_CURRENT_DEFAULT = 846;
constexpr std::int32_t CURRENT_FULL_SCALE = CHwInterface::CURRENT_COMMAND_FULL_SCALE;

}  // namespace

CSensorlessObserver::CSensorlessObserver(std::uint16_t axis_id, CFpgaCurrentLoop& loop)
    : m_loop(loop), m_alpha(axis_id, loop, "FrameAlpha"), m_beta(axis_id, loop, "FrameBeta"), m_pll(axis_id),
      m_axis_id(axis_id)
{
    Reset();
    const auto n = static_cast<std::uint8_t>(axis_id);
    using D = CDebugVariable;
    D::RegisterIndexed(SENSORLESS_OBSERVER_DEBUG_CLASS, n, "m_state", &m_state);
    D::RegisterIndexed(SENSORLESS_OBSERVER_DEBUG_CLASS, n, "m_est_commutation_angle_short_ticks", &m_est_commutation_angle_short_ticks);
    D::RegisterIndexed(SENSORLESS_OBSERVER_DEBUG_CLASS, n, "m_est_commutation_angle_with_phase_lead_ticks",
                       &m_est_commutation_angle_with_phase_lead_ticks);
    D::RegisterIndexed(SENSORLESS_OBSERVER_DEBUG_CLASS, n, "m_est_elec_vel_ticks", &m_est_elec_vel_ticks);
    D::RegisterIndexed(SENSORLESS_OBSERVER_DEBUG_CLASS, n, "m_est_elec_vel_sinc_delta_ticks", &m_est_elec_vel_sinc_delta_ticks);
    D::RegisterIndexed(SENSORLESS_OBSERVER_DEBUG_CLASS, n, "m_est_elec_vel_phase_lead_filt_ticks", &m_est_elec_vel_phase_lead_filt_ticks);
}

void CSensorlessObserver::AttachMotorParameters(const CMotorParameters* motor)
{
    m_motor = motor;
    m_alpha.AttachMotorParameters(motor);
    m_beta.AttachMotorParameters(motor);
    m_pll.AttachMotorParameters(motor);
}

bool CSensorlessObserver::IsInUse() const
{
    return m_motor != nullptr && m_motor->GetMotorType() == CMotorParameters::MOTOR_TYPE_SENSORLESS;
}

void CSensorlessObserver::SetUserBandwidth(std::int32_t bandwidth)
{
    m_user_bandwidth = bandwidth;
    UpdateBandwidth();
    m_alpha.SetBandwidth(m_electrical_bandwidth);
    m_beta.SetBandwidth(m_electrical_bandwidth);
    m_pll.SetBandwidth(m_electrical_bandwidth);
}

void CSensorlessObserver::UpdateBandwidth()
{
    m_bandwidth = std::min(std::max(m_user_bandwidth, m_lower_bound), m_upper_bound);
    const std::uint32_t pole_pairs = m_motor != nullptr ? m_motor->GetPoles() / 2U : 0U;
    m_electrical_bandwidth =
        static_cast<std::int32_t>(std::trunc(pole_pairs * (static_cast<double>(m_bandwidth) / 60.0)));
    m_electrical_bandwidth_hz =
        static_cast<std::int32_t>(std::trunc(std::max(m_electrical_bandwidth / 1000.0, 1.0)));
    m_bandwidth_pair = DoubleToMantissaShiftBits(
        10, static_cast<double>(m_electrical_bandwidth) * 0.1 / 1000.0 * 2.0 * std::numbers::pi / 1000.0);
}

void CSensorlessObserver::SetBandwidthBounds(std::int32_t lower, std::int32_t upper)
{
    m_lower_bound = lower;
    m_upper_bound = upper;
    SetUserBandwidth(m_user_bandwidth);
}

void CSensorlessObserver::SetStartSpeed(std::int32_t milli_rpm)
{
    m_start_rpm = static_cast<std::int32_t>(std::trunc(milli_rpm / 1000.0));
    const double x = std::trunc(m_start_rpm / 60.0 / CHwInterface::SAMPLE_RATE_HZ * 0x1p32);
    m_lower_start_threshold = static_cast<std::int32_t>(std::trunc(x * 0.9));
    m_upper_start_threshold = static_cast<std::int32_t>(std::trunc(x / 0.9));
}

std::int32_t CSensorlessObserver::GetStartSpeed() const
{
    // The start speed before any write is the largest value; its reading
    // stays within the keyword's 32 bits.
    const std::int64_t milli_rpm = std::int64_t{m_start_rpm} * 1000;
    return static_cast<std::int32_t>(std::min<std::int64_t>(milli_rpm, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t CSensorlessObserver::GetStartSpeedMaximum() const
{
    // While parameters load, the motor's maximum speed may not be restored
    // yet, or a value taken before it was lowered comes back: the largest
    // maximum speed bounds the value then.
    if (!NvParameters::IsNoLoadOrSaveRunning()) {
        return std::int32_t{CMotorParameters::VMAX_MAXIMUM} * 1000;
    }
    return m_motor != nullptr ? std::int32_t{m_motor->GetVMax()} * 1000 : 0;
}

void CSensorlessObserver::SetCurrentScale(double full_scale_amperes)
{
    m_alpha.SetCurrentScale(full_scale_amperes);
    m_beta.SetCurrentScale(full_scale_amperes);
}

void CSensorlessObserver::OnMotorParametersChanged(std::uint32_t low, std::uint32_t high)
{
    const std::uint64_t bits = (std::uint64_t{high} << 32) | low;
    m_alpha.OnMotorParametersChanged(bits);
    m_beta.OnMotorParametersChanged(bits);
}

void CSensorlessObserver::Reset()
{
    m_state = 0;
    m_est_elec_vel_ticks = 0;
    m_est_elec_vel_sinc_delta_ticks = 0;
    m_est_elec_vel_phase_lead_filt_ticks = 0;
    m_est_commutation_angle_short_ticks = 0;
    m_est_commutation_angle_with_phase_lead_ticks = 0;
    m_alpha.Reset();
    m_beta.Reset();
    m_pll.ResetState();
}

void CSensorlessObserver::RegisterCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;
    const auto in_use = [this] { return IsInUse(); };

    auto* user_bandwidth = new CReadWriteCommand<std::int32_t>(
        193, "AXIS#.SENSORLESS.BWU", n, BANDWIDTH_DEFAULT, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::int32_t>(this, [](O* o) { return o->m_user_bandwidth; }),
        Store<std::int32_t>(this, [](O* o, std::int32_t v) { o->SetUserBandwidth(v); }),
        Limits<std::int32_t>(0, SENSORLESS_OBSERVER_BANDWIDTH_MAXIMUM));
    user_bandwidth->SetUnits(UNITS_RPM);
    user_bandwidth->SetInUseCallback(in_use);
    list.RegisterCommand(user_bandwidth);

    auto* bandwidth = new CReadOnlyCommand<std::int32_t>(
        194, "AXIS#.SENSORLESS.BW", n, 0, ATT_FLOAT, 0, FieldbusDataType::Real,
        Getter<std::int32_t>(this, [](O* o) { return o->m_bandwidth; }));
    bandwidth->SetUnits(UNITS_RPM);
    bandwidth->SetInUseCallback(in_use);
    list.RegisterCommand(bandwidth);

    // The maximum follows MOTOR.VMAX at each check; the default may lie
    // above it for a slow motor.
    auto* start_speed = new CReadWriteCommand<std::int32_t>(
        198, "AXIS#.SENSORLESS.RPMSTART", n, START_SPEED_DEFAULT, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, false,
        Getter<std::int32_t>(this, [](O* o) { return o->GetStartSpeed(); }),
        Store<std::int32_t>(this, [](O* o, std::int32_t v) { o->SetStartSpeed(v); }),
        std::make_shared<CCommandLimitsMinMaxCallback<O, std::int32_t>>(
            this, [](O*) { return std::int32_t{0}; }, [](O* o) { return o->GetStartSpeedMaximum(); }));
    start_speed->SetUnits(UNITS_RPM);
    start_speed->SetInUseCallback(in_use);
    list.RegisterCommand(start_speed);

    // Counts to Arms through the axis's current conversion.
    auto current = std::make_shared<CConvertCommandDataReturnsValue<std::int32_t, std::int32_t>>(
        [n](std::int32_t user) { return static_cast<std::int32_t>(CConvert::ConvertCurrentToInternal(CId(n), user)); },
        [n](std::int32_t internal) { return CConvert::ConvertCurrentToUser(CId(n), internal); },
        [n] { return CConvert::ConvertCurrentScale(CId(n)); });
    auto* start_current = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
        199, "AXIS#.SENSORLESS.ISTART", n, START_CURRENT_DEFAULT, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real,
        Getter<std::int32_t>(this, [](O* o) { return o->m_start_current; }),
        Store<std::int32_t>(this, [](O* o, std::int32_t v) { o->m_start_current = v; }), current,
        Limits<std::int32_t>(0, CURRENT_FULL_SCALE));
    start_current->SetUnits(" [Arms]");
    start_current->SetInUseCallback(in_use);
    list.RegisterCommand(start_current);

    auto* phase_lead = new CReadWriteCommand<bool>(
        200, "AXIS#.SENSORLESS.ENPHASELEAD", n, false, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<bool>(this, [](O* o) { return o->m_phase_lead; }),
        Store<bool>(this, [](O* o, bool v) { o->m_phase_lead = v; }), Limits<bool>(false, true));
    phase_lead->SetInUseCallback(in_use);
    list.RegisterCommand(phase_lead);

    // Always in use: the axis reads it for any motor type.
    list.RegisterCommand(new CReadWriteHiddenUntilAccessedCommand<bool>(
        201, "AXIS#.SENSORLESS.TRQEN", n, false, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<bool>(this, [](O* o) { return o->m_torque_enable; }),
        Store<bool>(this, [](O* o, bool v) { o->m_torque_enable = v; }), Limits<bool>(false, true)));

    m_pll.RegisterCommands(list);
}
