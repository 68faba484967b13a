// End-to-end: whether a compare setpoint is armed is what CMP#.ARM reads,
// and the writes that check an armed setpoint and the modulo refresh ask
// that same question. A write that leaves an armed setpoint invalid answers
// the arming check's status; one on a setpoint that reads not armed answers
// nothing. A reset disarms every setpoint, as a fresh drive has them, so the
// writes and loads after it answer as a fresh drive's. A load, of the
// drive's NV files or of a card file in any order of its lines, ends with
// every auto-arm setpoint it wrote armed when its final settings pass the
// arming check and disarmed when not, every armed setpoint whose settings it
// wrote disarmed when they fail the check, without an answer, and every
// other setpoint as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"
#include "SdParameterFile.h"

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

    // Every line answers nothing.
    void Type(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            EXPECT_EQ(Ask(line), "") << line;
        }
    }

    // The replies to `lines`, in order.
    std::vector<std::string> Answers(const std::vector<std::string>& lines)
    {
        std::vector<std::string> answers;
        for (const std::string& line : lines) {
            answers.push_back(Ask(line));
        }
        return answers;
    }

    // The card's file of this drive: its header, then `lines`.
    void WriteCard(const std::vector<std::string>& lines)
    {
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_NO_FATAL_FAILURE(SdParameterFile::ReplaceBody(SdParameterFile::Path(m_sd), lines));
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
                Run({{"DRV.RSTVAR", ""}});
                Run(w.valid);
                Run({{"CMP1.REARM 1 " + rearm, ""}, {"CMP1.ARM 1 " + std::to_string(arm), ""},
                     {"CMP1.ARM 1", std::to_string(arm)}});
                // Armed or not, the write stores its value; only an armed
                // setpoint answers the check.
                Run({{w.write, arm == 1 ? w.refused : ""}});
                const bool armed = arm == 1 && !w.disarms;
                ASSERT_EQ(Ask("CMP1.ARM 1"), armed ? "1" : "0");
                // Every state the writes left fails the check: the drive's
                // own load ends with the setpoint disarmed, as a fresh
                // drive's load of the card does, and neither answers.
                Run({{"DRV.NVSAVE", ""}, {"SD.SAVEPARAM", ""}, {"DRV.NVLOAD", ""}, {"CMP1.ARM 1", "0"},
                     {"CMP1.REARM 1", rearm}, {w.write, ""}});
                Restart();
                Run({{"SD.LOADPARAM", ""}, {"CMP1.ARM 1", "0"}, {"CMP1.REARM 1", rearm}, {w.write, ""}});
            }
        }
    }
}

// A state that DRV.NVSAVE and SD.SAVEPARAM keep, then steps that leave one
// setpoint armed before DRV.RSTVAR.
struct SResetCase
{
    const char* name;
    std::string channel;   // "CMP1"
    std::string setpoint;  // "1"
    std::vector<std::string> saved;
    std::vector<std::string> arming;
    const char* armed_after_load;  // what the setpoint reads after a load of the saved state
};

// After DRV.RSTVAR every write answers as on a fresh drive, and every later
// load of the saved state, from the drive's NV files or from the card,
// answers nothing and leaves the setpoint as a fresh drive's load of the
// card does.
TEST_F(CompareArmingProgramTest, AResetDisarmsSoLaterWritesAndLoadsAnswerAsAFreshDrives)
{
    const SResetCase cases[] = {
        {"auto-arm saved without width, armed by hand",
         "CMP1",
         "1",
         {"CMP1.WIDTHVAL 1 10", "CMP1.REARM 1 2", "CMP1.ARM 1 0", "CMP1.WIDTHVAL 1 0"},
         {"CMP1.WIDTHVAL 1 10", "CMP1.ARM 1 1"},
         "0"},
        {"armed by the auto-arm mode, then single shot",
         "CMP1",
         "1",
         {"CMP1.WIDTHVAL 1 10", "CMP1.REARM 1 2", "CMP1.REARM 1 0"},
         {},
         "0"},
        {"auto-arm that passes", "CMP2", "8", {"CMP2.WIDTHVAL 8 10", "CMP2.REARM 8 2"}, {}, "1"},
        {"continuous within a modulo range, armed by hand",
         "CMP1",
         "1",
         {"CMP1.WIDTHVAL 1 500", "CMP1.MODVAL2 1000", "CMP1.MODEN 1", "CMP1.REARM 1 1"},
         {"CMP1.ARM 1 1"},
         "0"},
    };
    for (const SResetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = [&c](const char* keyword, const std::string& value = "") {
            return c.channel + "." + keyword + " " + c.setpoint + (value.empty() ? "" : " " + value);
        };
        const std::string arm = line("ARM");
        const std::vector<std::string> writes = {
            arm,
            line("REARM"),
            line("WIDTHVAL"),
            line("STARTVAL", "100"),
            line("WIDTHTYPE", "1"),
            line("WIDTHTYPE", "0"),
            c.channel + ".MODEN 1",
            c.channel + ".MODVAL2 1000",
            c.channel + ".MODEN 0",
            line("REARM", "1"),
            arm,
        };
        Restart();
        Type(c.saved);
        Type({"DRV.NVSAVE", "SD.SAVEPARAM"});
        Type(c.arming);
        ASSERT_EQ(Ask(arm), "1");
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        const std::vector<std::string> after_reset = Answers(writes);
        // Each load of the saved state, and each again.
        Run({{"DRV.NVLOAD", ""}, {arm, c.armed_after_load}, {"SD.LOADPARAM", ""}, {arm, c.armed_after_load},
             {"DRV.NVLOAD", ""}, {arm, c.armed_after_load}});

        Restart();
        EXPECT_EQ(after_reset, Answers(writes));
        Run({{"SD.LOADPARAM", ""}, {arm, c.armed_after_load}});
    }
}

// Card files whose lines set setpoint 1 of CMP1 in rearm mode 2, and what it
// reads after any load of them.
struct SAutoArmCard
{
    const char* name;
    std::vector<std::string> lines;
    const char* armed;
};

// Whatever the order of the lines, the load arms the auto-arm setpoint
// whose final settings pass the check and leaves one that does not
// disarmed, with nothing answered, on a fresh drive and on one whose
// setpoint was armed before; both orders load the same listing.
TEST_F(CompareArmingProgramTest, ACardLoadArmsAsTheFinalSettingsAllowInEitherOrder)
{
    const SAutoArmCard cards[] = {
        {"position width", {"CMP1.WIDTHVAL 1 10", "CMP1.REARM 1 2"}, "1"},
        {"time width", {"CMP1.WIDTHTYPE 1 1", "CMP1.WIDTHT 1 5", "CMP1.REARM 1 2"}, "1"},
        {"within a modulo range",
         {"CMP1.WIDTHVAL 1 500", "CMP1.STARTVAL 1 100", "CMP1.MODVAL2 1000", "CMP1.MODEN 1", "CMP1.REARM 1 2"},
         "1"},
        {"wider than the modulo range", {"CMP1.WIDTHVAL 1 2000", "CMP1.MODVAL2 1000", "CMP1.MODEN 1", "CMP1.REARM 1 2"},
         "0"},
        {"no width", {"CMP1.WIDTHVAL 1 0", "CMP1.REARM 1 2"}, "0"},
    };
    for (const SAutoArmCard& card : cards) {
        std::string listing;
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(card.name) + (reversed ? ", reversed" : ""));
            std::vector<std::string> lines = card.lines;
            if (reversed) {
                std::reverse(lines.begin(), lines.end());
            }
            Restart();
            ASSERT_NO_FATAL_FAILURE(WriteCard(lines));
            Run({{"SD.LOADPARAM", ""}, {"CMP1.ARM 1", card.armed}, {"CMP1.REARM 1", "2"}});
            const std::string loaded = Ask("DRV.NVLIST");
            if (reversed) {
                EXPECT_EQ(loaded, listing);
            }
            listing = loaded;
            // The drive's own files keep the state, and a reset in between
            // changes nothing of what they load.
            Run({{"DRV.NVSAVE", ""}, {"DRV.NVLOAD", ""}, {"CMP1.ARM 1", card.armed}, {"DRV.RSTVAR", ""},
                 {"CMP1.ARM 1", "0"}, {"DRV.NVLOAD", ""}, {"CMP1.ARM 1", card.armed}});

            // Armed before the load by a valid auto-arm setting of its own.
            Type({"CMP1.MODEN 0", "CMP1.WIDTHVAL 1 10", "CMP1.WIDTHTYPE 1 0", "CMP1.REARM 1 2"});
            ASSERT_EQ(Ask("CMP1.ARM 1"), "1");
            Run({{"SD.LOADPARAM", ""}, {"CMP1.ARM 1", card.armed}});
        }
    }
}

// A full listing with auto-arm setpoints on both channels, one of which
// fails the check, loads into a fresh drive in its order and reversed as it
// does from the drive's NV files.
TEST_F(CompareArmingProgramTest, AFullListingArmsTheSameInItsOrderAndReversed)
{
    Run({{"CMP1.WIDTHVAL 1 10", ""}, {"CMP1.REARM 1 2", ""}, {"CMP1.REARM 3 2", NO_WIDTH},
         {"CMP2.MODVAL2 5000", ""}, {"CMP2.MODEN 1", ""}, {"CMP2.STARTVAL 4 1000", ""}, {"CMP2.WIDTHVAL 4 100", ""},
         {"CMP2.REARM 4 2", ""}, {"CMP2.WIDTHVAL 6 6000", ""}, {"CMP2.REARM 6 2", NARROW}});
    const Steps armed = {{"CMP1.ARM 1", "1"}, {"CMP1.ARM 3", "0"}, {"CMP2.ARM 4", "1"}, {"CMP2.ARM 6", "0"}};
    Run(armed);
    const std::string listing = Ask("DRV.NVLIST");
    Type({"DRV.NVSAVE", "SD.SAVEPARAM", "DRV.NVLOAD"});
    Run(armed);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "in order");
        if (reversed) {
            ASSERT_NO_FATAL_FAILURE(SdParameterFile::ReverseBeforeRowSwitches(SdParameterFile::Path(m_sd)));
        }
        Restart();
        ASSERT_EQ(Ask("SD.LOADPARAM"), "");
        Run(armed);
        EXPECT_EQ(Ask("DRV.NVLIST"), listing);
    }
}

// Card files compared with typing their lines into a drive given the same
// setup; `settle` is what the load's end does beyond typing.
struct SArmingLoad
{
    const char* name;
    std::vector<std::string> setup;
    std::vector<std::string> card;
    std::vector<std::string> typed;   // what typing the file means (a refused file types nothing)
    std::vector<std::string> settle;  // typed after those
    const char* answer;               // the load's
};

// A load arms and disarms what the file's lines do: a load that applies no
// line changes no arming, a setpoint whose settings the file does not write
// keeps its state (also armed with settings that fail the check), an
// auto-arm line that a later line disarms leaves the setpoint disarmed, and
// an armed setpoint whose settings the file leaves failing the check is
// disarmed without an answer.
TEST_F(CompareArmingProgramTest, ACardLoadArmsWhatItsLinesArmAndNothingElse)
{
    const std::vector<std::string> disarmed_auto_arm = {"CMP1.WIDTHVAL 1 10", "CMP1.REARM 1 2", "CMP1.ARM 1 0"};
    const std::vector<std::string> armed_invalid = {"CMP1.WIDTHVAL 1 10", "CMP1.REARM 1 2", "CMP1.WIDTHVAL 1 0"};
    const std::vector<std::string> armed = {"CMP1.WIDTHVAL 1 10", "CMP1.ARM 1 1"};
    const std::vector<std::string> narrow_modulo = {"CMP1.STARTVAL 1 100", "CMP1.MODVAL1 0", "CMP1.MODVAL2 50",
                                                    "CMP1.MODEN 1"};
    const SArmingLoad cases[] = {
        {"refused version",
         disarmed_auto_arm,
         {"DRV.NVVER 1", "USER.INT1 1"},
         {},
         {},
         "Error: [0290] NV Parameters saved in drive are not compatible with firmware loaded."},
        {"header alone", disarmed_auto_arm, {}, {}, {}, ""},
        {"unknown line", disarmed_auto_arm, {"NO.SUCH 1"}, {"NO.SUCH 1"}, {}, "Error: [0085] Command was not found."},
        {"auto-arm then disarmed", {}, disarmed_auto_arm, disarmed_auto_arm, {}, ""},
        {"untouched armed setpoint that fails the check", armed_invalid, {"USER.INT1 5"}, {"USER.INT1 5"}, {}, ""},
        {"another setpoint's lines",
         armed_invalid,
         {"CMP1.WIDTHVAL 2 10", "CMP1.REARM 2 2"},
         {"CMP1.WIDTHVAL 2 10", "CMP1.REARM 2 2"},
         {},
         ""},
        {"modulo range the armed setpoint fails", armed, narrow_modulo, narrow_modulo, {}, ""},
        {"width the armed setpoint fails", armed, {"CMP1.WIDTHVAL 1 0"}, {"CMP1.WIDTHVAL 1 0"}, {"CMP1.ARM 1 0"}, ""},
    };
    for (const SArmingLoad& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        (void)Answers(c.setup);
        (void)Answers(c.typed);
        Type(c.settle);
        const std::vector<std::string> typed = Answers({"CMP1.ARM", "CMP2.ARM", "DRV.NVLIST"});

        Restart();
        (void)Answers(c.setup);
        ASSERT_NO_FATAL_FAILURE(WriteCard(c.card));
        EXPECT_EQ(Ask("SD.LOADPARAM"), c.answer);
        EXPECT_EQ(Answers({"CMP1.ARM", "CMP2.ARM", "DRV.NVLIST"}), typed);
    }
}

}  // namespace
