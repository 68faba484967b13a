#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "C500msThreadHighPrio.h"
#include "CLogEntryFromIsr.h"
#include "CLogPublisherISR.h"
#include "CThreadTimeout.h"
#include "CThreadWatchdog.h"
#include "CThreadWatchdogCollection.h"
#include "CWatchdogMonitors.h"
#include "Log.h"
#include "ScopedLogCapture.h"

namespace {

// Installs an ISR publisher for the test and reads back its messages.
class IsrLog
{
public:
    IsrLog() : m_publisher(0, 1, 1), m_previous(CLogPublisherISR::GetGlobal())
    {
        CLogPublisherISR::SetGlobal(&m_publisher);
    }
    ~IsrLog() { CLogPublisherISR::SetGlobal(m_previous); }

    // (message number, value, level) of every entry since the last call.
    std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint8_t>> Take()
    {
        std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint8_t>> taken;
        for (m_publisher.BeginRead(); !m_publisher.IsEmpty(); m_publisher.Next()) {
            const auto& entry = static_cast<const CLogEntryFromIsr&>(m_publisher.CurrentEntry());
            taken.emplace_back(entry.GetMessageNumber(), entry.GetValue(), entry.GetLevel());
        }
        return taken;
    }

private:
    CLogPublisherISR m_publisher;
    CLogPublisherISR* m_previous;
};

using Logged = std::vector<std::tuple<std::uint32_t, std::uint64_t, std::uint8_t>>;

}  // namespace

TEST(CThreadWatchdogTest, TimeOutFaultsThenCrashesAndAKickRearms)
{
    IsrLog isr;
    CThreadWatchdog watchdog(3, 0, 7, 0);
    EXPECT_STREQ(CLogEntryFromIsr::MessageText(14), "Thread watchdog fault set because timeout.");
    EXPECT_EQ(watchdog.Tick(), 0);
    EXPECT_EQ(watchdog.Tick(), 0);
    EXPECT_EQ(watchdog.Tick(), 2);
    EXPECT_EQ(isr.Take(), (Logged{{14, 7, Log::Error}}));
    EXPECT_EQ(watchdog.Tick(), 2);  // the fault stands until a kick
    EXPECT_EQ(watchdog.Tick(), 2);
    EXPECT_EQ(watchdog.Tick(), 1);
    EXPECT_EQ(isr.Take(), (Logged{{16, 7, Log::Error}}));
    EXPECT_EQ(watchdog.State(), CThreadWatchdog::StateExpired);
    EXPECT_EQ(watchdog.LowestCount(), 0u);

    CThreadWatchdog kicked(3, 0, 8, 0);
    for (int i = 0; i < 3; ++i) kicked.Tick();
    isr.Take();
    kicked.Kick();
    EXPECT_EQ(isr.Take(), (Logged{{15, 8, Log::Warning}}));
    EXPECT_EQ(kicked.Count(), 3u);
    EXPECT_EQ(kicked.Tick(), 0);
    kicked.Kick();
    EXPECT_TRUE(isr.Take().empty());  // no retry pending: no message
}

TEST(CThreadWatchdogTest, CollectionDisablesAndForgetsItsWatchdogs)
{
    ScopedLogCapture log;
    auto collection = std::make_unique<CThreadWatchdogCollection>();
    CThreadWatchdog first(800, 0, 5, 0);
    {
        CThreadWatchdog second(11, 0, 4, 0);
        first.Register(*collection);
        second.Register(*collection);
        first.Register(*collection);
        EXPECT_EQ(collection->Watchdogs().size(), 2u);
    }
    EXPECT_EQ(collection->Watchdogs().size(), 1u);
    collection->DisableAll();
    EXPECT_TRUE(log.Contains("base/src/CThreadWatchdog:146: Info Turning off All Watchdogs."));
    EXPECT_EQ(first.State(), CThreadWatchdog::StateDisabled);
    EXPECT_EQ(first.Count(), 0xFFFFFFFFu);
    EXPECT_EQ(first.Tick(), 0);
    collection.reset();  // the watchdog outlives its collection without harm
}

TEST(CThreadWatchdogTest, MonitorsTripOnACrashOrOnTwoFaultsInOnePass)
{
    IsrLog isr;
    {
        CWatchdogMonitors monitors;
        CThreadWatchdog a(1, 0, 3, 0);
        CThreadWatchdog b(1, 0, 6, 0);
        monitors.Register(a);
        monitors.Register(b);
        monitors.Check();
        EXPECT_TRUE(monitors.IsTripped());
        EXPECT_EQ(monitors.GetTrippedId(), 3);
        const Logged logged = isr.Take();
        ASSERT_EQ(logged.size(), 3u);
        EXPECT_EQ(std::get<0>(logged[2]), 17u);
    }
    {
        CWatchdogMonitors monitors;
        CThreadWatchdog a(1, 0, 3, 0);
        CThreadWatchdog b(100, 0, 6, 0);
        monitors.Register(a);
        monitors.Register(b);
        monitors.Check();
        EXPECT_FALSE(monitors.IsTripped());
        EXPECT_TRUE(monitors.IsFaultSeen());
        EXPECT_EQ(monitors.GetFirstFaultId(), 3);
        monitors.Check();  // second time-out without a kick: crash
        EXPECT_TRUE(monitors.IsTripped());
        EXPECT_EQ(monitors.GetTrippedId(), 3);
    }
}

TEST(CThreadWatchdogTest, TimeoutReportsToItsCallbackEveryTick)
{
    std::vector<std::tuple<int, int, int>> calls;
    CThreadTimeout timeout(5000, 2, 9, [&](std::uint8_t action, std::uint16_t instance, std::uint16_t id) {
        calls.emplace_back(action, instance, id);
    });
    // Idle before any keyword: the first instance and keyword id 0.
    EXPECT_EQ(timeout.Tick(), 0);
    EXPECT_EQ(timeout.Tick(), 0);
    timeout.Start(2, 2, 306);
    EXPECT_EQ(timeout.Tick(), 0);
    EXPECT_EQ(timeout.Tick(), 2);
    EXPECT_EQ(calls, (std::vector<std::tuple<int, int, int>>{{0, 1, 0}, {0, 1, 0}, {0, 2, 306}, {2, 2, 306}}));

    CThreadTimeout without(5000, 2, 9);
    EXPECT_THROW(without.Tick(), std::bad_function_call);
}

TEST(CThreadWatchdogTest, HighPriorityThreadRegistersItsWatchdogWhileThereIsRoom)
{
    C500msThreadHighPrio thread;
    EXPECT_STREQ(thread.Name(), "500ms-HighPrio");
    EXPECT_EQ(thread.Priority(), 14);
    EXPECT_EQ(thread.GetWatchdog().Reload(), 800u);
    EXPECT_EQ(thread.GetWatchdog().Id(), 5);

    CWatchdogMonitors monitors;
    EXPECT_EQ(thread.RegisterWatchdog(monitors), 0);
    std::vector<std::unique_ptr<CThreadWatchdog>> others;
    for (int i = 0; i < 9; ++i) {
        others.push_back(std::make_unique<CThreadWatchdog>(10, 0, 20 + i, 0));
        EXPECT_EQ(monitors.Register(*others.back()), 0);
    }
    C500msThreadHighPrio second;
    EXPECT_EQ(second.RegisterWatchdog(monitors), 1);

    for (int i = 0; i < 799; ++i) thread.GetWatchdog().Tick();
    thread.RunCycle();  // every cycle kicks
    EXPECT_EQ(thread.GetWatchdog().Count(), 800u);
}
