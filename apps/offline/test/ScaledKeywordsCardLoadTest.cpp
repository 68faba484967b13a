// Every scaled keyword (each keyword the NV listing holds whose reading
// carries a unit that the unit modes change, found from the program itself)
// saved and loaded back in coarse and fine rotary and linear units: written
// in the state's units with values a fresh drive's value prints alike, zero,
// values at and next to each limit DRV.HELP shows and next to the fresh
// value, and values drawn over the range (with a fixed seed), the drive's
// state must come back the same three ways — through
// DRV.NVSAVE, DRV.RSTVAR and DRV.NVLOAD, through SD.SAVEPARAM and a fresh
// drive's SD.LOADPARAM, and by typing the saved file's lines into a fresh
// drive — every reply empty. The states are compared by the listing and by
// every scaled value read in the drive's own units (counts), never by the
// file's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"
#include "ShownNumber.h"

namespace {

// A drive state of the table: the motor (rotary or linear) and the unit
// settings written before the values.
struct SScaledCardLoadState
{
    const char* name;
    bool linear;
    std::vector<std::string> units;
};

const std::vector<std::string> SCALED_CARD_LOAD_LINEAR_MOTOR = {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1"};

// The drive's own units: counts (and rpm for rotary velocities), the finest
// the drive shows.
const std::vector<std::string> SCALED_CARD_LOAD_OWN_UNITS = {
    "AXIS1.UNIT.VROTARY 0", "AXIS1.UNIT.PROTARY 0", "AXIS1.UNIT.ACCROTARY 0",
    "AXIS1.UNIT.VLINEAR 0", "AXIS1.UNIT.PLINEAR 0", "AXIS1.UNIT.ACCLINEAR 0"};
// Other unit modes: a keyword whose reading's unit differs here from the
// drive's own is scaled.
const std::vector<std::string> SCALED_CARD_LOAD_OTHER_UNITS = {
    "AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.ACCROTARY 3",
    "AXIS1.UNIT.VLINEAR 3", "AXIS1.UNIT.PLINEAR 3", "AXIS1.UNIT.ACCLINEAR 3"};

std::vector<std::string> ScaledCardLoadRotary(const char* velocity, const char* position, const char* acceleration,
                                              std::vector<std::string> more = {})
{
    std::vector<std::string> lines = {std::string("AXIS1.UNIT.VROTARY ") + velocity,
                                      std::string("AXIS1.UNIT.PROTARY ") + position,
                                      std::string("AXIS1.UNIT.ACCROTARY ") + acceleration};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

std::vector<std::string> ScaledCardLoadLinear(const char* velocity, const char* position, const char* acceleration,
                                              std::vector<std::string> more = {})
{
    std::vector<std::string> lines = {std::string("AXIS1.UNIT.VLINEAR ") + velocity,
                                      std::string("AXIS1.UNIT.PLINEAR ") + position,
                                      std::string("AXIS1.UNIT.ACCLINEAR ") + acceleration};
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Coarse: a thousandth of the user unit spans many internal values (with
// 1/4294967295 every value reads 0.000 or next to it); fine: a thousandth is
// tiny.
const SScaledCardLoadState SCALED_CARD_LOAD_STATES[] = {
    {"CoarseRotary", false, ScaledCardLoadRotary("3", "3", "3", {"AXIS1.UNIT.PIN 1", "AXIS1.UNIT.POUT 100000"})},
    {"CoarsestRotary", false, ScaledCardLoadRotary("3", "3", "3", {"AXIS1.UNIT.PIN 1", "AXIS1.UNIT.POUT 4294967295"})},
    {"FineUserRotary", false, ScaledCardLoadRotary("3", "3", "3", {"AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1"})},
    {"CountsRotary", false, ScaledCardLoadRotary("0", "0", "0")},
    {"DegreesRotary", false, ScaledCardLoadRotary("2", "2", "2")},
    {"RadiansRotary", false, ScaledCardLoadRotary("4", "1", "1")},
    {"RevolutionsRotary", false, ScaledCardLoadRotary("1", "4", "4")},
    {"CoarseLinear", true, ScaledCardLoadLinear("3", "3", "3", {"AXIS1.UNIT.PIN 1", "AXIS1.UNIT.POUT 100000"})},
    {"CoarsestLinear", true, ScaledCardLoadLinear("3", "3", "3", {"AXIS1.UNIT.PIN 1", "AXIS1.UNIT.POUT 4294967295"})},
    {"MixedCoarseLinear", true, ScaledCardLoadLinear("2", "3", "2", {"AXIS1.UNIT.PIN 1", "AXIS1.UNIT.POUT 100000"})},
    {"FineUserLinear", true, ScaledCardLoadLinear("3", "3", "3", {"AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1"})},
    {"MillimetresLinear", true, ScaledCardLoadLinear("1", "1", "1")},
    {"MicrometresLinear", true, ScaledCardLoadLinear("2", "2", "2")},
    {"CountsLinear", true, ScaledCardLoadLinear("0", "4", "0")},
};

// The values each round writes, chosen from what DRV.HELP shows.
enum class EScaledCardLoadValue
{
    FreshShown,     // the fresh drive's value as the state shows it
    Zero,           // zero
    Minimum,        // the least value shown
    AboveMinimum,   // one shown step above it
    Maximum,        // the greatest value shown
    BelowMaximum,   // one shown step below it
    OffFreshShown,  // one shown step off the fresh value
    Spread,         // drawn over the whole range (every element its own)
    SpreadSmall,    // drawn with a drawn number of digits
};
const EScaledCardLoadValue SCALED_CARD_LOAD_ROUNDS[] = {
    EScaledCardLoadValue::FreshShown, EScaledCardLoadValue::Zero,         EScaledCardLoadValue::Minimum,
    EScaledCardLoadValue::AboveMinimum, EScaledCardLoadValue::Maximum,    EScaledCardLoadValue::BelowMaximum,
    EScaledCardLoadValue::OffFreshShown, EScaledCardLoadValue::Spread,       EScaledCardLoadValue::SpreadSmall,
};
// The drawn values: the same in every run.
constexpr std::uint64_t SCALED_CARD_LOAD_SEED = 20261218;

// A motion task whose velocity is zero is empty: its elements are listed as
// a fresh task's (the per-element hook of every task keyword), so an empty
// task's other values are not part of the listing, and its velocity is
// written non-zero where a round would leave it empty.
const char* const SCALED_CARD_LOAD_TASK_VELOCITY = "AXIS1.MT.V";
const char* const SCALED_CARD_LOAD_TASK_PREFIX = "AXIS1.MT.";

// A shown number as a count of its last decimal, with its decimals.
struct SScaledCardLoadNumber
{
    __int128 value = 0;
    std::size_t decimals = 0;
};

std::optional<SScaledCardLoadNumber> ScaledCardLoadParse(const std::string& shown)
{
    SScaledCardLoadNumber number;
    bool digits = false;
    bool point = false;
    const bool negative = !shown.empty() && shown[0] == '-';
    for (std::size_t at = negative ? 1 : 0; at < shown.size(); ++at) {
        const char c = shown[at];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            number.value = number.value * 10 + (c - '0');
            number.decimals += point ? 1 : 0;
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    number.value = negative ? -number.value : number.value;
    return number;
}

// The range and fresh value DRV.HELP shows, in one count of the last decimal.
struct SScaledCardLoadHelp
{
    __int128 minimum = 0;
    __int128 maximum = 0;
    __int128 fresh = 0;
    std::size_t decimals = 0;
};

std::string ScaledCardLoadField(const std::string& help, const std::string& label)
{
    const std::size_t at = help.find("\r\n" + label);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = at + 2 + label.size();
    return help.substr(begin, help.find("\r\n", begin) - begin);
}

std::optional<SScaledCardLoadHelp> ScaledCardLoadParseHelp(const std::string& help)
{
    const auto minimum = ScaledCardLoadParse(ScaledCardLoadField(help, "Minval = "));
    const auto maximum = ScaledCardLoadParse(ScaledCardLoadField(help, "Maxval = "));
    const auto fresh = ScaledCardLoadParse(ScaledCardLoadField(help, "Default = "));
    if (!minimum || !maximum || !fresh || minimum->decimals != maximum->decimals ||
        fresh->decimals != minimum->decimals) {
        return std::nullopt;
    }
    return SScaledCardLoadHelp{minimum->value, maximum->value, fresh->value, minimum->decimals};
}

// A number drawn within `low` to `high` (low <= high): over the whole range,
// or with a drawn number of digits.
__int128 ScaledCardLoadDraw(std::mt19937_64& random, __int128 low, __int128 high, bool small)
{
    const auto uniform = [&random](__int128 from, __int128 to) {
        const auto span = static_cast<unsigned __int128>(to - from) + 1;
        const auto draw = (static_cast<unsigned __int128>(random()) << 64) ^ random();
        return span == 0 ? from + static_cast<__int128>(draw) : from + static_cast<__int128>(draw % span);
    };
    if (!small) {
        return uniform(low, high);
    }
    __int128 magnitude = 1;
    for (std::uint64_t digits = random() % 19; digits > 0; --digits) {
        magnitude *= 10;
    }
    return std::clamp(uniform(-magnitude, magnitude), low, high);
}

// The round's value within `low` to `high`; nothing when there is none.
std::optional<__int128> ScaledCardLoadChoose(EScaledCardLoadValue round, const SScaledCardLoadHelp& help,
                                             __int128 low, __int128 high, std::mt19937_64& random)
{
    if (low > high) {
        return std::nullopt;
    }
    const auto within = [low, high](__int128 value) { return value >= low && value <= high; };
    std::optional<__int128> value;
    switch (round) {
    case EScaledCardLoadValue::FreshShown:
        value = help.fresh;
        break;
    case EScaledCardLoadValue::Zero:
        value = 0;
        break;
    case EScaledCardLoadValue::Minimum:
        value = low;
        break;
    case EScaledCardLoadValue::AboveMinimum:
        value = low + 1;
        break;
    case EScaledCardLoadValue::Maximum:
        value = high;
        break;
    case EScaledCardLoadValue::BelowMaximum:
        value = high - 1;
        break;
    case EScaledCardLoadValue::OffFreshShown:
        value = within(help.fresh + 1) ? help.fresh + 1 : help.fresh - 1;
        break;
    case EScaledCardLoadValue::Spread:
    case EScaledCardLoadValue::SpreadSmall:
        value = ScaledCardLoadDraw(random, low, high, round == EScaledCardLoadValue::SpreadSmall);
        break;
    }
    return within(*value) ? value : std::nullopt;
}

// A keyword and how it is read: the keyword alone, or one element.
struct SScaledCardLoadTarget
{
    std::string name;
    std::string read;  // the keyword, or the keyword and an element
};

class ScaledKeywordsCardLoadFixture : public FreshProgramTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FreshProgramTest::SetUp());
        // The drive's folder on the card.
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    }

    // Every line answers nothing.
    void Run(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            ASSERT_EQ(Ask(line), "") << line;
        }
    }

    // A fresh drive: the flash cleared, the card kept.
    void Fresh()
    {
        ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
    }

    void Motor(bool linear)
    {
        if (linear) {
            ASSERT_NO_FATAL_FAILURE(Run(SCALED_CARD_LOAD_LINEAR_MOTOR));
        }
    }

    // The unit of a reading ("5.000 [rpm]": rpm); empty without one.
    static std::string UnitOf(const std::string& reading)
    {
        const std::size_t at = reading.rfind(" [");
        return at == std::string::npos || reading.back() != ']' ? std::string()
                                                                 : reading.substr(at + 2, reading.size() - at - 3);
    }

    // Each keyword and element of the listing that the unit modes scale (on
    // this motor), in listing order.
    std::vector<SScaledCardLoadTarget> FindScaled()
    {
        std::vector<SScaledCardLoadTarget> all;
        std::map<std::string, bool> arrays;
        std::stringstream listing(Ask("DRV.NVLIST"));
        std::string line;
        while (std::getline(listing, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            if (line.back() == '\r') {
                line.pop_back();
            }
            const std::string name = line.substr(0, line.find(' '));
            if (!arrays.contains(name)) {
                const std::string help = Ask("DRV.HELP " + name);
                arrays[name] = help.substr(0, help.find("\r\n")).find(" [Array]") != std::string::npos;
            }
            if (!arrays[name]) {
                all.push_back({name, name});
            } else {
                const std::size_t begin = name.size() + 1;
                all.push_back({name, name + " " + line.substr(begin, line.find(' ', begin) - begin)});
            }
        }
        std::map<std::string, std::string> own_units;
        EXPECT_NO_FATAL_FAILURE(Run(SCALED_CARD_LOAD_OWN_UNITS));
        for (const SScaledCardLoadTarget& target : all) {
            if (!own_units.contains(target.name)) {
                own_units[target.name] = UnitOf(Ask(target.read));
            }
        }
        EXPECT_NO_FATAL_FAILURE(Run(SCALED_CARD_LOAD_OTHER_UNITS));
        std::map<std::string, bool> scaled;
        std::vector<SScaledCardLoadTarget> found;
        for (const SScaledCardLoadTarget& target : all) {
            if (!scaled.contains(target.name)) {
                scaled[target.name] = UnitOf(Ask(target.read)) != own_units[target.name];
            }
            if (scaled[target.name]) {
                found.push_back(target);
            }
        }
        return found;
    }

    std::optional<SScaledCardLoadHelp> Help(const std::string& name)
    {
        return ScaledCardLoadParseHelp(Ask("DRV.HELP " + name));
    }

    // Every scaled value read in the drive's own units (the units are left so).
    std::vector<std::string> OwnReadings(const std::vector<SScaledCardLoadTarget>& targets)
    {
        EXPECT_NO_FATAL_FAILURE(Run(SCALED_CARD_LOAD_OWN_UNITS));
        std::vector<std::string> readings;
        for (const SScaledCardLoadTarget& target : targets) {
            readings.push_back(Ask(target.read));
        }
        return readings;
    }

    // The lines of two listings that differ.
    static std::string ListingDifferences(const std::string& expected, const std::string& actual)
    {
        std::stringstream want(expected);
        std::stringstream have(actual);
        std::string text;
        std::string a;
        std::string b;
        while (std::getline(want, a)) {
            if (!std::getline(have, b)) {
                b = "(none)";
            }
            if (a != b) {
                text += "  expected: " + a + "\n  actual:   " + b + "\n";
            }
        }
        while (std::getline(have, b)) {
            text += "  extra:    " + b + "\n";
        }
        return text;
    }

    // The drive holds the listing and, in its own units, the readings.
    void ExpectState(const char* way, const std::string& listing, const std::vector<SScaledCardLoadTarget>& targets,
                     const std::vector<std::string>& readings)
    {
        SCOPED_TRACE(way);
        EXPECT_EQ(ListingDifferences(listing, Ask("DRV.NVLIST")), "");
        const std::vector<std::string> now = OwnReadings(targets);
        std::map<std::string, bool> empty_tasks;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].name == SCALED_CARD_LOAD_TASK_VELOCITY) {
                empty_tasks[targets[i].read.substr(targets[i].name.size() + 1)] = readings[i].starts_with("0.000 ");
            }
        }
        for (std::size_t i = 0; i < targets.size() && i < now.size(); ++i) {
            const SScaledCardLoadTarget& target = targets[i];
            if (target.name.starts_with(SCALED_CARD_LOAD_TASK_PREFIX) && target.read != target.name &&
                empty_tasks[target.read.substr(target.name.size() + 1)]) {
                continue;
            }
            EXPECT_EQ(now[i], readings[i]) << target.read;
        }
    }

    std::filesystem::path ParameterFile() const
    {
        return m_sd.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx";
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

class ScaledKeywordsCardLoadTest : public ScaledKeywordsCardLoadFixture,
                                   public ::testing::WithParamInterface<SScaledCardLoadState>
{
};

void PrintTo(const SScaledCardLoadState& state, std::ostream* out)
{
    *out << state.name;
}

TEST_P(ScaledKeywordsCardLoadTest, SavedValuesComeBackAlikeThroughTheCardTheFlashAndTyping)
{
    const SScaledCardLoadState& state = GetParam();
    ASSERT_NO_FATAL_FAILURE(Motor(state.linear));
    const std::vector<SScaledCardLoadTarget> targets = FindScaled();
    // Velocities, positions and accelerations at least, scalars and elements.
    ASSERT_GE(targets.size(), 50U);
    ASSERT_NO_FATAL_FAILURE(Fresh());
    ASSERT_NO_FATAL_FAILURE(Motor(state.linear));
    ASSERT_NO_FATAL_FAILURE(Run(state.units));
    // What a fresh drive shows in the state's units: a line typed into a
    // fresh drive must be within its range (a range another keyword sets
    // may come later in the file: the home offset's limit comes after the
    // offset).
    std::map<std::string, SScaledCardLoadHelp> fresh;
    for (const SScaledCardLoadTarget& target : targets) {
        if (!fresh.contains(target.name)) {
            const auto help = Help(target.name);
            ASSERT_TRUE(help.has_value()) << target.name;
            fresh[target.name] = *help;
        }
    }

    std::mt19937_64 random(SCALED_CARD_LOAD_SEED);
    for (const EScaledCardLoadValue round : SCALED_CARD_LOAD_ROUNDS) {
        SCOPED_TRACE("round " + std::to_string(static_cast<int>(round)));
        // Each value within the range now shown and the fresh drive's;
        // where they differ, a shown step inside the fresh drive's: a shown
        // bound is the internal one rounded, so a value at it written within
        // wider limits stores a value past the fresh drive's bound, which
        // typing the file's lines in their order cannot give back (the card
        // load does: WidenedLimitFromALaterLineHoldsTheSavedValue).
        std::map<std::string, SScaledCardLoadHelp> now;
        for (const SScaledCardLoadTarget& target : targets) {
            if (!now.contains(target.name)) {
                const auto help = Help(target.name);
                ASSERT_TRUE(help.has_value() && help->decimals == fresh[target.name].decimals) << target.name;
                now[target.name] = *help;
            }
            const SScaledCardLoadHelp& help = now[target.name];
            const SScaledCardLoadHelp& first = fresh[target.name];
            const bool moved = help.minimum != first.minimum || help.maximum != first.maximum;
            const __int128 low = std::max(help.minimum, first.minimum + (moved ? 1 : 0));
            const __int128 high = std::min(help.maximum, first.maximum - (moved ? 1 : 0));
            std::optional<__int128> value = ScaledCardLoadChoose(round, first, low, high, random);
            if (target.name == SCALED_CARD_LOAD_TASK_VELOCITY && value == 0 && high != 0) {
                value = high;
            }
            if (value) {
                const std::string line = target.read + " " + ShownNumberText(*value, help.decimals);
                EXPECT_EQ(Ask(line), "") << line;
            }
        }
        const std::string listing = Ask("DRV.NVLIST");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        const std::vector<std::string> readings = OwnReadings(targets);

        EXPECT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        ExpectState("DRV.NVSAVE and DRV.NVLOAD", listing, targets, readings);

        ASSERT_NO_FATAL_FAILURE(Fresh());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        ExpectState("SD.SAVEPARAM and a fresh drive's SD.LOADPARAM", listing, targets, readings);

        ASSERT_NO_FATAL_FAILURE(Fresh());
        std::stringstream file(ScopedSdRoot::Read(ParameterFile()));
        std::string line;
        while (std::getline(file, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty() && line[0] != '#') {
                EXPECT_EQ(Ask(line), "") << line;
            }
        }
        ExpectState("the saved file's lines typed into a fresh drive", listing, targets, readings);
        if (HasFailure()) {
            return;
        }
        // The state's units again for the next round's values.
        ASSERT_NO_FATAL_FAILURE(Run(state.units));
    }
}

// A value written within limits that a later line of the file widens: the
// home offset at the least step past the limit a fresh drive holds, which
// reads as the shown maximum of the fresh limit. Its line comes before the
// limit's, so its first write is held to the fresh limit; the card load
// writes it again within the limit the file sets and reaches what the flash
// keeps. (Typed once in the file's order, the line is held to the fresh
// limit: typing cannot know of a later line.)
TEST_F(ScaledKeywordsCardLoadFixture, WidenedLimitFromALaterLineHoldsTheSavedValue)
{
    const std::vector<std::string> radians = {"AXIS1.UNIT.PROTARY 1"};
    ASSERT_NO_FATAL_FAILURE(Run(radians));
    ASSERT_EQ(ScaledCardLoadField(Ask("DRV.HELP AXIS1.HOME.OFFSETUSER"), "Maxval = "), "0.175");
    ASSERT_NO_FATAL_FAILURE(Run({"AXIS1.HOME.OFFSETUSERLIMIT 1000", "AXIS1.HOME.OFFSETUSER 0.175"}));
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    const std::string listing = Ask("DRV.NVLIST");
    ASSERT_NO_FATAL_FAILURE(Run(SCALED_CARD_LOAD_OWN_UNITS));
    ASSERT_EQ(Ask("AXIS1.HOME.OFFSETUSER"), "119623923.000 [Counts]");

    EXPECT_EQ(Ask("DRV.RSTVAR"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    EXPECT_EQ(ListingDifferences(listing, Ask("DRV.NVLIST")), "");
    ASSERT_NO_FATAL_FAILURE(Run(SCALED_CARD_LOAD_OWN_UNITS));
    EXPECT_EQ(Ask("AXIS1.HOME.OFFSETUSER"), "119623923.000 [Counts]");

    ASSERT_NO_FATAL_FAILURE(Fresh());
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(ListingDifferences(listing, Ask("DRV.NVLIST")), "");
    ASSERT_NO_FATAL_FAILURE(Run(SCALED_CARD_LOAD_OWN_UNITS));
    EXPECT_EQ(Ask("AXIS1.HOME.OFFSETUSER"), "119623923.000 [Counts]");
}

INSTANTIATE_TEST_SUITE_P(UnitStates, ScaledKeywordsCardLoadTest, ::testing::ValuesIn(SCALED_CARD_LOAD_STATES),
                         [](const ::testing::TestParamInfo<SScaledCardLoadState>& info) { return info.param.name; });

}  // namespace
