#include "C500msThread.h"

#include <chrono>

namespace {

// Low 32 bits of the steady clock in nanoseconds; differences are taken
// modulo 2^32.
std::uint32_t NowNs()
{
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ns.count());
}

}  // namespace

C500msThread::C500msThread() : m_semaphore_wait("C500msThread::m_semaphore_wait", 1) {}

C500msThread::~C500msThread() = default;

std::uint16_t C500msThread::RegisterWatchdog(CWatchdogMonitors& /*monitors*/)
{
    return 0;
}

void C500msThread::BeforeCycle() {}

void C500msThread::RunCycle()
{
    const std::uint32_t start = NowNs();
    m_busy = true;
    BeforeCycle();
    CallAll();
    m_busy = false;
    m_last_cycle_time = NowNs() - start;
    if (m_last_cycle_time > m_longest_cycle_time) {
        m_longest_cycle_time = m_last_cycle_time;
    }
}
