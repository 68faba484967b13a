// End-to-end: motor data a user enters by hand for an encoder that gives
// none (AXIS1.MOTOR.AUTOSET 1 frees the motor keywords then) comes back
// through the flash (DRV.NVSAVE, DRV.NVLOAD) and through the card
// (SD.SAVEPARAM, SD.LOADPARAM on a fresh drive, whose SFD3 locked the motor
// keywords, and again after DRV.RSTVAR, which locks them with the SFD3), two
// cycles each; the selection of such an encoder alone frees them too. A
// reset or load that begins while a memory holds the motor keywords, and
// frees them itself, leaves the motor values a fresh drive has.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

const std::string HAND_ENTERED_READ_ONLY = "Error: [0007] Command is read-only.";

// A motor keyword written by hand and what it reads afterwards.
struct SHandEnteredValue
{
    std::string write;
    std::string keyword;
    std::string reads;
};

// The settings that leave FB1 without a device with valid motor data, and
// the motor keywords they leave free.
struct SHandEnteredCase
{
    std::vector<std::string> select;
    std::vector<SHandEnteredValue> values;
};

class HandEnteredMotorDataTest : public FreshProgramTest
{
protected:
    void ExpectValues(const SHandEnteredCase& row, const std::string& after)
    {
        for (const SHandEnteredValue& value : row.values) {
            EXPECT_EQ(Ask(value.keyword), value.reads) << after;
        }
        // The axis still sets the dynamic-brake current (AUTOSET 1).
        EXPECT_EQ(Ask("AXIS1.DBILIMIT 1"), HAND_ENTERED_READ_ONLY) << after;
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

TEST_F(HandEnteredMotorDataTest, ComesBackThroughBothSavesForEveryEncoderWithoutMotorData)
{
    const std::vector<SHandEnteredValue> both = {
        {"AXIS1.MOTOR.R 5", "AXIS1.MOTOR.R", "5.000 [Ohm]"},
        {"AXIS1.MOTOR.IDMAX 8.5", "AXIS1.MOTOR.IDMAX", "8.500 [Arms]"},
    };
    // Only an SFD3 is fitted: FB1 finds no device for the other types (the
    // adapter types included).
    std::vector<SHandEnteredCase> cases = {
        // No encoder gives no motor data: every motor value is the user's.
        {{"FB1.SELECT 1"}, both},
        // The SFD3 selected, its connector in its other mode: the peak current
        // is restored in the load's first group, the connector's mode before it.
        {{"X1.MODE 1", "FB1.SELECT 45"},
         {{"AXIS1.MOTOR.IPEAK 122.150", "AXIS1.MOTOR.IPEAK", "122.150 [Arms]"},
          {"AXIS1.MOTOR.IDMAX 8.5", "AXIS1.MOTOR.IDMAX", "8.500 [Arms]"}}},
    };
    for (const char* type : {"46", "110", "111", "112", "120", "121", "130", "131", "132", "133", "134", "136", "140", "141"}) {
        cases.push_back({{std::string("FB1.SELECT ") + type}, both});
    }
    for (const SHandEnteredCase& row : cases) {
        SCOPED_TRACE(row.select.back());
        // The defaults: the SFD3 with its motor data, the motor keywords locked.
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        ASSERT_EQ(Ask("AXIS1.MOTOR.IDMAX 8"), HAND_ENTERED_READ_ONLY);
        for (const std::string& setting : row.select) {
            ASSERT_EQ(Ask(setting), "") << setting;
        }
        ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 1"), "");
        for (const SHandEnteredValue& value : row.values) {
            ASSERT_EQ(Ask(value.write), "") << value.write;
        }
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        for (const char* cycle : {"first", "second"}) {
            EXPECT_EQ(Ask("DRV.NVLOAD"), "") << cycle;
            ExpectValues(row, std::string("DRV.NVLOAD, ") + cycle);
            EXPECT_EQ(Ask("DRV.NVSAVE"), "") << cycle;
        }
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        ExpectValues(row, "SD.LOADPARAM in a fresh drive");
        EXPECT_EQ(Ask("SD.SAVEPARAM"), "");
        // The reset brings the SFD3 back, which locks them again; the card's
        // second file frees them as the fresh drive's did.
        EXPECT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX"), "9.000 [Arms]");
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX 8"), HAND_ENTERED_READ_ONLY);
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        ExpectValues(row, "SD.LOADPARAM after DRV.RSTVAR");
        // Selecting the encoder without motor data frees them by itself.
        EXPECT_EQ(Ask("DRV.RSTVAR"), "");
        for (const std::string& setting : row.select) {
            EXPECT_EQ(Ask(setting), "") << setting;
        }
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX 8"), "");
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX"), "8.000 [Arms]");
        EXPECT_EQ(Ask("AXIS1.DBILIMIT 1"), HAND_ENTERED_READ_ONLY);
    }
}

}  // namespace

// On a model whose drive peak current lies above the motor's, the
// dynamic-brake current the axis sets is the motor's continuous current
// bounded by its peak current: it follows a change of either, in either
// order, and so whatever order a load restores them in (the continuous
// current's line comes before the peak current's).
class HandEnteredPeakCurrentTest : public HandEnteredMotorDataTest
{
protected:
    void BeforeStart() override { ASSERT_EQ(m_program->Command("model=VRX7T-OPE-4V12S-A100-A000"), ""); }

    void ExpectDbiLimit(const std::string& shown, const std::string& after)
    {
        EXPECT_EQ(Ask("AXIS1.MOTOR.IPEAK"), "11.802 [Arms]") << after;
        EXPECT_EQ(Ask("AXIS1.DBILIMIT"), shown + " [Arms]") << after;
        const std::string listing = Ask("DRV.NVLIST");
        EXPECT_NE(listing.find("\r\n#AXIS1.DBILIMIT " + shown + "\r\n"), std::string::npos) << after;
    }
};

TEST_F(HandEnteredPeakCurrentTest, AutomaticDbiLimitFollowsThePeakCurrentLiveAndThroughEveryLoad)
{
    ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 1"), "");
    ASSERT_EQ(Ask("FB1.SELECT 134"), "");
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 2"), "");
    // The continuous current first: the default peak current bounds it.
    ASSERT_EQ(Ask("AXIS1.MOTOR.ICONT 249.550"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "9.000 [Arms]");
    // The peak current afterwards, down and up.
    ASSERT_EQ(Ask("AXIS1.MOTOR.IPEAK 5"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "5.000 [Arms]");
    ASSERT_EQ(Ask("AXIS1.MOTOR.IPEAK 11.802"), "");
    ExpectDbiLimit("11.802", "written");
    // A continuous current below the peak current is the value itself.
    ASSERT_EQ(Ask("AXIS1.MOTOR.ICONT 4"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "4.000 [Arms]");
    ASSERT_EQ(Ask("AXIS1.MOTOR.ICONT 249.550"), "");
    ExpectDbiLimit("11.802", "written again");

    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectDbiLimit("11.802", "DRV.NVLOAD");
    EXPECT_EQ(Ask("DRV.RSTVAR"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectDbiLimit("11.802", "DRV.RSTVAR and DRV.NVLOAD");
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    ExpectDbiLimit("11.802", "SD.LOADPARAM in a fresh drive");
}

namespace {

// A line typed and its answer.
struct SOwnerLine
{
    std::string line;
    std::string answer;
};

// A way to a state in which the user owns motor values, and what they read.
struct SOwnerCase
{
    const char* name;
    std::vector<SOwnerLine> lines;
    std::vector<std::pair<std::string, std::string>> reads;  // keyword, reading
    std::vector<std::string> before_card_load;               // typed over the state before SD.LOADPARAM
    // The answer of that SD.LOADPARAM: the card's line clearing an auto-set
    // flag answers as typed what the memory cannot give.
    std::string card_answer = {};
};

}  // namespace

// Whichever event leaves a motor value to the user (a connector mode, the
// current loop's source, an encoder without motor data, an absent encoder, a
// memory version without the value), the value is writable, listed without
// the comment mark, and comes back through DRV.NVLOAD (after DRV.RSTVAR
// too) and through the card (over the live state, after DRV.RSTVAR and in a
// fresh drive), every answer empty but the card's over a state that set an
// auto-set flag, whose line clearing the flag answers as typed.
class HandEnteredOwnerTest : public HandEnteredMotorDataTest
{
protected:
    void ExpectOwnedByUser(const SOwnerCase& row, const std::string& after)
    {
        const std::string listing = Ask("DRV.NVLIST");
        for (const auto& [keyword, reads] : row.reads) {
            EXPECT_EQ(Ask(keyword), reads) << keyword << ", " << after;
            const std::string value = reads.substr(0, reads.find(" ["));
            EXPECT_NE(listing.find("\r\n" + keyword + " " + value + "\r\n"), std::string::npos)
                << keyword << " listed, " << after;
            EXPECT_EQ(Ask(keyword + " " + value), "") << keyword << " written, " << after;
        }
    }

    void RunOwnerCases(const std::vector<SOwnerCase>& cases)
    {
        for (const SOwnerCase& row : cases) {
            SCOPED_TRACE(row.name);
            ASSERT_EQ(Ask("DRV.RSTVAR"), "");
            for (const SOwnerLine& line : row.lines) {
                ASSERT_EQ(Ask(line.line), line.answer) << line.line;
            }
            ExpectOwnedByUser(row, "typed");
            ASSERT_EQ(Ask("DRV.NVSAVE"), "");
            ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
            EXPECT_EQ(Ask("DRV.NVLOAD"), "");
            ExpectOwnedByUser(row, "DRV.NVLOAD");
            EXPECT_EQ(Ask("DRV.RSTVAR"), "");
            EXPECT_EQ(Ask("DRV.NVLOAD"), "");
            ExpectOwnedByUser(row, "DRV.RSTVAR, DRV.NVLOAD");
            for (const std::string& line : row.before_card_load) {
                EXPECT_EQ(Ask(line), "") << line;
            }
            EXPECT_EQ(Ask("SD.LOADPARAM"), row.card_answer);
            ExpectOwnedByUser(row, "SD.LOADPARAM");
            EXPECT_EQ(Ask("DRV.RSTVAR"), "");
            EXPECT_EQ(Ask("SD.LOADPARAM"), "");
            ExpectOwnedByUser(row, "DRV.RSTVAR, SD.LOADPARAM");
            ASSERT_NO_FATAL_FAILURE(Restart());
            EXPECT_EQ(Ask("SD.LOADPARAM"), "");
            ExpectOwnedByUser(row, "SD.LOADPARAM in a fresh drive");
        }
    }
};

TEST_F(HandEnteredOwnerTest, ValuesTheFeedbackMemoryDoesNotGiveAreTheUsersThroughEveryLoad)
{
    const std::string invalid = "Error: [0003] Data value is invalid.";
    RunOwnerCases({
        // The connector in its other mode: its feedback identifies nothing.
        {"connector mode",
         {{"X1.MODE 1", ""}, {"FB1.SELECT 45", ""}, {"AXIS1.MOTOR.R 5", ""}, {"AXIS1.MOTOR.IPEAK 7", ""},
          {"FB1.SELECT -1", ""}},
         {{"AXIS1.MOTOR.R", "5.000 [Ohm]"}, {"AXIS1.MOTOR.IPEAK", "7.000 [Arms]"}},
         {}},
        {"connector mode with auto-set off",
         {{"AXIS1.MOTOR.AUTOSET 0", ""}, {"X1.MODE 1", ""}, {"AXIS1.MOTOR.AUTOSET 1", ""},
          {"AXIS1.MOTOR.IPEAK 4", ""}},
         {{"AXIS1.MOTOR.IPEAK", "4.000 [Arms]"}},
         {}},
        // The current loop on FB2, which has no motor memory, while FB1's has.
        {"current loop on FB2",
         {{"FB1.SELECT 45", ""}, {"AXIS1.IL.FBSOURCE 2", ""}, {"AXIS1.MOTOR.TYPE 1", ""},
          {"AXIS1.MOTOR.IPEAK 7", ""}, {"AXIS1.MOTOR.ICONT 2", ""}},
         {{"AXIS1.MOTOR.TYPE", "1"}, {"AXIS1.MOTOR.IPEAK", "7.000 [Arms]"}, {"AXIS1.MOTOR.ICONT", "2.000 [Arms]"}},
         {}},
        // No encoder, on FB1 and on FB2 serving the current loop.
        {"no encoder",
         {{"FB1.SELECT 46", ""}, {"AXIS1.MOTOR.R 5", ""}, {"AXIS1.MOTOR.KT 1.2", ""}, {"FB1.SELECT 1", ""},
          {"AXIS1.MOTOR.R 6", ""}},
         {{"AXIS1.MOTOR.R", "6.000 [Ohm]"}, {"AXIS1.MOTOR.KT", "1.200 [Nm/Arms]"}},
         {}},
        {"no encoder with auto-set off first",
         {{"FB1.SELECT 1", ""}, {"AXIS1.MOTOR.AUTOSET 0", ""}, {"AXIS1.MOTOR.KT 1.2", ""},
          {"AXIS1.MOTOR.AUTOSET 1", ""}, {"AXIS1.MOTOR.R 5", ""}},
         {{"AXIS1.MOTOR.R", "5.000 [Ohm]"}, {"AXIS1.MOTOR.KT", "1.200 [Nm/Arms]"}},
         {}},
        {"no encoder on FB2",
         {{"FB2.SELECT 1", ""}, {"AXIS1.IL.FBSOURCE 2", ""}, {"AXIS1.MOTOR.R 5", ""}},
         {{"AXIS1.MOTOR.R", "5.000 [Ohm]"}},
         {}},
        // An auto-set flag cleared while nothing gives the value: answered 3,
        // nothing copied, the value stays the user's.
        {"flag cleared for an absent encoder",
         {{"FB1.SELECT 46", ""}, {"AXIS1.MOTOR.DISAUTOSET 8 1", ""}, {"AXIS1.MOTOR.IPEAK 7", ""},
          {"AXIS1.MOTOR.DISAUTOSET 8 0", invalid}, {"AXIS1.MOTOR.DISAUTOSET 18 1", ""},
          {"AXIS1.MOTOR.POLES 10", ""}, {"AXIS1.MOTOR.DISAUTOSET 18 0", invalid}},
         {{"AXIS1.MOTOR.IPEAK", "7.000 [Arms]"}, {"AXIS1.MOTOR.POLES", "10"}},
         {}},
        {"flag cleared without encoder",
         {{"FB1.SELECT 1", ""}, {"AXIS1.MOTOR.DISAUTOSET 5 1", ""}, {"AXIS1.MOTOR.DISAUTOSET 5 0", invalid},
          {"AXIS1.MOTOR.ICONT 2.7", ""}},
         {{"AXIS1.MOTOR.ICONT", "2.700 [Arms]"}},
         {}},
        // The card clears the flag again over a state that set it.
        {"flag cleared by the card for a loop without memory",
         {{"AXIS1.IL.FBSOURCE 2", ""}, {"AXIS1.MOTOR.BRAKEPOWERLOW 20", ""}, {"AXIS1.MOTOR.TBRAKEAPP 90", ""}},
         {{"AXIS1.MOTOR.BRAKEPOWERLOW", "20.000 [V]"}, {"AXIS1.MOTOR.TBRAKEAPP", "90 [ms]"}},
         {"AXIS1.MOTOR.DISAUTOSET 2 1", "AXIS1.MOTOR.BRAKEPOWERLOW 15", "AXIS1.MOTOR.DISAUTOSET 22 1",
          "AXIS1.MOTOR.TBRAKEAPP 80"},
         "Error: [0003] Data value is invalid."},
    });
}

// FB1 finds a device of type 46 (no SFD3).
class HandEnteredOtherEncoderTest : public HandEnteredOwnerTest
{
protected:
    void BeforeStart() override { ASSERT_EQ(m_program->Command("fb1.identified=46"), ""); }
};

TEST_F(HandEnteredOtherEncoderTest, ValuesEnteredWithTheCurrentLoopOnFb2ComeBack)
{
    RunOwnerCases({
        {"current loop on FB2",
         {{"FB1.SELECT 46", ""}, {"AXIS1.IL.FBSOURCE 2", ""}, {"AXIS1.MOTOR.TYPE 1", ""},
          {"AXIS1.MOTOR.IPEAK 7", ""}, {"AXIS1.MOTOR.ICONT 2", ""}},
         {{"AXIS1.MOTOR.TYPE", "1"}, {"AXIS1.MOTOR.IPEAK", "7.000 [Arms]"}, {"AXIS1.MOTOR.ICONT", "2.000 [Arms]"}},
         {}},
    });
}

// A version-1 motor memory holds no phase: the phase is the user's, and no
// read of the memory changes it.
class HandEnteredVersionOneTest : public HandEnteredOwnerTest
{
protected:
    void BeforeStart() override { ASSERT_EQ(m_program->Command("fb1.memver=0.1"), ""); }
};

TEST_F(HandEnteredVersionOneTest, PhaseIsTheUsersLiveAndThroughEveryLoad)
{
    ASSERT_EQ(Ask("AXIS1.MOTOR.PHASE 194"), "");
    for (const char* line : {"AXIS1.IL.FBSOURCE 1", "FB1.SELECT 45", "AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.AUTOSET 1"}) {
        EXPECT_EQ(Ask(line), "") << line;
        EXPECT_EQ(Ask("AXIS1.MOTOR.PHASE"), "194 [deg]") << line;
    }
    // The memory still owns what version 1 gives.
    EXPECT_EQ(Ask("AXIS1.MOTOR.R 5"), HAND_ENTERED_READ_ONLY);
    RunOwnerCases({
        {"phase", {{"AXIS1.MOTOR.PHASE 194", ""}}, {{"AXIS1.MOTOR.PHASE", "194 [deg]"}}, {}},
    });
}

namespace {

// A motor value the memory's version gives but the memory holds none for:
// its keyword, its auto-set flag, a value the user writes while the value
// is the user's, and what it reads once the memory owns it (its keyword's
// default).
struct SHandEnteredEmptyValue
{
    std::string keyword;
    std::string flag;
    std::string written;
    std::string reads;
};

// How the memory takes such values over from the user.
struct SHandEnteredEmptyCase
{
    const char* name;
    const char* memory_version;      // fb1.memver before the start; empty: the default
    std::vector<std::string> free;   // typed first: the values are the user's
    std::vector<std::string> take;   // typed after the user's writes: the memory owns them
    std::vector<SHandEnteredEmptyValue> values;
};

const std::vector<SHandEnteredEmptyValue> HAND_ENTERED_EMPTY_DELAYS = {
    {"AXIS1.MOTOR.TBRAKEAPP", "22", "599", "75 [ms]"},
    {"AXIS1.MOTOR.TBRAKERLS", "23", "598", "75 [ms]"},
};
const std::vector<SHandEnteredEmptyValue> HAND_ENTERED_EMPTY_THERMAL = {
    {"AXIS1.MOTOR.RTYPE", "21", "1", "0"},
    {"AXIS1.MOTOR.TEMPFAULT", "24", "1700", "2000 [Ohm]"},
};

void PrintTo(const SHandEnteredEmptyCase& row, std::ostream* out) { *out << row.name; }

// The lines of one listing that the other lacks, each way.
std::string HandEnteredListingDifferences(const std::string& expected, const std::string& actual)
{
    const auto lines = [](const std::string& text) {
        std::set<std::string> all;
        std::stringstream stream(text);
        for (std::string line; std::getline(stream, line);) {
            all.insert(line);
        }
        return all;
    };
    const std::set<std::string> expected_lines = lines(expected);
    const std::set<std::string> actual_lines = lines(actual);
    std::string differences;
    for (const std::string& line : expected_lines) {
        if (!actual_lines.contains(line)) {
            differences += "missing: " + line + "\n";
        }
    }
    for (const std::string& line : actual_lines) {
        if (!expected_lines.contains(line)) {
            differences += "extra: " + line + "\n";
        }
    }
    return differences;
}

std::vector<SHandEnteredEmptyValue> HandEnteredEmptyBrake()
{
    std::vector<SHandEnteredEmptyValue> values = HAND_ENTERED_EMPTY_DELAYS;
    values.push_back({"AXIS1.MOTOR.BRAKEPOWERDELAY", "1", "597", "150 [ms]"});
    values.push_back({"AXIS1.MOTOR.BRAKEPOWERLOW", "2", "20", "17.001 [V]"});
    return values;
}

}  // namespace

// A value the memory owns while it holds none for it (the brake's delays and
// power settings of the simulated memory, the thermal sensor of the ideal
// encoder) reads its keyword's default from the moment the memory takes it
// over, locked and listed as a comment, through every load, and the reset
// leaves the drive as a fresh one: nothing the user wrote before survives
// unsaved. Clearing its auto-set flag again answers nothing and gives the
// same.
class HandEnteredEmptyMemoryTest : public HandEnteredMotorDataTest,
                                   public ::testing::WithParamInterface<SHandEnteredEmptyCase>
{
protected:
    void BeforeStart() override
    {
        if (*GetParam().memory_version != '\0') {
            ASSERT_EQ(m_program->Command(std::string("fb1.memver=") + GetParam().memory_version), "");
        }
    }

    void ExpectOwnedEmpty(const std::string& after)
    {
        const std::string listing = Ask("DRV.NVLIST");
        for (const SHandEnteredEmptyValue& value : GetParam().values) {
            EXPECT_EQ(Ask(value.keyword), value.reads) << value.keyword << ", " << after;
            const std::string shown = value.reads.substr(0, value.reads.find(" ["));
            EXPECT_NE(listing.find("\r\n#" + value.keyword + " " + shown + "\r\n"), std::string::npos)
                << value.keyword << " listed, " << after;
            EXPECT_EQ(Ask(value.keyword + " " + value.written), HAND_ENTERED_READ_ONLY) << value.keyword << ", " << after;
        }
    }
};

TEST_P(HandEnteredEmptyMemoryTest, ValueTheMemoryOwnsButHoldsNoneForReadsItsDefaultThroughEveryLoad)
{
    const SHandEnteredEmptyCase& row = GetParam();
    const std::string fresh = Ask("DRV.NVLIST");
    std::vector<std::string> fresh_answers;
    for (const SHandEnteredEmptyValue& value : row.values) {
        fresh_answers.push_back(Ask(value.keyword + " " + value.written));
    }
    for (const std::string& line : row.free) {
        ASSERT_EQ(Ask(line), "") << line;
    }
    for (const SHandEnteredEmptyValue& value : row.values) {
        ASSERT_EQ(Ask(value.keyword + " " + value.written), "") << value.keyword;
    }
    for (const std::string& line : row.take) {
        ASSERT_EQ(Ask(line), "") << line;
    }
    ExpectOwnedEmpty("taken over");
    for (const SHandEnteredEmptyValue& value : row.values) {
        EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET " + value.flag + " 1"), "") << value.keyword;
        EXPECT_EQ(Ask(value.keyword + " " + value.written), "") << value.keyword;
        EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET " + value.flag + " 0"), "") << value.keyword;
    }
    ExpectOwnedEmpty("auto-set flags cleared again");

    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectOwnedEmpty("DRV.NVLOAD");
    EXPECT_EQ(Ask("DRV.RSTVAR"), "");
    EXPECT_EQ(HandEnteredListingDifferences(fresh, Ask("DRV.NVLIST")), "") << "DRV.RSTVAR";
    for (std::size_t i = 0; i < row.values.size(); ++i) {
        EXPECT_EQ(Ask(row.values[i].keyword + " " + row.values[i].written), fresh_answers[i])
            << row.values[i].keyword << " after DRV.RSTVAR";
    }
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectOwnedEmpty("DRV.RSTVAR, DRV.NVLOAD");
    EXPECT_EQ(Ask("DRV.RSTVAR"), "");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    ExpectOwnedEmpty("DRV.RSTVAR, SD.LOADPARAM");
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    ExpectOwnedEmpty("SD.LOADPARAM in a fresh drive");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandEnteredEmptyMemoryTest,
    ::testing::Values(
        // A version-2 memory gives the brake's delays, a version-4 one its
        // power settings too; the simulated memory holds none of them.
        SHandEnteredEmptyCase{"version2", "0.2", {"AXIS1.MOTOR.AUTOSET 0"}, {"AXIS1.MOTOR.AUTOSET 1"}, HAND_ENTERED_EMPTY_DELAYS},
        SHandEnteredEmptyCase{"version4", "", {"AXIS1.MOTOR.AUTOSET 0"}, {"AXIS1.MOTOR.AUTOSET 1"}, HandEnteredEmptyBrake()},
        // The ideal encoder's memory (version 0) gives the version-1 values
        // and holds no thermal sensor, on FB1 and on FB2 serving the
        // current loop.
        SHandEnteredEmptyCase{"ideal", "", {"FB1.SELECT 1"}, {"FB1.SELECT 63"}, HAND_ENTERED_EMPTY_THERMAL},
        SHandEnteredEmptyCase{"ideal_on_fb2", "", {"AXIS1.IL.FBSOURCE 2"}, {"FB2.SELECT 63"}, HAND_ENTERED_EMPTY_THERMAL}),
    [](const ::testing::TestParamInfo<SHandEnteredEmptyCase>& info) { return std::string(info.param.name); });

namespace {

// A state in which the motor memory holds the motor keywords when a reset
// or a load begins, and the feedback selection's reset frees them: the
// ideal encoder's memory while the encoder the reset selects has none that
// is valid, or a memory made invalid while the drive runs (the drive keeps
// what it read until it reads the encoder again).
struct SLockedAtResetCase
{
    const char* name;
    const char* model;                     // empty: the default
    const char* before_start;              // host setting given before "start"; empty: none
    std::vector<std::string> settings;     // host settings given before the lines
    std::vector<std::string> lines;        // typed: the memory locks the motor keywords
    std::vector<std::string> then;         // host settings given after the lines
};

void PrintTo(const SLockedAtResetCase& row, std::ostream* out) { *out << row.name; }

}  // namespace

// One DRV.RSTVAR leaves the drive as a fresh drive in the same host settings
// is, and one DRV.NVLOAD (which begins with the reset) as a fresh drive that
// loads the same saved state is, whatever the motor memory locked when it
// began: typed, and as the only line of a card file.
class LockedAtResetTest : public HandEnteredMotorDataTest,
                          public ::testing::WithParamInterface<SLockedAtResetCase>
{
protected:
    void BeforeStart() override
    {
        if (*GetParam().model != '\0') {
            ASSERT_EQ(m_program->Command(std::string("model=") + GetParam().model), "");
        }
        if (*GetParam().before_start != '\0') {
            ASSERT_EQ(m_program->Command(GetParam().before_start), "");
        }
    }

    void Enter()
    {
        for (const std::string& setting : GetParam().settings) {
            ASSERT_EQ(m_program->Command(setting), "") << setting;
        }
        for (const std::string& line : GetParam().lines) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        for (const std::string& setting : GetParam().then) {
            ASSERT_EQ(m_program->Command(setting), "") << setting;
        }
    }

    std::filesystem::path CardFile() const { return m_sd.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx"; }
};

TEST_P(LockedAtResetTest, OneResetOrLoadGivesAFreshDrivesValues)
{
    ASSERT_NO_FATAL_FAILURE(Enter());
    // The memory's values: not saved, so not the user's.
    EXPECT_EQ(Ask("AXIS1.MOTOR.POLES 6"), HAND_ENTERED_READ_ONLY);
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const std::string saved_card = ScopedSdRoot::Read(CardFile());
    const std::size_t version = saved_card.find("\r\nDRV.NVVER ");
    ASSERT_NE(version, std::string::npos);
    const std::string header = saved_card.substr(0, saved_card.find("\r\n", version + 2) + 2);

    ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    const std::string reset = Ask("DRV.NVLIST");
    ASSERT_NO_FATAL_FAILURE(Enter());
    ASSERT_EQ(Ask("DRV.NVLOAD"), "");
    const std::string loaded = Ask("DRV.NVLIST");
    for (const char* line : {"DRV.RSTVAR", "DRV.NVLOAD"}) {
        ASSERT_NO_FATAL_FAILURE(Enter());
        ScopedSdRoot::Write(CardFile(), header + line + "\r\n");
        EXPECT_EQ(Ask("SD.LOADPARAM"), "") << line;
        EXPECT_EQ(HandEnteredListingDifferences(line == std::string("DRV.RSTVAR") ? reset : loaded, Ask("DRV.NVLIST")),
                  "")
            << "a card file of " << line;
    }

    // A fresh drive in the same host settings (the flash is gone after a
    // stop), and its load of the state saved on the card.
    ASSERT_NO_FATAL_FAILURE(Restart());
    const std::string fresh = Ask("DRV.NVLIST");
    EXPECT_EQ(HandEnteredListingDifferences(fresh, reset), "") << "DRV.RSTVAR";
    EXPECT_EQ(Ask("AXIS1.MOTOR.POLES"), "6");
    EXPECT_EQ(Ask("AXIS1.MOTOR.IPEAK"), "2.000 [Arms]");
    ScopedSdRoot::Write(CardFile(), saved_card);
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(HandEnteredListingDifferences(loaded, Ask("DRV.NVLIST")), "") << "a fresh drive's SD.LOADPARAM";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockedAtResetTest,
    ::testing::Values(
        SLockedAtResetCase{"ideal_fb1", "", "fb1.memver=0.0", {}, {"FB1.SELECT 63"}, {}},
        SLockedAtResetCase{"ideal_fb1_absent_memory", "", "fb1.identified=41", {}, {"FB1.SELECT 63"}, {}},
        SLockedAtResetCase{"ideal_fb2", "", "fb1.memver=0.0", {}, {"FB2.SELECT 63", "AXIS1.IL.FBSOURCE 2"}, {}},
        SLockedAtResetCase{"ideal_fb1_2v03", "VRX7T-OPE-2V03S-A100-0000", "fb1.memver=0.0", {}, {"FB1.SELECT 63"}, {}},
        SLockedAtResetCase{"ideal_fb2_2v03", "VRX7T-OPE-2V03S-A100-0000", "fb1.memver=0.0", {},
                           {"FB2.SELECT 63", "AXIS1.IL.FBSOURCE 2"}, {}},
        SLockedAtResetCase{"invalidated", "", "", {"fb1.memver=0.4"}, {"FB1.SELECT 45"}, {"fb1.memver=0.0"}},
        SLockedAtResetCase{"removed", "", "", {"fb1.identified=45"}, {"FB1.SELECT 45"}, {"fb1.identified=41"}},
        SLockedAtResetCase{"invalidated_2v03", "VRX7T-OPE-2V03S-A100-0000", "", {"fb1.memver=0.4"},
                           {"FB1.SELECT 45"}, {"fb1.memver=0.0"}}),
    [](const ::testing::TestParamInfo<SLockedAtResetCase>& info) { return std::string(info.param.name); });
