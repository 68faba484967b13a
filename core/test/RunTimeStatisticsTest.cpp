// The 16 kHz statistics update, the 500 ms thread monitor and the 16 kHz
// handler on a core whose threads do not run (the test drives the cycle).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CDriveCore.h"
#include "CThreadMonitor.h"
#include "CollectingReply.h"
#include "ScopedLogCapture.h"
#include "SteadyClock.h"
#include "UndescribedDrive.h"

namespace {

// A monitor with chosen values, as a thread watchdog reports them.
class FixedMonitor : public CThreadMonitor
{
public:
    FixedMonitor(std::uint32_t reload, std::uint32_t lowest, std::uint8_t id) : m_reload(reload), m_lowest(lowest), m_id(id)
    {
    }
    std::uint8_t Tick() override { return ActionNone; }
    std::uint8_t Id() const override { return m_id; }
    std::uint8_t State() const override { return 0; }
    std::uint32_t LowestCount() const override { return m_lowest; }
    void ResetLowest() override {}
    std::uint32_t Reload() const override { return m_reload; }
    std::uint32_t Count() const override { return m_reload; }

private:
    std::uint32_t m_reload;
    std::uint32_t m_lowest;
    std::uint8_t m_id;
};

class RunTimeStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_core = std::make_unique<CDriveCore>();
        m_core->InitializeDataStorage();
        CountFeedbackModulesOfAnUndescribedDrive(*m_core);
        m_timing = m_core->GetTimingStatistics();
        ASSERT_NE(m_timing, nullptr);
    }

    int Count(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : m_log.Lines()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    ScopedLogCapture m_log;
    std::unique_ptr<CDriveCore> m_core;
    STimingStatistics* m_timing = nullptr;
};

TEST_F(RunTimeStatisticsTest, WatchdogThresholdIsAnEighthOfTheReloadAtLeastOne)
{
    const struct
    {
        std::uint32_t reload;
        std::uint32_t lowest;
        std::uint8_t id;
        const char* warning;
    } cases[] = {
        {800, 100, 21, "Watchdog Threshold Breached [21] 100 <= 100"},
        {800, 101, 22, nullptr},
        {11, 1, 23, "Watchdog Threshold Breached [23] 1 <= 1"},
        {7, 1, 24, "Watchdog Threshold Breached [24] 1 <= 1"},
        {7, 2, 25, nullptr},
    };
    std::vector<std::unique_ptr<FixedMonitor>> monitors;
    for (const auto& entry : cases) {
        monitors.push_back(std::make_unique<FixedMonitor>(entry.reload, entry.lowest, entry.id));
        ASSERT_EQ(m_core->GetWatchdogMonitors().Register(*monitors.back()), 0);
    }
    m_core->MonitorThreads();
    m_core->MonitorThreads();
    for (const auto& entry : cases) {
        SCOPED_TRACE(static_cast<int>(entry.id));
        const std::string tag = "Breached [" + std::to_string(entry.id) + "]";
        // The lowest count is not reset: the warning repeats every pass.
        EXPECT_EQ(Count(tag), entry.warning != nullptr ? 2 : 0);
        if (entry.warning != nullptr) {
            EXPECT_EQ(Count(entry.warning), 2);
        }
    }
}

TEST_F(RunTimeStatisticsTest, TimingWarningsFollowTheirCounts)
{
    // Cycles that take a few microseconds each.
    const auto cycle = [this](std::uint32_t count, std::uint32_t took_ns) {
        m_timing->cycle_begin = GetSteadyClockNs32() - took_ns;
        m_core->UpdateCycleStatistics(count);
    };
    // The execution times of these cycles depend on the machine: none of them
    // may count until the test asks for it below.
    m_timing->m_16khz_execute_time_threshold = 0xFFFF;
    m_timing->m_16kHzStartTime = 300;
    cycle(1, 0);
    EXPECT_EQ(m_timing->m_16khz_start_time_threshold_exceeded_count, 1);
    m_core->MonitorThreads();
    m_core->MonitorThreads();
    EXPECT_EQ(Count("[16kHz Jitter] 300 > 250"), 1);

    // A new maximum above the threshold counts; one below the maximum does not.
    m_timing->m_16kHzStartTime = 320;
    cycle(2, 0);
    m_timing->m_16kHzStartTime = 300;
    cycle(3, 0);
    EXPECT_EQ(m_timing->m_16khz_start_time_threshold_exceeded_count, 2);
    m_core->MonitorThreads();
    EXPECT_EQ(Count("[16kHz Jitter] 320 > 250"), 1);
    EXPECT_EQ(Count("[16kHz Jitter]"), 2);

    // The execution warning when its count grows.
    EXPECT_EQ(Count("[16kHz Execution]"), 0);
    m_timing->m_16khz_execute_time_threshold = 0;
    m_timing->m_16kHzExecuteTimeMax = 0;
    // Durations are 16-bit nanosecond counts: a cycle preempted for more than
    // about 45 us between its two clock reads wraps below the earlier maximum
    // and does not count. Such a cycle is run again (a busy machine only).
    for (int tries = 0; tries < 100 && m_timing->execute_time_threshold_count == 0; ++tries) {
        cycle(7, 20000);
    }
    ASSERT_EQ(m_timing->execute_time_threshold_count, 1);
    EXPECT_EQ(m_timing->m_16kHzExecuteTimeMaxAtTick, 7u);
    m_core->MonitorThreads();
    m_core->MonitorThreads();
    EXPECT_EQ(Count("[16kHz Execution]"), 1);
    EXPECT_EQ(Count("> 0"), 1);

    // The reset brings back the start values; the thresholds stay.
    m_core->ResetTimingStatistics();
    EXPECT_EQ(m_timing->m_16kHzStartTimeMin, 0xFFFF);
    EXPECT_EQ(m_timing->m_16kHzStartTimeMax, 0);
    EXPECT_EQ(m_timing->execute_time_threshold_count, 0);
    EXPECT_EQ(m_timing->m_16khz_execute_time_threshold, 0);
}

TEST_F(RunTimeStatisticsTest, WindowMinimumIsPublishedAfterTheWindow)
{
    m_timing->m_16kHzExecuteTimeWindowSize = 3;
    for (std::uint32_t cycle = 1; cycle <= 2; ++cycle) {
        m_core->UpdateCycleStatistics(cycle);
        EXPECT_EQ(m_timing->m_16kHzExecuteTimeWindowMin, 0) << cycle;
    }
    const std::uint16_t smallest = m_timing->running_window_min;
    m_core->UpdateCycleStatistics(3);
    EXPECT_EQ(m_timing->m_16kHzExecuteTimeWindowMin, smallest);
    EXPECT_EQ(m_timing->window_counter, 0);
    EXPECT_EQ(m_timing->running_window_min, m_timing->m_16kHzExecuteTime);
}

TEST_F(RunTimeStatisticsTest, TickHandlerIsInstalledWhenOperational)
{
    EXPECT_FALSE(m_core->IsTickHandlerInstalled());
    m_core->BuildSystemObjects();
    m_core->StartOperational();
    EXPECT_TRUE(m_core->IsTickHandlerInstalled());
    m_core->Shutdown();
    // The drive's threads have ended: the test drives one cycle.
    CCore::AccumulatedExecuteTime() = 0;
    m_timing->m_16kHzStartTime = 260;
    m_core->RunTickHandler();
    EXPECT_EQ(m_timing->m_16kHzStartTimeMax, 260);
    EXPECT_EQ(CCore::AccumulatedExecuteTime(), m_timing->m_16kHzExecuteTime);

    CollectingReply reply(4096);
    m_core->PrintRunTimeStatistics(reply);
    EXPECT_NE(reply.Text().find("16kHz Start Time Max         10.400000us\r\n"), std::string::npos) << reply.Text();
}

}  // namespace
