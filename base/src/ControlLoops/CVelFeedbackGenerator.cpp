#include "CVelFeedbackGenerator.h"

#include <cmath>

#include "CDebugVariable.h"

namespace
{
constexpr const char* VEL_FEEDBACK_GENERATOR_DEBUG_CLASS = "CVelFeedbackGenerator";
// -2 pi / 1000 to the digits the coefficients are computed with.
constexpr double BANDWIDTH_EXPONENT = -0.00628318526;
constexpr double Q15_ONE = 32768.0;
} // namespace

CVelFeedbackGenerator::CVelFeedbackGenerator(std::uint16_t axis_id) : m_axis_id(axis_id)
{
    m_u32_copy_of_standstil_16khz_counts = STANDSTILL_SAMPLES;
    Reset();
    const auto instance = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "m_s32_pos_derivative", &m_s32_pos_derivative);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "10hz_filter", &m_10hz_filter);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "velocity_zero", &velocity_zero);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "autofilter_a1", &autofilter_a1);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "autofilter_b0", &autofilter_b0);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "autofilter_velocity", &autofilter_velocity);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "m_b_zero_vel_reached", &m_b_zero_vel_reached);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "m_u32_standstill_counter", &m_u32_standstill_counter);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "m_u32_copy_of_standstil_16khz_counts",
                                    &m_u32_copy_of_standstil_16khz_counts);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "m_raw_acceleration", &m_raw_acceleration);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "m_filtered_acceleration", &m_filtered_acceleration);
    CDebugVariable::RegisterIndexed(VEL_FEEDBACK_GENERATOR_DEBUG_CLASS, instance, "m_acceleration_threshold", &m_acceleration_threshold);
}

void CVelFeedbackGenerator::Reset()
{
    m_b_zero_vel_reached = 1;
    velocity_zero = VELOCITY_ZERO;
    m_u32_copy_of_standstil_16khz_counts = STANDSTILL_SAMPLES;
    m_u32_standstill_counter = STANDSTILL_SAMPLES;
    m_acceleration_threshold = 0;
    m_first_sample = 1;
    m_previous_position = 0;
    m_s32_pos_derivative = 0;
    m_previous_derivative = 0;
    m_filter_state_1 = 0;
    m_filter_state_2 = 0;
    m_10hz_filter = 0;
    m_raw_acceleration = 0;
    m_filtered_acceleration = 0;
    m_acceleration_state = 0;
    autofilter_velocity = 0;
    SetAutoFilterBandwidth(DEFAULT_BANDWIDTH);
    m_filter_seed = 0;
}

void CVelFeedbackGenerator::SetAutoFilterBandwidth(std::uint16_t bandwidth)
{
    autofilter_a1 = static_cast<std::int32_t>(std::exp(bandwidth * BANDWIDTH_EXPONENT) * -Q15_ONE);
    autofilter_b0 = autofilter_a1 + static_cast<std::int32_t>(Q15_ONE);
}
