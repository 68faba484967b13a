// A feedback's reset notifier calls each registration's function by role, in
// order, and goes on past an entry with an unknown role.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeedbackResetNotifier.h"
#include "ScopedLogCapture.h"

namespace {

class Recorder : public FeedbackResetNotifier::IResetFunctions
{
public:
    Recorder(std::vector<std::string>& calls, std::string name) : m_calls(calls), m_name(std::move(name)) {}
    void OnCurrentLoopFeedbackReset() override { m_calls.push_back(m_name + " current"); }
    void OnVelocityLoopFeedbackReset() override { m_calls.push_back(m_name + " velocity"); }
    void OnPositionLoopFeedbackReset() override { m_calls.push_back(m_name + " position"); }
    void OnGearFeedbackReset() override { m_calls.push_back(m_name + " gear"); }

private:
    std::vector<std::string>& m_calls;
    std::string m_name;
};

TEST(FeedbackResetNotifierTest, NotifiesByRoleInOrderAndSkipsBadEntries)
{
    ScopedLogCapture log;
    std::vector<std::string> calls;
    Recorder a(calls, "a");
    Recorder b(calls, "b");
    FeedbackResetNotifier::SRegistration entries[] = {{&a, 2}, {nullptr, 0}, {&a, 4}, {&b, 0}, {&b, 1}, {&a, 3}};
    FeedbackResetNotifier notifier;
    for (auto& entry : entries) {
        notifier.Attach(&entry);
    }
    notifier.Attach(&entries[0]);
    EXPECT_EQ(notifier.GetCount(), 6U);
    notifier.Notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"a position", "b current", "b velocity", "a gear"}));
    EXPECT_TRUE(log.Contains("Error Invalid source: 4"));

    calls.clear();
    notifier.Detach(&entries[3]);
    notifier.Notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"a position", "b velocity", "a gear"}));
}

}  // namespace
