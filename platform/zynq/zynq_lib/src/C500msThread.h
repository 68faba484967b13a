// Base of the two housekeeping threads that run their list of periodic
// functions each time their wake semaphore is posted (twice a second on the
// drive). In this program the objects exist but no thread is started.
#pragma once

#include <atomic>
#include <cstdint>

#include "CFunctionList.h"
#include "CSemaphore.h"

class CWatchdogMonitors;

class C500msThread : public CFunctionList
{
public:
    C500msThread();
    ~C500msThread() override;

    // Enters the thread's watchdog into the monitor collection; 0 on success.
    virtual std::uint16_t RegisterWatchdog(CWatchdogMonitors& monitors);
    // Runs before the functions of every cycle.
    virtual void BeforeCycle();
    virtual const char* Name() const = 0;
    virtual int Priority() const = 0;
    virtual bool OnStart() = 0;

    // Wakes the thread for one cycle.
    bool Wake() { return m_semaphore_wait.Post(); }
    // One cycle of the thread body: the functions of the list with the time
    // they took.
    void RunCycle();

    bool IsBusy() const { return m_busy.load(); }
    std::uint32_t GetLastCycleTime() const { return m_last_cycle_time; }
    std::uint32_t GetLongestCycleTime() const { return m_longest_cycle_time; }
    // The timing statistics reset (while the thread does not run).
    void ResetCycleTimes()
    {
        m_last_cycle_time = 0;
        m_longest_cycle_time = 0;
    }

protected:
    vrx::CSemaphore m_semaphore_wait;

private:
    std::atomic<bool> m_busy{false};
    std::uint32_t m_last_cycle_time = 0;
    std::uint32_t m_longest_cycle_time = 0;
};
