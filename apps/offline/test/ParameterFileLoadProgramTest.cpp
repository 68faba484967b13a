// SD.LOADPARAM through the program: the drive's own file with a full-length
// compensation table loads back whole into a fresh drive; each line of a
// card file is applied to the keyword and element the interpreter reads from
// it (aligned columns included), whatever the drive held before, and lines
// above or among the header tags count as lines of the file; a line whose
// keyword the role may not see or write gets the interpreter's own answer,
// whatever its value. A card load writes every line, as typing the file
// does: values that a fresh drive's different value prints the same come
// back, every write's effects happen, the first line that still fails is
// answered whatever else the file holds, and an action line takes effect
// once, where the file puts it. The load reads no keyword whose read does
// something, takes a value again in the units a later line sets, and logs
// each line it refuses once, with the step that refused it. A later line
// wins for the value it writes whichever keyword it goes through; a line
// without a value is the empty text only of a text keyword the listing
// saves, and a read otherwise; an auto-set flag's line answers as typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CCommand.h"
#include "CCommandList.h"
#include "CService.h"
#include "FreshProgramTest.h"
#include "OfflineKeywordSession.h"
#include "OfflineProcess.h"
#include "ScopedSdRoot.h"

namespace {

namespace fs = std::filesystem;

// The lines that make a card file the drive takes: the header tags (a model
// string that the drive information names) and the lines given.
std::string CardFile(const std::string& model, const std::string& lines)
{
    return "# Model: " + model + "\r\n# FW Version: x\r\n" + lines;
}

// The drive model string as DRV.INFO prints it.
std::string ModelOf(const std::string& info)
{
    const std::string label = "\r\nFirmware model        : ";
    const std::size_t at = info.find(label);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + label.size();
    return info.substr(start, info.find("\r\n", start) - start);
}

// Where two long texts first differ (empty when they are the same), so that
// a failure shows the place and not a diff of a megabyte.
std::string FirstDifference(const std::string& actual, const std::string& expected)
{
    if (actual == expected) {
        return {};
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t from = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    return "at byte " + std::to_string(at) + ": \"" + actual.substr(start, 40) + "\" where \"" +
           expected.substr(start, 40) + "\" was expected";
}

// What the drive's log gained since `seen`, which becomes the whole log.
std::string LogGain(OfflineProcess& program, std::string& seen)
{
    std::string log = program.Command("log");
    EXPECT_TRUE(log.starts_with(seen)) << "older log lines were dropped";
    std::string gain = log.starts_with(seen) ? log.substr(seen.size()) : log;
    seen = std::move(log);
    return gain;
}

// The lines of `log` but the load's own: the processor's line for a
// refused line and the card manager's.
std::string WithoutLoadLines(const std::string& log)
{
    std::string kept;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start + 1);
        if (line.find("NvParameters/CProcessor:") == std::string::npos &&
            line.find(" LoadParams failed [") == std::string::npos) {
            kept += line;
        }
        start = end + 1;
    }
    return kept;
}

class ParameterFileLoadProgramTest : public FreshProgramTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FreshProgramTest::SetUp());
        // The drive folder and its drive information, which the load checks.
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        m_model = ModelOf(Ask("DRV.INFO"));
        ASSERT_FALSE(m_model.empty());
    }

    fs::path ParameterFile() const { return m_sd.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx"; }
    void WriteCard(const std::string& text) { ScopedSdRoot::Write(ParameterFile(), text); }

    // Every line answers nothing.
    void Run(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            ASSERT_EQ(Ask(line), "") << line;
        }
    }

    // The card file of the lines, loaded; its answer.
    std::string Load(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        WriteCard(CardFile(m_model, text));
        return Ask("SD.LOADPARAM");
    }

    // How many lines of the drive's log hold `part`.
    std::size_t LogLines(const std::string& part)
    {
        const std::string log = m_program->Command("log");
        std::size_t count = 0;
        for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + part.size())) {
            ++count;
        }
        return count;
    }

    // What a drive shows after some lines: the answer (the load's, or the
    // first error a typed line answers), its listing, the replies to
    // `reads`, what its log gained but for the load's own lines, and its
    // users.
    struct SOutcome
    {
        std::string answer;
        std::string listing;
        std::vector<std::string> reads;
        std::string log;
        std::string users;
    };

    // A fresh drive given `setup` typed (whatever it answers), then `lines`
    // loaded as a card file or typed.
    void Outcome(const std::vector<std::string>& setup, const std::vector<std::string>& lines,
                 const std::vector<std::string>& reads, bool load, SOutcome& outcome)
    {
        ASSERT_NO_FATAL_FAILURE(Restart());
        for (const std::string& line : setup) {
            (void)Ask(line);
        }
        std::string seen = m_program->Command("log");
        if (load) {
            outcome.answer = Load(lines);
        } else {
            for (const std::string& line : lines) {
                const std::string reply = Ask(line);
                if (outcome.answer.empty() && reply.starts_with("Error: [")) {
                    outcome.answer = reply;
                }
            }
        }
        outcome.log = WithoutLoadLines(LogGain(*m_program, seen));
        outcome.listing = Ask("DRV.NVLIST");
        for (const std::string& read : reads) {
            outcome.reads.push_back(Ask(read));
        }
        outcome.users = Ask("DRV.LISTUSERS");
    }

    // The card file of `lines` leaves a fresh drive given `setup` as typing
    // the lines does; the load's answer is returned.
    std::string ExpectLoadsAsTyped(const std::vector<std::string>& setup, const std::vector<std::string>& lines,
                                   std::vector<std::string> reads = {})
    {
        reads.insert(reads.end(), {"CMP1.ARM", "CMP2.ARM"});
        SOutcome typed;
        SOutcome loaded;
        Outcome(setup, lines, reads, false, typed);
        Outcome(setup, lines, reads, true, loaded);
        EXPECT_EQ(loaded.answer, typed.answer);
        EXPECT_EQ(FirstDifference(loaded.listing, typed.listing), "");
        EXPECT_EQ(loaded.reads, typed.reads);
        EXPECT_EQ(loaded.log, typed.log);
        EXPECT_EQ(loaded.users, typed.users);
        return loaded.answer;
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
    std::string m_model;
};

// The value element `index` of the long table holds.
std::int64_t TableValue(std::uint32_t index)
{
    return static_cast<std::int64_t>((index * 7919U) % 20001U) - 10000;
}

// The keyword's own maximum length: the drive's file then holds 65,535
// element lines, which a fresh drive takes back every one.
TEST_F(ParameterFileLoadProgramTest, FullLengthTableSavedOnTheCardLoadsBackWholeIntoAFreshDrive)
{
    constexpr std::uint32_t LENGTH = 65535;
    constexpr std::uint32_t PER_LINE = 100;
    constexpr std::size_t LINES_PER_SEND = 40;
    ASSERT_EQ(Ask("AXIS1.IL.COMPTABLE.DATA.SIZE " + std::to_string(LENGTH)), "");
    // A hundred elements a line, forty lines a send: the telnet channel
    // answers each line with its prompt.
    std::vector<std::string> lines;
    for (std::uint32_t first = 0; first < LENGTH; first += PER_LINE) {
        std::string line = "AXIS1.IL.COMPTABLE.DATA " + std::to_string(first);
        for (std::uint32_t index = first; index < LENGTH && index < first + PER_LINE; ++index) {
            line += " " + std::to_string(TableValue(index));
        }
        lines.push_back(line + "\r\n");
    }
    for (std::size_t at = 0; at < lines.size(); at += LINES_PER_SEND) {
        std::string bytes;
        std::size_t sent = 0;
        for (; sent < LINES_PER_SEND && at + sent < lines.size(); ++sent) {
            bytes += lines[at + sent];
        }
        ASSERT_TRUE(m_client.Send(bytes));
        for (std::size_t reply = 0; reply < sent; ++reply) {
            ASSERT_EQ(m_client.ReadUntil("-->", kReplyTimeout), "\r\n-->") << lines[at + reply];
        }
    }
    std::string expected;
    for (std::uint32_t index = 0; index < LENGTH; ++index) {
        expected += "[" + std::to_string(index) + "] " + std::to_string(TableValue(index)) + "\r\n";
    }
    ASSERT_EQ(FirstDifference(Ask("AXIS1.IL.COMPTABLE.DATA"), expected), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const std::string file = ScopedSdRoot::Read(ParameterFile());
    EXPECT_NE(file.find("\r\nAXIS1.IL.COMPTABLE.DATA 65534 " + std::to_string(TableValue(LENGTH - 1)) + "\r\n"),
              std::string::npos);

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_EQ(Ask("AXIS1.IL.COMPTABLE.DATA.SIZE"), "2");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("AXIS1.IL.COMPTABLE.DATA.SIZE"), std::to_string(LENGTH));
    EXPECT_EQ(FirstDifference(Ask("AXIS1.IL.COMPTABLE.DATA"), expected), "");
}

// Columns aligned with several blanks, and the unit lines after the values
// (as a sorting tool leaves them): every line reaches the element the
// interpreter reads from it, in the units the file sets, exactly as the same
// file with single blanks and as the lines typed on the command line.
TEST_F(ParameterFileLoadProgramTest, AlignedColumnsReachTheirElementsInTheUnitsTheFileSets)
{
    const std::vector<std::pair<std::string, std::string>> values = {
        {"AXIS1.MT.ACC", "1 5000.000"}, {"AXIS1.MT.ACC", "2 1000.000"},  {"AXIS1.MT.DEC", "4 2500.000"},
        {"AXIS1.MT.V", "3 100000.000"}, {"AXIS1.MT.V", "4 90000.000"},   {"AXIS1.MT.CNTL", "5 4"},
    };
    const std::vector<std::string> units = {"AXIS1.UNIT.ACCROTARY 2", "AXIS1.UNIT.VROTARY 2"};
    const std::vector<std::string> reads = {"AXIS1.MT.ACC 1", "AXIS1.MT.ACC 2", "AXIS1.MT.DEC 4",
                                            "AXIS1.MT.V 3",   "AXIS1.MT.V 4",   "AXIS1.MT.CNTL 5"};
    // What the lines give typed on the command line, the units first.
    ASSERT_NO_FATAL_FAILURE(Run(units));
    for (const auto& [name, value] : values) {
        ASSERT_EQ(Ask(name + "   " + value), "") << name;
    }
    std::vector<std::string> typed;
    for (const std::string& read : reads) {
        typed.push_back(Ask(read));
    }
    ASSERT_EQ(typed[0], "4999.638 [deg/s^2]");

    for (const std::string& gap : {std::string(" "), std::string("  "), std::string("   ")}) {
        SCOPED_TRACE("blanks after the keyword: " + std::to_string(gap.size()));
        std::string lines;
        for (const auto& [name, value] : values) {
            // The blanks between the element and the value vary as well.
            std::string spaced = value;
            spaced.replace(spaced.find(' '), 1, gap);
            lines += name + gap + spaced + "\r\n";
        }
        for (const std::string& unit : units) {
            lines += unit + "\r\n";
        }
        WriteCard(CardFile(m_model, lines));
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        for (std::size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(Ask(reads[i]), typed[i]) << reads[i];
        }
    }
}

// An action row's value written by hand into the card's file loads as the
// value written, as typing the line stores it: the nearest stored value that
// reads as it.
TEST_F(ParameterFileLoadProgramTest, HandWrittenActionValuesLoadAsWritten)
{
    const struct
    {
        std::vector<std::string> row;
        std::string line;
        std::string reading;
    } rows[] = {
        {{"ACTION2.TASK 12", "ACTION2.SOURCE 4", "ACTION2.CONDITION 7"}, "ACTION2.CONDITIONVALUE -8356.995",
         "-8356.995000 [rpm]"},
        {{"ACTION3.TASK 12", "ACTION3.SOURCE 15", "ACTION3.CONDITION 7"}, "ACTION3.CONDITIONVALUE 7780.944",
         "7780.944000 [rpm]"},
        {{"ACTION4.TASK 12", "ACTION4.SOURCE 16", "ACTION4.CONDITION 7"}, "ACTION4.CONDITIONVALUE -8356.994",
         "-8356.994000 [rpm]"},
        {{"ACTION5.SOURCE 4", "ACTION5.TASK 8"}, "ACTION5.TASKPARAM -2345.678", "-2345.678000 [rpm]"},
    };
    std::string lines;
    for (const auto& [row, line, reading] : rows) {
        for (const std::string& setting : row) {
            lines += setting + "\r\n";
        }
        lines += line + "\r\n";
    }
    WriteCard(CardFile(m_model, lines));
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    for (const auto& [row, line, reading] : rows) {
        EXPECT_EQ(Ask(line.substr(0, line.find(' '))), reading) << line;
    }
}

// A keyword line above the header tags or between them is a line of the
// file like any other; a version line there is checked before any line is
// applied, as one after the tags is.
TEST_F(ParameterFileLoadProgramTest, LinesAboveAndAmongTheHeaderTagsAreApplied)
{
    WriteCard("USER.INT1 5\r\n# Model: " + m_model + "\r\nAXIS1.NAME Spindle\r\n# FW Version: x\r\nUSER.INT2 6\r\n");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("USER.INT1"), "5");
    EXPECT_EQ(Ask("AXIS1.NAME"), "Spindle");
    EXPECT_EQ(Ask("USER.INT2"), "6");

    const std::string wrong_version =
        "Error: [0290] NV Parameters saved in drive are not compatible with firmware loaded.";
    const std::string files[] = {
        "# Model: " + m_model + "\r\nDRV.NVVER 3\r\n# FW Version: x\r\nUSER.INT1 7\r\n",
        "USER.INT1 7\r\n# Model: " + m_model + "\r\n# FW Version: x\r\nDRV.NVVER 3\r\nUSER.INT2 7\r\n",
        "USER.INT1 7\r\n# Model: " + m_model + "\r\nDRV.NVVER 2\r\n# FW Version: x\r\nUSER.INT2 8\r\n",
    };
    const char* replies[][3] = {
        {wrong_version.c_str(), "5", "6"},
        {wrong_version.c_str(), "5", "6"},
        {"", "7", "8"},
    };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i]);
        WriteCard(files[i]);
        EXPECT_EQ(Ask("SD.LOADPARAM"), replies[i][0]);
        EXPECT_EQ(Ask("USER.INT1"), replies[i][1]);
        EXPECT_EQ(Ask("USER.INT2"), replies[i][2]);
    }
}

// The drive's own file brings a motion task back to what it held at the
// save, whatever the task holds before the load: an empty task (no
// velocity) is listed with its fields' defaults, and the task's own values
// are what its lines are compared with.
TEST_F(ParameterFileLoadProgramTest, EmptyTaskTakesTheFilesValuesWhateverItHeldBefore)
{
    const std::vector<std::string> fields = {"AXIS1.MT.P 5",    "AXIS1.MT.TNEXT 5", "AXIS1.MT.ACC 5",
                                             "AXIS1.MT.DEC 5",  "AXIS1.MT.CNTL 5",  "AXIS1.MT.MTNEXT 5"};
    std::vector<std::string> saved;
    for (const std::string& field : fields) {
        saved.push_back(Ask(field));
    }
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const std::string file = ScopedSdRoot::Read(ParameterFile());
    ASSERT_NE(file.find("\r\nAXIS1.MT.P 5 0.000\r\n"), std::string::npos);
    ASSERT_NE(file.find("\r\nAXIS1.MT.TNEXT 5 0\r\n"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(Run({"AXIS1.MT.P 5 7", "AXIS1.MT.TNEXT 5 20", "AXIS1.MT.ACC 5 500", "AXIS1.MT.DEC 5 600",
                                 "AXIS1.MT.CNTL 5 1", "AXIS1.MT.MTNEXT 5 6"}));
    ASSERT_NE(Ask("AXIS1.MT.P 5"), saved[0]);
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(Ask(fields[i]), saved[i]) << fields[i];
    }
}

// A capture channel claimed by another task when the file is loaded: the
// file's line that releases that task's claim is applied, so the file's own
// claim is made.
TEST_F(ParameterFileLoadProgramTest, FilesClaimIsMadeAfterItsReleaseOfAnotherTasksClaim)
{
    ASSERT_NO_FATAL_FAILURE(Run({"AXIS1.MT.V 5 100", "AXIS1.MT.TYPE 5 3", "AXIS1.MT.CAP 5 1"}));
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    // Task 0 has no velocity: it is listed as empty, claim and all.
    ASSERT_NO_FATAL_FAILURE(Run({"AXIS1.MT.CAP 5 0", "AXIS1.MT.TYPE 0 3", "AXIS1.MT.CAP 0 1"}));
    ASSERT_EQ(Ask("AXIS1.MT.CAP 0"), "1");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 5"), "1");
    EXPECT_EQ(Ask("AXIS1.MT.CAP 0"), "0");
    EXPECT_EQ(Ask("AXIS1.MT.TYPE 0"), "0");
}

// Values a fresh drive holds other ones of, which print the same in coarse
// units: saved on the card, a fresh drive's load brings back what typing
// gave, read in fine units afterwards.
TEST_F(ParameterFileLoadProgramTest, CoarseUnitsKeepSavedValuesThatPrintAsAFreshDrivesDefault)
{
    // Each keyword with a value for coarse and fine rotary units and for
    // coarse and fine linear ones (none: the keyword is left out there).
    const std::vector<std::array<std::string, 5>> values = {
        {"AXIS1.ZEROV", "0", "0", "0", "0"},
        {"AXIS1.SWLS.LIMIT1", "0", "0", "0", "0"},
        {"AXIS1.PL.ERRFTHRESH", "0", "0", "0", "0"},
        {"AXIS1.CS.DEC", "0.002", "12345.678", "5000000.5", ""},
        {"AXIS1.HOME.ACC", "0.002", "2345.678", "6000000.25", ""},
        {"AXIS1.JOG.ACC", "0.002", "3456.789", "7000000.125", ""},
    };
    const std::vector<std::string> coarse_rotary = {"AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.PROTARY 3",
                                                    "AXIS1.UNIT.ACCROTARY 3", "AXIS1.UNIT.PIN 1",
                                                    "AXIS1.UNIT.POUT 100000"};
    const std::vector<std::string> fine_rotary = {"AXIS1.UNIT.VROTARY 0", "AXIS1.UNIT.PROTARY 0",
                                                  "AXIS1.UNIT.ACCROTARY 0"};
    const std::vector<std::string> coarse_linear = {"AXIS1.UNIT.VLINEAR 2", "AXIS1.UNIT.PLINEAR 3",
                                                    "AXIS1.UNIT.ACCLINEAR 2", "AXIS1.UNIT.PIN 1",
                                                    "AXIS1.UNIT.POUT 100000"};
    const std::vector<std::string> fine_linear = {"AXIS1.UNIT.VLINEAR 0", "AXIS1.UNIT.PLINEAR 0",
                                                  "AXIS1.UNIT.ACCLINEAR 0"};
    const std::vector<std::string> linear_motor = {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1"};
    const std::vector<std::string> base = {"AXIS1.UNIT.PIN 1", "AXIS1.UNIT.POUT 1"};
    struct SCase
    {
        const char* name;
        std::vector<std::string> motor;
        std::vector<std::string> units;  // written before the values
        std::vector<std::string> fine;   // the units the readings are compared in
        std::size_t value;               // which of the values above
    };
    const SCase cases[] = {
        {"coarse rotary", {}, coarse_rotary, fine_rotary, 1},
        {"fine rotary", {}, fine_rotary, fine_rotary, 2},
        {"coarse linear", linear_motor, coarse_linear, fine_linear, 3},
        {"fine linear", linear_motor, fine_linear, fine_linear, 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_NO_FATAL_FAILURE(Run(c.motor));
        ASSERT_NO_FATAL_FAILURE(Run(c.units));
        for (const auto& value : values) {
            const std::string line = value[0] + " " + value[c.value];
            ASSERT_EQ(value[c.value].empty() ? "" : Ask(line), "") << line;
        }
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_NO_FATAL_FAILURE(Run(c.fine));
        ASSERT_NO_FATAL_FAILURE(Run(base));
        std::vector<std::string> typed;
        for (const auto& value : values) {
            typed.push_back(Ask(value[0]));
        }

        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        ASSERT_NO_FATAL_FAILURE(Run(c.fine));
        ASSERT_NO_FATAL_FAILURE(Run(base));
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(Ask(values[i][0]), typed[i]) << values[i][0];
        }
    }
}

// Writes whose effect reaches beyond their value, at the value a fresh
// drive holds: the current loop's feedback source and the motor auto-set
// recompute which motor values are locked, so the hand-entered motor values
// after them in the file are taken.
TEST_F(ParameterFileLoadProgramTest, LinesAtTheValueHeldStillHaveTheirWritesEffects)
{
    struct SCase
    {
        std::vector<std::string> typed;
        const char* read;
        const char* value;
    };
    const SCase cases[] = {
        {{"X1.MODE 1", "AXIS1.IL.FBSOURCE 1", "AXIS1.MOTOR.ICONT 2.5"}, "AXIS1.MOTOR.ICONT", "2.500 [Arms]"},
        {{"AXIS1.MOTOR.AUTOSET 0", "X1.MODE 1", "AXIS1.MOTOR.AUTOSET 1", "AXIS1.MOTOR.IPEAK 4"},
         "AXIS1.MOTOR.IPEAK",
         "4.000 [Arms]"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.typed.back());
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_NO_FATAL_FAILURE(Run(c.typed));
        ASSERT_EQ(Ask(c.read), c.value);
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        EXPECT_EQ(Ask(c.read), c.value);
    }
}

// A line whose write is refused but stores its value answers its failure,
// whatever other lines the file holds and in whatever order: other lines
// that change the drive make the load apply the file again, and the value
// the refused line stored must not then count as taken. Each refused line
// comes after the lines that make it fail: no Modbus listening socket is
// open to close, nor a Zel socket; the log folder is named after a drive
// name the card refuses; the compare's modulo boundaries are equal.
TEST_F(ParameterFileLoadProgramTest, RefusedLineThatStoresItsValueIsAnsweredWhateverElseTheFileHolds)
{
    const std::string modulo = "Error: [0132] Compare modulo boundary 1 and 2 have the same value";
    const struct
    {
        std::vector<std::string> lines;
        std::string answer;
        const char* read;
        const char* value;
    } refused_cases[] = {
        {{"ZEL.PORT 3988"}, "Error: [0003] Data value is invalid.", "ZEL.PORT", "3988"},
        {{"MODBUS.EN 0"}, "Error: [0001] Unknown Fault!", "MODBUS.EN", "0"},
        {{"DRV.NAME a/b", "SD.LOGEN 1"}, "Error: [0357] SD Card operation prohibited.", "SD.LOGEN", "1"},
        {{"CMP1.MODVAL2 0", "CMP1.MODEN 1"}, modulo, "CMP1.MODEN", "1"},
        {{"CMP1.MODEN 1", "CMP1.MODVAL2 0"}, modulo, "CMP1.MODVAL2", "0.000 [Counts]"},
    };
    const std::vector<std::vector<std::string>> others = {
        {},
        {"USER.INT1 5"},
        {"AXIS1.PL.KP 5"},
        {"AXIS1.UNIT.PROTARY 2", "USER.INT1 5"},
    };
    for (const auto& refused : refused_cases) {
        std::string refused_lines;
        for (const std::string& line : refused.lines) {
            refused_lines += line + "\r\n";
        }
        for (const std::vector<std::string>& other : others) {
            for (const bool refused_first : {true, false}) {
                std::string lines = refused_first ? refused_lines : "";
                for (const std::string& line : other) {
                    lines += line + "\r\n";
                }
                lines += refused_first ? "" : refused_lines;
                SCOPED_TRACE(lines);
                ASSERT_NO_FATAL_FAILURE(Restart());
                WriteCard(CardFile(m_model, lines));
                EXPECT_EQ(Ask("SD.LOADPARAM"), refused.answer);
                EXPECT_EQ(Ask(refused.read), refused.value);
            }
        }
    }
}

// A write that fails at what it does answers its failure from a card as
// typed, also where its keyword held the line's value already (the drive was
// left so by a typed write that failed the same way): only a refusal of the
// value itself counts as applied where the keyword holds the value. A
// disabled Modbus server is disabled: the same write answers nothing.
TEST_F(ParameterFileLoadProgramTest, FailedWriteAtTheValueHeldIsAnsweredAsTyped)
{
    const struct
    {
        std::vector<std::pair<std::string, std::string>> typed;  // line and its reply
        std::vector<std::string> card;
        std::string answer;
    } cases[] = {
        {{{"DRV.NAME a/b", ""}, {"SD.LOGEN 1", "Error: [0357] SD Card operation prohibited."}, {"DRV.NAME no-name", ""}},
         {"DRV.NAME a/b", "SD.LOGEN 1"},
         "Error: [0357] SD Card operation prohibited."},
        {{{"CMP1.MODVAL2 0", ""}, {"CMP1.MODEN 1", "Error: [0132] Compare modulo boundary 1 and 2 have the same value"}},
         {"CMP1.MODEN 1"},
         "Error: [0132] Compare modulo boundary 1 and 2 have the same value"},
        {{{"MODBUS.EN 0", "Error: [0001] Unknown Fault!"}}, {"MODBUS.EN 0"}, ""},
    };
    for (const auto& c : cases) {
        for (const bool other : {false, true}) {
            std::string lines = other ? "USER.INT1 5\r\n" : "";
            for (const std::string& line : c.card) {
                lines += line + "\r\n";
            }
            SCOPED_TRACE(lines);
            ASSERT_NO_FATAL_FAILURE(Restart());
            for (const auto& [line, reply] : c.typed) {
                ASSERT_EQ(Ask(line), reply) << line;
            }
            WriteCard(CardFile(m_model, lines));
            EXPECT_EQ(Ask("SD.LOADPARAM"), c.answer);
            EXPECT_EQ(Ask(c.card.back()), c.answer);
        }
    }
}

// SD.LOGEN 1 under a drive name the card refuses keeps the flag set and
// answers its failure each time it is typed, until the log file starts:
// nothing answers success while no log is saved (a card's line, see above).
TEST_F(ParameterFileLoadProgramTest, LogEnableAnswersItsFailureUntilTheLogStarts)
{
    const std::string prohibited = "Error: [0357] SD Card operation prohibited.";
    const fs::path drives = m_sd.Root() / "vrx7t_drives";
    ASSERT_EQ(Ask("DRV.NAME a/b"), "");
    EXPECT_EQ(Ask("SD.LOGEN 1"), prohibited);
    EXPECT_EQ(Ask("SD.LOGEN"), "1");
    EXPECT_EQ(Ask("SD.LOGEN 1"), prohibited);
    EXPECT_EQ(Ask("SD.LOGEN"), "1");
    EXPECT_FALSE(fs::exists(drives / "a"));
    EXPECT_FALSE(fs::exists(drives / "no-name" / "log_files"));

    // Under a name the card takes, the same write starts the log.
    ASSERT_EQ(Ask("DRV.NAME no-name"), "");
    EXPECT_EQ(Ask("SD.LOGEN 1"), "");
    ASSERT_TRUE(fs::is_directory(drives / "no-name" / "log_files"));
    std::vector<std::string> logs;
    for (const fs::directory_entry& entry : fs::directory_iterator(drives / "no-name" / "log_files")) {
        logs.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(logs.size(), 1U);
    EXPECT_TRUE(logs[0].starts_with("log_") && logs[0].ends_with(".txt~")) << logs[0];
    EXPECT_EQ(Ask("SD.LOGEN 1"), "");
}

// Action lines inside a file take effect where the file puts it, and leave
// the load's rules in force for the lines after them: a reset or an NV load
// after the version line, and a map reset after map lines.
TEST_F(ParameterFileLoadProgramTest, ActionLinesTakeEffectWhereTheFilePutsThem)
{
    const std::vector<std::string> settings = {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.WS.IMAX 6",
                                               "AXIS1.SENSORLESS.RPMSTART 250", "AXIS1.MOTOR.IPEAK 3",
                                               "AXIS1.MOTOR.VMAX 200"};
    const std::vector<std::string> reads = {"AXIS1.WS.IMAX", "AXIS1.SENSORLESS.RPMSTART", "AXIS1.MOTOR.IPEAK",
                                            "AXIS1.MOTOR.VMAX"};
    ASSERT_NO_FATAL_FAILURE(Run(settings));
    std::vector<std::string> saved;
    for (const std::string& read : reads) {
        saved.push_back(Ask(read));
    }
    ASSERT_EQ(saved[0], "6.000 [Arms]");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const std::string file = ScopedSdRoot::Read(ParameterFile());
    const std::string version = "\r\nDRV.NVVER ";
    const std::size_t at = file.find(version);
    ASSERT_NE(at, std::string::npos);
    const std::size_t after_version = file.find("\r\n", at + version.size()) + 2;
    for (const char* action : {"DRV.RSTVAR", "DRV.NVLOAD"}) {
        SCOPED_TRACE(action);
        WriteCard(file.substr(0, after_version) + action + "\r\n" + file.substr(after_version));
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        for (std::size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(Ask(reads[i]), saved[i]) << reads[i];
        }
    }

    // The map lines typed, then the reset: the default map.
    const std::vector<std::string> map_lines = {"MODBUS.MAP 40013 AXIS1.VL.FB", "MODBUS.MAP 40001 AXIS1.VL.CMD",
                                                "MODBUS.RSTMAP"};
    ASSERT_NO_FATAL_FAILURE(Restart());
    const std::string fresh_40001 = Ask("MODBUS.MAP 40001");
    const std::string fresh_40013 = Ask("MODBUS.MAP 40013");
    ASSERT_NO_FATAL_FAILURE(Run(map_lines));
    ASSERT_EQ(Ask("MODBUS.MAP 40001"), fresh_40001);
    ASSERT_EQ(Ask("MODBUS.MAP 40013"), fresh_40013);
    std::string lines;
    for (const std::string& line : map_lines) {
        lines += line + "\r\n";
    }
    WriteCard(CardFile(m_model, lines));
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("MODBUS.MAP 40001"), fresh_40001);
    EXPECT_EQ(Ask("MODBUS.MAP 40013"), fresh_40013);
}

// An action or information line runs once, where the file puts it, and
// answers once, as typing the lines does: a save keeps what the lines before
// it set and nothing after, a reset resets what they set, and a login, a
// password change, a user added or a file deleted happen once.
TEST_F(ParameterFileLoadProgramTest, ActionAndInformationLinesRunOnceWhereTheFilePutsThem)
{
    const fs::path old_file = ParameterFile().parent_path() / "old.txt";
    const struct
    {
        std::vector<std::string> lines;
        std::vector<std::string> then;                            // typed after the lines, each answering nothing
        std::vector<std::pair<std::string, std::string>> reads;  // typed after those, and the reply
        std::vector<std::string> card;                           // lines the card's parameter file then holds
    } cases[] = {
        {{"USER.INT1 5", "DRV.NVSAVE", "USER.INT2 6", "USER.INT3 7"},
         {"DRV.RSTVAR", "DRV.NVLOAD"},
         {{"USER.INT1", "5"}, {"USER.INT2", "0"}, {"USER.INT3", "0"}},
         {}},
        {{"USER.INT1 5", "DRV.RSTVAR", "USER.INT2 6"}, {}, {{"USER.INT1", "0"}, {"USER.INT2", "6"}}, {}},
        {{"USER.INT1 5", "SD.SAVEPARAM", "USER.INT2 6"},
         {},
         {{"USER.INT2", "6"}},
         {"\r\nUSER.INT1 5\r\n", "\r\nUSER.INT2 0\r\n"}},
        {{"DRV.LOGIN admin 0-0000-00000", "DRV.SETUSERPWD admin newpass123", "USER.INT1 5"},
         {"DRV.LOGOUT", "DRV.LOGIN admin newpass123"},
         {{"USER.INT1", "5"}, {"DRV.LISTUSERS", "admin"}},
         {}},
        {{"DRV.LOGIN admin 0-0000-00000", "DRV.ADDUSER user_one password123"},
         {},
         {{"DRV.LISTUSERS", "admin\r\nuser_one"}},
         {}},
        {{"USER.INT1 5", "SD.DELETEFILE vrx7t_drives/no-name/old.txt"}, {}, {{"USER.INT1", "5"}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines[1]);
        const auto check = [&](const char* how) {
            SCOPED_TRACE(how);
            ASSERT_NO_FATAL_FAILURE(Run(c.then));
            for (const auto& [read, reply] : c.reads) {
                EXPECT_EQ(Ask(read), reply) << read;
            }
            const std::string card = ScopedSdRoot::Read(ParameterFile());
            for (const std::string& line : c.card) {
                EXPECT_NE(card.find(line), std::string::npos) << line;
            }
            EXPECT_EQ(fs::exists(old_file), !c.lines[1].starts_with("SD.DELETEFILE"));
        };
        ASSERT_NO_FATAL_FAILURE(Restart());
        ScopedSdRoot::Write(old_file, "old");
        ASSERT_NO_FATAL_FAILURE(Run(c.lines));
        check("typed");
        ASSERT_NO_FATAL_FAILURE(Restart());
        ScopedSdRoot::Write(old_file, "old");
        EXPECT_EQ(Load(c.lines), "");
        check("loaded");
    }
}

// The load reads no keyword in a way that does something. An answer to the
// Maintainer challenge loaded from a card draws no code, so it never counts
// toward the challenges' lock however often the file is loaded, and a
// typed answer then still finds none drawn; the views of a motion task's
// control word log nothing for a control word they do not show, as typed.
// A line the load processes marks a keyword hidden until its first access as
// accessed, refused or not, as the typed line does.
TEST_F(ParameterFileLoadProgramTest, TheLoadReadsNoKeywordWhoseReadDoesSomething)
{
    const std::string no_challenge = "Security: User [none] asked for Root role without challenge state";
    // An answer logs that no challenge is drawn, as typed. The line without
    // one is a read, as typed: it draws a code and logs nothing, and the
    // typed answer then answers that code (wrongly).
    const struct
    {
        const char* line;
        std::size_t asked_per_load;
        bool drawn;
    } answers[] = {{"DRV.PWDROOT AB12", 1, false}, {"DRV.PWDROOT", 0, true}};
    for (const auto& [line, asked_per_load, drawn] : answers) {
        SCOPED_TRACE(line);
        ASSERT_NO_FATAL_FAILURE(Restart());
        const std::size_t asked = LogLines(no_challenge);
        const std::size_t failed = LogLines("times to assume Root role");
        for (int load = 0; load < 4; ++load) {
            EXPECT_EQ(Load({line}), "");
        }
        EXPECT_EQ(LogLines(no_challenge), asked + 4 * asked_per_load);
        EXPECT_EQ(Ask("DRV.PWDROOT AB12"), "");
        EXPECT_EQ(LogLines(no_challenge), asked + 4 * asked_per_load + (drawn ? 0 : 1));
        EXPECT_EQ(LogLines("times to assume Root role"), failed + (drawn ? 1 : 0));
        EXPECT_EQ(LogLines("challenges locked"), 0U);
    }

    const std::vector<std::vector<std::string>> views = {
        {"AXIS1.MT.CNTL 0 64", "AXIS1.MT.TRANSITION 0 1"},
        {"AXIS1.MT.CNTL 0 2", "AXIS1.MT.TYPE 0 1"},
    };
    for (const std::vector<std::string>& lines : views) {
        SCOPED_TRACE(lines[0]);
        ASSERT_NO_FATAL_FAILURE(Restart());
        const std::size_t logged = LogLines("Bad MotionTask ControlWord");
        ASSERT_NO_FATAL_FAILURE(Run(lines));
        ASSERT_EQ(LogLines("Bad MotionTask ControlWord"), logged);
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Load(lines), "");
        EXPECT_EQ(LogLines("Bad MotionTask ControlWord"), logged);
    }

    const std::string hidden = "AXIS1.MOTOR.HCTEMPTHRESH 10";
    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_EQ(Ask("DRV.NVLIST").find("\r\nAXIS1.MOTOR.HCTEMPTHRESH "), std::string::npos);
    const std::string refused = Ask(hidden);
    ASSERT_NE(refused, "");
    ASSERT_NE(Ask("DRV.NVLIST").find("\r\nAXIS1.MOTOR.HCTEMPTHRESH "), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Load({hidden}), refused);
    EXPECT_NE(Ask("DRV.NVLIST").find("\r\nAXIS1.MOTOR.HCTEMPTHRESH "), std::string::npos);
}

// A value that the first pass takes in units or a selection that a later
// line of the file changes is taken again in the file's final ones, also
// where it stored the same internal value there: the drive's listing puts
// the motor type after the feedback that unlocks it, so the first pass
// takes a compare channel's positions as rotary counts. A fresh drive's load
// gives the listing typed.
TEST_F(ParameterFileLoadProgramTest, ValuesTakenInUnitsALaterLineChangesAreTakenAgainInTheFinalOnes)
{
    const std::vector<std::string> compare = {"CMP1.SOURCE 11",          "CMP1.STARTVAL 1 0.400",
                                              "CMP1.WIDTHVAL 1 0.300",   "CMP1.STARTVAL 2 0.035",
                                              "CMP1.WIDTHVAL 2 0.004"};
    const std::vector<std::vector<std::string>> setups = {
        {"FB1.SELECT 1", "AXIS1.MOTOR.TYPE 1", "AXIS1.UNIT.PROTARY 0"},
        {"AXIS1.IL.FBSOURCE 2", "AXIS1.MOTOR.TYPE 1", "AXIS1.UNIT.PROTARY 0"},
        {"FB1.SELECT 1", "AXIS1.MOTOR.TYPE 1", "AXIS1.UNIT.PLINEAR 2"},
    };
    for (std::vector<std::string> lines : setups) {
        SCOPED_TRACE(lines[0] + ", " + lines[2]);
        lines.insert(lines.end(), compare.begin(), compare.end());
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_NO_FATAL_FAILURE(Run(lines));
        const std::string listing = Ask("DRV.NVLIST");
        const std::string start = Ask("CMP1.STARTVAL 1");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        EXPECT_EQ(Ask("CMP1.STARTVAL 1"), start);
        EXPECT_EQ(FirstDifference(Ask("DRV.NVLIST"), listing), "");
    }
}

// Each line that ends the load refused is logged once, however many passes
// the load makes, with the text of the step that refused it: the parsing,
// the access check or the value's conversion ("Failed converting"), or the
// write itself, its limit check or its setter ("Failed setting").
TEST_F(ParameterFileLoadProgramTest, EachRefusedLineIsLoggedOnceWithTheStepThatRefusedIt)
{
    const struct
    {
        const char* line;
        const char* step;
        int status;
    } refused[] = {
        {"NO.SUCH 1", "converting", 85},           {"AXIS1.IL.INTEN 0", "converting", 291},
        {"USER.INT1 abc", "converting", 86},        {"FB1.POLES 99999", "setting", 4},
        {"USER.INT2 99999", "setting", 4},         {"MODBUS.EN 0", "setting", 1},
    };
    std::vector<std::string> lines = {"AXIS1.UNIT.PROTARY 2"};
    for (const auto& r : refused) {
        lines.emplace_back(r.line);
    }
    lines.emplace_back("USER.INT3 7");
    EXPECT_EQ(Load(lines), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("USER.INT3"), "7");
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line);
        const std::string text = std::string("Warning Failed ") + r.step + " command " + r.line + ", status " +
                                 std::to_string(r.status);
        EXPECT_EQ(LogLines(text), 1U);
        EXPECT_EQ(LogLines(std::string(" command ") + r.line + ","), 1U);
    }

    // A refused line that no other line of the file may let through is
    // written once: what its refusal logs is logged once, as typed.
    const std::string shift = "Warning Input shift must be specified in 62500ns increments";
    const std::size_t shifts = LogLines(shift);
    EXPECT_EQ(Load({"ECAT.INPUTSHIFTU 1073741823"}), "Error: [0003] Data value is invalid.");
    EXPECT_EQ(LogLines(shift), shifts + 1);
}

// A refused line that carries a password, an unlock word or a challenge's
// answer is logged with each such word masked: both the processor's line
// and the card manager's name the keyword, the other words and the status,
// and no secret reaches the log. The lines are refused for want of a login,
// for the role of the user logged in, and (a right admin password too)
// during the back-off that wrong logins start.
TEST_F(ParameterFileLoadProgramTest, RefusedLinesAreLoggedWithTheirSecretsMasked)
{
    const struct
    {
        std::vector<std::string> typed;  // before the load, each answering nothing
        std::vector<std::string> lines;
        std::string answer;
        // Each refused line as the log shows it, the step that refused it
        // and its status.
        std::vector<std::tuple<std::string, std::string, int>> logged;
    } cases[] = {
        // DRV.PWDROOT's answer, with no code drawn, ends without a failure:
        // no line of it is logged, and its answer nowhere.
        {{},
         {"DRV.SETUSERPWD admin Secret12345", "DRV.ADDUSER user_two Secret 2345", "DRV.PWDFB Secret3456",
          "DRV.PWDROOT Secret4567", "DRV.PWDSUPERUSER Secret5678", "DRV.NVCLEAR 1314276171"},
         "Error: [0052] Access denied.",
         {{"DRV.SETUSERPWD admin ********", "setting", 52},
          {"DRV.ADDUSER user_two ********", "setting", 52},
          {"DRV.PWDFB ********", "converting", 291},
          {"DRV.PWDSUPERUSER ********", "converting", 291},
          {"DRV.NVCLEAR ********", "setting", 364}}},
        {{"DRV.LOGIN admin 0-0000-00000", "DRV.ADDUSER user_one password123", "DRV.LOGOUT",
          "DRV.LOGIN user_one password123"},
         {"DRV.SETUSERPWD admin Secret6789", "DRV.ADDUSER user_three Secret7890"},
         "Error: [0052] Access denied.",
         {{"DRV.SETUSERPWD admin ********", "setting", 52}, {"DRV.ADDUSER user_three ********", "setting", 52}}},
        {{"DRV.LOGOUT"},
         {"DRV.LOGIN admin Wrong1111", "DRV.LOGIN admin Wrong2222", "DRV.LOGIN admin Wrong3333",
          "DRV.LOGIN admin 0-0000-00000"},
         "Error: [0052] Access denied.",
         {{"DRV.LOGIN admin ********", "setting", 52}}},
    };
    std::string seen = m_program->Command("log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        ASSERT_NO_FATAL_FAILURE(Run(c.typed));
        EXPECT_EQ(Load(c.lines), c.answer);
        const std::string log = LogGain(*m_program, seen);
        for (const char* secret : {"Secret", "Wrong", "0-0000-00000", "1314276171", "password123"}) {
            EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
        }
        for (const auto& [shown, step, status] : c.logged) {
            const std::string number = std::to_string(status);
            EXPECT_NE(log.find("Failed " + step + " command " + shown + ", status " + number), std::string::npos)
                << shown << " in\n" << log;
            EXPECT_NE(log.find("LoadParams failed [" + number + "] when processing [" + shown + "]"),
                      std::string::npos)
                << shown << " in\n" << log;
        }
    }
}

// A later line of a file wins for the value it writes, as typed, whichever
// keyword it goes through: each keyword the listing does not carry that
// writes a listed value, after and before the listed line. The usual hand
// edit, lines appended to the drive's own file, is loaded and saved again.
TEST_F(ParameterFileLoadProgramTest, ALaterLineWinsForTheValueItWritesWhicheverKeywordItGoesThrough)
{
    const struct
    {
        const char* listed;
        const char* other;
        const char* read;  // the other keyword, read
    } pairs[] = {
        {"AXIS1.ZEROV 5", "AXIS1.DISVTHRESH 1", "AXIS1.DISVTHRESH"},
        {"AXIS1.MT.CNTL 0 0", "AXIS1.MT.TYPE 0 1", "AXIS1.MT.TYPE 0"},
        {"AXIS1.MT.CNTL 0 0", "AXIS1.MT.TRANSITION 0 1", "AXIS1.MT.TRANSITION 0"},
        {"AXIS1.MT.CNTL 0 0", "AXIS1.MT.DISALLOWINTERRUPT 0 1", "AXIS1.MT.DISALLOWINTERRUPT 0"},
        {"AXIS1.MT.CNTL 0 0", "AXIS1.MT.DISALLOWZEROSTARTVEL 0 1", "AXIS1.MT.DISALLOWZEROSTARTVEL 0"},
        {"AXIS1.IL.LIMITN -5", "AXIS1.FBUS.IL.LIMIT 3", "AXIS1.FBUS.IL.LIMIT"},
        {"AXIS1.PL.KFB.PIN 1", "AXIS1.PL.KFB -2147483.648000", "AXIS1.PL.KFB"},
        {"AXIS1.PL.KFB.POUT 4", "AXIS1.PL.KFB 2.5", "AXIS1.PL.KFB"},
        // A row's setting written after the row's switch switches it off.
        {"ACTION1.ACTIVE 1", "ACTION1.TASK 1", "ACTION1.ACTIVE"},
    };
    for (const auto& pair : pairs) {
        for (const bool other_last : {true, false}) {
            const std::vector<std::string> lines =
                other_last ? std::vector<std::string>{pair.listed, pair.other} : std::vector<std::string>{pair.other, pair.listed};
            SCOPED_TRACE(lines[0] + ", " + lines[1]);
            EXPECT_EQ(ExpectLoadsAsTyped({}, lines, {pair.read}), "");
        }
    }

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    WriteCard(ScopedSdRoot::Read(ParameterFile()) + "AXIS1.DISVTHRESH 1\r\nAXIS1.PL.KFB 2\r\n");
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("AXIS1.ZEROV"), "1.000 [rpm]");
    EXPECT_EQ(Ask("AXIS1.PL.KFB"), "2.000000");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const std::string saved = ScopedSdRoot::Read(ParameterFile());
    EXPECT_NE(saved.find("\r\nAXIS1.ZEROV 1.000\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nAXIS1.PL.KFB.PIN 2\r\nAXIS1.PL.KFB.POUT 1\r\n"), std::string::npos);
}

// A line without a value sets the empty text only for a text keyword the
// listing saves, which shows an empty text so, also where a later line of
// the file frees the keyword: the drive's own file of a user's empty motor
// name, and the name's line before or after the line that frees it. Every
// other line without a value is read, as typed, and answers and logs as
// typed.
TEST_F(ParameterFileLoadProgramTest, ABareLineIsTheEmptyTextOnlyOfATextKeywordTheListingSaves)
{
    ASSERT_NO_FATAL_FAILURE(Run({"FB1.SELECT 63", "AXIS1.IL.FBSOURCE 2", "FB1.SELECT -1"}));
    ASSERT_EQ(Ask("AXIS1.MOTOR.NAME"), "");
    const std::string listing = Ask("DRV.NVLIST");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const std::string file = ScopedSdRoot::Read(ParameterFile());
    ASSERT_LT(file.find("\r\nAXIS1.MOTOR.NAME \r\n"), file.find("\r\nAXIS1.IL.FBSOURCE 2\r\n"));
    ASSERT_NO_FATAL_FAILURE(Restart());
    const std::string memory_name = Ask("AXIS1.MOTOR.NAME");
    ASSERT_NE(memory_name, "");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.NAME"), "");
    // The listing's comments show the encoder's memory, which is not the file's.
    const auto settings = [](const std::string& text) {
        std::string kept;
        for (const std::string& line : TelnetClient::SplitLines(text)) {
            kept += line.starts_with("#") ? "" : line + "\n";
        }
        return kept;
    };
    EXPECT_EQ(FirstDifference(settings(Ask("DRV.NVLIST")), settings(listing)), "");

    const struct
    {
        std::vector<std::string> setup;
        std::vector<std::string> lines;
        const char* read;
        const char* reads;
    } empty_texts[] = {
        {{}, {"AXIS1.MOTOR.NAME", "AXIS1.IL.FBSOURCE 2"}, "AXIS1.MOTOR.NAME", ""},
        {{}, {"AXIS1.IL.FBSOURCE 2", "AXIS1.MOTOR.NAME"}, "AXIS1.MOTOR.NAME", ""},
        {{}, {"AXIS1.MOTOR.NAME"}, "AXIS1.MOTOR.NAME", memory_name.c_str()},
        {{"AXIS1.NAME Spindle"}, {"AXIS1.NAME"}, "AXIS1.NAME", ""},
    };
    for (const auto& c : empty_texts) {
        SCOPED_TRACE(c.lines[0]);
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_NO_FATAL_FAILURE(Run(c.setup));
        EXPECT_EQ(Load(c.lines), "");
        EXPECT_EQ(Ask(c.read), c.reads);
    }

    const std::vector<std::string> login = {"DRV.LOGIN admin 0-0000-00000"};
    const struct
    {
        std::vector<std::string> setup;
        const char* line;
    } reads[] = {
        {{}, "REC.CH1"},           {{}, "REC.CH2"},           {{}, "REC.CH3"},
        {{}, "REC.TRIGPARAM"},     {{}, "DRV.PWDROOT"},       {login, "DRV.SETUSERPWD"},
        {login, "DRV.ADDUSER"},    {login, "DRV.DELUSER"},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.line);
        ExpectLoadsAsTyped(c.setup, {c.line}, {"REC.CH1", "REC.CH2", "REC.CH3", "REC.TRIGPARAM"});
    }
}

// A card file's line clearing an auto-set flag answers as typed where the
// motor memory cannot give the value: its version lacks the parameter, or
// the encoder has no motor data.
TEST_F(ParameterFileLoadProgramTest, AutoSetFlagLineAnswersWhatTheMemoryCannotGive)
{
    const struct
    {
        const char* version;
        const char* answer;
    } memories[] = {
        {"0.1", "Error: [0343] Motor memory version does not contain parameter."},
        {"0.0", "Error: [0003] Data value is invalid."},
    };
    for (const auto& memory : memories) {
        SCOPED_TRACE(memory.version);
        ASSERT_EQ(m_program->Command(std::string("fb1.memver=") + memory.version), "");
        EXPECT_EQ(ExpectLoadsAsTyped({"AXIS1.MOTOR.DISAUTOSET 15 1"}, {"AXIS1.MOTOR.DISAUTOSET 15 0"},
                                     {"AXIS1.MOTOR.DISAUTOSET 15"}),
                  memory.answer);
    }
}

// The number `text` (as the drive shows it), shown alike; none where the
// text is no number.
std::optional<long double> ShownNumber(const std::string& text)
{
    std::size_t used = 0;
    long double value = 0;
    try {
        value = std::stold(text, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (used != text.size()) {
        return std::nullopt;
    }
    return value;
}

// `value` with as many decimals as `like` shows.
std::string ShownLike(long double value, const std::string& like)
{
    const std::size_t point = like.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(like.size() - point - 1);
    char shown[64];
    std::snprintf(shown, sizeof(shown), "%.*Lf", decimals, value);
    return shown;
}

// Every read-write keyword DRV.LIST names, as a one-line card file (an
// array's first element), in one drive: at the value it reads, one past
// each bound its help gives and between them. Each file answers as the same
// line typed right after it, and a refused line's load logs what the typed
// line logs, but for the load's own lines naming it: the load reads no
// keyword in a way that does something, and writes a refused line once
// where nothing else may let it through. A keyword the listing does not
// carry, also at its bounds, whose line changes listed lines, makes two-line
// files with each such listed line (as it was), after and before it: each
// loads as its lines typed. DRV.NAME (which names the card's folder), the
// challenges and the login are left out: their lines change where the card
// is or who the test is.
TEST_F(ParameterFileLoadProgramTest, EachKeywordsLineLoadsAsTheSameLineTyped)
{
    std::vector<std::string> names;
    std::istringstream list(Ask("DRV.LIST"));
    for (std::string name; std::getline(list, name);) {
        if (!name.empty() && name.back() == '\r') {
            name.pop_back();
        }
        if (!name.empty() && !name.starts_with("DRV.PWD") && name != "DRV.LOGIN" && name != "DRV.NAME") {
            names.push_back(name);
        }
    }
    ASSERT_GT(names.size(), 500U);
    // The keywords the listing carries.
    std::set<std::string> listed;
    for (const std::string& line : TelnetClient::SplitLines(Ask("DRV.NVLIST"))) {
        if (!line.empty() && line[0] != '#') {
            listed.insert(line.substr(0, line.find(' ')));
        }
    }
    // Two-line files of a line of a keyword the listing does not carry and
    // a listed line whose value it changes, in either order, load as typed.
    std::set<std::string> writing_listed;
    const auto load_two_lines = [&](const std::vector<std::string>& lines) {
        SCOPED_TRACE(lines[0] + ", " + lines[1]);
        const std::string loaded = Load(lines);
        const std::string loaded_listing = Ask("DRV.NVLIST");
        std::string typed;
        for (const std::string& line : lines) {
            const std::string reply = Ask(line);
            if (typed.empty() && reply.starts_with("Error: [")) {
                typed = reply;
            }
        }
        EXPECT_EQ(loaded, typed);
        EXPECT_EQ(FirstDifference(loaded_listing, Ask("DRV.NVLIST")), "");
    };
    // The sensorless start speed's maximum follows the motor's maximum
    // speed, which a load may restore after it, so any load takes it up to
    // the largest maximum speed, where typing refuses it above the one in
    // force.
    const std::string load_widened = "AXIS1.SENSORLESS.RPMSTART";
    // A refused write of these keeps the value (no socket opens, none
    // closes), so the line typed after the load writes the value held.
    const std::set<std::string> refused_kept = {"ZEL.PORT", "MODBUS.EN"};
    std::string seen = m_program->Command("log");
    std::size_t lines = 0;
    for (const std::string& name : names) {
        const std::string help = Ask("DRV.HELP " + name);
        if (help.find(" [ReadWrite]") == std::string::npos) {
            continue;
        }
        // A scalar shows its value in the help; an array's first element is
        // read (what that read logs is no part of the load's).
        std::string element;
        std::string shown;
        const std::string range = "\r\nIndex range = [";
        if (const std::size_t at = help.find(range); at != std::string::npos) {
            element = help.substr(at + range.size(), help.find(' ', at + range.size()) - at - range.size()) + " ";
            shown = Ask(name + " " + element);
            seen = m_program->Command("log");
        } else if (const std::size_t actual = help.find("\r\nActual value = "); actual != std::string::npos) {
            const std::size_t start = actual + std::string("\r\nActual value = ").size();
            shown = help.substr(start, help.find("\r\n", start) - start);
        }
        const std::string value = shown.substr(0, std::min(shown.find(" ["), shown.find(" (")));
        if (value.empty() || value.find(' ') != std::string::npos) {
            continue;
        }
        std::vector<std::string> values = {value};
        const auto bound = [&help](const char* label) -> std::string {
            const std::size_t at = help.find(label);
            if (at == std::string::npos) {
                return {};
            }
            const std::size_t from = at + std::strlen(label);
            return help.substr(from, help.find("\r\n", from) - from);
        };
        const std::string minimum = bound("\r\nMinval = ");
        const std::string maximum = bound("\r\nMaxval = ");
        const std::optional<long double> low = ShownNumber(minimum);
        const std::optional<long double> high = ShownNumber(maximum);
        if (low && high) {
            values.push_back(ShownLike(*low - 1, minimum));
            if (name != load_widened) {
                values.push_back(ShownLike(*high + 1, maximum));
            }
            values.push_back(ShownLike(std::floor((*low + *high) / 2), maximum));
            // A keyword the listing does not carry may write a listed value
            // at its bounds alone (a bit of a control word).
            if (!listed.contains(name)) {
                values.insert(values.end(), {minimum, maximum});
            }
        }
        for (const std::string& v : values) {
            const std::string line = name + " " + element + v;
            SCOPED_TRACE(line);
            // Which listed values the line changes, for a keyword the listing
            // does not carry.
            const bool scanned = !listed.contains(name);
            const std::vector<std::string> listing_before =
                scanned ? TelnetClient::SplitLines(Ask("DRV.NVLIST")) : std::vector<std::string>{};
            const std::string loaded = Load({line});
            const std::string load_log = WithoutLoadLines(LogGain(*m_program, seen));
            const std::string typed = Ask(line);
            if (loaded.empty() || !refused_kept.contains(name)) {
                EXPECT_EQ(loaded, typed);
            }
            // A value the load took was written by it first: the typed line
            // then writes the value held.
            const std::string typed_log = LogGain(*m_program, seen);
            if (!loaded.empty()) {
                EXPECT_EQ(load_log, typed_log);
            }
            ++lines;
            if (scanned && typed.empty()) {
                const std::vector<std::string> listing_after = TelnetClient::SplitLines(Ask("DRV.NVLIST"));
                const std::set<std::string> now(listing_after.begin(), listing_after.end());
                for (const std::string& before : listing_before) {
                    // A motor value the memory no longer owns is listed itself.
                    if (!before.empty() && before[0] != '#' && !before.starts_with(name + " ") &&
                        !now.contains(before)) {
                        writing_listed.insert(name);
                        load_two_lines({before, line});
                        load_two_lines({line, before});
                    }
                }
                seen = m_program->Command("log");
            }
        }
    }
    EXPECT_GT(lines, 1500U);
    // At the values above, a current limit and the position loop's feedback
    // gain write listed values (the views of a motion task's control word
    // do not here: an empty task is listed with its fields' defaults).
    EXPECT_TRUE(writing_listed.contains("AXIS1.FBUS.IL.LIMIT"));
    EXPECT_TRUE(writing_listed.contains("AXIS1.PL.KFB"));
}

// The roles of a card file's lines, through a drive whose session the test
// raises to each role.
class ParameterFileRolesTest : public OfflineKeywordSession
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OfflineKeywordSession::SetUp());
        ASSERT_EQ(Value("SD.SAVEPARAM"), "");
        m_model = ModelOf(Value("DRV.INFO"));
        ASSERT_FALSE(m_model.empty());
    }

    // What the keyword holds, read in the drive (the session may not see it);
    // only between replies.
    std::int64_t Held(const char* name)
    {
        std::uint16_t id = 0;
        std::uint16_t instance = 1;
        CDriveCore& core = *m_host.GetDriveCore();
        if (!core.GetService()->FindKeyword(name, id, instance)) {
            ADD_FAILURE() << name;
            return 0;
        }
        std::uint64_t value = 0;
        EXPECT_EQ(core.GetCommandList().GetCommandInstance(id, instance)->GetValue(value), 0) << name;
        return static_cast<std::int64_t>(value);
    }

    // The load's answer to a card file of the one line.
    std::string Load(const std::string& line)
    {
        ScopedSdRoot::Write(m_sd.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx",
                            CardFile(m_model, line + "\r\n"));
        return Value("SD.LOADPARAM");
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the drive, which takes the setting
    std::string m_model;
};

// Hidden, Maintainer-only and read-only keywords at the values they hold
// and at others: for each role the load answers each line exactly as the
// command line does, and a refused line changes nothing.
TEST_F(ParameterFileRolesTest, EachLineGetsTheInterpretersAnswerForTheRole)
{
    const std::string not_found = "Error: [0085] Command was not found.";
    const std::string no_role = "Error: [0291] Insufficient privilege.";
    const std::string read_only = "Error: [0007] Command is read-only.";
    struct SKeyword
    {
        const char* name;
        std::int64_t other;  // a value in the keyword's range that it does not hold
        // The answer to a line of the keyword, at any value, without a role
        // and with a role (Maintainer, then Production).
        std::string without_role;
        std::string with_role;
    };
    const SKeyword keywords[] = {
        {"SFA1.FAULTS", 1, not_found, not_found},
        {"SEQ1.STATE", 2, no_role, ""},
        {"AXIS1.IL.INTEN", 0, no_role, ""},
        {"AXIS1.ACTIVE", 1, read_only, read_only},
        {"USER.INT3", 7, "", ""},
    };
    for (const int role : {0, 1, 2}) {
        if (role == 1) {
            ASSERT_NO_FATAL_FAILURE(BecomeMaintainer());
        } else if (role == 2) {
            ASSERT_NO_FATAL_FAILURE(BecomeProduction());
        }
        for (const SKeyword& keyword : keywords) {
            const std::int64_t held = Held(keyword.name);
            ASSERT_NE(held, keyword.other) << keyword.name;
            for (const std::int64_t value : {held, keyword.other}) {
                const std::string line = std::string(keyword.name) + " " + std::to_string(value);
                SCOPED_TRACE(line + " with role level " + std::to_string(role));
                const std::string expected = role == 0 ? keyword.without_role : keyword.with_role;
                EXPECT_EQ(Load(line), expected);
                EXPECT_EQ(Held(keyword.name), expected.empty() ? value : held);
                // The same line typed, from the same state.
                EXPECT_EQ(Value(line), expected);
                if (expected.empty()) {
                    ASSERT_EQ(Value(std::string(keyword.name) + " " + std::to_string(held)), "");
                }
            }
        }
    }
}

}  // namespace
