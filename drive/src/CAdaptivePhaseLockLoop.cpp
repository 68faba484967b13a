#include "CAdaptivePhaseLockLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CDebugVariable.h"
#include "CGetCommandData.h"
#include "CMotorParameters.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CHwInterface.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Store;
constexpr const char* ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS = "AdaptivePLL";
constexpr double CYCLES_PER_SECOND = CHwInterface::SAMPLE_RATE_HZ;
constexpr std::int32_t MINIMUM_VOLTAGE_MAXIMUM = 20480;

std::shared_ptr<CCommandLimits> Limits(std::int32_t minimum, std::int32_t maximum)
{
    return std::make_shared<CCommandLimitsMinMax<std::int32_t>>(minimum, maximum);
}
}  // namespace

CAdaptivePhaseLockLoop::CAdaptivePhaseLockLoop(std::uint16_t axis_id) : m_axis_id(axis_id)
{
    const auto n = static_cast<std::uint8_t>(axis_id);
    using D = CDebugVariable;
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_omega_sign_indicator", &m_omega_sign_indicator);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_est_vel_elec_ticks", &m_est_vel_elec_ticks);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_est_vel_elec_ticks_filter1", &m_est_vel_elec_ticks_filter1);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_est_vel_elec_ticks_filter2", &m_est_vel_elec_ticks_filter2);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_est_vel_mech_ticks", &m_est_vel_mech_ticks);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_est_commutation_angle_short_ticks", &m_est_commutation_angle_short_ticks);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_proportional_term_filter", &m_proportional_term_filter);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_proportional_term_fault_thresh", &m_proportional_term_fault_thresh);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_fault_timer_ticks", &m_fault_timer_ticks);
    D::RegisterIndexed(ADAPTIVE_PHASE_LOCK_LOOP_DEBUG_CLASS, n, "m_fault_timer_max_ticks", &m_fault_timer_max_ticks);
}

bool CAdaptivePhaseLockLoop::IsInUse() const
{
    return m_motor != nullptr && m_motor->GetMotorType() == CMotorParameters::MOTOR_TYPE_SENSORLESS;
}

void CAdaptivePhaseLockLoop::SetBandwidth(std::int32_t electrical_bandwidth)
{
    const double e = electrical_bandwidth;
    m_omega = static_cast<std::int32_t>(std::trunc(e * 2.0 * std::numbers::pi));
    const double omega = m_omega;
    m_gain_a = DoubleToMantissaShiftBits(15, omega * 0.5 / 1000.0 / CYCLES_PER_SECOND);
    m_gain_b = DoubleToMantissaShiftBits(10, omega / 1000.0 / CYCLES_PER_SECOND);
    m_gain_c = DoubleToMantissaShiftBits(12, omega * 0.1 / 1000.0 / CYCLES_PER_SECOND);
    // Fewer than 2 poles have no pole pairs to divide by: no speed gain.
    const std::uint32_t pole_pairs = m_motor != nullptr ? m_motor->GetPoles() / 2U : 0U;
    m_speed_gain = pole_pairs == 0 ? SMantissaShift{} : DoubleToMantissaShiftBits(11, 262.144 / pole_pairs);
    RebuildGainTable();
    UpdateFaultThreshold();
}

void CAdaptivePhaseLockLoop::RebuildGainTable()
{
    const double numerator = static_cast<double>(m_omega) * 0.5 / std::numbers::pi * 1024.0 * 0.008;
    for (std::size_t i = 0; i < GAIN_TABLE_SIZE; ++i) {
        const auto magnitude = std::max<double>(m_minimum_voltage, static_cast<double>(i) * GAIN_TABLE_STEP);
        // Index 0 with a minimum voltage of 0 cannot come from the keyword
        // (its minimum is 2048); it gives no gain instead of a division by 0.
        m_gain_table[i] = magnitude <= 0.0 ? 0 : static_cast<std::int32_t>(std::trunc(numerator / magnitude + 0.5));
    }
}

void CAdaptivePhaseLockLoop::UpdateFaultThreshold()
{
    const double angle = static_cast<double>(m_fault_angle) * std::numbers::pi / 180000.0;
    m_proportional_term_fault_thresh = static_cast<std::int32_t>(
        std::trunc(std::sin(angle) * (static_cast<double>(m_omega) / 2000.0 / std::numbers::pi * 1024.0)));
}

void CAdaptivePhaseLockLoop::SetFaultTime(std::int32_t microseconds)
{
    m_fault_timer_max_ticks =
        static_cast<std::int32_t>(std::trunc(static_cast<double>(microseconds) * 0.000001 * CYCLES_PER_SECOND + 0.5));
    // The keyword's minimum gives at least 16 cycles; a shorter time has no
    // inverse.
    m_inverse_fault_time = m_fault_timer_max_ticks == 0
                               ? SMantissaShift{}
                               : DoubleToMantissaShiftBits(31, 1.0 / static_cast<double>(m_fault_timer_max_ticks));
}

std::int32_t CAdaptivePhaseLockLoop::GetFaultTime() const
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(m_fault_timer_max_ticks) * 1000000 / CHwInterface::SAMPLE_RATE_HZ);
}

void CAdaptivePhaseLockLoop::SetMinimumVoltage(std::int32_t millivolts)
{
    m_minimum_voltage = millivolts;
    RebuildGainTable();
}

void CAdaptivePhaseLockLoop::SetFaultAngle(std::int32_t millidegrees)
{
    m_fault_angle = millidegrees;
    UpdateFaultThreshold();
}

void CAdaptivePhaseLockLoop::ResetState()
{
    m_omega_sign_indicator = 0;
    m_proportional_term_filter = 0;
    m_est_vel_elec_ticks = 0;
    m_est_vel_elec_ticks_filter1 = 0;
    m_est_vel_elec_ticks_filter2 = 0;
    m_est_vel_mech_ticks = 0;
    m_est_commutation_angle_short_ticks = 0;
    m_fault_timer_ticks = 0;
}

void CAdaptivePhaseLockLoop::RegisterCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id;
    const auto in_use = [this] { return IsInUse(); };

    auto* minimum_voltage = new CReadWriteCommand<std::int32_t>(
        195, "AXIS#.SENSORLESS.PLLVMIN", n, GAIN_TABLE_STEP, ATT_FLOAT, static_cast<std::uint32_t>(ATT_MAINTAINER >> 32), FieldbusDataType::Real, true,
        Getter<std::int32_t>(this, [](CAdaptivePhaseLockLoop* p) { return p->m_minimum_voltage; }),
        Store<std::int32_t>(this, [](CAdaptivePhaseLockLoop* p, std::int32_t v) { p->SetMinimumVoltage(v); }),
        Limits(GAIN_TABLE_STEP, MINIMUM_VOLTAGE_MAXIMUM));
    minimum_voltage->SetUnits(" [V L-N]");
    minimum_voltage->SetInUseCallback(in_use);
    list.RegisterCommand(minimum_voltage);

    auto* fault_angle = new CReadWriteCommand<std::int32_t>(
        196, "AXIS#.SENSORLESS.FAULTANGLE", n, 10000, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::int32_t>(this, [](CAdaptivePhaseLockLoop* p) { return p->m_fault_angle; }),
        Store<std::int32_t>(this, [](CAdaptivePhaseLockLoop* p, std::int32_t v) { p->SetFaultAngle(v); }), Limits(0, 90000));
    fault_angle->SetUnits(" [deg]");
    fault_angle->SetInUseCallback(in_use);
    list.RegisterCommand(fault_angle);

    auto* fault_time = new CReadWriteCommand<std::int32_t>(
        197, "AXIS#.SENSORLESS.FAULTTIME", n, 10000, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::int32_t>(this, [](CAdaptivePhaseLockLoop* p) { return p->GetFaultTime(); }),
        Store<std::int32_t>(this, [](CAdaptivePhaseLockLoop* p, std::int32_t v) { p->SetFaultTime(v); }), Limits(1000, 10000000));
    fault_time->SetUnits(" [ms]");
    fault_time->SetInUseCallback(in_use);
    list.RegisterCommand(fault_time);
}
