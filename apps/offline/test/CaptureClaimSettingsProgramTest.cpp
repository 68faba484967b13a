// End-to-end: a motion task's claim on a capture channel and the channel's
// own settings, on the default model. While a registration task holds the
// channel it captures the axis position with continuous re-arm; once the
// claim is released the channel has the source and rearm mode the user gave
// it again. The saves keep those own settings, also while a claim holds, and
// they come back through the drive's NV files and the SD card's parameter
// file, whichever claims the drive held before and the tasks make anew.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

constexpr const char* kSingleShot = "0 (Single Shot)";
constexpr const char* kContinuous = "1 (Continuous)";
constexpr const char* kAutoArm = "2 (Continuous Auto-Arm)";

class CaptureClaimSettingsProgramTest : public FreshProgramTest
{
protected:
    void Run(const std::vector<std::pair<std::string, std::string>>& steps)
    {
        for (const auto& [line, reply] : steps) {
            EXPECT_EQ(Ask(line), reply) << line;
        }
    }
    void ExpectChannel(int channel, const char* source, const char* rearm)
    {
        const std::string prefix = "CAP" + std::to_string(channel);
        EXPECT_EQ(Ask(prefix + ".SOURCE"), source) << prefix;
        EXPECT_EQ(Ask(prefix + ".REARM"), rearm) << prefix;
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

TEST_F(CaptureClaimSettingsProgramTest, ReleasedClaimLeavesTheSettingsTheUserGave)
{
    // A task that is no registration move claims and releases in one write.
    ASSERT_EQ(Ask("AXIS1.MT.CAP 0 1"), "");
    ExpectChannel(1, "1", kSingleShot);
    Run({{"CAP1.SOURCE 2", ""}, {"CAP2.REARM 2", ""}, {"AXIS1.MT.CAP 0 0", ""}, {"AXIS1.MT.CAP 0 1", ""},
         {"AXIS1.MT.CAP 1 2", ""}});
    ExpectChannel(1, "2", kSingleShot);
    ExpectChannel(2, "1", kAutoArm);

    // A registration task holds the channel: axis position, continuous
    // re-arm, the source locked; changing the task's type gives it back.
    Run({{"AXIS1.MT.V 0 100", ""}, {"AXIS1.MT.V 1 100", ""}, {"AXIS1.MT.TYPE 0 3", ""},
         {"CAP1.SOURCE 1", "Error: [0007] Command is read-only."}});
    ExpectChannel(1, "11", kContinuous);
    ASSERT_EQ(Ask("AXIS1.MT.TYPE 0 0"), "");
    ExpectChannel(1, "2", kSingleShot);

    // A rearm mode written while the claim holds stays after it; the claim
    // also ends by taking the channel from the task and by clearing the task.
    Run({{"AXIS1.MT.TYPE 0 3", ""}, {"CAP1.REARM 1", ""}, {"AXIS1.MT.CAP 0 0", ""}});
    ExpectChannel(1, "2", kContinuous);
    Run({{"AXIS1.MT.TYPE 1 3", ""}});
    ExpectChannel(2, "11", kAutoArm);
    Run({{"AXIS1.MT.CLEAR 1", ""}});
    ExpectChannel(2, "1", kAutoArm);
    EXPECT_EQ(Ask("AXIS1.MT.CAP 1"), "0");
}

// How the settings are saved, what the drive holds before they are loaded,
// and how they are loaded.
struct SaveRoute
{
    const char* name;
    const char* save;
    const char* before_load;  // a keyword line, or nullptr to restart the drive
    const char* load;
};

void PrintTo(const SaveRoute& route, std::ostream* out) { *out << route.name; }

class CaptureClaimSaveRouteTest : public CaptureClaimSettingsProgramTest,
                                  public ::testing::WithParamInterface<SaveRoute>
{
};

TEST_P(CaptureClaimSaveRouteTest, SavedSettingsComeBackAfterTheTasksClaimThem)
{
    const SaveRoute& route = GetParam();
    // Tasks 0 and 1 name channels 1 and 2 (neither a registration move);
    // the channels' settings are written after the claims.
    Run({{"AXIS1.MT.V 0 100", ""}, {"AXIS1.MT.V 1 100", ""}, {"AXIS1.MT.CAP 0 1", ""}, {"AXIS1.MT.CAP 1 2", ""},
         {"CAP1.REARM 0", ""}, {"CAP1.SOURCE 2", ""}, {"CAP2.REARM 0", ""}, {"CAP2.SOURCE 2", ""},
         {route.save, ""}});
    if (route.before_load != nullptr) {
        ASSERT_EQ(Ask(route.before_load), "");
    } else {
        Restart();
    }
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0"), "0");
    ExpectChannel(1, "1", kSingleShot);
    ASSERT_EQ(Ask(route.load), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0"), "1");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 1"), "2");
    ExpectChannel(1, "2", kSingleShot);
    ExpectChannel(2, "2", kSingleShot);
    // The loaded tasks still claim their channels.
    ASSERT_EQ(Ask("AXIS1.MT.TYPE 0 3"), "");
    ExpectChannel(1, "11", kContinuous);
}

// A registration task whose velocity is 0 cannot start, and the card keeps
// it as an empty task: it holds no claim, whatever its type and channel,
// and its velocity gives it the claim again. So every save and load leaves
// the channel free, as the card's empty task does.
TEST_P(CaptureClaimSaveRouteTest, EmptyRegistrationTaskHoldsNoClaimThroughEverySave)
{
    const SaveRoute& route = GetParam();
    Run({{"AXIS1.MT.V 5 100", ""}, {"AXIS1.MT.TYPE 5 3", ""}, {"AXIS1.MT.CAP 5 1", ""}});
    ExpectChannel(1, "11", kContinuous);
    Run({{"AXIS1.MT.V 5 0", ""}});
    ExpectChannel(1, "1", kSingleShot);
    Run({{"AXIS1.MT.V 5 100", ""}});
    ExpectChannel(1, "11", kContinuous);
    Run({{"AXIS1.MT.V 5 0", ""}, {"CAP1.SOURCE 2", ""}, {route.save, ""}});
    if (route.before_load != nullptr) {
        ASSERT_EQ(Ask(route.before_load), "");
    } else {
        Restart();
    }
    ASSERT_EQ(Ask(route.load), "");
    ExpectChannel(1, "2", kSingleShot);
    EXPECT_EQ(Ask("CAP1.SOURCE 2"), "");
}

// A save taken while a registration task holds the channel keeps the
// channel's own settings, not the claim's; the reset gives the channel its
// defaults although the claim holds, and a load gives the task its claim
// again and the channel the settings its release gives back.
TEST_P(CaptureClaimSaveRouteTest, SaveUnderAClaimKeepsTheChannelsOwnSettings)
{
    const SaveRoute& route = GetParam();
    Run({{"CAP1.SOURCE 2", ""}, {"CAP1.REARM 0", ""}, {"AXIS1.MT.V 0 100", ""}, {"AXIS1.MT.TYPE 0 3", ""},
         {"AXIS1.MT.CAP 0 1", ""}});
    ExpectChannel(1, "11", kContinuous);
    const std::string listing = Ask("DRV.NVLIST");
    EXPECT_NE(listing.find("\r\nCAP1.REARM 0\r\n"), std::string::npos);
    EXPECT_NE(listing.find("\r\nCAP1.SOURCE 2\r\n"), std::string::npos);
    ASSERT_EQ(Ask(route.save), "");
    if (route.before_load != nullptr) {
        ASSERT_EQ(Ask(route.before_load), "");
    } else {
        Restart();
    }
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0"), "0");
    ExpectChannel(1, "1", kSingleShot);
    ASSERT_EQ(Ask(route.load), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0"), "1");
    ExpectChannel(1, "11", kContinuous);
    EXPECT_EQ(Ask("DRV.NVLIST"), listing);
    ASSERT_EQ(Ask("AXIS1.MT.CAP 0 0"), "");
    ExpectChannel(1, "2", kSingleShot);
}

// The same, with a claim held while the reset runs and while a load runs:
// the file's own claim again, whose lines a text load leaves as they are,
// or another task's.
TEST_F(CaptureClaimSettingsProgramTest, ResetAndLoadUnderAClaimGiveTheChannelItsSettings)
{
    Run({{"CAP1.SOURCE 2", ""}, {"CAP1.REARM 0", ""}, {"AXIS1.MT.V 0 100", ""}, {"AXIS1.MT.TYPE 0 3", ""},
         {"AXIS1.MT.CAP 0 1", ""}, {"AXIS1.MT.V 3 100", ""}, {"DRV.NVSAVE", ""}, {"SD.SAVEPARAM", ""}});
    for (const char* load : {"DRV.NVLOAD", "SD.LOADPARAM"}) {
        for (const char* task : {"0", "3"}) {
            SCOPED_TRACE(std::string(load) + " over a claim of task " + task);
            // Other settings of the channel under the claim.
            Run({{"AXIS1.MT.CAP 0 0", ""}, {"CAP1.SOURCE 1", ""}, {"CAP1.REARM 1", ""},
                 {std::string("AXIS1.MT.TYPE ") + task + " 3", ""}, {std::string("AXIS1.MT.CAP ") + task + " 1", ""}});
            ExpectChannel(1, "11", kContinuous);
            ASSERT_EQ(Ask(load), "");
            EXPECT_EQ(Ask("AXIS1.MT.CAP 0"), "1");
            EXPECT_EQ(Ask("AXIS1.MT.CAP 3"), "0");
            ExpectChannel(1, "11", kContinuous);
            ASSERT_EQ(Ask("AXIS1.MT.TYPE 0 0"), "");
            ExpectChannel(1, "2", kSingleShot);
            ASSERT_EQ(Ask("AXIS1.MT.TYPE 0 3"), "");
        }
    }
    ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0"), "0");
    ExpectChannel(1, "1", kSingleShot);
}

// A reset disarms both channels, as a fresh drive has them, whichever armed
// them (a write, the auto-arm mode); a load, which begins with the reset,
// arms those its auto-arm mode arms, as a fresh drive's load does.
TEST_F(CaptureClaimSettingsProgramTest, AResetDisarmsTheChannelsAndALoadArmsWhatItsModeArms)
{
    const std::vector<std::pair<std::string, std::string>> fresh = {{"CAP1.ARM", "0"}, {"CAP2.ARM", "0"}};
    const std::vector<std::pair<std::string, std::string>> loaded = {{"CAP1.ARM", "0"}, {"CAP2.ARM", "1"}};
    Run(fresh);
    Run({{"CAP2.REARM 2", ""}, {"CAP2.ARM", "1"}, {"CAP1.ARM 1", ""}, {"CAP1.ARM", "1"}, {"DRV.NVSAVE", ""},
         {"SD.SAVEPARAM", ""}, {"DRV.RSTVAR", ""}});
    Run(fresh);
    Run({{"CAP1.ARM 1", ""}, {"DRV.NVLOAD", ""}});
    Run(loaded);
    ASSERT_NO_FATAL_FAILURE(Restart());
    Run(fresh);
    Run({{"SD.LOADPARAM", ""}});
    Run(loaded);
}

// Task 3 holds channel 1; task 5 names it too, with every type, and lets
// go of it in every way a task can: the claim stays task 3's, until task 3
// lets go itself.
TEST_F(CaptureClaimSettingsProgramTest, AnotherTaskLettingGoLeavesTheClaimWithItsHolder)
{
    const std::vector<std::string> ways = {"AXIS1.MT.CAP 5 0", "AXIS1.MT.TYPE 5 0", "AXIS1.MT.CLEAR 5",
                                           "AXIS1.MT.CNTL 5 0"};
    for (int type = 0; type <= 4; ++type) {
        for (const std::string& way : ways) {
            SCOPED_TRACE("type " + std::to_string(type) + ", " + way);
            Run({{"DRV.RSTVAR", ""}, {"AXIS1.MT.V 5 1000", ""}, {"AXIS1.MT.CAP 5 1", ""}, {"AXIS1.MT.V 3 1000", ""},
                 {"AXIS1.MT.TYPE 3 3", ""}, {"AXIS1.MT.CAP 3 1", ""},
                 {"AXIS1.MT.TYPE 5 " + std::to_string(type), ""}});
            ExpectChannel(1, "11", kContinuous);
            Run({{way, ""}, {"AXIS1.MT.V 7 1000", ""}, {"AXIS1.MT.TYPE 7 3", ""},
                 {"AXIS1.MT.CAP 7 1", "Error: [0285] Capture channel is reserved"}});
            ExpectChannel(1, "11", kContinuous);
            EXPECT_EQ(Ask("AXIS1.MT.CAP 3"), "1");
            ASSERT_EQ(Ask("AXIS1.MT.TYPE 3 0"), "");
            ExpectChannel(1, "1", kSingleShot);
        }
    }
}

// Two registration tasks name channel 1; the one that claimed it first lets
// go and the other takes the claim over, so the channel stays claimed while
// one of them names it. The saves keep the tasks and the channel's own
// settings, and each load ends with the claim the file's tasks make: the
// same answers afterwards as before the save.
TEST_F(CaptureClaimSettingsProgramTest, ClaimsComeBackAsTheSavedTasksMakeThem)
{
    struct Route
    {
        const char* save;
        const char* before_load;  // nullptr: nothing; "" restarts the drive
        const char* load;
    };
    const Route routes[] = {{"DRV.NVSAVE", nullptr, "DRV.NVLOAD"},
                            {"DRV.NVSAVE", "DRV.RSTVAR", "DRV.NVLOAD"},
                            {"SD.SAVEPARAM", nullptr, "SD.LOADPARAM"},
                            {"SD.SAVEPARAM", "", "SD.LOADPARAM"}};
    for (const Route& route : routes) {
        SCOPED_TRACE(std::string(route.save) + ", " +
                     (route.before_load == nullptr ? "-" : *route.before_load == 0 ? "fresh drive" : route.before_load) +
                     ", " + route.load);
        // Task 5 (type 1) names channel 1, task 3 holds it; task 9 names
        // channel 2 and claimed it after task 8, which names it too.
        Run({{"DRV.RSTVAR", ""}, {"CAP1.SOURCE 2", ""}, {"AXIS1.MT.V 5 1000", ""}, {"AXIS1.MT.TYPE 5 1", ""},
             {"AXIS1.MT.CAP 5 1", ""}, {"AXIS1.MT.V 3 1000", ""}, {"AXIS1.MT.TYPE 3 3", ""}, {"AXIS1.MT.CAP 3 1", ""},
             {"AXIS1.MT.V 8 1000", ""}, {"AXIS1.MT.CAP 8 2", ""}, {"AXIS1.MT.V 9 1000", ""}, {"AXIS1.MT.TYPE 9 3", ""},
             {"AXIS1.MT.CAP 9 2", ""}, {"AXIS1.MT.TYPE 8 3", ""}, {"AXIS1.MT.V 7 1000", ""}, {"AXIS1.MT.TYPE 7 3", ""},
             {route.save, ""}});
        if (route.before_load != nullptr && *route.before_load == 0) {
            Restart();
        } else if (route.before_load != nullptr) {
            ASSERT_EQ(Ask(route.before_load), "");
        }
        ASSERT_EQ(Ask(route.load), "");
        for (const char* task : {"3", "5", "8", "9"}) {
            EXPECT_EQ(Ask(std::string("AXIS1.MT.CAP ") + task), task[0] < '8' ? "1" : "2") << task;
        }
        ExpectChannel(1, "11", kContinuous);
        ExpectChannel(2, "11", kContinuous);
        Run({{"AXIS1.MT.CAP 7 1", "Error: [0285] Capture channel is reserved"},
             {"AXIS1.MT.CAP 7 2", "Error: [0285] Capture channel is reserved"},
             {"AXIS1.MT.TYPE 5 0", ""}});
        ExpectChannel(1, "11", kContinuous);
        ASSERT_EQ(Ask("AXIS1.MT.TYPE 3 0"), "");
        ExpectChannel(1, "2", kSingleShot);
        ASSERT_EQ(Ask("AXIS1.MT.CAP 8 0"), "");
        ExpectChannel(2, "11", kContinuous);
        ASSERT_EQ(Ask("AXIS1.MT.TYPE 9 0"), "");
        ExpectChannel(2, "1", kSingleShot);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, CaptureClaimSaveRouteTest,
                         ::testing::Values(SaveRoute{"NvFiles", "DRV.NVSAVE", "DRV.RSTVAR", "DRV.NVLOAD"},
                                           SaveRoute{"SdCard", "SD.SAVEPARAM", nullptr, "SD.LOADPARAM"},
                                           SaveRoute{"SdCardAfterReset", "SD.SAVEPARAM", "DRV.RSTVAR",
                                                     "SD.LOADPARAM"}),
                         [](const ::testing::TestParamInfo<SaveRoute>& info) { return std::string(info.param.name); });

}  // namespace
