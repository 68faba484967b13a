// The moving average of the 64-bit moving-average block: a boxcar window of a
// power-of-two length (1 to 2048 samples) over signed 64-bit samples, exact in
// integer arithmetic. Its length follows from a frequency and the sample rate.
#pragma once

#include <array>
#include <cstdint>

#include "Tessaform/TGenericFilter.h"

namespace Tessaform {

// The frequency a moving average takes its length from: the quotient of the
// sample rate by a power of two (2 to 2048) nearest to the frequency; 0 for 0.
double RoundFilterFrequency(double sample_rate, double frequency);

class CBoxcarFilter : public TGenericFilter<std::int64_t>
{
public:
    static constexpr std::uint16_t MAX_LENGTH = 2048;
    static constexpr std::uint16_t STATUS_NOT_POWER_OF_TWO = 13;

    CBoxcarFilter();

    // SetFrequency with the frequency in force.
    std::uint16_t Configure(std::int64_t initial) override;
    std::int64_t Output() const override;
    // One sample in, the new average out; answers the next position (0 after
    // the window wrapped). A fixed handful of integer operations at any length.
    std::uint16_t Update(std::int64_t sample, std::int64_t& average) override;
    // Refills the window with 0.
    void Reset() override;

    // Rounds the frequency, takes the length from it and refills the window
    // with the initial value; 13 when the length is not a power of two.
    std::uint16_t SetFrequency(double frequency, std::int64_t initial);

    std::int64_t GetSampleRate() const { return m_sample_rate; }
    void SetSampleRate(std::int64_t rate) { m_sample_rate = rate; }
    double GetFrequency() const { return m_frequency; }
    std::uint16_t GetLength() const { return m_length; }
    std::uint16_t GetPosition() const { return m_position; }
    // 1 after every refill; the frequency keyword sets 2 to ask the block for
    // a new length.
    std::int32_t GetChangeMark() const { return m_change_mark; }
    void SetChangeMark(std::int32_t mark) { m_change_mark = mark; }
    // A new rounded frequency for the block to take its length from: the
    // change mark 2 asks the block's next run to set the length.
    void RequestFrequency(double rounded)
    {
        m_frequency = rounded;
        m_change_mark = 2;
    }

private:
    void Refill(std::int64_t value);

    std::int64_t m_quotient_sum = 0;
    std::int32_t m_remainder_sum = 0;
    std::int64_t m_sample_rate = 4000;
    std::array<std::int64_t, MAX_LENGTH> m_quotients{};
    std::array<std::uint16_t, MAX_LENGTH> m_remainders{};
    std::uint16_t m_exponent = 0;
    std::int32_t m_carry = 0;
    double m_frequency = 0.0;
    std::uint16_t m_length = 1;
    std::uint16_t m_position = 0;
    std::int32_t m_change_mark = 0;
};

}  // namespace Tessaform
