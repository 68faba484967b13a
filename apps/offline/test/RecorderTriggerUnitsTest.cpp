// The recorder's trigger level through the real program when the units of
// its trigger keyword change after the trigger value was written: a unit
// keyword, a motion task's claim on a capture channel, a reset, a load from
// the flash or from the card. The level always stands for the value
// REC.TRIGVAL shows, in the units in force: the level that writing that value
// again gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

class RecorderTriggerUnitsTest : public FreshProgramTest
{
protected:
    std::string Level() { return Ask("DRV.MEM CRecorder.trigger_level"); }

    // The level stands for the value shown (`level`, as writing the value
    // again gives it), and the shown value stays.
    void ExpectLevel(const std::string& value, const std::string& level, const std::string& after)
    {
        SCOPED_TRACE("after " + after);
        EXPECT_EQ(Ask("REC.TRIGVAL").rfind(value + ".", 0), 0U);
        EXPECT_EQ(Level(), level);
        ASSERT_EQ(Ask("REC.TRIGVAL " + value), "");
        EXPECT_EQ(Level(), level) << "written again";
    }

    void Bind(const std::string& keyword, const std::string& value)
    {
        ASSERT_EQ(Ask("REC.TRIGPARAM " + keyword), "");
        ASSERT_EQ(Ask("REC.TRIGVAL " + value), "");
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

struct SUnitsStep
{
    std::vector<std::string> lines;  // each answers nothing
    const char* level;               // the level of the trigger value after them
};

TEST_F(RecorderTriggerUnitsTest, TheLevelFollowsTheUnitsOfTheTriggerKeyword)
{
    const struct
    {
        const char* keyword;
        const char* value;
        const char* level;  // when written
        std::vector<SUnitsStep> steps;
    } cases[] = {
        {"AXIS1.VL.FB", "100", "447392", {{{"AXIS1.UNIT.VROTARY 1"}, "26843546"}, {{"AXIS1.UNIT.VROTARY 0"}, "447392"}}},
        {"AXIS1.PL.FB",
         "1000",
         "65536000",
         {{{"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.PIN 1", "AXIS1.UNIT.POUT 100"}, "429496729600000"},
          {{"AXIS1.UNIT.PROTARY 4"}, "65536000"}}},
        // A registration task (not empty: it has a velocity) claims capture
        // channel 1 (its position then in the axis's 16-bit counts), and
        // lets it go again.
        {"CAP1.P",
         "1000",
         "1000",
         {{{"AXIS1.MT.V 0 100", "AXIS1.MT.CAP 0 1", "AXIS1.MT.TYPE 0 3"}, "65536000"},
          {{"AXIS1.MT.TYPE 0 0"}, "1000"}}},
    };
    for (const auto& [keyword, value, level, steps] : cases) {
        SCOPED_TRACE(keyword);
        ASSERT_NO_FATAL_FAILURE(Bind(keyword, value));
        EXPECT_EQ(Level(), level);
        for (const SUnitsStep& step : steps) {
            for (const std::string& line : step.lines) {
                ASSERT_EQ(Ask(line), "") << line;
            }
            ASSERT_NO_FATAL_FAILURE(ExpectLevel(value, step.level, step.lines.front()));
        }
    }
}

// Units that a reset, the flash and the card change under a trigger value
// already written.
TEST_F(RecorderTriggerUnitsTest, TheLevelFollowsUnitsThatAResetOrALoadGives)
{
    const std::string rpm = "447392";
    const std::string rps = "26843546";
    ASSERT_NO_FATAL_FAILURE(Bind("AXIS1.VL.FB", "100"));
    ASSERT_EQ(Ask("AXIS1.UNIT.VROTARY 1"), "");
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    ASSERT_NO_FATAL_FAILURE(Bind("AXIS1.VL.FB", "100"));
    ASSERT_NO_FATAL_FAILURE(ExpectLevel("100", rpm, "DRV.RSTVAR"));
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ASSERT_NO_FATAL_FAILURE(ExpectLevel("100", rps, "DRV.NVLOAD"));
    ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    ASSERT_NO_FATAL_FAILURE(ExpectLevel("100", rpm, "DRV.RSTVAR"));

    ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(Bind("AXIS1.VL.FB", "100"));
    EXPECT_EQ(Level(), rpm);
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    ASSERT_NO_FATAL_FAILURE(ExpectLevel("100", rps, "a fresh drive's SD.LOADPARAM"));
}

}  // namespace
