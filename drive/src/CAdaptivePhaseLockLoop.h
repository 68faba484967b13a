// The sensorless observer's phase-lock loop: locks onto the estimated
// back-EMF vector and yields the electrical angle and speed. This holds its
// gains, the adaptive gain table over the back-EMF magnitude, the fault
// threshold and timer, the AXIS#.SENSORLESS.PLLVMIN, FAULTANGLE and
// FAULTTIME keywords, and its state; the per-cycle loop is not run here.
#pragma once

#include <array>
#include <cstdint>

#include "Utilities.h"

class CCommandList;
class CMotorParameters;

class CAdaptivePhaseLockLoop
{
public:
    static constexpr std::size_t GAIN_TABLE_SIZE = 512;
    // One table step of back-EMF magnitude (thousandths of a volt).
    static constexpr std::int32_t GAIN_TABLE_STEP = 2048;

    explicit CAdaptivePhaseLockLoop(std::uint16_t axis_id);

    void AttachMotorParameters(const CMotorParameters* motor) { m_motor = motor; }
    // The keywords, in use while MOTOR.TYPE is 10.
    void RegisterCommands(CCommandList& list);

    // Electrical bandwidth e (thousandths of Hz): omega, gains A to D, the
    // gain table and the fault threshold.
    void SetBandwidth(std::int32_t electrical_bandwidth);
    void RebuildGainTable();
    void UpdateFaultThreshold();
    // Fault time in thousandths of a millisecond.
    void SetFaultTime(std::int32_t microseconds);
    void SetMinimumVoltage(std::int32_t millivolts);
    void SetFaultAngle(std::int32_t millidegrees);
    // Per-cycle state and the fault timer back to zero.
    void ResetState();

    std::int32_t GetOmega() const { return m_omega; }
    std::int32_t GetMinimumVoltage() const { return m_minimum_voltage; }
    std::int32_t GetFaultAngle() const { return m_fault_angle; }
    std::int32_t GetFaultTimerMaxTicks() const { return m_fault_timer_max_ticks; }
    // trunc(ticks x 1000000 / 16000), thousandths of a millisecond.
    std::int32_t GetFaultTime() const;
    std::int32_t GetFaultThreshold() const { return m_proportional_term_fault_thresh; }
    const std::array<std::int32_t, GAIN_TABLE_SIZE>& GetGainTable() const { return m_gain_table; }
    const SMantissaShift& GetGainA() const { return m_gain_a; }
    const SMantissaShift& GetGainB() const { return m_gain_b; }
    const SMantissaShift& GetGainC() const { return m_gain_c; }
    const SMantissaShift& GetSpeedGain() const { return m_speed_gain; }
    const SMantissaShift& GetInverseFaultTime() const { return m_inverse_fault_time; }

private:
    bool IsInUse() const;

    const CMotorParameters* m_motor = nullptr;
    std::uint16_t m_axis_id;
    std::array<std::int32_t, GAIN_TABLE_SIZE> m_gain_table{};
    std::int32_t m_omega_sign_indicator = 0;
    std::int32_t m_proportional_term_filter = 0;
    std::int32_t m_est_vel_elec_ticks = 0;
    std::int32_t m_est_vel_elec_ticks_filter1 = 0;
    std::int32_t m_est_vel_elec_ticks_filter2 = 0;
    std::int32_t m_est_vel_mech_ticks = 0;
    std::uint16_t m_est_commutation_angle_short_ticks = 0;
    std::int32_t m_fault_timer_ticks = 0;
    std::int32_t m_minimum_voltage = GAIN_TABLE_STEP;
    std::int32_t m_omega = 0;
    SMantissaShift m_gain_a;
    SMantissaShift m_gain_b;
    SMantissaShift m_gain_c;
    SMantissaShift m_speed_gain;
    SMantissaShift m_inverse_fault_time;
    std::int32_t m_fault_angle = 0;
    std::int32_t m_fault_timer_max_ticks = 0;
    std::int32_t m_proportional_term_fault_thresh = 0;
};
