// Moving average over a power-of-two window of signed 16-bit samples, with
// a running 64-bit sum; each new sample returns the rounded average.
#pragma once

#include <cstdint>
#include <memory>

class CMovingAverage
{
public:
    // The length must be a power of two (AssertException "CMovingAverage"
    // otherwise). The window starts zeroed.
    explicit CMovingAverage(std::uint16_t length);

    // Adds a sample (replacing the oldest) and returns (sum + length / 2)
    // shifted right by log2(length).
    std::int32_t Add(std::int16_t sample);

    std::uint16_t GetLength() const { return m_length; }

private:
    std::uint16_t m_length;
    std::uint16_t m_mask;
    std::uint16_t m_shift;
    std::unique_ptr<std::int16_t[]> m_samples;
    std::int64_t m_sum = 0;
    std::uint16_t m_index = 0;
};
