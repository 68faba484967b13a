// The grouped change notifier: immediate delivery outside a group, one
// combined delivery per observer when a group ends, and a delivery cleared
// before the first observer runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CGroupedNotifier.h"

namespace {

using Notifier = CGroupedNotifier<std::uint64_t, 8>;

struct GroupedNotifierRecorder
{
    std::vector<std::uint64_t> calls;
    void Attach(Notifier& notifier)
    {
        ASSERT_TRUE(notifier.AppendObserver(
            new Notifier::CCustomisedObserverStdFunction([this](std::uint64_t bits) { calls.push_back(bits); })));
    }
};

TEST(CGroupedNotifierTest, GroupCollectsBitsAndDeliversThemOnceAtItsEnd)
{
    Notifier notifier;
    GroupedNotifierRecorder first;
    GroupedNotifierRecorder second;
    first.Attach(notifier);
    second.Attach(notifier);

    notifier.Notify(0x10);
    EXPECT_EQ(first.calls, (std::vector<std::uint64_t>{0x10}));
    notifier.Notify(0);  // nothing pending: nobody is called
    EXPECT_EQ(first.calls.size(), 1u);

    // Groups do not nest: the single end flushes everything.
    notifier.BeginGroup();
    notifier.BeginGroup();
    notifier.Notify(0x10);
    notifier.Notify(0x4);
    EXPECT_EQ(first.calls.size(), 1u);
    notifier.EndGroup();
    EXPECT_FALSE(notifier.IsGroupOpen());
    EXPECT_EQ(first.calls, (std::vector<std::uint64_t>{0x10, 0x14}));
    EXPECT_EQ(second.calls, first.calls);

    // An end with nothing pending, also when already closed, calls nobody.
    notifier.BeginGroup();
    notifier.EndGroup();
    notifier.EndGroup();
    EXPECT_EQ(first.calls.size(), 2u);
}

TEST(CGroupedNotifierTest, ObserverNotifyingAgainStartsADeliveryOfItsOwnBits)
{
    Notifier notifier;
    std::vector<std::uint64_t> calls;
    ASSERT_TRUE(notifier.AppendObserver(new Notifier::CCustomisedObserverStdFunction([&](std::uint64_t bits) {
        calls.push_back(bits);
        if (bits == 0x3) {
            notifier.Notify(0x100);
        }
    })));
    notifier.BeginGroup();
    notifier.Notify(0x1);
    notifier.Notify(0x2);
    notifier.EndGroup();
    EXPECT_EQ(calls, (std::vector<std::uint64_t>{0x3, 0x100}));
    EXPECT_EQ(notifier.GetPending(), 0u);
}

}  // namespace
