#include "CBackEmfEstimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CConvert.h"
#include "CDebugVariable.h"
#include "CMotorParameters.h"
#include "CHwInterface.h"

namespace {
// Phase-current full scale in counts.
constexpr auto PHASE_FULL_SCALE = static_cast<std::int64_t>(CConvert::PEAK_COUNTS_RMS);
constexpr std::int32_t BACK_EMF_CLAMP_MAXIMUM = 1048575;

// value >> shift for a shift of any size (an arithmetic shift: negative
// values round down).
std::int64_t ShiftRight(std::int64_t value, std::uint16_t shift)
{
    if (shift >= 63) {
        return value < 0 ? -1 : 0;
    }
    return value >> shift;
}
}  // namespace

CBackEmfEstimator::CBackEmfEstimator(std::uint16_t axis_id, CFpgaCurrentLoop& loop, const char* debug_class)
    : m_loop(loop), m_axis_id(axis_id)
{
    const auto instance = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(debug_class, instance, "m_estimated_back_emf_mv", &m_estimated_back_emf_mv);
    CDebugVariable::RegisterIndexed(debug_class, instance, "m_estimated_current_ma", &m_estimated_current_ma);
    SetCurrentScale(0.0);
}

void CBackEmfEstimator::SetCurrentScale(double full_scale_amperes)
{
    const double r = std::round(full_scale_amperes * CConvert::RMS_MILLIAMPS_PER_COUNT * 0x1p20);
    m_current_scale = DoubleToMantissaShiftBits(15, r * 0x1p-20);
    // The clamps follow the scale (they would stay 0 from the zero scale of
    // construction otherwise).
    m_current_clamp_low = static_cast<std::int32_t>(ShiftRight(-PHASE_FULL_SCALE * m_current_scale.mantissa,
                                                                m_current_scale.shift));
    m_current_clamp_high = static_cast<std::int32_t>(ShiftRight(PHASE_FULL_SCALE * m_current_scale.mantissa,
                                                                 m_current_scale.shift));
}

void CBackEmfEstimator::OnMotorParametersChanged(std::uint64_t bits)
{
    using M = CMotorParameters;
    const std::uint64_t mask = M::Bit(M::BIT_KE) | M::Bit(M::BIT_VMAX) | M::Bit(M::BIT_R) | M::Bit(M::BIT_LQLL);
    if ((bits & mask) == 0 || m_motor == nullptr) {
        return;
    }
    const auto r = static_cast<double>(m_motor->GetResistance());
    const auto l = static_cast<double>(m_motor->GetLqll());
    m_half_resistance = DoubleToMantissaShiftBits(13, r * 0.5 / 1000.0);
    if (l == 0.0) {
        // MOTOR.LQLL never takes 0 by keyword; without an inductance the
        // model has no gains.
        m_integration_gain = {};
        m_decay_term = {};
    } else {
        m_integration_gain = DoubleToMantissaShiftBits(31, 2.0 / l * 1000000.0 / CHwInterface::SAMPLE_RATE_HZ);
        ++m_integration_gain.shift;
        m_decay_term = DoubleToMantissaShiftBits(30, r * 1000.0 / l / CHwInterface::SAMPLE_RATE_HZ);
    }
    m_observer_gain = DoubleToMantissaShiftBits(
        31, static_cast<double>(m_electrical_bandwidth) * 2.0 * std::numbers::pi / 2000000000.0 * l);
    const double x = std::min(std::sqrt(2.0 / 3.0) * 0.001 * static_cast<double>(m_motor->GetKe()) *
                                  static_cast<double>(m_motor->GetVMax()),
                              static_cast<double>(BACK_EMF_CLAMP_MAXIMUM));
    m_back_emf_clamp_high = static_cast<std::int32_t>(x);
    m_back_emf_clamp_low = -m_back_emf_clamp_high;
}

void CBackEmfEstimator::SetBandwidth(std::int32_t electrical_bandwidth)
{
    m_electrical_bandwidth = electrical_bandwidth;
    UpdateObserverGain();
}

void CBackEmfEstimator::UpdateObserverGain()
{
    const double lq = m_motor != nullptr ? static_cast<double>(m_motor->GetLqll()) : 0.0;
    m_observer_gain = DoubleToMantissaShiftBits(
        31, lq * (static_cast<double>(m_electrical_bandwidth) * 2.0 * std::numbers::pi / 2000000000.0));
}

void CBackEmfEstimator::Reset()
{
    m_estimated_back_emf_mv = 0;
    m_estimated_current_ma = 0;
}
