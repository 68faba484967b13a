#include "CMovingAverage.h"

#include <bit>

#include "AssertException.h"

namespace {
constexpr const char* MOVING_AVERAGE_SOURCE = "CMovingAverage";
}

CMovingAverage::CMovingAverage(std::uint16_t length)
    : m_length(length),
      m_mask(static_cast<std::uint16_t>(length - 1)),
      m_shift(static_cast<std::uint16_t>(std::countr_zero(length)))
{
    VRX_ASSERT_AT(std::has_single_bit(length), MOVING_AVERAGE_SOURCE, __LINE__);
    m_samples = std::make_unique<std::int16_t[]>(length);  // value-initialised: zero
}

std::int32_t CMovingAverage::Add(std::int16_t sample)
{
    m_sum = m_sum + sample - m_samples[m_index];
    m_samples[m_index] = sample;
    m_index = static_cast<std::uint16_t>((m_index + 1) & m_mask);
    return static_cast<std::int32_t>((m_sum + m_length / 2) >> m_shift);
}
