// Every line of the drive's own listing written back as it reads, through
// the real program, in one drive state after another (each built on the one
// before): a fresh drive, the motor feedback on X1, motor data entered by
// hand, an action row bound to a recordable keyword, coarse rotary units far
// from the drive's own, motion tasks with a capture claim, I/O and compare
// channels, then linear units. Each write at the value held answers nothing
// (a line that typing refuses in the state answers as typed) and changes no
// other line of the listing (a write whose effect reaches other lines is
// named with the lines it changed); the listing after all of them is the
// listing before. Then the state goes through DRV.NVSAVE, DRV.RSTVAR and
// DRV.NVLOAD and through the card (SD.SAVEPARAM, a fresh drive's
// SD.LOADPARAM, and a load in the state itself), and each load gives the
// state's listing back with an empty reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

// A drive state: the lines that build it on the state before it, and the
// listed lines that typing refuses from this state on, with their answers.
struct SSameValueState
{
    const char* name;
    std::vector<std::string> lines;
    std::map<std::string, std::string> refused;
};

const SSameValueState SAME_VALUE_STATES[] = {
    {"a fresh drive", {}, {}},
    // The current loop's source and the connector's mode free the motor
    // values from the auto-set.
    {"the motor feedback on X1", {"X1.MODE 1", "AXIS1.IL.FBSOURCE 1", "AXIS1.MOTOR.ICONT 2.5"}, {}},
    {"motor data entered by hand",
     {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.IPEAK 5", "AXIS1.MOTOR.POLES 6", "AXIS1.MOTOR.R 4"}, {}},
    // A row whose condition value is in the units of the keyword its source
    // names, active, and row 1 as a fresh drive has it.
    {"an action row bound to a recordable keyword",
     {"ACTION3.TASK 5", "ACTION3.TASKPARAM 3", "ACTION3.SOURCE 26", "ACTION3.SOURCETEXT AXIS1.VL.FB",
      "ACTION3.CONDITIONVALUE 100", "ACTION3.ACTIVE 1"}, {}},
    // Values a fresh drive holds others of that print alike here.
    {"coarse rotary units far from the drive's own",
     {"AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.ACCROTARY 3", "AXIS1.UNIT.PIN 1",
      "AXIS1.UNIT.POUT 100000", "AXIS1.ZEROV 0", "AXIS1.CS.DEC 0.002", "AXIS1.SWLS.LIMIT1 0"}, {}},
    // Units in which the tasks' values print as they are held. Task 5
    // claims capture channel 1: the listing keeps the source the claim's
    // release gives back, which a load sets and a client may not.
    {"motion tasks, a capture claim, I/O, compare channels and a Modbus register",
     {"AXIS1.UNIT.PIN 10", "AXIS1.UNIT.POUT 1", "AXIS1.MT.V 5 100", "AXIS1.MT.P 5 2000", "AXIS1.MT.ACC 5 500",
      "AXIS1.MT.CNTL 5 1", "AXIS1.MT.TYPE 5 3", "AXIS1.MT.CAP 5 1", "AXIS1.MT.V 1 200", "AXIS1.MT.MTNEXT 1 5",
      "AXIS1.MT.CNTL 1 16", "CMP1.SOURCE 2", "CMP1.MODEN 1", "CMP1.MODVAL2 1000", "CMP1.STARTVAL 1 100",
      "CMP1.WIDTHVAL 1 10", "CMP1.WIDTHTYPE 1 1", "CMP1.DIR 1 1", "CAP2.TRIGGER 2", "CAP2.EDGE 2", "DIN1.INV 1",
      "DIN2.FILTER 3", "MODBUS.MAP 40001 AXIS1.VL.CMD"},
     {{"CAP1.SOURCE 1", "Error: [0007] Command is read-only."}}},
    {"linear units",
     {"AXIS1.MOTOR.TYPE 1", "AXIS1.UNIT.VLINEAR 2", "AXIS1.UNIT.PLINEAR 3", "AXIS1.UNIT.ACCLINEAR 2"}, {}},
};

// A write that changed the listing's line `before` into `after`, where
// that is no side effect: the write put its own line back (after a side
// effect of an earlier write), or it has the effect by design. A write of
// an action row's configuration switches an active row off; the listing
// sets the rows' active flags after every other row line, so every load
// ends with them as saved.
bool SameValueChangeExpected(const std::string& written, const std::string& before, const std::string& after)
{
    static const std::regex row_line("(ACTION[0-9]+)\\.([A-Z]+) .*");
    std::smatch row;
    return after == written || (std::regex_match(written, row, row_line) && row[2] != "ACTIVE" &&
                                before == row[1].str() + ".ACTIVE 1" && after == row[1].str() + ".ACTIVE 0");
}

class SameValueWriteSweepTest : public FreshProgramTest
{
protected:
    std::vector<std::string> Listing()
    {
        std::vector<std::string> lines;
        std::stringstream text(Ask("DRV.NVLIST"));
        std::string line;
        while (std::getline(text, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The lines only one of the listings holds.
    static void Compare(const std::vector<std::string>& before, const std::vector<std::string>& after,
                        std::vector<std::string>& lost, std::vector<std::string>& gained)
    {
        const std::set<std::string> kept(after.begin(), after.end());
        const std::set<std::string> had(before.begin(), before.end());
        std::ranges::copy_if(before, std::back_inserter(lost),
                             [&kept](const std::string& line) { return !kept.contains(line); });
        std::ranges::copy_if(after, std::back_inserter(gained),
                             [&had](const std::string& line) { return !had.contains(line); });
    }

    // Those lines as "-" and "+" lines.
    static std::string Changes(const std::vector<std::string>& before, const std::vector<std::string>& after)
    {
        std::vector<std::string> lost;
        std::vector<std::string> gained;
        Compare(before, after, lost, gained);
        std::string text;
        for (const std::string& line : lost) {
            text += "  - " + line + "\n";
        }
        for (const std::string& line : gained) {
            text += "  + " + line + "\n";
        }
        return text;
    }

    // Writes every keyword line of the listing as it reads; each answers
    // nothing (or as `refused` has it) and changes no other line but as
    // SameValueChangeExpected allows. Gives the side effects found, one per
    // write.
    std::string Sweep(const std::vector<std::string>& listing, const std::map<std::string, std::string>& refused)
    {
        std::string side_effects;
        std::vector<std::string> current = listing;
        for (const std::string& line : listing) {
            if (line[0] == '#') {
                continue;
            }
            const auto answer = refused.find(line);
            EXPECT_EQ(Ask(line), answer != refused.end() ? answer->second : "") << line;
            std::vector<std::string> now = Listing();
            if (now == current) {
                continue;
            }
            std::vector<std::string> lost;
            std::vector<std::string> gained;
            Compare(current, now, lost, gained);
            const bool expected = lost.size() == 1 && gained.size() == 1 &&
                                  SameValueChangeExpected(line, lost[0], gained[0]);
            if (!expected) {
                side_effects += line + " changed:\n" + Changes(current, now);
            }
            current = std::move(now);
        }
        return side_effects;
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

TEST_F(SameValueWriteSweepTest, EveryListedLineWrittenBackChangesNothingAndEveryLoadGivesTheStateBack)
{
    const std::vector<std::string> fresh = Listing();
    ASSERT_GT(fresh.size(), 1000U);
    const std::string clear = "DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD);
    std::map<std::string, std::string> refused;
    for (const SSameValueState& state : SAME_VALUE_STATES) {
        SCOPED_TRACE(state.name);
        refused.insert(state.refused.begin(), state.refused.end());
        for (const std::string& line : state.lines) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        const std::vector<std::string> listing = Listing();
        EXPECT_EQ(Sweep(listing, refused), "") << "writes at the value held with side effects";
        EXPECT_EQ(Changes(listing, Listing()), "") << "after every line written back";

        // The flash, saved, reset and loaded.
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Changes(fresh, Listing()), "") << "after DRV.RSTVAR";
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        EXPECT_EQ(Changes(listing, Listing()), "") << "after DRV.NVLOAD";

        // The card, loaded by a fresh drive.
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_EQ(Ask(clear), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_EQ(Changes(fresh, Listing()), "") << "a fresh start";
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        EXPECT_EQ(Changes(listing, Listing()), "") << "after a fresh drive's SD.LOADPARAM";

        // The card once more, loaded by the drive that holds its state.
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        // The next state is built on this one.
        ASSERT_EQ(Changes(listing, Listing()), "") << "after SD.LOADPARAM in the state saved";
    }
}

}  // namespace
