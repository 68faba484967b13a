// Base of the two housekeeping threads that run their list of periodic
// functions each time their wake semaphore is posted (twice a second on the
// drive). This program builds the objects but starts no thread: Start is
// there for a host that drives the slow cycle.
#pragma once

#include <atomic>
#include <cstdint>

#include "CFunctionList.h"
#include "CSemaphore.h"
#include "CThread.h"

class CWatchdogMonitors;

class C500msThread : public CFunctionList
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/C500msThread";
    static constexpr std::uint32_t START_FAILED_LINE = 31;
    static constexpr const char* TEXT_START_FAILED = "Failed to start %s";

    C500msThread();
    // Ends a started thread (Stop). A variant stops it in its own destructor
    // first, so that the thread never calls a virtual of a half-destroyed
    // object.
    ~C500msThread() override;

    // Starts the thread under the variant's name and priority; it runs for the
    // object's life. 1 when the thread failed to start (logged), otherwise the
    // answer of RegisterWatchdog.
    std::uint16_t Start(CWatchdogMonitors& monitors);
    // Ends a started thread after its current cycle and waits for it; the
    // thread runs no further cycle. Nothing in the firmware stops the
    // threads: the destructors do, so that an object can go away.
    void Stop();

    // Enters the thread's watchdog into the monitor collection; 0 on success.
    virtual std::uint16_t RegisterWatchdog(CWatchdogMonitors& monitors);
    // Runs before the functions of every cycle (on the cycle's thread).
    virtual void BeforeCycle();
    virtual const char* Name() const = 0;
    virtual int Priority() const = 0;
    // Runs once on the started thread before its first wait.
    virtual bool OnStart() = 0;

    // Wakes the thread for one cycle (the driver of the slow cycle posts it).
    bool Wake() { return m_semaphore_wait.Post(); }
    // One cycle of the thread body: the functions of the list with the time
    // they took. Runs on the started thread; a caller that runs a cycle
    // itself does so only while no wake is pending.
    void RunCycle();

    bool IsBusy() const { return m_busy.load(); }
    // Written by the running thread, read by any (whole 32-bit words).
    std::uint32_t GetLastCycleTime() const { return m_last_cycle_time.load(std::memory_order_relaxed); }
    std::uint32_t GetLongestCycleTime() const { return m_longest_cycle_time.load(std::memory_order_relaxed); }
    // The timing statistics reset (while the thread does not run).
    void ResetCycleTimes()
    {
        m_last_cycle_time.store(0, std::memory_order_relaxed);
        m_longest_cycle_time.store(0, std::memory_order_relaxed);
    }

protected:
    vrx::CSemaphore m_semaphore_wait;

private:
    // The thread body (runs on the started thread): OnStart, then a cycle
    // for every post of the wake semaphore until Stop.
    static void Entry(void* context);
    void Run();

    std::atomic<bool> m_busy{false};
    std::atomic<std::uint32_t> m_last_cycle_time{0};
    std::atomic<std::uint32_t> m_longest_cycle_time{0};
    // Set by Stop; the thread reads it after every wake.
    std::atomic<bool> m_stop{false};
    // Owned by the thread that starts and stops the periodic thread.
    vrx::CThread m_thread;
};
