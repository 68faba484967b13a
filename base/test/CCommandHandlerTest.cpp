#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CActionCommand.h"
#include "CCommandHandler.h"
#include "CReadWriteCommand.h"
#include "ScopedLogCapture.h"

namespace {

std::uint64_t CommandHandlerWord(std::int64_t v) { return static_cast<std::uint64_t>(v); }

// What the callbacks of a completion record saw.
struct Seen
{
    std::vector<std::string> calls;
    EStatus status = 0xFFFF;
    std::uint64_t value = 0xFFFF;
    std::uintptr_t value_a = 0;
    std::uintptr_t value_b = 0;
    std::uintptr_t context = 0;
};

void First(void* user, CCommandJobResult* result, std::uintptr_t a, std::uintptr_t context)
{
    auto* seen = static_cast<Seen*>(user);
    seen->calls.push_back("first");
    seen->status = result->status;
    seen->value = result->value;
    seen->value_a = a;
    seen->context = context;
}

template <int N>
void Further(void* user, CCommandJobResult* result, std::uintptr_t a, std::uintptr_t b, std::uintptr_t context)
{
    auto* seen = static_cast<Seen*>(user);
    seen->calls.push_back(std::to_string(N));
    EXPECT_EQ(result->status, seen->status);
    EXPECT_EQ(a, seen->value_a);
    EXPECT_EQ(context, seen->context);
    seen->value_b = b;
}

CCommandJobCompletion* NewCompletion(Seen& seen)
{
    auto* completion = new CCommandJobCompletion;
    completion->user = &seen;
    completion->value_a = 11;
    completion->value_b = 22;
    completion->first = &First;
    return completion;
}

// A handler with an s32 keyword (id 700, instances 1 and 2) whose getter
// fails with 42 while `fail_reads` is set and whose setter refuses 13 with 43.
class CommandHandlerTest : public ::testing::Test
{
protected:
    struct Owner
    {
        std::int32_t value = 5;
        bool fail_reads = false;
        std::vector<std::uint16_t> requesters;
        CExpected<std::int32_t> Get()
        {
            return fail_reads ? CExpected<std::int32_t>(0, 42) : CExpected<std::int32_t>(value);
        }
        EStatus Set(std::uint16_t requester, std::int32_t v)
        {
            requesters.push_back(requester);
            if (v == 13) {
                return CmdStatus::MotionTaskNeedsActiveTask;
            }
            value = v;
            return 0;
        }
    };

    CommandHandlerTest()
    {
        for (std::uint16_t instance : {1, 2}) {
            auto* cmd = MakeCommand<CReadWriteCommand<std::int32_t>>(
                700, "TEST.JOB#", instance, 0, ATT_GROUPED, 0U, 0, true,
                std::make_shared<CGetCmdDataReturnExpected<Owner, std::int32_t>>(&m_owner, &Owner::Get),
                std::make_shared<CSetCmdDataSourceReturnEStatus<Owner, std::int32_t>>(&m_owner, &Owner::Set),
                std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-100, 100));
            cmd->SetBackgroundWriteNotification([this] { ++m_background_writes; });
            m_handler.RegisterCommand(cmd);
        }
    }

    Owner m_owner;
    int m_background_writes = 0;
    CCommandHandler m_handler;
};

TEST_F(CommandHandlerTest, AFullQueueRefusesThe65thJob)
{
    for (int i = 0; i < 64; ++i) {
        EXPECT_TRUE(m_handler.QueueSetValue(700, 1, nullptr, 0, 0, 1, 1, false)) << i;
    }
    Seen seen;
    auto completion = std::make_unique<CCommandJobCompletion>();
    completion->user = &seen;
    completion->first = &First;
    EXPECT_FALSE(m_handler.QueueSetValue(700, 2, completion.get(), 0, 0, 1, 1, false));
    EXPECT_EQ(m_handler.PendingJobs(), 64U);
    while (m_handler.PendingJobs() > 0) {
        EXPECT_TRUE(m_handler.ProcessJob());
    }
    EXPECT_TRUE(seen.calls.empty());  // the refused job's record was never called
    EXPECT_EQ(m_owner.value, 1);
}

TEST_F(CommandHandlerTest, ReadJobHandsValueOrFailureToEveryCallbackThenDeletesTheRecord)
{
    ScopedLogCapture log;
    Seen seen;
    CCommandJobCompletion* completion = NewCompletion(seen);
    completion->further = {&Further<2>, nullptr, &Further<4>, &Further<5>};
    ASSERT_TRUE(m_handler.QueueGetValue(700, completion, 77, 0, 2));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"first", "2", "4", "5"}));
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.value, 5U);
    EXPECT_EQ(seen.value_a, 11U);
    EXPECT_EQ(seen.value_b, 22U);
    EXPECT_EQ(seen.context, 77U);

    m_owner.fail_reads = true;
    Seen failed;
    ASSERT_TRUE(m_handler.QueueGetValue(700, NewCompletion(failed), 0, 0, 1));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(failed.status, 42);
    EXPECT_EQ(failed.value, 0U);
    EXPECT_TRUE(log.Contains("Failed getting command 700 in background thread with error 42"));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("base/src/CCommandHandler:"), std::string::npos);
    EXPECT_NE(lines[0].find("Warning"), std::string::npos);
}

TEST_F(CommandHandlerTest, WriteJobWritesWithItsRequesterAndAlwaysNotifiesTheBackgroundWrite)
{
    ScopedLogCapture log;
    Seen seen;
    CCommandJobCompletion completion;
    completion.user = &seen;
    completion.first = &First;

    ASSERT_TRUE(m_handler.QueueSetValue(700, CommandHandlerWord(-9), &completion, 3, 0, 1, 7, false));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(m_owner.value, -9);
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.value, 0U);
    EXPECT_EQ(m_background_writes, 1);

    CCommandRequest request;
    request.value = 13;
    request.requester = 9;
    CCommand* second = m_handler.GetCommandInstance(700, 2);
    ASSERT_TRUE(m_handler.QueueSetCommand(second, request, &completion, 4, false));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(seen.status, 43);
    EXPECT_EQ(m_owner.value, -9);
    EXPECT_EQ(m_background_writes, 2);
    EXPECT_EQ(m_owner.requesters, (std::vector<std::uint16_t>{7, 9}));
    EXPECT_TRUE(log.Contains("Failed setting command 700 in background thread with error 43"));

    // Above the limits: refused before the setter.
    ASSERT_TRUE(m_handler.QueueSetValue(700, 101, &completion, 0, 0, 1, 1, false));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(seen.status, CmdStatus::AboveMaximum);
    EXPECT_EQ(m_owner.requesters.size(), 2U);
}

TEST_F(CommandHandlerTest, JobWithItsOwnKeywordRunsItDirectly)
{
    struct Action
    {
        std::vector<std::uint16_t> runs;
        EStatus Run(std::uint16_t requester)
        {
            runs.push_back(requester);
            return 0;
        }
    } action;
    CActionCommand own(0, "", 1, 0,
                       std::make_shared<CSimpleActionCommandDataWithMotionProtection<Action>>(&action, &Action::Run));
    Seen seen;
    CCommandJobCompletion completion;
    completion.user = &seen;
    completion.first = &First;

    CCommandJob write;
    write.kind = CCommandJob::KIND_WRITE;
    write.command = &own;
    write.completion = &completion;
    write.requester = 5;  // not used: the keyword runs for requester 1
    ASSERT_TRUE(m_handler.PostJob(write));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(action.runs, (std::vector<std::uint16_t>{1}));

    CCommandJob read = write;
    read.kind = CCommandJob::KIND_READ;
    ASSERT_TRUE(m_handler.PostJob(read));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(seen.status, CmdStatus::NotReadable);
    EXPECT_EQ(seen.value, 0U);
    EXPECT_EQ(m_background_writes, 0);
}

TEST_F(CommandHandlerTest, WriteJobToAnActionKeywordRunsTheAction)
{
    struct Action
    {
        int runs = 0;
        EStatus Run()
        {
            ++runs;
            return 0;
        }
    } action;
    m_handler.RegisterCommand(MakeCommand<CActionCommand>(
        701, "TEST.ACTION", 1, 0, std::make_shared<CSimpleActionCommandData<Action>>(&action, &Action::Run)));
    ASSERT_TRUE(m_handler.QueueSetValue(701, 0, nullptr, 0, 0, 1, 1, false));
    EXPECT_TRUE(m_handler.ProcessJob());
    EXPECT_EQ(action.runs, 1);
}

TEST_F(CommandHandlerTest, ProcessJobWaitsForAPostFromAnotherThread)
{
    std::thread poster([this] { EXPECT_TRUE(m_handler.QueueSetValue(700, 8, nullptr, 0, 0, 1, 1, false)); });
    EXPECT_TRUE(m_handler.ProcessJob());
    poster.join();
    EXPECT_EQ(m_owner.value, 8);
}

TEST_F(CommandHandlerTest, InvalidJobsAreAssertions)
{
    CCommandJob bad_kind;
    bad_kind.id = 700;
    bad_kind.kind = 2;
    ASSERT_TRUE(m_handler.PostJob(bad_kind));
    EXPECT_THROW(m_handler.ProcessJob(), AssertException);

    ASSERT_TRUE(m_handler.QueueSetValue(700, 1, nullptr, 0, 0, 3, 1, false));
    EXPECT_THROW(m_handler.ProcessJob(), AssertException);
}

TEST(CCommandHandlerTeardownTest, UnprocessedJobsGiveBackTheirRecords)
{
    // LeakSanitizer reports the records if the handler loses them.
    auto handler = std::make_unique<CCommandHandler>();
    Seen seen;
    EXPECT_TRUE(handler->QueueGetValue(1, NewCompletion(seen), 0, 0, 1));
    EXPECT_TRUE(handler->QueueGetValue(1, NewCompletion(seen), 0, 0, 1));
    handler.reset();
    EXPECT_TRUE(seen.calls.empty());
}

TEST(CCommandHandlerBaseTest, DownloadAllowedUntilTheFirstRefusal)
{
    struct Checker : CCommandHandlerBase::DownloadAllowed
    {
        Checker(bool answer, std::vector<int>& log, int n) : m_answer(answer), m_log(log), m_n(n) {}
        bool Check() override
        {
            m_log.push_back(m_n);
            return m_answer;
        }
        bool m_answer;
        std::vector<int>& m_log;
        int m_n;
    };
    std::vector<int> asked;
    CCommandHandler handler;
    EXPECT_TRUE(handler.IsDownloadAllowed());
    handler.AddDownloadAllowed(std::make_unique<Checker>(true, asked, 1));
    EXPECT_TRUE(handler.IsDownloadAllowed());
    handler.AddDownloadAllowed(std::make_unique<Checker>(false, asked, 2));
    handler.AddDownloadAllowed(std::make_unique<Checker>(true, asked, 3));
    asked.clear();
    EXPECT_FALSE(handler.IsDownloadAllowed());
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
}

}  // namespace
