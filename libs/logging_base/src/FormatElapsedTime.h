// Splits a nanosecond time stamp into days, hours, minutes, seconds,
// milliseconds and microseconds for the log texts.
#pragma once

#include <cstdint>

struct SElapsedTime
{
    std::int32_t days;
    std::int32_t hours;
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t milliseconds;
    std::int32_t microseconds;
};

SElapsedTime FormatElapsedTime(std::uint64_t nanoseconds);
