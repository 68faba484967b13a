// End-to-end: the mechanical type a user gave a feedback channel against its
// motor's kind comes back from every save and load, although the load's
// motor type and feedback start set the channel's mechanics on the way:
// DRV.NVSAVE with DRV.NVLOAD, DRV.RSTVAR then DRV.NVLOAD, and SD.SAVEPARAM
// with a fresh drive's SD.LOADPARAM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

struct SFeedbackMechTypeCase
{
    const char* name;
    std::vector<std::string> lines;  // each answers nothing
    std::string reads;               // FB1.MECHTYPE after the lines and after every load
};

const SFeedbackMechTypeCase FEEDBACK_MECH_TYPE_CASES[] = {
    {"linear type on a rotary motor", {"FB1.MECHTYPE 1"}, "1 (Linear)"},
    {"rotary type on a linear motor",
     {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1", "FB1.MECHTYPE 0"},
     "0 (Rotary)"},
};

class FeedbackMechTypeLoadTest : public FreshProgramTest
{
protected:
    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

TEST_F(FeedbackMechTypeLoadTest, UserMechTypeAgainstTheMotorComesBackFromEverySave)
{
    bool first = true;
    for (const SFeedbackMechTypeCase& c : FEEDBACK_MECH_TYPE_CASES) {
        SCOPED_TRACE(c.name);
        if (!first) {
            ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        }
        first = false;
        for (const std::string& line : c.lines) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        ASSERT_EQ(Ask("FB1.MECHTYPE"), c.reads);
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        EXPECT_EQ(Ask("FB1.MECHTYPE"), c.reads) << "after DRV.NVLOAD";
        EXPECT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Ask("FB1.MECHTYPE"), "0 (Rotary)") << "after DRV.RSTVAR";
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        EXPECT_EQ(Ask("FB1.MECHTYPE"), c.reads) << "after DRV.RSTVAR and DRV.NVLOAD";
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        EXPECT_EQ(Ask("FB1.MECHTYPE"), c.reads) << "after SD.LOADPARAM in a fresh drive";
    }
}

}  // namespace
