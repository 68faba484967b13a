#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CRunTime.h"
#include "FakeDataStorage.h"

TEST(CRunTimeTest, StartTakesTheStoredRunTime)
{
    FakeDataStorage storage(3600);
    CRunTime run_time;
    run_time.Initialize(storage);
    EXPECT_EQ(run_time.GetBootTime(), 3600u);
    EXPECT_EQ(run_time.GetRunTime(), 3600u);
    EXPECT_EQ(CRunTime::FormatDuration(run_time.GetBootTime()), "00d:01h:00m:00s");
    EXPECT_EQ(CRunTime::FormatDuration(run_time.GetRunTime()), "00d:01h:00m:00s");
    EXPECT_EQ(CRunTime::FormatDuration(run_time.GetOnTime()), "00d:00h:00m:00s");
    EXPECT_TRUE(storage.stored.empty());
}

TEST(CRunTimeTest, CountsASecondEverySecondCall)
{
    FakeDataStorage storage(100);
    CRunTime run_time;
    run_time.Initialize(storage);
    const auto before =
        std::chrono::round<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    run_time.OnPeriod();
    const auto after =
        std::chrono::round<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The first call adds the time the platform was up before it.
    const std::uint32_t first = run_time.GetRunTime();
    EXPECT_GE(first, 100u + static_cast<std::uint32_t>(before));
    EXPECT_LE(first, 100u + static_cast<std::uint32_t>(after));
    EXPECT_TRUE(storage.stored.empty());

    for (int i = 0; i < 4; ++i) {
        run_time.OnPeriod();
    }
    EXPECT_EQ(run_time.GetRunTime(), first + 2);
    EXPECT_EQ(storage.stored, (std::vector<std::uint32_t>{first + 1, first + 2}));
    EXPECT_EQ(run_time.GetBootTime(), 100u);
}

TEST(CRunTimeTest, DurationText)
{
    struct Case
    {
        std::uint32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, "00d:00h:00m:00s"},
        {90071 - 10, "01d:01h:01m:01s"},
        {86399, "00d:23h:59m:59s"},
        {0xFFFFFFFFu, "49710d:06h:28m:15s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(CRunTime::FormatDuration(c.seconds), c.text);
    }
}

namespace {

class CRunTimeReply : public CCharBufWithAllocatedBuffer
{
public:
    CRunTimeReply() : CCharBufWithAllocatedBuffer(128) {}
    std::uint8_t ChannelCode() const override { return 0; }
};

}  // namespace

// Boot time 10 s, run time 90071 s, read through the registered keywords.
TEST(CRunTimeTest, RegisteredKeywords)
{
    FakeDataStorage storage(10);
    CRunTime run_time;
    run_time.Initialize(storage);
    *run_time.GetRunTimeAddress() = 90071;
    CCommandList list;
    run_time.RegisterCommands(list);

    struct Case
    {
        const char* name;
        std::uint16_t id;
        const char* text;
    };
    const Case cases[] = {{"DRV.RUNTIME", 306, "01d:01h:01m:11s"},
                          {"DRV.BOOTTIME", 1089, "00d:00h:00m:10s"},
                          {"DRV.ONTIME", 321, "01d:01h:01m:01s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = list.FindCommand(c.name);
        ASSERT_TRUE(found.HasValue());
        CCommand* cmd = found.Value();
        EXPECT_EQ(cmd->GetId(), c.id);
        EXPECT_EQ(cmd->GetInstance(), 1u);
        EXPECT_EQ(cmd->GetFlags(), ATT_NO_RETURN_VALUE);
        CRunTimeReply reply;
        CCommandRequest read;
        read.operation = CmdOperation::Read;
        read.output = &reply;
        EXPECT_EQ(cmd->Execute(read), 0u);
        EXPECT_EQ(reply.GetView(), c.text);
        EXPECT_EQ(list.SetValue(c.id, 5, 0, 1), CmdStatus::ReadOnly);
    }
    EXPECT_EQ(run_time.GetRunTime(), 90071u);

    // The nameless keyword 307 gives the run time as a number.
    const auto seconds = list.GetCommand(307, 1);
    ASSERT_TRUE(seconds.HasValue());
    EXPECT_STREQ(seconds.Value()->GetName(), "");
    EXPECT_EQ(seconds.Value()->GetFlags(), ATT_READONLY | CmdTypeFlags<std::uint32_t>());
    std::uint64_t value = 0;
    EXPECT_EQ(list.GetValue(307, value, 0, 1), 0u);
    EXPECT_EQ(value, 90071u);
    EXPECT_EQ(list.SetValue(307, 5, 0, 1), CmdStatus::ReadOnly);
}
