#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "C500msThreadHighPrio.h"
#include "C500msThreadLowPrio.h"
#include "CFunctionList.h"
#include "CThread.h"
#include "CWatchdogMonitors.h"
#include "ScopedLogCapture.h"

namespace {

class C500msThreadRecorder
{
public:
    void A() { calls += "A"; }
    void B() { calls += "B"; }
    void C() { calls += "C"; }
    std::string calls;
};

}  // namespace

TEST(C500msThreadTest, FunctionsRunInReverseOrderOfRegistration)
{
    C500msThreadRecorder recorder;
    C500msThreadLowPrio thread;
    thread.Add(std::make_unique<CFunction<C500msThreadRecorder>>(recorder, &C500msThreadRecorder::A));
    thread.Add(std::make_unique<CFunction<C500msThreadRecorder>>(recorder, &C500msThreadRecorder::B));
    thread.Add(std::make_unique<CFunction<C500msThreadRecorder>>(recorder, &C500msThreadRecorder::C));
    thread.RunCycle();
    EXPECT_EQ(recorder.calls, "CBA");
    EXPECT_FALSE(thread.IsBusy());
    EXPECT_GE(thread.GetLongestCycleTime(), thread.GetLastCycleTime());
}

TEST(C500msThreadTest, LowPriorityThreadObjectNeedsNoRunningThread)
{
    C500msThreadLowPrio thread;
    EXPECT_STREQ(thread.Name(), "500ms-LowPrio");
    EXPECT_EQ(thread.Priority(), 8);
    EXPECT_TRUE(thread.OnStart());
    EXPECT_TRUE(thread.Wake());
    EXPECT_FALSE(thread.IsBusy());
    EXPECT_EQ(thread.GetLastCycleTime(), 0u);
}

namespace {

// A periodic function that notes what the running thread shows during each
// cycle and lets the test wait for a number of cycles.
class CycleProbe
{
public:
    explicit CycleProbe(C500msThread& thread) : m_thread(thread) {}

    // Runs on the periodic thread.
    void OnCycle()
    {
        // A first cycle of a known least length, so that its time can be
        // told from the second's (m_cycles is written on this thread only).
        if (first_cycle_ms != 0 && m_cycles == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(first_cycle_ms));
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        busy_seen.push_back(m_thread.IsBusy());
        last_cycle_seen.push_back(m_thread.GetLastCycleTime());
        watchdog_count_seen.push_back(m_watchdog != nullptr ? m_watchdog->Count() : 0);
        ++m_cycles;
        m_ran.notify_all();
    }

    // Waits (at most 10 s) until the list has run `cycles` times.
    bool WaitForCycles(int cycles)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_ran.wait_for(lock, std::chrono::seconds(10), [&] { return m_cycles >= cycles; });
    }
    int Cycles()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_cycles;
    }
    void WatchCount(const CThreadWatchdog& watchdog) { m_watchdog = &watchdog; }

    // Set before the start: the first cycle lasts at least this long.
    int first_cycle_ms = 0;
    // Read by the test after the thread has stopped.
    std::vector<bool> busy_seen;
    std::vector<std::uint32_t> last_cycle_seen;
    std::vector<std::uint32_t> watchdog_count_seen;

private:
    C500msThread& m_thread;
    const CThreadWatchdog* m_watchdog = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_ran;
    int m_cycles = 0;
};

}  // namespace

TEST(C500msThreadTest, StartedThreadRunsItsListOncePerWakeAndTimesIt)
{
    ScopedLogCapture log;
    CWatchdogMonitors monitors;
    C500msThreadLowPrio thread;
    CycleProbe probe(thread);
    probe.first_cycle_ms = 20;
    thread.Add(std::make_unique<CFunction<CycleProbe>>(probe, &CycleProbe::OnCycle));
    ASSERT_EQ(thread.Start(monitors), 0);
    EXPECT_EQ(monitors.GetCount(), 0);  // no watchdog to enter
    for (int cycle = 1; cycle <= 2; ++cycle) {
        EXPECT_TRUE(thread.Wake());
        ASSERT_TRUE(probe.WaitForCycles(cycle));
    }
    thread.Stop();
    // No cycle without a wake, none for the stop.
    EXPECT_EQ(probe.Cycles(), 2);
    EXPECT_EQ(probe.busy_seen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(thread.IsBusy());
    // The second cycle saw the first one's time: at least its 20 ms, in ns.
    const std::uint32_t first = probe.last_cycle_seen[1];
    EXPECT_GE(first, 20'000'000u);
    EXPECT_EQ(probe.last_cycle_seen[0], 0u);
    const std::uint32_t second = thread.GetLastCycleTime();
    EXPECT_GT(second, 0u);
    EXPECT_EQ(thread.GetLongestCycleTime(), std::max(first, second));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(C500msThreadTest, HighPriorityThreadKicksItsWatchdogEachCycleWhetherEnteredOrNot)
{
    const struct {
        int others;  // watchdogs already in the collection
        std::uint16_t answer;
    } cases[] = {{0, 0}, {9, 0}, {10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others);
        CWatchdogMonitors monitors;
        std::vector<std::unique_ptr<CThreadWatchdog>> others;
        for (int i = 0; i < c.others; ++i) {
            others.push_back(std::make_unique<CThreadWatchdog>(10, 0, 20 + i, 0));
            ASSERT_EQ(monitors.Register(*others.back()), 0);
        }
        C500msThreadHighPrio thread;
        CycleProbe probe(thread);
        probe.WatchCount(thread.GetWatchdog());
        thread.Add(std::make_unique<CFunction<CycleProbe>>(probe, &CycleProbe::OnCycle));
        EXPECT_EQ(thread.Start(monitors), c.answer);
        const bool entered = c.answer == 0;
        EXPECT_EQ(monitors.GetCount(), c.others + (entered ? 1 : 0));
        EXPECT_EQ(monitors.GetMonitor(static_cast<std::uint8_t>(c.others)),
                  entered ? &thread.GetWatchdog() : nullptr);
        // The supervisor's ticks count down between the cycles; every cycle
        // reloads the count before its functions run.
        for (int cycle = 1; cycle <= 2; ++cycle) {
            for (int tick = 0; tick < 5; ++tick) {
                thread.GetWatchdog().Tick();
            }
            EXPECT_TRUE(thread.Wake());
            ASSERT_TRUE(probe.WaitForCycles(cycle));
        }
        thread.Stop();
        EXPECT_EQ(probe.watchdog_count_seen, (std::vector<std::uint32_t>{800, 800}));
        EXPECT_EQ(thread.GetWatchdog().LowestCount(), 795u);
    }
}

TEST(C500msThreadTest, DestroyingAStartedThreadEndsIt)
{
    // Right after the start (the thread may not have reached its first
    // wait yet) and with a wake still pending.
    for (const bool woken : {false, true}) {
        SCOPED_TRACE(woken);
        CWatchdogMonitors monitors;
        auto low = std::make_unique<C500msThreadLowPrio>();
        auto high = std::make_unique<C500msThreadHighPrio>();
        ASSERT_EQ(low->Start(monitors), 0);
        ASSERT_EQ(high->Start(monitors), 0);
        if (woken) {
            low->Wake();
            high->Wake();
        }
        high.reset();
        low.reset();
    }
}
