// Set-up of a first-order low-pass in fixed point: alpha = exp(-1 / N) and
// 1 - alpha as mantissa / 2^shift pairs, a scaled value that follows alpha,
// and the filter state the cyclic code runs on.
#pragma once

#include <array>
#include <cstdint>

class CExponentialFilter
{
public:
    // mantissa / 2^shift
    struct SFixedPoint
    {
        std::int32_t mantissa = 0;
        std::uint16_t shift = 0;
    };

    explicit CExponentialFilter(std::int32_t scaled_value = 0) : m_scaled_value(scaled_value) {}

    // Stores N, computes alpha and 1 - alpha (N = 0: alpha 0, 1 - alpha 1),
    // divides the scaled value by alpha (in fixed point) and zeroes the state.
    void Setup(std::uint32_t sample_count);

    std::uint32_t GetSampleCount() const { return m_sample_count; }
    SFixedPoint GetAlpha() const { return m_alpha; }
    SFixedPoint GetOneMinusAlpha() const { return m_one_minus_alpha; }
    std::int32_t GetScaledValue() const { return m_scaled_value; }
    void SetScaledValue(std::int32_t value) { m_scaled_value = value; }
    const std::array<std::int64_t, 2>& GetState() const { return m_state; }
    // Presets the filtered value (the first state word).
    void SetState(std::int64_t value) { m_state[0] = value; }

    // The split of a double into the largest mantissa below 2^31 - 1 and its
    // shift (at most 64); magnitudes of 2^-63 and below give {0, 0}.
    static SFixedPoint Split(double x);

private:
    std::uint32_t m_sample_count = 0;
    SFixedPoint m_alpha;
    SFixedPoint m_one_minus_alpha;
    std::int32_t m_scaled_value;
    std::array<std::int64_t, 2> m_state = {};
};
