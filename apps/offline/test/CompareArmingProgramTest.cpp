// End-to-end: whether a compare setpoint is armed is what CMP#.ARM reads,
// and the writes that check an armed setpoint, the modulo refresh and a
// parameter load's auto-arm ask that same question. A write that leaves an
// armed setpoint invalid answers the arming check's status; one on a
// setpoint that reads not armed answers nothing, before and after a reset,
// and every state the writes accepted loads back through the drive's NV
// files and through the card into a fresh drive without an error.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

using Steps = std::vector<std::pair<std::string, std::string>>;

constexpr const char* NO_WIDTH = "Error: [0131] Compare width has not been set";
constexpr const char* NARROW = "Error: [0122] Modulo range is smaller than the setpoint width.";

class CompareArmingProgramTest : public FreshProgramTest
{
protected:
    void Run(const Steps& steps)
    {
        for (const auto& [line, reply] : steps) {
            EXPECT_EQ(Ask(line), reply) << line;
        }
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// One write that the arming check serves, from a valid setpoint 1 of CMP1
// that the steps before it make.
struct SCheckedWrite
{
    const char* name;
    Steps valid;
    const char* write;
    const char* refused;  // the answer while the setpoint is armed
    bool disarms;         // a modulo change that the setpoint does not pass disarms it
};

TEST_F(CompareArmingProgramTest, WritesAnswerAsArmedOnlyWhatReadsArmedAndAcceptedStatesLoad)
{
    const std::string load_error =
        "(CMP1.REARM) Load Error: [3] Data value is invalid.\r\nError: [0253] NV parameters error";
    const SCheckedWrite writes[] = {
        {"width value", {{"CMP1.WIDTHVAL 1 10", ""}}, "CMP1.WIDTHVAL 1 0", NO_WIDTH, false},
        {"width type to time", {{"CMP1.WIDTHVAL 1 10", ""}}, "CMP1.WIDTHTYPE 1 1", NO_WIDTH, false},
        {"width type to position",
         {{"CMP1.WIDTHTYPE 1 1", ""}, {"CMP1.WIDTHT 1 5", ""}},
         "CMP1.WIDTHTYPE 1 0",
         NO_WIDTH,
         false},
        {"time width", {{"CMP1.WIDTHTYPE 1 1", ""}, {"CMP1.WIDTHT 1 5", ""}}, "CMP1.WIDTHT 1 0", NO_WIDTH, false},
        {"start value",
         {{"CMP1.WIDTHVAL 1 10", ""}, {"CMP1.MODVAL2 1000", ""}, {"CMP1.MODEN 1", ""}},
         "CMP1.STARTVAL 1 5000",
         NARROW,
         false},
        {"modulo on", {{"CMP1.WIDTHVAL 1 2000", ""}, {"CMP1.MODVAL2 1000", ""}}, "CMP1.MODEN 1", NARROW, true},
        {"modulo value 1",
         {{"CMP1.WIDTHVAL 1 2000", ""}, {"CMP1.MODVAL2 5000", ""}, {"CMP1.MODEN 1", ""}},
         "CMP1.MODVAL1 4000",
         NARROW,
         true},
        {"modulo value 2",
         {{"CMP1.WIDTHVAL 1 2000", ""}, {"CMP1.MODVAL2 5000", ""}, {"CMP1.MODEN 1", ""}},
         "CMP1.MODVAL2 1000",
         NARROW,
         true},
    };
    for (int mode = 0; mode <= 2; ++mode) {
        for (int arm = 0; arm <= 1; ++arm) {
            for (const SCheckedWrite& w : writes) {
                SCOPED_TRACE(std::string(w.name) + ", REARM " + std::to_string(mode) + ", ARM " + std::to_string(arm));
                const std::string rearm = std::to_string(mode);
                Run({{"DRV.RSTVAR", ""}, {"CMP1.ARM 1 0", ""}});
                Run(w.valid);
                Run({{"CMP1.REARM 1 " + rearm, ""}, {"CMP1.ARM 1 " + std::to_string(arm), ""},
                     {"CMP1.ARM 1", std::to_string(arm)}});
                // Armed or not, the write stores its value; only an armed
                // setpoint answers the check.
                Run({{w.write, arm == 1 ? w.refused : ""}});
                const bool armed = arm == 1 && !w.disarms;
                const std::string reads = armed ? "1" : "0";
                const std::string answer = armed ? w.refused : "";
                ASSERT_EQ(Ask("CMP1.ARM 1"), reads);
                // The drive's own load keeps the arming; it tells of an armed
                // setpoint it arms again that does not pass, not of one that
                // reads not armed. A fresh drive has none armed.
                Run({{"DRV.NVSAVE", ""}, {"SD.SAVEPARAM", ""},
                     {"DRV.NVLOAD", armed && mode == 2 ? load_error : ""}, {"CMP1.ARM 1", reads},
                     {"CMP1.REARM 1", rearm}, {w.write, answer}});
                Restart();
                Run({{"SD.LOADPARAM", ""}, {"CMP1.ARM 1", "0"}, {"CMP1.REARM 1", rearm}, {w.write, ""}});
            }
        }
    }
}

// A reset keeps the arming as it was and gives the setpoint the default
// width 0: an armed setpoint reads armed and a start write answers the
// check; one that reads not armed is not refused. Both states load back
// without an error, the drive's own load keeping the arming.
TEST_F(CompareArmingProgramTest, AfterAResetAStartWriteAnswersAsTheSetpointReads)
{
    for (int mode = 0; mode <= 2; ++mode) {
        for (int arm = 0; arm <= 1; ++arm) {
            SCOPED_TRACE("REARM 2 then " + std::to_string(mode) + ", ARM " + std::to_string(arm));
            const std::string armed = std::to_string(arm);
            Run({{"DRV.RSTVAR", ""}, {"CMP1.ARM 1 0", ""}, {"CMP1.WIDTHVAL 1 10", ""}, {"CMP1.REARM 1 2", ""},
                 {"CMP1.REARM 1 " + std::to_string(mode), ""}, {"CMP1.ARM 1 " + armed, ""}, {"DRV.RSTVAR", ""},
                 {"CMP1.ARM 1", armed}, {"CMP1.STARTVAL 1 100", arm == 1 ? NO_WIDTH : ""},
                 {"DRV.NVSAVE", ""}, {"SD.SAVEPARAM", ""}, {"DRV.NVLOAD", ""}, {"CMP1.ARM 1", armed},
                 {"CMP1.STARTVAL 1 100", arm == 1 ? NO_WIDTH : ""}});
            Restart();
            Run({{"SD.LOADPARAM", ""}, {"CMP1.ARM 1", "0"}, {"CMP1.STARTVAL 1 100", ""}});
        }
    }
}

}  // namespace
