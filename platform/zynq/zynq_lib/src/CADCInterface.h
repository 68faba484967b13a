// The processor's analog converter as its users (the temperature sensors)
// see it: raw channel values by channel number.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CADCInterface
{
public:
    virtual ~CADCInterface() = default;
    // The raw value of a channel; a channel at or above the count answers 60.
    virtual EStatus GetChannel(std::uint32_t channel, std::uint32_t& value) = 0;
    virtual std::uint16_t GetReferenceMillivolts() = 0;
    virtual void UpdateAllChannels() = 0;
    virtual std::uint32_t GetChannelCount() = 0;
};
