#include "C500msThread.h"

#include "SteadyClock.h"

C500msThread::C500msThread() : m_semaphore_wait("C500msThread::m_semaphore_wait", 1) {}

C500msThread::~C500msThread() = default;

std::uint16_t C500msThread::RegisterWatchdog(CWatchdogMonitors& /*monitors*/)
{
    return 0;
}

void C500msThread::BeforeCycle() {}

void C500msThread::RunCycle()
{
    const std::uint32_t start = GetSteadyClockNs32();
    m_busy = true;
    BeforeCycle();
    CallAll();
    m_busy = false;
    m_last_cycle_time = GetSteadyClockNs32() - start;
    if (m_last_cycle_time > m_longest_cycle_time) {
        m_longest_cycle_time = m_last_cycle_time;
    }
}
