#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/wait.h>

#include "AssertException.h"
#include "CSemaphore.h"
#include "CThread.h"
#include "ScopedLogCapture.h"

namespace {

constexpr const char* kReportPrefix = "platform/zynq/zynq_lib/src/offline/CThread_offline:";

void ThrowAssert(void*)
{
    throw AssertException("base/src/CFoo", 12);
}
void ThrowIdAssert(void*)
{
    throw CIdAssertException(5);
}
void ThrowOutOfRange(void*)
{
    throw std::out_of_range("index 7 out of range");
}
void ThrowInt(void*)
{
    throw 42;
}
void ReturnNormally(void* context)
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
}
void WaitForRelease(void* context)
{
    static_cast<vrx::CSemaphore*>(context)->Wait(0);
}

}  // namespace

TEST(CThreadTest, ExceptionsAreReportedAndEndOnlyTheThread)
{
    const struct {
        vrx::CThread::EntryFunction entry;
        const char* name;
        const char* line;
    } cases[] = {
        {ThrowAssert, "worker_a", "28: Info AssertException in thread worker_a: base/src/CFoo:12"},
        {ThrowIdAssert, "worker_b", "28: Info CId Assert in thread worker_b: platform/zynq/zynq_lib/include/CId:5"},
        {ThrowOutOfRange, "worker_c", "33: Info std::exception in thread worker_c: index 7 out of range"},
        {ThrowInt, "worker_d", "38: Info Unknown exception in thread worker_d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture capture;
        vrx::CThread thread;
        thread = vrx::CThread(c.name, c.entry, 8, nullptr, nullptr);
        thread.Join();
        EXPECT_TRUE(thread.IsFailed());
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{std::string(kReportPrefix) + c.line});
    }
}

TEST(CThreadTest, NormalReturnLeavesTheThreadGood)
{
    ScopedLogCapture capture;
    std::atomic<int> runs{0};
    for (const std::int32_t priority : {-3, 0, 29}) {
        SCOPED_TRACE(priority);
        vrx::CThread thread("worker", ReturnNormally, priority, "reserved", &runs);
        thread.Join();
        EXPECT_FALSE(thread.IsFailed());
        EXPECT_FALSE(thread.Joinable());
    }
    EXPECT_EQ(runs.load(), 3);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(CThreadTest, PriorityOf30OrMoreAssertsBeforeAnyThreadRuns)
{
    std::atomic<int> runs{0};
    for (const std::int32_t priority : {30, 1000}) {
        SCOPED_TRACE(priority);
        try {
            vrx::CThread thread("worker", ReturnNormally, priority, nullptr, &runs);
            ADD_FAILURE() << "no assertion";
            thread.Join();
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/src/offline/CThread_offline");
            EXPECT_EQ(e.GetLine(), 63);
        }
    }
    EXPECT_EQ(runs.load(), 0);
}

TEST(CThreadTest, MoveOntoARunningThreadAsserts)
{
    vrx::CSemaphore release("CThreadTest.release", 2);
    vrx::CThread member;
    EXPECT_FALSE(member.IsFailed());
    member = vrx::CThread("first", WaitForRelease, 5, nullptr, &release);
    EXPECT_TRUE(member.Joinable());
    vrx::CThread second("second", WaitForRelease, 5, nullptr, &release);
    try {
        member = std::move(second);
        ADD_FAILURE() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_EQ(e.GetLine(), 85);
    }
    EXPECT_TRUE(second.Joinable());
    release.Post();
    release.Post();
    member.Join();
    second.Join();
    EXPECT_FALSE(member.IsFailed());
}

namespace {

void RaiseSegv(void*)
{
    std::raise(SIGSEGV);
}

[[noreturn]] void CrashInThread()
{
    vrx::CThread thread("crasher", RaiseSegv, 5, nullptr, nullptr);
    thread.Join();
    std::_Exit(0);  // not reached: the fault ends the process
}

}  // namespace

TEST(CThreadDeathTest, FatalSignalNamesTheThreadAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CrashInThread(), [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); },
                "Fatal signal 11 in thread crasher");
}
