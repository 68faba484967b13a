#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CLogEntry.h"
#include "CLogPublisherThreadOffline.h"
#include "Log.h"
#include "ScopedLogCapture.h"

TEST(CLogPublisherThreadOfflineTest, LevelAboveMaximumStoresNothing)
{
    ScopedLogCapture capture;
    capture.Publisher().SetMaxLevel(2);
    VRX_LOG_AT(12, "base/src/CFoo", Log::Thread, Log::Info, "hello %d", 1);
    EXPECT_TRUE(capture.Lines().empty());
    capture.Publisher().SetMaxLevel(5);
    VRX_LOG_AT(12, "base/src/CFoo", Log::Thread, Log::Info, "hello %d", 1);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "base/src/CFoo:12: Info hello 1");
}

TEST(CLogPublisherThreadOfflineTest, LongMessageIsCutAt1023)
{
    ScopedLogCapture capture;
    const std::string text(3000, 'x');
    VRX_LOG(std::string("p").c_str(), Log::Thread, Log::Error, "%s", text.c_str());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].size(), 1023u);
}

TEST(CLogPublisherThreadOfflineTest, DisabledSourceIsNotEvaluated)
{
    ScopedLogCapture capture;
    int evaluated = 0;
    VRX_LOG("p", Log::ISR, Log::Error, "%d", ++evaluated);
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(CLogPublisherThreadOfflineTest, LinesStayInCallOrder)
{
    ScopedLogCapture capture;
    EXPECT_TRUE(capture.Lines().empty());
    const char* empty = "";
    capture.Publisher().Log(1, "a", Log::Thread, Log::Warning, "first");
    capture.Publisher().Log(2, "b", Log::Fieldbus, Log::Critical, "%s", empty);
    capture.Publisher().SetMaxLevel(9);
    capture.Publisher().Log(3, "c", Log::Thread, 9, "odd level");
    const std::vector<std::string> expected = {"a:1: Warning first", "b:2: Critical ", "c:3: unknown odd level"};
    EXPECT_EQ(capture.Lines(), expected);
    EXPECT_EQ(capture.Lines(), expected);  // listing does not remove lines
}

TEST(CLogPublisherThreadOfflineTest, ReadingSideIsAlwaysEmpty)
{
    CLogPublisherThreadOffline publisher(0, 14, 10, 2);
    CLogPublisher& base = publisher;
    publisher.Log(1, "a", Log::Thread, Log::Error, "x");
    base.BeginRead();
    EXPECT_TRUE(base.IsEmpty());
    EXPECT_EQ(base.LostCount(), 0u);
    EXPECT_STREQ(base.CurrentEntry().GetMessage(), "");
    EXPECT_EQ(publisher.GetAllowedMask(), 14u);
    EXPECT_EQ(publisher.GetEnabledMask(), 10u);
}
