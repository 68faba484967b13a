// The drive watchdog holder: keeps the watchdog collection and the monitor
// collection, and offers the fast control tasks' watchdog counters and the
// crash source as debug variables.
#pragma once

#include <cstdint>

class CThreadWatchdogCollection;
class CWatchdogMonitors;

// Counters of the 4 kHz and 1 kHz tasks and the source of the last crash.
extern std::uint16_t watchdog_4kHz_counter;
extern std::uint16_t watchdog_1kHz_counter;
extern std::uint8_t crash_source;

class CWatchdog
{
public:
    static constexpr std::uint16_t COUNTER_4KHZ_START = 6;
    static constexpr std::uint16_t COUNTER_1KHZ_START = 18;
    static constexpr std::uint8_t NO_CRASH_SOURCE = 0xFF;

    // Sets the three globals and registers them under class "CWatchdog".
    CWatchdog(CThreadWatchdogCollection& watchdogs, CWatchdogMonitors& monitors);
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

    CThreadWatchdogCollection& GetWatchdogs() { return m_watchdogs; }
    CWatchdogMonitors& GetMonitors() { return m_monitors; }

private:
    CThreadWatchdogCollection& m_watchdogs;
    CWatchdogMonitors& m_monitors;
};
