// End-to-end: the safety card the started program builds for the default
// model, its STO keywords, its DRV.INFO block and a reboot request that the
// card accepts without a log line of its own.
#include <gtest/gtest.h>

#include "StartStopCycles.h"

#include <string>

#include "StartedProgramTest.h"

namespace {

using SafetyCardProgramTest = StartedProgramTest;

TEST_F(SafetyCardProgramTest, DefaultModelCarriesThePassThroughCard)
{
    const std::string log = s_program->Command("log");
    EXPECT_NE(log.find("smm_present_pin = 0, smm_present_eds = 0, pt_plus_present_eds = 0, mismatch_fault = 0"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Pass-Through Card"), std::string::npos);

    EXPECT_EQ(Line("AXIS1.SAFE.STO.A"), "0");
    EXPECT_EQ(Line("AXIS1.SAFE.STO.B"), "0");
    EXPECT_EQ(Line("AXIS1.SAFE.STO.A 1"), "Error: [0007] Command is read-only.");
    EXPECT_EQ(Line("AXIS2.SAFE.STO.A"), "Error: [0085] Command was not found.");

    const std::string info = Line("DRV.INFO");
    EXPECT_NE(info.find("\r\nSafety\r\nSafety type           : STO Pass-Through\r\nSafety HW Certified   : "),
              std::string::npos)
        << info;
}

TEST_F(SafetyCardProgramTest, RebootIsAcceptedWithoutASafetyLogLine)
{
    EXPECT_EQ(Line("DRV.REBOOT 1448237122"), "");
    const std::string log = s_program->Command("log");
    EXPECT_EQ(log.find("Unable to reboot the SMM"), std::string::npos);
    EXPECT_EQ(log.find("Safety system is null"), std::string::npos);
}

}  // namespace

namespace {

// Builds and destroys the card twenty times in one process; the sanitizers
// end the program with an error on a leak or a bad access.
TEST(SafetyCardRestartTest, TwentyStartStopCyclesEndCleanly)
{
    ExpectCleanStartStopCycles(20);
}

}  // namespace
