#include <gtest/gtest.h>

#include <string>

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
