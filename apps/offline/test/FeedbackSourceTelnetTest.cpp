// The axes' feedback-source keywords over telnet on a started drive.
#include <gtest/gtest.h>

#include "DescribedTelnetDrive.h"

namespace {

constexpr const char* kFeedbackSourceTelnetOneAxisModel = "VRX7T-OPE-2V03S-A100-0000";
constexpr const char* kFeedbackSourceTelnetTwoAxisModel = "VRX7T-SPE-2V03D-A100-0000";

class FeedbackSourceTelnetTest : public ::testing::Test, protected DescribedTelnetDrive
{
protected:
    void TearDown() override { StopDescribed(); }
};

TEST_F(FeedbackSourceTelnetTest, SourcesStartOnTheirChannelsAndRefuseBadValues)
{
    StartDescribed(kFeedbackSourceTelnetTwoAxisModel);
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE"), "1");
    EXPECT_EQ(Ask("AXIS2.IL.FBSOURCE"), "2");
    EXPECT_EQ(Ask("AXIS1.GEAR.FBSOURCE"), "0");
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE 0"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE 300"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("AXIS1.VL.FBSOURCE 300"), "Error: [0003] Data value is invalid.");
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE 3"), "Error: [0009] Argument is out of data-range.");

    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE 2"), "");
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE"), "2");
    EXPECT_EQ(Ask("AXIS1.VL.FBSOURCE"), "0");
    EXPECT_EQ(Ask("AXIS1.PL.FBSOURCE"), "0");
    EXPECT_EQ(Ask("AXIS1.PL.FBSOURCE 1"), "");
    EXPECT_EQ(Ask("AXIS1.PL.FBSOURCE"), "1");
}

// The one-axis drive still has the board's second channel to choose.
TEST_F(FeedbackSourceTelnetTest, OneAxisDriveOffersTheBoardsChannels)
{
    StartDescribed(kFeedbackSourceTelnetOneAxisModel);
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE 2"), "");
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE"), "2");
    EXPECT_EQ(Ask("AXIS1.VL.FBSOURCE"), "0");
    EXPECT_EQ(Ask("AXIS1.PL.FBSOURCE"), "0");
    EXPECT_EQ(Ask("AXIS1.IL.FBSOURCE 3"), "Error: [0009] Argument is out of data-range.");
}

}  // namespace
