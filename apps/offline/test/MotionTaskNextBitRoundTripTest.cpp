// End-to-end: a motion task's next-valid bit (0x10 of its control word) and
// its next task come back through DRV.NVSAVE / DRV.NVLOAD and through
// SD.SAVEPARAM / SD.LOADPARAM (in the same drive and in a fresh one) as the
// drive held them: a control word with the bit set while no next task is
// set keeps the bit, a next task comes back with its bit, and a task the
// load gives no next task loses the one it held before. A user's write of
// no next task still clears the bit.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

class MotionTaskNextBitRoundTripTest : public FreshProgramTest
{
protected:
    void Run(const std::vector<std::pair<std::string, std::string>>& steps)
    {
        for (const auto& [line, reply] : steps) {
            EXPECT_EQ(Ask(line), reply) << line;
        }
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

TEST_F(MotionTaskNextBitRoundTripTest, NextBitAndNextTaskComeBackThroughBothSaves)
{
    struct Route
    {
        const char* save;
        bool fresh_drive;  // the load runs in a restarted drive, else after the changes below
        const char* load;
    };
    const Route routes[] = {{"DRV.NVSAVE", false, "DRV.NVLOAD"},
                            {"SD.SAVEPARAM", false, "SD.LOADPARAM"},
                            {"SD.SAVEPARAM", true, "SD.LOADPARAM"}};
    // Task 3: the bit set with no next task (a cleared task); task 4: the
    // bit and a type with next task 7; task 5: a next task taken away again.
    const std::vector<std::pair<std::string, std::string>> saved = {
        {"AXIS1.MT.CNTL 3", "16"}, {"AXIS1.MT.MTNEXT 3", "-1"}, {"AXIS1.MT.CNTL 4", "21"},
        {"AXIS1.MT.MTNEXT 4", "7"}, {"AXIS1.MT.CNTL 5", "0"},   {"AXIS1.MT.MTNEXT 5", "-1"}};
    for (const Route& route : routes) {
        SCOPED_TRACE(std::string(route.save) + (route.fresh_drive ? ", fresh drive, " : ", ") + route.load);
        Run({{"DRV.RSTVAR", ""},
             {"AXIS1.MT.V 3 1000", ""},
             {"AXIS1.MT.CLEAR 3", ""},
             {"AXIS1.MT.V 3 1000", ""},
             {"AXIS1.MT.CNTL 3 16", ""},
             {"AXIS1.MT.V 4 1000", ""},
             {"AXIS1.MT.CNTL 4 5", ""},
             {"AXIS1.MT.MTNEXT 4 7", ""},
             {"AXIS1.MT.V 5 1000", ""},
             {"AXIS1.MT.MTNEXT 5 6", ""},
             {"AXIS1.MT.MTNEXT 5 -1", ""}});
        Run(saved);
        const std::string listing = Ask("AXIS1.MT.LIST");
        ASSERT_EQ(Ask(route.save), "");
        if (route.fresh_drive) {
            Restart();
        } else {
            // Other next tasks and bits than the saved ones.
            Run({{"AXIS1.MT.CNTL 3 0", ""}, {"AXIS1.MT.MTNEXT 4 -1", ""}, {"AXIS1.MT.MTNEXT 5 9", ""}});
        }
        ASSERT_EQ(Ask(route.load), "");
        Run(saved);
        EXPECT_EQ(Ask("AXIS1.MT.LIST"), listing);
    }

    // A user's write of no next task clears the bit, with or without a next
    // task before.
    Run({{"AXIS1.MT.MTNEXT 3 -1", ""}, {"AXIS1.MT.CNTL 3", "0"}, {"AXIS1.MT.MTNEXT 4 -1", ""},
         {"AXIS1.MT.CNTL 4", "5"}, {"AXIS1.MT.MTNEXT 4", "-1"}});
}

}  // namespace
