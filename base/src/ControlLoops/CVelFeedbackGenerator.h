// The velocity-feedback record of one axis: the velocity derived from the
// position with its filters, the derived acceleration, the standstill
// detection and the Q15 coefficients of the first-order auto filter. The
// cyclic update that fills it runs in the drive's 16 kHz loops; here the
// values change only through the reset, the filter-mode set-up of the
// control loops and the keywords that point at them.
#pragma once

#include <cstdint>

class CVelFeedbackGenerator
{
public:
    // 5 rpm in internal velocity, and 6 ms of 16 kHz samples.
    static constexpr std::int32_t VELOCITY_ZERO = 22370;
    static constexpr std::uint32_t STANDSTILL_SAMPLES = 96;
    // The bandwidth the reset and a feedback without a usable resolution take.
    static constexpr std::uint16_t DEFAULT_BANDWIDTH = 2000;

    explicit CVelFeedbackGenerator(std::uint16_t axis_id);

    // Every field back to its reset value; the coefficients for the default
    // bandwidth (they pass the input through unfiltered).
    void Reset();
    // The auto-filter coefficients of a bandwidth b: a1 = trunc(e^(-2 pi b /
    // 1000) x -32768), b0 = a1 + 32768 (Q15).
    void SetAutoFilterBandwidth(std::uint16_t bandwidth);
    // The filter's starting point and a cleared filter state.
    void SeedAutoFilter(std::int32_t seed)
    {
        m_filter_seed = seed;
        autofilter_velocity = 0;
    }

    bool IsZeroVelocityReached() const { return m_b_zero_vel_reached != 0; }
    std::int32_t GetAutoFilterA1() const { return autofilter_a1; }
    std::int32_t GetAutoFilterB0() const { return autofilter_b0; }
    std::int64_t GetAutoFilterVelocity() const { return autofilter_velocity; }
    std::int32_t GetFilterSeed() const { return m_filter_seed; }
    // The 10 Hz filtered velocity and the filtered acceleration, read by
    // their keywords through these addresses.
    std::int32_t* GetFilteredVelocityAddress() { return &m_10hz_filter; }
    std::int32_t* GetFilteredAccelerationAddress() { return &m_filtered_acceleration; }
    // The standstill settings (AXIS#.ZEROT, AXIS#.ZEROV, AXIS#.ZEROACC): the
    // time in 16 kHz samples, the velocity below which the axis stands still
    // (internal velocity; its keyword reads and writes the cell) and the
    // acceleration threshold (internal acceleration, never negative).
    std::uint32_t GetStandstillSamples() const { return m_u32_copy_of_standstil_16khz_counts; }
    void SetStandstillSamples(std::uint32_t samples) { m_u32_copy_of_standstil_16khz_counts = samples; }
    std::int32_t* GetZeroVelocityAddress() { return &velocity_zero; }
    std::uint32_t GetAccelerationThreshold() const { return static_cast<std::uint32_t>(m_acceleration_threshold); }
    void SetAccelerationThreshold(std::uint32_t acceleration)
    {
        m_acceleration_threshold = static_cast<std::int32_t>(acceleration);
    }
    std::uint16_t GetAxisId() const { return m_axis_id; }

private:
    std::uint16_t m_axis_id;
    std::uint8_t m_b_zero_vel_reached = 1;
    std::int32_t velocity_zero = VELOCITY_ZERO;
    std::uint32_t m_u32_copy_of_standstil_16khz_counts = STANDSTILL_SAMPLES;
    std::uint32_t m_u32_standstill_counter = STANDSTILL_SAMPLES;
    std::int32_t m_acceleration_threshold = 0;
    std::uint8_t m_first_sample = 1;
    std::int32_t m_previous_position = 0;
    std::int32_t m_s32_pos_derivative = 0;
    std::int32_t m_previous_derivative = 0;
    std::int32_t m_filter_state_1 = 0;
    std::int32_t m_filter_state_2 = 0;
    std::int32_t m_10hz_filter = 0;
    std::int32_t m_raw_acceleration = 0;
    std::int32_t m_filtered_acceleration = 0;
    std::int32_t m_acceleration_state = 0;
    std::int64_t autofilter_velocity = 0;
    std::int32_t autofilter_a1 = 0;
    std::int32_t autofilter_b0 = 32768;
    std::int32_t m_filter_seed = 0;
};
