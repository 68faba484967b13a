// The record of one capture channel that the channel shares with the cyclic
// capture update: the control register image, the capture bookkeeping and the
// two latest position and time samples of the channel's position source.
#pragma once

#include <cstdint>

class CFpgaControlModule;

struct CCaptureChannelData
{
    // Where the drive keeps the capture module's register window (null for a
    // channel that is not on a capture module).
    CFpgaControlModule* module = nullptr;
    std::uint32_t control = 0;
    std::uint16_t count = 0;
    std::uint8_t armed = 0;
    std::uint8_t rearm_mode = 0;
    std::uint8_t captured = 0;
    std::uint8_t sfa_source = 0;
    std::int64_t latest_position = 0;
    std::int64_t previous_position = 0;
    std::uint32_t latest_time = 0;
    std::uint32_t previous_time = 0;
    std::uint64_t latest_fieldbus_time = 0;
    std::uint64_t previous_fieldbus_time = 0;
    const std::int64_t* source = nullptr;
    std::uint16_t capture_time = 0;
    std::uint16_t channel = 0;

    // A different source reference or SFA flag zeroes the position samples and
    // the capture time stamp; the same source again changes nothing.
    void SetSource(const std::int64_t* position, bool sfa)
    {
        const auto flag = static_cast<std::uint8_t>(sfa ? 1 : 0);
        if (position == source && flag == sfa_source) {
            return;
        }
        source = position;
        sfa_source = flag;
        latest_position = 0;
        previous_position = 0;
        capture_time = 0;
    }
};
