#include "CWatchdog.h"

#include "CDebugVariable.h"

std::uint16_t watchdog_4kHz_counter = CWatchdog::COUNTER_4KHZ_START;
std::uint16_t watchdog_1kHz_counter = CWatchdog::COUNTER_1KHZ_START;
std::uint8_t crash_source = CWatchdog::NO_CRASH_SOURCE;

CWatchdog::CWatchdog(CThreadWatchdogCollection& watchdogs, CWatchdogMonitors& monitors)
    : m_watchdogs(watchdogs), m_monitors(monitors)
{
    watchdog_4kHz_counter = COUNTER_4KHZ_START;
    watchdog_1kHz_counter = COUNTER_1KHZ_START;
    crash_source = NO_CRASH_SOURCE;
    CDebugVariable::Register("CWatchdog", "watchdog_4kHz_counter", &watchdog_4kHz_counter, CDebugVariable::TYPE_U16);
    CDebugVariable::Register("CWatchdog", "watchdog_1kHz_counter", &watchdog_1kHz_counter, CDebugVariable::TYPE_U16);
    CDebugVariable::Register("CWatchdog", "m_crash_source", &crash_source, CDebugVariable::TYPE_U8);
}
