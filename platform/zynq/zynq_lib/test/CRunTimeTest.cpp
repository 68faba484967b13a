#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "CRunTime.h"
#include "DataStorage.h"

namespace {

// Keeps the run time in memory and records every store.
class FakeDataStorage : public DataStorage
{
public:
    explicit FakeDataStorage(std::uint32_t run_time) : m_run_time(run_time) {}
    EStatus SetRunTime(std::uint32_t seconds) override
    {
        m_run_time = seconds;
        stored.push_back(seconds);
        return 0;
    }
    EStatus Init(std::uint8_t, std::uint8_t) override { return 0; }
    void Save() override {}
    void WriteValue(std::uint8_t, std::uint64_t) override {}
    CExpected<std::uint64_t> ReadValue(std::uint8_t) override { return CExpected<std::uint64_t>::Failure(3); }
    bool IsValueValid(std::uint8_t) override { return false; }
    void ClearValue(std::uint8_t) override {}
    std::uint32_t GetRunTime() override { return m_run_time; }
    std::uint16_t GetWord() override { return 0; }
    void SetWord(std::uint32_t) override {}

    std::vector<std::uint32_t> stored;

private:
    std::uint32_t m_run_time;
};

}  // namespace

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
