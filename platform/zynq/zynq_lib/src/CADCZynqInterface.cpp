#include "CADCZynqInterface.h"

#include <cmath>

EStatus CADCZynqInterface::GetChannel(std::uint32_t channel, std::uint32_t& value)
{
    if (channel >= CHANNEL_COUNT) {
        return STATUS_INVALID_INDEX;
    }
    value = m_raw[channel];
    return STATUS_SUCCESS;
}

void CADCZynqInterface::UpdateAllChannels()
{
    // The conversion to an integer keeps the low 16 bits; a source outside
    // the 64-bit range (or not a number) reads 0 instead of being undefined.
    const float source = m_channel0_source;
    std::int64_t whole = 0;
    if (std::isfinite(source) && std::fabs(source) < 9.2e18f) {
        whole = static_cast<std::int64_t>(source);
    }
    m_raw.fill(0);
    m_raw[0] = static_cast<std::uint16_t>(whole);
}
