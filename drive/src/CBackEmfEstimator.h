// One frame (alpha or beta) of the sensorless observer: models the motor
// winding (resistance and inductance) of its axis of the stationary frame
// and estimates its back-EMF. This holds the estimator's gains, clamps and
// state; the per-cycle integration is not run here.
#pragma once

#include <cstdint>

#include "Utilities.h"

class CFpgaCurrentLoop;
class CMotorParameters;

class CBackEmfEstimator
{
public:
    // `debug_class` names the frame's debug variables ("FrameAlpha",
    // "FrameBeta").
    CBackEmfEstimator(std::uint16_t axis_id, CFpgaCurrentLoop& loop, const char* debug_class);

    void AttachMotorParameters(const CMotorParameters* motor) { m_motor = motor; }
    // From the axis's full-scale current S (amperes): the current scale in
    // mA per current count and the current clamps +-9775 counts.
    void SetCurrentScale(double full_scale_amperes);
    // KE, VMAX, R or LQLL (bits 10 to 13) recompute the model gains and the
    // back-EMF clamp. Runs on service_thread or in start-up code.
    void OnMotorParametersChanged(std::uint64_t bits);
    // The observer's electrical bandwidth (thousandths of Hz) and the
    // observer gain Lq x 2 pi x bandwidth / 2e9 from it.
    void SetBandwidth(std::int32_t electrical_bandwidth);
    // Estimates back to zero.
    void Reset();

    std::int32_t GetCurrentClampLow() const { return m_current_clamp_low; }
    std::int32_t GetCurrentClampHigh() const { return m_current_clamp_high; }
    std::int32_t GetBackEmfClampLow() const { return m_back_emf_clamp_low; }
    std::int32_t GetBackEmfClampHigh() const { return m_back_emf_clamp_high; }
    std::int32_t GetElectricalBandwidth() const { return m_electrical_bandwidth; }
    const SMantissaShift& GetCurrentScale() const { return m_current_scale; }
    const SMantissaShift& GetHalfResistance() const { return m_half_resistance; }
    const SMantissaShift& GetIntegrationGain() const { return m_integration_gain; }
    const SMantissaShift& GetObserverGain() const { return m_observer_gain; }
    const SMantissaShift& GetDecayTerm() const { return m_decay_term; }

private:
    void UpdateObserverGain();

    [[maybe_unused]] CFpgaCurrentLoop& m_loop;
    const CMotorParameters* m_motor = nullptr;
    std::uint16_t m_axis_id;
    std::int32_t m_estimated_back_emf_mv = 0;
    std::int32_t m_estimated_current_ma = 0;
    std::int32_t m_current_clamp_low = 0;
    std::int32_t m_current_clamp_high = 0;
    std::int32_t m_back_emf_clamp_low = 0x7FFFFFFF;
    std::int32_t m_back_emf_clamp_high = INT32_MIN;
    std::int32_t m_electrical_bandwidth = 0;
    SMantissaShift m_current_scale;
    SMantissaShift m_half_resistance;
    SMantissaShift m_integration_gain;
    SMantissaShift m_observer_gain;
    SMantissaShift m_decay_term;
};
