// End-to-end: DRV.RSTVAR and DRV.NVLOAD on the default (EtherCAT) model while
// the axis's interpolation method and the fieldbus sample period hold a pair
// whose method default the period rules out (linear interpolation with
// 3000 us): the reset walks to every default in one pass and answers nothing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StartedProgramTest.h"

namespace {

constexpr const char* kMode = "AXIS1.CANOPEN.INTERPOLATEMODE";
constexpr const char* kPeriod = "CANOPEN.SAMPLEPERIOD";

class ResetDependentDefaultsProgramTest : public StartedProgramTest
{
};

TEST_F(ResetDependentDefaultsProgramTest, ResetAndLoadReachEveryValueAndAnswerNothing)
{
    // Written in this order, the pair is taken; with the method's default
    // the period is refused.
    ASSERT_EQ(Line(std::string(kMode) + " 0"), "");
    ASSERT_EQ(Line(std::string(kPeriod) + " 3000"), "");
    EXPECT_EQ(Line(std::string(kMode) + " 1"), "Error: [0003] Data value is invalid.");

    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> steps;  // line, reply
        const char* mode;
        const char* period;
    };
    const std::string set_mode = std::string(kMode) + " 0";
    const std::string set_period = std::string(kPeriod) + " 3000";
    const std::vector<Case> cases = {
        {"reset from the pair", {{set_mode, ""}, {set_period, ""}, {"DRV.RSTVAR", ""}}, "1", "2000 [us]"},
        {"load of the saved pair",
         {{set_mode, ""},
          {set_period, ""},
          {"DRV.NVSAVE", ""},
          {std::string(kPeriod) + " 2000", ""},
          {std::string(kMode) + " 1", ""},
          {"DRV.NVLOAD", ""}},
         "0",
         "3000 [us]"},
        {"load of saved defaults over the pair",
         {{"DRV.RSTVAR", ""}, {"DRV.NVSAVE", ""}, {set_mode, ""}, {set_period, ""}, {"DRV.NVLOAD", ""}},
         "1",
         "2000 [us]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [line, reply] : c.steps) {
            EXPECT_EQ(Line(line), reply) << line;
        }
        EXPECT_EQ(Line(kMode), c.mode);
        EXPECT_EQ(Line(kPeriod), c.period);
    }
}

}  // namespace
