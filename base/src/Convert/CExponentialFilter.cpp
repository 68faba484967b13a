#include "CExponentialFilter.h"

#include <algorithm>
#include <cmath>

CExponentialFilter::SFixedPoint CExponentialFilter::Split(double x)
{
    constexpr double BOUND = 2147483647.0;
    double magnitude = std::fabs(x);
    if (!(magnitude > 0x1p-63)) {
        return {};
    }
    std::uint16_t shift = 0;
    while (magnitude < BOUND && magnitude * 2.0 < BOUND && shift < 64) {
        magnitude *= 2.0;
        ++shift;
    }
    // Values of 2^31 - 1 or more are not scaled; keep the mantissa in range.
    const double whole = std::min(std::trunc(magnitude), BOUND);
    const auto mantissa = static_cast<std::int32_t>(whole);
    return {x < 0 ? -mantissa : mantissa, shift};
}

void CExponentialFilter::Setup(std::uint32_t sample_count)
{
    m_sample_count = sample_count;
    double one_minus_alpha = 1.0;
    if (sample_count > 0) {
        const double alpha = std::exp(-1.0 / static_cast<double>(sample_count));
        m_alpha = Split(alpha);
        // The scaled value follows alpha: v * 2^s / m. The product needs up
        // to 96 bits; the quotient is kept within 32 bits.
        if (m_alpha.mantissa != 0) {
            const __int128 scaled = static_cast<__int128>(m_scaled_value) << m_alpha.shift;
            const __int128 quotient = scaled / m_alpha.mantissa;
            m_scaled_value = static_cast<std::int32_t>(
                std::clamp<__int128>(quotient, INT32_MIN, INT32_MAX));
        }
        one_minus_alpha = 1.0 - alpha;
    } else {
        m_alpha = {};
    }
    m_one_minus_alpha = Split(one_minus_alpha);
    m_state = {};
}
