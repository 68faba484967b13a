#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "C500msThreadLowPrio.h"
#include "CFunctionList.h"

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
