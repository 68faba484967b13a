// State of motor phase-loss detection for one axis: the q and d voltages and
// their squared magnitude, velocity, back-EMF constant and bus voltage, their
// filtered copies, the thresholds and a millisecond counter. The detection
// step itself does not run in this build; the fields keep their start values.
#pragma once

#include <cstdint>

#include "CExponentialFilter.h"

class CMotorParameters;

class CMotorPhaseLoss
{
public:
    explicit CMotorPhaseLoss(std::uint16_t axis_id);

    // Attached by the axis; only the first attachment counts.
    void AttachMotorParameters(CMotorParameters* parameters)
    {
        if (m_motor_parameters == nullptr) {
            m_motor_parameters = parameters;
        }
    }
    const CMotorParameters* GetMotorParameters() const { return m_motor_parameters; }
    std::int32_t GetMillisecondCount() const { return ms_cnt; }

private:
    CMotorParameters* m_motor_parameters = nullptr;
    CExponentialFilter m_vqd_filter;
    CExponentialFilter m_velocity_filter;
    CExponentialFilter m_vbus_filter;
    std::int32_t ms_cnt = 0;
    std::int32_t vq = 0;
    std::int32_t vd = 0;
    std::int32_t vqd_sq = 0;
    std::int32_t velocity = 0;
    std::int32_t back_emf_const = 0;
    std::int32_t vbus = 0;
    std::int32_t vqd_sq_filtered = 0;
    std::int32_t velocity_filtered = 0;
    std::int32_t vbus_filtered = 0;
    std::int32_t back_emf_vrms_ll = 0;
    std::int32_t back_emf_thresh_vrms_ll = 0;
    std::int32_t vqd_sq_thresh = 0;
};
