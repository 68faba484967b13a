#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CMotorFoldback.h"

#include <algorithm>
#include <cmath>

namespace
{
// The squared currents are stored as 32-bit values; larger products saturate.
std::int32_t ToInt32(double value)
{
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}
} // namespace

CMotorFoldback::CMotorFoldback(std::uint16_t axis_id, FlashDataStorage* storage) : CFoldbackBase(axis_id, storage)
{
    m_thermal_filter.Setup(60000);
    m_i_peak = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    m_i_continuous = 5643;
    m_i_fold = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    Recalculate();
    const auto n = static_cast<std::uint8_t>(axis_id);
    constexpr const char* CLASS = "CMotorFoldback";
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_peak", &m_i_peak);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_continuous", &m_i_continuous);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_fold", &m_i_fold);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_lpf_out", &m_lpf_out);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_low_squared", &m_i_low_squared);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_high_squared", &m_i_high_squared);
}

void CMotorFoldback::Recalculate()
{
    if (m_i_continuous <= 0) {
        return;
    }
    const double cont = m_i_continuous;
    m_i_low_squared = ToInt32(cont * cont * m_low_factor);
    m_i_high_squared = ToInt32(cont * cont * m_high_factor);
    m_fold_ramp.Set(m_i_continuous, m_i_low_squared, m_i_high_squared, m_i_peak);
    // A stored filter state is taken up; without one the filter starts at
    // half the continuous current squared.
    std::int64_t state = m_i_low_squared / 2;
    (void)ReadStoredState(MotorStateSlot(m_axis_id), INT64_MAX, state);
    m_thermal_filter.SetState(state);
    UpdateScaling();
}

void CMotorFoldback::UpdateScaling()
{
    m_intercept = 0.0f;
    m_slope = 100000.0f / static_cast<float>(m_i_continuous);
}

void CMotorFoldback::UpdateLoadPercent()
{
    const float filtered = std::max(0.0f, static_cast<float>(m_lpf_out));
    m_load_percent = static_cast<std::int32_t>(std::sqrt(filtered) * m_slope);
}
