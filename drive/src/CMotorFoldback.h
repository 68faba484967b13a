// Foldback model of the motor: the squared current runs through a thermal
// low-pass filter, and a linear ramp maps the filtered value onto the allowed
// current, from the peak at C^2 down to the continuous current at 1.15 C^2.
#pragma once

#include <cstdint>

#include "CExponentialFilter.h"
#include "CFoldbackBase.h"
#include "CLinearRamp.h"

class CMotorFoldback : public CFoldbackBase
{
public:
    CMotorFoldback(std::uint16_t axis_id, FlashDataStorage* storage);
    ~CMotorFoldback() override = default;

    // Keeps the previous values while the continuous current is not above 0.
    void Recalculate() override;
    void UpdateScaling() override;
    void UpdateLoadPercent() override;

    // The thermal filter's sample count (its time constant in milliseconds).
    void SetFilterSampleCount(std::uint32_t samples) { m_thermal_filter.Setup(samples); }
    const CExponentialFilter& GetThermalFilter() const { return m_thermal_filter; }
    const CLinearRamp& GetFoldRamp() const { return m_fold_ramp; }
    std::int32_t GetFilterOutput() const { return m_lpf_out; }
    void SetFilterOutput(std::int32_t value) { m_lpf_out = value; }
    std::int32_t GetLowSquared() const { return m_i_low_squared; }
    std::int32_t GetHighSquared() const { return m_i_high_squared; }

private:
    CExponentialFilter m_thermal_filter;
    CLinearRamp m_fold_ramp{0.0, 0.0, 0.0, 0.0};
    std::int32_t m_lpf_out = 0;
    std::int32_t m_i_low_squared = 0;
    std::int32_t m_i_high_squared = 0;
    double m_low_factor = 1.0;
    double m_high_factor = 1.15;
};
