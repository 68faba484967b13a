#include "C500msThread.h"

#include "Log.h"
#include "SteadyClock.h"

C500msThread::C500msThread() : m_semaphore_wait("C500msThread::m_semaphore_wait", 1) {}

C500msThread::~C500msThread()
{
    Stop();
}

std::uint16_t C500msThread::Start(CWatchdogMonitors& monitors)
{
    m_stop = false;
    m_thread = vrx::CThread(Name(), &C500msThread::Entry, Priority(), nullptr, this);
    if (m_thread.IsFailed()) {
        VRX_LOG_AT(START_FAILED_LINE, SOURCE_PATH, Log::Thread, Log::Error, TEXT_START_FAILED, Name());
        return 1;
    }
    return RegisterWatchdog(monitors);
}

void C500msThread::Stop()
{
    if (!m_thread.Joinable()) {
        return;
    }
    m_stop = true;
    // A refused post means a wake is already pending: the thread sees the
    // stop request after it all the same.
    m_semaphore_wait.Post();
    m_thread.Join();
}

void C500msThread::Entry(void* context)
{
    static_cast<C500msThread*>(context)->Run();
}

void C500msThread::Run()
{
    OnStart();
    for (;;) {
        m_semaphore_wait.Wait(0);
        if (m_stop) {
            return;
        }
        RunCycle();
    }
}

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
    const std::uint32_t last = GetSteadyClockNs32() - start;
    m_last_cycle_time.store(last, std::memory_order_relaxed);
    if (last > m_longest_cycle_time.load(std::memory_order_relaxed)) {
        m_longest_cycle_time.store(last, std::memory_order_relaxed);
    }
}
