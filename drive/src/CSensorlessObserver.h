// The sensorless observer of one axis: estimates the rotor angle and speed
// of a permanent-magnet motor without a position feedback (MOTOR.TYPE 10)
// from the phase currents and the applied voltages, with one back-EMF
// estimator per frame and a phase-lock loop. This holds its configuration
// (bandwidth, start thresholds, gains and tables), its state and the
// AXIS#.SENSORLESS.* keywords; the per-cycle estimation is not run here, so
// estimates, angle, speed and state keep their reset values.
#pragma once

#include <cstdint>

#include "CAdaptivePhaseLockLoop.h"
#include "CBackEmfEstimator.h"
#include "Utilities.h"

class CCommandList;
class CFpgaCurrentLoop;
class CMotorParameters;

class CSensorlessObserver
{
public:
    static constexpr std::int32_t NOT_SET = 0x7FFFFFFF;
    // The state that enabling the axis clears.
    static constexpr std::uint8_t STATE_LATCHED = 3;

    CSensorlessObserver(std::uint16_t axis_id, CFpgaCurrentLoop& loop);

    void AttachMotorParameters(const CMotorParameters* motor);
    // The observer's keywords, then the phase-lock loop's.
    void RegisterCommands(CCommandList& list);

    // The sensorless-active flag: set by the axis exactly while MOTOR.TYPE
    // is 10.
    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

    // BWU: stores the user bandwidth (thousandths of rpm), recomputes the
    // effective and electrical bandwidths and hands them to both estimators
    // and the phase-lock loop.
    void SetUserBandwidth(std::int32_t bandwidth);
    // Effective bandwidth = the user bandwidth within the bounds; electrical
    // bandwidth from it and the pole pairs.
    void UpdateBandwidth();
    // The bounds the current regulator derives from the motor (thousandths
    // of rpm), then UpdateBandwidth and the hand-over to the estimators and
    // the phase-lock loop. Runs on service_thread or in start-up code.
    void SetBandwidthBounds(std::int32_t lower, std::int32_t upper);
    void SetSpeedScale(std::int32_t scale) { m_speed_scale = scale; }
    // RPMSTART (thousandths of rpm): the start speed and its thresholds.
    void SetStartSpeed(std::int32_t milli_rpm);
    // Both estimators' current scale, from the axis's full-scale current in
    // amperes (once at axis start).
    void SetCurrentScale(double full_scale_amperes);
    // Both estimators get the motor-parameter change bits.
    void OnMotorParametersChanged(std::uint32_t low, std::uint32_t high);
    // State 0; estimates, angles and speeds 0; the phase-lock loop's state 0.
    void Reset();
    // Enabling the axis clears the latched state 3.
    void ClearLatchedState()
    {
        if (m_state == STATE_LATCHED) {
            m_state = 0;
        }
    }

    bool IsTorqueModeEnabled() const { return m_torque_enable; }
    std::uint8_t GetState() const { return m_state; }
    std::int32_t GetUserBandwidth() const { return m_user_bandwidth; }
    std::int32_t GetEffectiveBandwidth() const { return m_bandwidth; }
    std::int32_t GetUpperBandwidthBound() const { return m_upper_bound; }
    std::int32_t GetElectricalBandwidth() const { return m_electrical_bandwidth; }
    std::int32_t GetElectricalBandwidthHz() const { return m_electrical_bandwidth_hz; }
    std::int32_t GetLowerStartThreshold() const { return m_lower_start_threshold; }
    std::int32_t GetUpperStartThreshold() const { return m_upper_start_threshold; }
    std::int32_t GetSpeedScale() const { return m_speed_scale; }
    const SMantissaShift& GetBandwidthPair() const { return m_bandwidth_pair; }
    std::uint16_t GetAngleWithPhaseLead() const { return m_est_commutation_angle_with_phase_lead_ticks; }
    CBackEmfEstimator& GetAlpha() { return m_alpha; }
    CBackEmfEstimator& GetBeta() { return m_beta; }
    CAdaptivePhaseLockLoop& GetPhaseLockLoop() { return m_pll; }

private:
    bool IsInUse() const;
    std::int32_t GetStartSpeed() const;
    std::int32_t GetStartSpeedMaximum() const;

    CFpgaCurrentLoop& m_loop;
    const CMotorParameters* m_motor = nullptr;
    CBackEmfEstimator m_alpha;
    CBackEmfEstimator m_beta;
    CAdaptivePhaseLockLoop m_pll;
    std::uint16_t m_axis_id;
    bool m_active = false;
    bool m_phase_lead = false;
    bool m_torque_enable = false;
    std::uint8_t m_state = 0;
    std::int32_t m_user_bandwidth = 0;
    std::int32_t m_upper_bound = 0;
    std::int32_t m_lower_bound = 0;
    std::int32_t m_bandwidth = 0;
    std::int32_t m_electrical_bandwidth = 0;
    std::int32_t m_electrical_bandwidth_hz = 0;
    std::int32_t m_start_rpm = NOT_SET;
    std::int32_t m_lower_start_threshold = NOT_SET;
    std::int32_t m_upper_start_threshold = NOT_SET;
    std::int32_t m_start_current = 0;
    std::int32_t m_est_elec_vel_ticks = 0;
    std::int32_t m_est_elec_vel_sinc_delta_ticks = 0;
    std::int32_t m_est_elec_vel_phase_lead_filt_ticks = 0;
    std::uint16_t m_est_commutation_angle_short_ticks = 0;
    std::uint16_t m_est_commutation_angle_with_phase_lead_ticks = 0;
    SMantissaShift m_bandwidth_pair;
    std::int32_t m_speed_scale = 0;
};
