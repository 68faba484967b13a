// Action rows and their texts through the drive's own parameter files, over
// telnet through the real program with a card: a row is saved as its user
// last set it (a switched-off row reads 1 until a table cycle that never runs
// here), and a text is taken only when it reads back whole, so that what
// DRV.NVSAVE and SD.SAVEPARAM write loads back without an error and restores
// the rows as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

using Steps = std::vector<std::pair<std::string, std::string>>;

constexpr const char* TOO_LONG = "Error: [0005] Too many characters in command.";

class ActionTableParameterFilesTest : public FreshProgramTest
{
protected:
    void Run(const Steps& steps)
    {
        for (const auto& [line, reply] : steps) {
            EXPECT_EQ(Ask(line), reply) << line;
        }
    }

    std::string CardFile() const
    {
        return ScopedSdRoot::Read(m_sd.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx");
    }

    // The action table's lines of the card's parameter file.
    std::string CardActionLines() const
    {
        const std::string file = CardFile();
        std::string lines;
        for (std::size_t at = 0; at < file.size();) {
            const std::size_t end = std::min(file.find('\n', at), file.size() - 1);
            if (file.compare(at, 6, "ACTION") == 0) {
                lines += file.substr(at, end + 1 - at);
            }
            at = end + 1;
        }
        return lines;
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// Eight user-variable writes, padded with blanks after the first separator
// to `length` characters (the command buffer trims each command).
std::string TaskText(std::size_t length)
{
    std::string rest;
    for (int n = 2; n <= 8; ++n) {
        rest += ";USER.INT" + std::to_string(n) + " " + std::to_string(n);
    }
    const std::string first = "USER.INT1 1;";
    rest.erase(0, 1);
    return first + std::string(length - first.size() - rest.size(), ' ') + rest;
}

// A user buffer element whose index is written with leading zeros, to
// `length` characters.
std::string SourceText(std::size_t length)
{
    const std::string name = "TF.USERBUFFER ";
    return name + std::string(length - name.size() - 1, '0') + "3";
}

}  // namespace

// Row 1 (on by default) loses its task and row 2 is switched on and off:
// both keep reading 1, and both files keep them off, so that they load
// without an error. After a new start the load switches row 1 off (it reads
// 1 again, waiting for the cycle) and leaves row 2 off.
TEST_F(ActionTableParameterFilesTest, ARowSwitchedOffIsSavedOffAndLoadsBackWithoutAnError)
{
    Run({{"ACTION1.ACTIVE", "1"},
         {"ACTION1.TASK 0", ""},
         {"ACTION1.ACTIVE", "1"},
         {"ACTION2.SOURCE 20", ""},
         {"ACTION2.TASK 1", ""},
         {"ACTION2.TASKID 2", ""},
         {"ACTION2.ACTIVE 1", ""},
         {"ACTION2.ACTIVE 0", ""},
         {"ACTION2.ACTIVE", "1"},
         {"DRV.NVSAVE", ""},
         {"DRV.NVLOAD", ""},
         {"SD.SAVEPARAM", ""},
         {"SD.LOADPARAM", ""}});
    const std::string saved = CardActionLines();
    EXPECT_NE(saved.find("\nACTION1.ACTIVE 0\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\nACTION2.ACTIVE 0\r\n"), std::string::npos);

    Restart();
    Run({{"ACTION1.ACTIVE", "1"},
         {"SD.LOADPARAM", ""},
         {"ACTION1.ACTIVE", "1"},
         {"ACTION1.TASK", "0 (No Task)"},
         {"ACTION2.ACTIVE", "0"},
         {"ACTION2.TASKID", "2 [DOUT]"},
         {"DRV.NVSAVE", ""},
         {"DRV.NVLOAD", ""},
         {"SD.SAVEPARAM", ""}});
    EXPECT_EQ(CardActionLines(), saved);
}

// A row switched off and on again before a cycle stopped it is on as its
// user set it: saved on, also after the drive's own load rewrote the row.
TEST_F(ActionTableParameterFilesTest, ARowSwitchedOnAgainIsSavedOnAndComesBackOn)
{
    Run({{"ACTION2.SOURCE 20", ""},
         {"ACTION2.TASK 1", ""},
         {"ACTION2.TASKID 2", ""},
         {"ACTION2.ACTIVE 1", ""},
         {"ACTION2.ACTIVE 0", ""},
         {"ACTION2.ACTIVE 1", ""},
         {"DRV.NVSAVE", ""},
         {"DRV.NVLOAD", ""},
         {"ACTION2.ACTIVE", "1"},
         {"DRV.NVSAVE", ""},
         {"SD.SAVEPARAM", ""}});
    EXPECT_NE(CardFile().find("\r\nACTION2.ACTIVE 1\r\n"), std::string::npos);

    Restart();
    Run({{"ACTION2.ACTIVE", "0"}, {"SD.LOADPARAM", ""}, {"ACTION2.ACTIVE", "1"}, {"ACTION2.TASKID", "2 [DOUT]"}});
}

// A row left on when its output was taken from the table is saved on, and
// every load (the flash's, the card's in a fresh drive) restores it on. A
// client writing its settings back is answered as on any row: switching it
// on while its output is taken answers 252 and clears the flag.
TEST_F(ActionTableParameterFilesTest, AnOnRowWhoseOutputWasTakenLoadsBackOnAndAClientsSwitchOnIsTested)
{
    const std::string invalid = "Error: [0252] Action table configuration invalid.";
    const Steps written_back = {{"ACTION2.ACTIVE 1", invalid},
                                {"ACTION2.ACTIVE", "0"},
                                {"ACTION2.SOURCE 20", ""},
                                {"ACTION2.TASK 1", ""},
                                {"ACTION2.TASKID 2", ""},
                                {"ACTION2.ACTIVE 1", invalid},
                                {"ACTION2.ACTIVE", "0"}};
    Run({{"ACTION2.SOURCE 20", ""},
         {"ACTION2.TASK 1", ""},
         {"ACTION2.TASKID 2", ""},
         {"DOUT2.SOURCE 0", ""},
         {"ACTION2.ACTIVE 1", invalid},
         {"ACTION2.ACTIVE", "0"},
         {"DOUT2.SOURCE 1", ""},
         {"ACTION2.ACTIVE 1", ""},
         {"DOUT2.SOURCE 0", ""},
         {"DRV.NVSAVE", ""},
         {"SD.SAVEPARAM", ""},
         {"DRV.NVLOAD", ""},
         {"ACTION2.ACTIVE", "1"}});
    Run(written_back);

    Restart();
    Run({{"ACTION2.ACTIVE", "0"}, {"SD.LOADPARAM", ""}, {"DOUT2.SOURCE", "0"}, {"ACTION2.ACTIVE", "1"}});
    Run(written_back);
}

// A client's write of 1 to a row whose task is in conflict answers 252 and
// clears the flag, whatever the row went through before: on from the start,
// on and then switched off, its source and task written again, after a
// reset. The state that leaves is saved and loaded back as a fresh drive
// reaches it: the row saved off, the conflict listed (row 1, on by default,
// is switched off by the load and reads 1 until a cycle stops it).
TEST_F(ActionTableParameterFilesTest, SwitchingOnARowInConflictIsRefusedWhateverItWentThrough)
{
    const std::string invalid = "Error: [0252] Action table configuration invalid.";
    const Steps on_and_taken = {{"ACTION2.SOURCE 20", ""}, {"ACTION2.TASK 1", ""}, {"ACTION2.TASKID 2", ""},
                                {"ACTION2.ACTIVE 1", ""},  {"DOUT1.SOURCE 0", ""}, {"ACTION2.TASKID 1", ""}};
    const auto then = [&on_and_taken](const Steps& more) {
        Steps steps = on_and_taken;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const struct
    {
        const char* name;
        const char* row;
        Steps steps;  // the row's last step is its switch-on, refused
        const char* conflicts;
        const char* loaded;  // ACTIVE after a load
    } cases[] = {
        {"never on", "ACTION3",
         {{"ACTION3.SOURCE 20", ""}, {"ACTION3.TASK 1", ""}, {"DOUT1.SOURCE 0", ""}, {"ACTION3.TASKID 1", ""},
          {"ACTION3.ACTIVE 1", invalid}},
         "ACTION3.TASKID, DOUT1.SOURCE, [001] DOUT1.SOURCE not set to action table\r\n", "0"},
        {"on", "ACTION2", then({{"ACTION2.ACTIVE 1", invalid}}),
         "ACTION2.TASKID, DOUT1.SOURCE, [001] DOUT1.SOURCE not set to action table\r\n", "0"},
        {"switched off", "ACTION2", then({{"ACTION2.ACTIVE 0", ""}, {"ACTION2.ACTIVE 1", invalid}}),
         "ACTION2.TASKID, DOUT1.SOURCE, [001] DOUT1.SOURCE not set to action table\r\n", "0"},
        {"source and task written again", "ACTION2",
         then({{"ACTION2.SOURCE 20", ""}, {"ACTION2.TASK 1", ""}, {"ACTION2.ACTIVE 1", invalid}}),
         "ACTION2.TASKID, DOUT1.SOURCE, [001] DOUT1.SOURCE not set to action table\r\n", "0"},
        {"the default row", "ACTION1", {{"ACTION1.TASKID 1", ""}, {"ACTION1.ACTIVE 1", invalid}},
         "ACTION1.TASKID, DOUT1.SOURCE, [001] DOUT1.SOURCE not set to action table\r\n", "1"},
        {"the default row after a reset", "ACTION1",
         {{"ACTION1.TASK 0", ""}, {"DRV.RSTVAR", ""}, {"ACTION1.ACTIVE", "1"}, {"ACTION1.TASKID 1", ""},
          {"ACTION1.ACTIVE 1", invalid}},
         "ACTION1.TASKID, DOUT1.SOURCE, [001] DOUT1.SOURCE not set to action table\r\n", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string active = std::string(c.row) + ".ACTIVE";
        const Steps outcome = {{active, "0"}, {"DRV.CONFIGCONFLICTS", c.conflicts}};
        const Steps loaded = {{active, c.loaded}, {"DRV.CONFIGCONFLICTS", c.conflicts}};
        Run(c.steps);
        Run(outcome);
        Run({{"DRV.NVSAVE", ""}, {"SD.SAVEPARAM", ""}});
        EXPECT_NE(CardFile().find("\r\n" + active + " 0\r\n"), std::string::npos);
        Run({{"DRV.NVLOAD", ""}});
        Run(loaded);
        // The reset gives a fresh drive, which answers the steps alike.
        Run({{"DRV.RSTVAR", ""}});
        Run(c.steps);
        Run(outcome);
        ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
        Restart();
        Run({{"SD.LOADPARAM", ""}});
        Run(loaded);
        Restart();
    }
}

// The task text and the source text read back through 233 characters; a
// longer text is refused and the old one stays. What was taken goes through
// both files and comes back whole.
TEST_F(ActionTableParameterFilesTest, TextsAreTakenOnlyWhenTheyReadBackWhole)
{
    const std::string task_text = TaskText(233);
    const std::string source_text = SourceText(233);
    ASSERT_EQ(task_text.size(), 233u);
    ASSERT_EQ(source_text.size(), 233u);
    Run({{"ACTION1.TASK 26", ""},
         {"ACTION1.TASKTEXT " + task_text, ""},
         {"ACTION1.TASKTEXT", task_text},
         {"ACTION1.TASKTEXT " + TaskText(234), TOO_LONG},
         {"ACTION1.TASKTEXT " + TaskText(255), TOO_LONG},
         {"ACTION1.TASKTEXT", task_text},
         {"ACTION3.SOURCE 26", ""},
         {"ACTION3.SOURCETEXT " + source_text, ""},
         {"ACTION3.SOURCETEXT", source_text},
         {"ACTION3.SOURCETEXT " + SourceText(234), TOO_LONG},
         {"ACTION3.SOURCETEXT", source_text},
         // Blanks around a name are not kept, so they do not count.
         {"ACTION4.SOURCE 26", ""},
         {"ACTION4.SOURCETEXT " + std::string(120, ' ') + "AXIS1.PL.FB" + std::string(120, ' '), ""},
         {"ACTION4.SOURCETEXT", "AXIS1.PL.FB"},
         {"DRV.NVSAVE", ""},
         {"ACTION1.TASKTEXT clear", ""},
         {"ACTION3.SOURCETEXT clear", ""},
         {"DRV.NVLOAD", ""},
         {"ACTION1.TASKTEXT", task_text},
         {"ACTION3.SOURCETEXT", source_text},
         {"SD.SAVEPARAM", ""}});

    Restart();
    Run({{"SD.LOADPARAM", ""},
         {"ACTION1.TASKTEXT", task_text},
         {"ACTION3.SOURCETEXT", source_text},
         {"ACTION4.SOURCETEXT", "AXIS1.PL.FB"}});
}

// One DRV.RSTVAR gives the whole action table its defaults, answering
// nothing, whatever kinds a row holds; DRV.NVLOAD, which begins with a reset,
// as well. Row 1 (on by default) goes through every task kind the drive
// offers, each with the next source kind of a rotation that it takes, then
// through every source kind the drive offers not taken yet; resets and loads
// take turns.
TEST_F(ActionTableParameterFilesTest, OneResetReachesEveryDefaultFromEveryTaskAndSourceKind)
{
    const auto action_lines = [](const std::string& listing) {
        std::string lines;
        for (std::size_t at = 0; at < listing.size();) {
            const std::size_t end = std::min(listing.find('\n', at), listing.size() - 1);
            if (listing.compare(at, 6, "ACTION") == 0) {
                lines += listing.substr(at, end + 1 - at);
            }
            at = end + 1;
        }
        return lines;
    };
    const std::string defaults = action_lines(Ask("DRV.NVLIST"));
    ASSERT_NE(defaults.find("ACTION1.SOURCE 20\r\n"), std::string::npos);
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");

    std::vector<int> tasks;
    for (int kind = 0; kind <= 31; ++kind) {
        tasks.push_back(kind);
    }
    tasks.insert(tasks.end(), {100, 101});
    std::vector<int> sources;
    for (int kind = 0; kind <= 28; ++kind) {
        sources.push_back(kind);
    }
    for (const int first : {100, 200}) {
        for (int kind = first; kind <= (first == 100 ? 102 : 218); ++kind) {
            sources.push_back(kind);
        }
    }
    std::set<int> sources_taken;
    std::size_t resets = 0;
    const auto reset_to_defaults = [&](const std::string& state) {
        const char* reset = resets++ % 2 == 0 ? "DRV.RSTVAR" : "DRV.NVLOAD";
        EXPECT_EQ(Ask(reset), "") << reset << " after " << state;
        EXPECT_EQ(action_lines(Ask("DRV.NVLIST")), defaults) << reset << " after " << state;
    };
    const auto take_source = [&](int source) {
        if (!Ask("ACTION1.SOURCE " + std::to_string(source)).empty()) {
            return false;
        }
        sources_taken.insert(source);
        return true;
    };
    // Every task kind, with the next source kind of the rotation it takes.
    std::vector<int> offered;
    std::size_t next_source = 0;
    for (const int task : tasks) {
        const std::string task_line = "ACTION1.TASK " + std::to_string(task);
        if (!Ask(task_line).empty()) {
            continue;  // a kind this drive does not offer
        }
        offered.push_back(task);
        for (std::size_t tries = 0; tries < sources.size() && !take_source(sources[next_source++ % sources.size()]);
             ++tries) {
        }
        reset_to_defaults(task_line + ", ACTION1.SOURCE " + Ask("ACTION1.SOURCE"));
        if (HasFailure()) {
            return;  // the first state that shows the fault is enough
        }
    }
    // Every source kind not taken yet, under the first task from a rotation
    // that takes it.
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (sources_taken.count(sources[s]) != 0) {
            continue;
        }
        for (std::size_t k = 0; k < offered.size(); ++k) {
            const std::string task_line = "ACTION1.TASK " + std::to_string(offered[(s + k) % offered.size()]);
            ASSERT_EQ(Ask(task_line), "");
            if (take_source(sources[s])) {
                reset_to_defaults(task_line + ", ACTION1.SOURCE " + Ask("ACTION1.SOURCE"));
                if (HasFailure()) {
                    return;
                }
                break;
            }
        }
    }
    EXPECT_GE(offered.size(), 25U);
    // The feed-rate task takes analog inputs alone, so it puts the row's
    // default source out of reach until the task is back to its default.
    EXPECT_NE(std::find(offered.begin(), offered.end(), 20), offered.end());
    EXPECT_GE(sources_taken.size(), 20U);
    EXPECT_NE(sources_taken.count(20), 0U);
}

// A command buffer may name a keyword that a feature shows only while it is
// switched on (REC.CH7 to REC.CH12 with REC.FEATURESEN, which is not saved):
// naming is not running, so the row keeps its text through both saves, also
// in a fresh drive where the keyword is hidden, and a client may name it
// there too. What the client's role may not write it still may not name, and
// one the role may not see is named as a name no keyword has.
TEST_F(ActionTableParameterFilesTest, ARowNamingAKeywordAFeatureHidesKeepsItsText)
{
    const std::string not_found = "Error: [0085] Command was not found.";
    const std::string no_role = "Error: [0291] Insufficient privilege.";
    const std::string not_valid = "Error: [0302] A command entered was not valid.";
    const Steps row = {{"ACTION5.TASKTEXT", "REC.CH7 AXIS1.VL.FB"},
                       {"ACTION5.TASK", "26 (Command Buffer)"},
                       {"ACTION5.SOURCE", "2 (Digital Input)"},
                       {"ACTION5.ACTIVE", "1"}};
    Run({{"REC.FEATURESEN 1", ""},
         {"ACTION5.TASK 26", ""},
         {"ACTION5.TASKTEXT REC.CH7 AXIS1.VL.FB", ""},
         {"ACTION5.SOURCE 2", ""},
         {"ACTION5.ACTIVE 1", ""},
         {"DRV.NVSAVE", ""},
         {"SD.SAVEPARAM", ""},
         {"DRV.RSTVAR", ""},
         {"ACTION5.TASKTEXT", ""},
         {"DRV.NVLOAD", ""}});
    Run(row);

    Restart();
    Run({{"REC.CH7", not_found}, {"ACTION5.TASKTEXT", ""}, {"SD.LOADPARAM", ""}});
    Run(row);
    Run({{"DRV.NVSAVE", ""}, {"DRV.RSTVAR", ""}, {"DRV.NVLOAD", ""}});
    Run(row);

    // Typed while hidden; refused for the role, the text stays.
    Run({{"ACTION5.TASKTEXT REC.CH12 1;REC.CH7 AXIS1.VL.FB", ""},
         {"ACTION5.TASKTEXT", "REC.CH12 1;REC.CH7 AXIS1.VL.FB"},
         {"ACTION5.TASKTEXT AXIS1.IL.INTEN 0", no_role},
         {"ACTION5.TASKTEXT SFA1.FAULTS 1", not_valid},
         {"ACTION5.TASKTEXT", "REC.CH12 1;REC.CH7 AXIS1.VL.FB"}});
}

// The feed-rate task takes no source, or an analog input where the drive has
// one (this model has none): its help lists "No Source" alone, a write of it
// is taken and the row keeps it through both saves.
TEST_F(ActionTableParameterFilesTest, FeedrateTaskTakesTheNoSourceItsHelpLists)
{
    constexpr const char* OUT_OF_RANGE = "Error: [0009] Argument is out of data-range.";
    const Steps row = {{"ACTION3.TASK", "20 (Set Motion Task Feedrate)"}, {"ACTION3.SOURCE", "0 (No Source)"}};
    Run({{"ACTION3.SOURCE 2", ""}, {"ACTION3.TASK 20", ""}, {"ACTION3.SOURCE", "0 (No Source)"}});
    const std::string help = Ask("DRV.HELP ACTION3.SOURCE");
    EXPECT_NE(help.find("\r\nRange: [0]\r\n"), std::string::npos) << help;
    Run({{"ACTION3.SOURCE 0", ""}, {"ACTION3.SOURCE 2", OUT_OF_RANGE}, {"ACTION3.SOURCE 13", OUT_OF_RANGE}});
    Run(row);
    Run({{"DRV.NVSAVE", ""}, {"SD.SAVEPARAM", ""}, {"DRV.RSTVAR", ""}, {"ACTION3.TASK", "0 (No Task)"},
         {"DRV.NVLOAD", ""}});
    Run(row);
    Run({{"ACTION3.SOURCE 0", ""}});
    Restart();
    Run({{"SD.LOADPARAM", ""}, {"ACTION3.SOURCE 0", ""}});
    Run(row);
}
