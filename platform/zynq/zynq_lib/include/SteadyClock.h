// Readings of the monotonic clock for execution-time bookkeeping. The 32-bit
// form wraps about every 4.3 s; differences are taken modulo 2^32.
#pragma once

#include <chrono>
#include <cstdint>

inline std::uint64_t GetSteadyClockNs64()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

inline std::uint32_t GetSteadyClockNs32()
{
    return static_cast<std::uint32_t>(GetSteadyClockNs64());
}
