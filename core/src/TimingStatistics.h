// The run-time statistics of the 16 kHz cycle: the clock values of its parts,
// start latency and execute times with their extremes, a windowed minimum,
// thresholds with the counts of new maxima above them, and the cache-metric
// samples. The cyclic task writes the begin values and the start latency; the
// end-of-cycle update derives the rest; DRV.DIAG prints it.
#pragma once

#include <cstdint>
#include <vector>

class CAxis;
class CPositionFeedback;
struct CCaptureDataTable;
struct CCompareDataTable;

struct STimingStatistics
{
    static constexpr std::uint16_t START_TIME_THRESHOLD = 250;     // 40 ns ticks (10 us)
    static constexpr std::uint16_t EXECUTE_TIME_THRESHOLD = 45000;  // ns (45 us)
    static constexpr std::uint8_t WINDOW_SIZE = 80;
    // A window whose smallest execute time reaches this raises the alarm.
    static constexpr std::uint16_t WINDOW_ALARM_TIME = 15624;
    static constexpr std::uint8_t L1_EVENT_COUNT = 6;

    std::uint32_t pre_loops_begin = 0;
    std::uint32_t pre_loops_end = 0;
    std::uint32_t loops_0_begin = 0;
    std::uint32_t loops_0_end = 0;
    std::uint32_t loops_1_begin = 0;
    std::uint32_t loops_1_end = 0;
    std::uint32_t post_loops_begin = 0;
    std::uint32_t post_loops_end = 0;
    std::uint32_t cycle_begin = 0;
    std::uint32_t cycle_end = 0;
    std::uint16_t m_16kHzStartTime = 0;
    std::uint16_t m_16kHzStartTimeMin = 0xFFFF;
    std::uint16_t m_16kHzStartTimeMax = 0;
    std::uint16_t m_16khz_start_time_threshold = START_TIME_THRESHOLD;
    std::uint16_t m_16khz_start_time_threshold_exceeded_count = 0;
    std::uint16_t m_16khz_execute_time_pre_loops = 0;
    std::uint16_t m_16khz_execute_time_loops_0 = 0;
    std::uint16_t m_16khz_execute_time_loops_1 = 0;
    std::uint16_t m_16khz_execute_time_post_loops = 0;
    std::uint16_t m_16kHzExecuteTime = 0;
    std::uint16_t m_16kHzExecuteTimeMin = 0xFFFF;
    std::uint16_t m_16kHzExecuteTimeMax = 0;
    std::uint8_t window_alarm = 0;
    std::uint8_t m_16kHzExecuteTimeWindowSize = WINDOW_SIZE;
    std::uint8_t window_counter = 0;
    std::uint16_t m_16kHzExecuteTimeWindowMin = 0;
    std::uint16_t running_window_min = 0xFFFF;
    std::uint16_t m_16khz_execute_time_threshold = EXECUTE_TIME_THRESHOLD;
    std::uint16_t execute_time_threshold_count = 0;
    std::uint32_t m_16kHzExecuteTimeMaxAtTick = 0;
    std::uint32_t m_16kHzL2CacheMissAtExecuteTimeMax = 0;
    std::uint32_t m_fast_code_time = 0;
    std::uint32_t m_16kHzL2CacheMiss = 0;
    std::uint32_t m_16kHzL2CacheMissMin = 0xFFFFFFFF;
    std::uint32_t m_16kHzL2CacheMissMax = 0;
    std::uint16_t m_16khz_l1_event_monitor[L1_EVENT_COUNT] = {};
    // PERF.ENABLEL1CACHEMETRIC.
    bool l1_monitor_enabled = false;
    std::uint32_t m_16kHzL2CacheReq = 0;
    // The processor-load word that DRV.CPUPERCENT reads (nothing writes it).
    std::uint16_t cpu_load = 0;
    // The digital-input state word of the digital I/O manager (DIN.STATES);
    // null until the manager is built.
    const std::uint32_t* digital_input_state = nullptr;
    // What the 16 kHz task works on, handed over by the drive core while it
    // builds its components: the compare and capture channels' data tables,
    // the position feedbacks (one place per feedback configuration entry)
    // and the axes, each in the order the core builds them.
    const CCompareDataTable* compare = nullptr;
    std::vector<CPositionFeedback*> feedbacks;
    std::vector<CAxis*> axes;
    const CCaptureDataTable* capture = nullptr;
};
