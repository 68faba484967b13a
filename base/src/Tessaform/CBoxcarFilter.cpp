#include "Tessaform/CBoxcarFilter.h"

#include <cmath>

namespace Tessaform {

namespace {

// Two's-complement wrap-around arithmetic: the sums never overflow for
// in-range samples, and the shifts of negative values stay defined.
std::int64_t BoxcarFilterShiftLeft(std::int64_t value, std::uint16_t bits)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) << bits);
}

std::int64_t Add(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t Sub(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

}  // namespace

double RoundFilterFrequency(double sample_rate, double frequency)
{
    if (frequency == 0.0) {
        return 0.0;
    }
    double result = sample_rate;
    double best = 16000.0;
    double divisor = 1.0;
    for (int i = 1; i <= 11; ++i) {
        divisor *= 2.0;
        const double candidate = sample_rate / divisor;
        const double distance = std::fabs(candidate - frequency);
        if (!(distance < best)) {
            break;
        }
        result = candidate;
        best = distance;
    }
    return result;
}

CBoxcarFilter::CBoxcarFilter() { (void)SetFrequency(0.0, 0); }

std::uint16_t CBoxcarFilter::SetFrequency(double frequency, std::int64_t initial)
{
    const double rate = static_cast<double>(m_sample_rate);
    m_frequency = RoundFilterFrequency(rate, frequency);
    double length = 1.0;
    if (m_frequency != 0.0) {
        length = std::trunc(rate / m_frequency);
    }
    // The rounded frequency is the rate over a power of two up to 2048; a
    // window never grows past its storage whatever the rate holds.
    if (!(length >= 1.0 && length <= MAX_LENGTH)) {
        length = 1.0;
    }
    m_length = static_cast<std::uint16_t>(length);
    std::uint16_t status = 0;
    m_exponent = 0;
    int bits = 0;
    for (std::uint16_t bit = 0; bit < 12; ++bit) {
        if ((m_length & (1U << bit)) != 0) {
            m_exponent = bit;
            ++bits;
        }
    }
    if (bits > 1) {
        m_exponent = 0;
        status = STATUS_NOT_POWER_OF_TWO;
    }
    Refill(initial);
    return status;
}

std::uint16_t CBoxcarFilter::Configure(std::int64_t initial) { return SetFrequency(m_frequency, initial); }

void CBoxcarFilter::Reset() { Refill(0); }

void CBoxcarFilter::Refill(std::int64_t value)
{
    const std::int64_t quotient = value >> m_exponent;
    const auto remainder = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & (m_length - 1U));
    for (std::uint16_t slot = 0; slot < m_length; ++slot) {
        m_quotients[slot] = quotient;
        m_remainders[slot] = remainder;
    }
    m_quotient_sum = BoxcarFilterShiftLeft(quotient, m_exponent);
    m_remainder_sum = static_cast<std::int32_t>(remainder) << m_exponent;
    m_carry = 0;
    m_position = 0;
    m_change_mark = 1;
}

std::uint16_t CBoxcarFilter::Update(std::int64_t sample, std::int64_t& average)
{
    const std::int64_t quotient = sample >> m_exponent;
    m_quotient_sum = Add(Sub(m_quotient_sum, m_quotients[m_position]), quotient);
    m_quotients[m_position] = quotient;
    const auto remainder = static_cast<std::uint16_t>(static_cast<std::uint64_t>(sample) & (m_length - 1U));
    m_remainder_sum += static_cast<std::int32_t>(remainder) - static_cast<std::int32_t>(m_remainders[m_position]);
    m_remainders[m_position] = remainder;
    const std::int32_t pending = m_carry + m_remainder_sum;
    const std::int32_t whole = pending >> m_exponent;
    m_carry = pending - static_cast<std::int32_t>(static_cast<std::uint32_t>(whole) << m_exponent);
    average = Add(m_quotient_sum, whole);
    ++m_position;
    if (m_position >= m_length) {
        m_position = 0;
    }
    return m_position;
}

std::int64_t CBoxcarFilter::Output() const
{
    return Add(m_quotient_sum, (m_carry + m_remainder_sum) >> m_exponent);
}

}  // namespace Tessaform
