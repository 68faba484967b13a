// Run-time statistics of one periodic piece of EtherCAT work: largest,
// smallest and last run time, run count and the time between starts, all in
// nanoseconds of the 32-bit monotonic clock. Each record is published as six
// debug variables of class "CEtherCAT".
#pragma once

#include <cstdint>

namespace EtherCat {

struct TimingStatistics
{
    std::uint32_t max = 0;
    std::uint32_t min = 0xFFFFFFFF;
    std::uint32_t count = 0;
    std::uint32_t time_delta = 0;
    std::uint32_t start_time_delta = 0;
    std::uint32_t start_time = 0;
    std::uint32_t current_start = 0;
    std::uint32_t current_end = 0;

    // After a run from `start` to `end` (unsigned, so a wrapped clock still
    // gives the right differences).
    void Update(std::uint32_t start, std::uint32_t end)
    {
        current_start = start;
        current_end = end;
        time_delta = end - start;
        max = time_delta > max ? time_delta : max;
        min = time_delta < min ? time_delta : min;
        ++count;
        start_time_delta = start - start_time;
        start_time = start;
    }
};

// Registers name + "_min", "_max", "_count", "_time_delta", "_start_time" and
// "_start_time_delta" (U32, class "CEtherCAT").
void RegisterTimingStatistics(TimingStatistics& record, const char* name);

}  // namespace EtherCat
