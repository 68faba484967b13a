// The whole drive saved and loaded back through the real program: on one
// model of each kind, every keyword DRV.NVLIST lists is written with seeded
// random values within the range DRV.HELP shows (array elements, texts,
// action rows, motion tasks, capture and compare channels, unit modes and the
// values they scale, in a random order), then motor values after changes of
// who owns them (in most runs ending with the values handed to a memory),
// action rows bound to recordable keywords with condition values in their
// range, in most runs a registration task claiming a capture channel, a
// unit state chosen by the seed (coarse or fine, rotary or linear) with the
// values it scales written again in its units (a compare modulo whose
// bounds its units show alike switched off), and compare setpoints armed
// and disarmed; then the listing must come
// back exactly, every reply empty, through DRV.NVSAVE and DRV.NVLOAD after
// further changes, through DRV.RSTVAR (a fresh drive's listing) and through
// SD.SAVEPARAM and a fresh drive's SD.LOADPARAM. After each of them the
// compare setpoints' and capture channels' arm flags (not listed) must read
// as after the other routes to the same state (a fresh drive's after
// DRV.RSTVAR), and every listed line written back as listed must be
// answered alike. Some runs start on a motor memory that is invalid or
// absent, and most reset from a motor memory that holds the motor values
// (the ideal encoder's on FB1, or on FB2 serving the current loop).
//
// VRX_ROUND_TRIP_SEED picks the run (a number; a fixed one by default), so a
// failure seen once is repeated by giving its seed, and a shell loop runs as
// many seeds as one likes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"
#include "ShownNumber.h"

namespace {

const char* const ROUND_TRIP_SEED_SETTING = "VRX_ROUND_TRIP_SEED";
// A file that, when named, receives every line the run sends and its reply.
const char* const ROUND_TRIP_TRACE_SETTING = "VRX_ROUND_TRIP_TRACE";
constexpr std::uint32_t ROUND_TRIP_DEFAULT_SEED = 20261217;

// Elements written of each array keyword (at most; chosen at random).
constexpr std::size_t ROUND_TRIP_ELEMENTS_PER_ARRAY = 4;
// Writes between DRV.NVSAVE and DRV.NVLOAD.
constexpr std::size_t ROUND_TRIP_CHANGES_BEFORE_LOAD = 30;
// Writes among the keywords that decide who owns a motor value and the
// motor values themselves, after the others, each chosen from the listing
// the previous one left (so that values a change freed are written after it).
constexpr std::size_t ROUND_TRIP_MOTOR_WRITES = 80;
const char* const ROUND_TRIP_MOTOR_OWNER_KEYWORDS =
    "^(FB[12]\\.SELECT|X1\\.MODE|AXIS1\\.IL\\.FBSOURCE|AXIS1\\.MOTOR\\.(AUTOSET|DISAUTOSET))$";
const char* const ROUND_TRIP_MOTOR_KEYWORDS = "^AXIS1\\.MOTOR\\..*$";
// Most runs end the owner changes by handing the motor values to a memory:
// auto-set off, the values a memory may own but hold none for written by
// the user, then a memory selected (the encoder's, or the ideal encoder's,
// which holds no thermal sensor), the current loop on it and auto-set on,
// and those values' auto-set flags cleared. Left to the random writes, a
// run seldom ends with the memory owning the motor values, and almost never
// with a value the user wrote before it took them over.
constexpr double ROUND_TRIP_MEMORY_HANDOVER_SHARE = 0.7;
const char* const ROUND_TRIP_MEMORY_HANDOVER_VALUES =
    "^AXIS1\\.MOTOR\\.(TBRAKEAPP|TBRAKERLS|BRAKEPOWERDELAY|BRAKEPOWERLOW|RTYPE|TEMPFAULT|BRAKE)$";
const char* const ROUND_TRIP_MEMORY_HANDOVER_FLAGS[] = {"0", "1", "2", "21", "22", "23", "24"};
const char* const ROUND_TRIP_MEMORY_SELECTIONS[] = {"FB1.SELECT -1", "FB1.SELECT 45", "FB1.SELECT 63"};
// Most runs end with a registration task of axis 1 that claims a capture
// channel (its source then refuses a client's write): the random writes
// seldom give a task both the registration type and a channel.
constexpr double ROUND_TRIP_CAPTURE_CLAIM_SHARE = 0.7;
constexpr int ROUND_TRIP_MOTION_TASKS = 32;
// The compare setpoints' arm flags, which the listing leaves out (they are
// not saved: a load arms the auto-arm setpoints whose settings pass and
// disarms the others, a reset disarms them all), written at random last,
// and read after every route with the capture channels' arm flags.
const char* const ROUND_TRIP_COMPARE_CHANNELS[] = {"CMP1", "CMP2"};
constexpr int ROUND_TRIP_COMPARE_SETPOINTS = 8;
const char* const ROUND_TRIP_CAPTURE_ARMS[] = {"CAP1.ARM", "CAP2.ARM"};
// The motor memory of FB1's encoder by the run's seed, a host setting given
// before the start (an empty text: the program's own, version 0.4): older
// versions, an invalid memory (version 0.0) and an encoder FB1 finds no
// memory on.
const char* const ROUND_TRIP_MEMORY_SETTINGS[] = {"", "fb1.memver=0.1", "fb1.memver=0.2", "fb1.memver=0.0",
                                                  "fb1.identified=41"};
// Most runs select a memory that holds the motor values just before the
// reset (the reset's selection then frees them with that memory's values):
// the ideal encoder on FB1, or on FB2 with the current loop on it.
constexpr double ROUND_TRIP_LOCKED_BEFORE_RESET_SHARE = 0.7;
const std::vector<std::string> ROUND_TRIP_LOCKING_SELECTIONS[] = {{"FB1.SELECT 63"},
                                                                  {"FB2.SELECT 63", "AXIS1.IL.FBSOURCE 2"}};
// Action rows bound to a recordable keyword (source 26) by name, each with
// a condition value then written in the range its keyword gives: the random
// writes seldom name a recordable keyword, and write a row's value before
// its source as often as after it.
constexpr std::size_t ROUND_TRIP_BOUND_ROWS = 8;
const char* const ROUND_TRIP_ACTION_SOURCE = "^ACTION([0-9]+)\\.SOURCE$";

// The unit state a run ends in, by its seed: the random writes leave the
// units at random (mostly middling ones), so each of these is set after
// them (a linear one on a motor made linear first), and every value whose
// listed reading it changes is written again in its units. The first keeps
// the random writes' units. Nine states: with the motor memory's setting (by
// the seed's remainder of 5) any 45 consecutive seeds meet every pair.
// Values its units show as 0 while they are not are written again too.
struct SRoundTripUnitState
{
    bool linear;
    const char* lines;
};
// The motor type the user's (a memory may own it), the other values' owner kept.
const char* const ROUND_TRIP_LINEAR_MOTOR[] = {"AXIS1.MOTOR.DISAUTOSET 25 1", "AXIS1.MOTOR.TYPE 1"};
const SRoundTripUnitState ROUND_TRIP_UNIT_STATES[] = {
    {false, ""},
    // Coarse rotary units: a user unit of 100000 turns (not of 2^32 - 1: no
    // position but 0 could be shown, and a compare channel's two modulo
    // bounds must differ); radians and turns.
    {false, "AXIS1.UNIT.PROTARY 3\nAXIS1.UNIT.VROTARY 3\nAXIS1.UNIT.ACCROTARY 3\nAXIS1.UNIT.PIN 1\nAXIS1.UNIT.POUT 100000"},
    {false, "AXIS1.UNIT.PROTARY 1\nAXIS1.UNIT.VROTARY 1\nAXIS1.UNIT.ACCROTARY 1"},
    // Fine rotary units: 2^32 - 1 user units a turn; counts and degrees.
    {false,
     "AXIS1.UNIT.PROTARY 3\nAXIS1.UNIT.VROTARY 3\nAXIS1.UNIT.ACCROTARY 3\nAXIS1.UNIT.PIN 4294967295\nAXIS1.UNIT.POUT 1"},
    {false, "AXIS1.UNIT.PROTARY 0\nAXIS1.UNIT.VROTARY 2\nAXIS1.UNIT.ACCROTARY 2"},
    // Coarse linear user units, also with velocities and accelerations in
    // micrometres; fine linear user units; micrometres and counts.
    {true, "AXIS1.UNIT.PLINEAR 3\nAXIS1.UNIT.VLINEAR 3\nAXIS1.UNIT.ACCLINEAR 3\nAXIS1.UNIT.PIN 1\nAXIS1.UNIT.POUT 100000"},
    {true, "AXIS1.UNIT.PLINEAR 3\nAXIS1.UNIT.VLINEAR 2\nAXIS1.UNIT.ACCLINEAR 2\nAXIS1.UNIT.PIN 1\nAXIS1.UNIT.POUT 100000"},
    {true,
     "AXIS1.UNIT.PLINEAR 3\nAXIS1.UNIT.VLINEAR 3\nAXIS1.UNIT.ACCLINEAR 3\nAXIS1.UNIT.PIN 4294967295\nAXIS1.UNIT.POUT 1"},
    {true, "AXIS1.UNIT.PLINEAR 2\nAXIS1.UNIT.VLINEAR 0\nAXIS1.UNIT.ACCLINEAR 2"},
};
// The finest and the coarsest user units of both kinds: a scaled value that
// is not 0 reads otherwise in them.
const char* const ROUND_TRIP_FINEST_UNITS =
    "AXIS1.UNIT.PROTARY 3\nAXIS1.UNIT.VROTARY 3\nAXIS1.UNIT.ACCROTARY 3\nAXIS1.UNIT.PLINEAR 3\nAXIS1.UNIT.VLINEAR 3\n"
    "AXIS1.UNIT.ACCLINEAR 3\nAXIS1.UNIT.PIN 4294967295\nAXIS1.UNIT.POUT 1";
const char* const ROUND_TRIP_COARSEST_UNITS = "AXIS1.UNIT.PIN 1\nAXIS1.UNIT.POUT 4294967295";
// The share of writes the drive must take: a run that writes next to nothing
// proves nothing.
constexpr double ROUND_TRIP_MIN_ACCEPTED = 0.6;

// A keyword's writes a run leaves out: all of them, or the values that match
// (the regular expression, or a number with any of the bits set).
struct SRoundTripExclusion
{
    const char* keyword;  // regular expression over the whole name
    const char* value;    // regular expression over the whole value; empty: see bits
    std::uint64_t bits;   // 0: every value (with an empty expression)
    const char* reason;
};

// Left out for reasons other than a fault of the save and load.
const SRoundTripExclusion ROUND_TRIP_LEFT_OUT[] = {
    {"DRV\\.NVVER", "", 0, "checks the version of a parameter file; no setting"},
    {"DRV\\.NAME", "", 0, "names the card's folder of the parameter file: a fresh drive looks in its own name's"},
    {"ZEL\\.PORT", "[1-9][0-9]*", 0, "no datagram socket here: a port is kept but answers 3, and so does its load"},
    {"MODBUS\\.EN", "0", 0, "no listening socket here: disabling is kept but answers 1, and so does its load"},
    {"AXIS1\\.IL\\.COMPTABLE\\.DATA\\.SIZE", "[0-9]{3,}", 0, "a long table is slow to load from the card"},
};

// Keywords whose refused write may change the value (as decided for them):
// activating an action row of an invalid configuration clears its active
// flag; clearing a motor value's auto-set flag while the feedback offers no
// motor data keeps the flag cleared and answers 3; a compare channel's values
// and modes are stored and answer the setpoint validation's status (a compare
// element armed that way gets its old mode back from the run).
const char* const ROUND_TRIP_CHANGED_THOUGH_REFUSED =
    "^(ACTION[0-9]+\\.ACTIVE|AXIS1\\.MOTOR\\.DISAUTOSET|CMP[0-9]+\\.(REARM|STARTVAL|WIDTHVAL|WIDTHT|WIDTHTYPE|MODVAL1|MODVAL2|MODEN))$";
// Listed lines the comparison of answers leaves out, because writing them
// back changes the state by design: a user's next task of -1 clears the
// control word's next-task bit, which a load leaves as the file's control
// word gives it. The lines of an action row whose task is in conflict are
// left out too: a load restores such a row on, but a user's write of its
// settings switches it off and its switch-on is refused.
const char* const ROUND_TRIP_ANSWERS_LEFT_OUT = "^AXIS1\\.MT\\.MTNEXT [0-9]+ -1$";
const char* const ROUND_TRIP_CONFLICTED_ROW = "^(ACTION[0-9]+)\\.";
const char* const ROUND_TRIP_WRITTEN_BACK_WHEN_REFUSED = "^CMP[0-9]+\\.(REARM|STARTVAL|WIDTHVAL|WIDTHT|WIDTHTYPE|MODVAL1|MODVAL2|MODEN)$";

std::uint32_t RoundTripSeed()
{
    const char* text = std::getenv(ROUND_TRIP_SEED_SETTING);
    return text != nullptr && *text != '\0' ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0))
                                            : ROUND_TRIP_DEFAULT_SEED;
}

// A keyword of the listing: its name and, for an array, its listed elements.
struct SRoundTripKeyword
{
    std::string name;
    std::vector<std::string> elements;
};

// The listing as a map from "NAME" or "NAME element" to the whole line, and
// the keywords in listing order.
struct SRoundTripListing
{
    std::map<std::string, std::string> lines;
    std::vector<SRoundTripKeyword> keywords;
};

// What DRV.HELP shows for a keyword or an element.
struct SRoundTripHelp
{
    bool text = false;
    std::vector<std::string> range;  // a value list
    std::string minimum;
    std::string maximum;
    std::string fallback;
};

std::string RoundTripField(const std::string& help, const std::string& label)
{
    const std::size_t at = help.find("\r\n" + label);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t begin = at + 2 + label.size();
    return help.substr(begin, help.find("\r\n", begin) - begin);
}

SRoundTripHelp RoundTripParseHelp(const std::string& help)
{
    SRoundTripHelp parsed;
    const std::string first_line = help.substr(0, help.find("\r\n"));
    parsed.text = first_line.find(" [String]") != std::string::npos ||
                  RoundTripField(help, "Item type = ") == "String";
    const std::string range = RoundTripField(help, "Range: [");
    if (!range.empty() && range.back() == ']') {
        std::stringstream values(range.substr(0, range.size() - 1));
        std::string value;
        while (std::getline(values, value, ',')) {
            parsed.range.push_back(value.substr(value.find_first_not_of(' ')));
        }
    }
    parsed.minimum = RoundTripField(help, "Minval = ");
    parsed.maximum = RoundTripField(help, "Maxval = ");
    parsed.fallback = RoundTripField(help, "Default = ");
    return parsed;
}

// A shown number as a whole count of 10^-decimals (the number must have at
// most that many decimals); nothing when it is no plain number.
std::optional<__int128> RoundTripScaled(const std::string& shown, std::size_t decimals)
{
    static const std::regex number("-?[0-9]+(\\.[0-9]*)?");
    if (!std::regex_match(shown, number)) {
        return std::nullopt;
    }
    const bool negative = shown[0] == '-';
    const std::size_t point = shown.find('.');
    const std::string whole = shown.substr(negative ? 1 : 0, point == std::string::npos ? std::string::npos
                                                                                       : point - (negative ? 1 : 0));
    std::string fraction = point == std::string::npos ? std::string() : shown.substr(point + 1);
    if (fraction.size() > decimals) {
        return std::nullopt;
    }
    fraction.append(decimals - fraction.size(), '0');
    __int128 value = 0;
    for (const char digit : whole + fraction) {
        value = value * 10 + (digit - '0');
    }
    return negative ? -value : value;
}

std::size_t RoundTripDecimals(const std::string& shown)
{
    const std::size_t point = shown.find('.');
    return point == std::string::npos ? 0 : shown.size() - point - 1;
}

class WholeDriveRoundTripTest : public FreshProgramTest, public ::testing::WithParamInterface<const char*>
{
protected:
    std::string Ask(const std::string& line)
    {
        std::string reply = FreshProgramTest::Ask(line);
        if (m_trace) {
            *m_trace << line << "\n" << (line.starts_with("DRV.HELP") ? "" : reply + "\n");
        }
        return reply;
    }

    void BeforeStart() override
    {
        ASSERT_EQ(m_program->Command(std::string("model=") + GetParam()), "");
        const std::string memory = ROUND_TRIP_MEMORY_SETTINGS[RoundTripSeed() % std::size(ROUND_TRIP_MEMORY_SETTINGS)];
        if (!memory.empty()) {
            ASSERT_EQ(m_program->Command(memory), "");
        }
    }

    SRoundTripListing Listing()
    {
        SRoundTripListing listing;
        std::stringstream lines(Ask("DRV.NVLIST"));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.empty()) {
                continue;
            }
            if (line[0] == '#') {
                // Comments: the file's header, and values listed for
                // information only (the service port, motor data the
                // motor's memory sets); compared, never written.
                listing.lines[line.starts_with("# ") ? line : line.substr(0, line.find(' '))] = line;
                continue;
            }
            const std::string name = line.substr(0, line.find(' '));
            if (listing.keywords.empty() || listing.keywords.back().name != name) {
                listing.keywords.push_back({name, {}});
            }
            std::string key = name;
            if (IsArray(name)) {
                const std::size_t begin = name.size() + 1;
                const std::string element = line.substr(begin, line.find(' ', begin) - begin);
                listing.keywords.back().elements.push_back(element);
                key += " " + element;
            }
            listing.lines[key] = line;
        }
        return listing;
    }

    bool IsArray(const std::string& name)
    {
        const auto known = m_arrays.find(name);
        if (known != m_arrays.end()) {
            return known->second;
        }
        const std::string help = Ask("DRV.HELP " + name);
        const bool array = help.substr(0, help.find("\r\n")).find(" [Array]") != std::string::npos;
        m_arrays[name] = array;
        return array;
    }

    // The lines in which two listings differ, for the message.
    static std::string Differences(const SRoundTripListing& expected, const SRoundTripListing& actual)
    {
        std::string text;
        for (const auto& [key, line] : expected.lines) {
            const auto other = actual.lines.find(key);
            if (other == actual.lines.end()) {
                text += "  missing: " + line + "\n";
            } else if (other->second != line) {
                text += "  expected: " + line + "\n  actual:   " + other->second + "\n";
            }
        }
        for (const auto& [key, line] : actual.lines) {
            if (!expected.lines.contains(key)) {
                text += "  extra:    " + line + "\n";
            }
        }
        return text;
    }

    static bool Excluded(const std::string& name, const std::string& value)
    {
        struct SCompiled
        {
            std::regex keyword;
            std::optional<std::regex> value;
            std::uint64_t bits;
        };
        static const std::vector<SCompiled> compiled = [] {
            std::vector<SCompiled> all;
            const auto add = [&all](const auto& table) {
                for (const SRoundTripExclusion& exclusion : table) {
                    all.push_back({std::regex(exclusion.keyword),
                                   *exclusion.value == '\0' ? std::nullopt : std::optional(std::regex(exclusion.value)),
                                   exclusion.bits});
                }
            };
            add(ROUND_TRIP_LEFT_OUT);
            return all;
        }();
        return std::ranges::any_of(compiled, [&name, &value](const SCompiled& exclusion) {
            if (!std::regex_match(name, exclusion.keyword)) {
                return false;
            }
            if (exclusion.value) {
                return std::regex_match(value, *exclusion.value);
            }
            return exclusion.bits == 0 || (std::strtoull(value.c_str(), nullptr, 10) & exclusion.bits) != 0;
        });
    }

    // A random value of the keyword or element within what DRV.HELP shows;
    // nothing when it shows no range.
    std::optional<std::string> RandomValue(const SRoundTripHelp& help)
    {
        if (help.text && !m_names.empty() && std::bernoulli_distribution(0.5)(m_random)) {
            // Some texts name a keyword (an action row's source or task, a
            // Modbus register's).
            return m_names[std::uniform_int_distribution<std::size_t>(0, m_names.size() - 1)(m_random)];
        }
        if (help.text) {
            static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
            std::string text(std::uniform_int_distribution<std::size_t>(1, 12)(m_random), 'x');
            for (char& letter : text) {
                letter = letters[std::uniform_int_distribution<std::size_t>(0, sizeof letters - 2)(m_random)];
            }
            return text;
        }
        if (!help.range.empty()) {
            return help.range[std::uniform_int_distribution<std::size_t>(0, help.range.size() - 1)(m_random)];
        }
        const std::size_t decimals = std::max(RoundTripDecimals(help.minimum), RoundTripDecimals(help.maximum));
        const std::optional<__int128> low = RoundTripScaled(help.minimum, decimals);
        const std::optional<__int128> high = RoundTripScaled(help.maximum, decimals);
        if (!low || !high || *low > *high) {
            return std::nullopt;
        }
        const std::optional<__int128> fallback = RoundTripScaled(help.fallback, decimals);
        const auto uniform = [this](__int128 from, __int128 to) {
            const auto span = static_cast<unsigned __int128>(to - from) + 1;
            const unsigned __int128 draw = (static_cast<unsigned __int128>(m_random()) << 96) ^
                                           (static_cast<unsigned __int128>(m_random()) << 64) ^
                                           (static_cast<unsigned __int128>(m_random()) << 32) ^ m_random();
            return span == 0 ? from + static_cast<__int128>(draw) : from + static_cast<__int128>(draw % span);
        };
        __int128 value = 0;
        switch (std::uniform_int_distribution<int>(0, 7)(m_random)) {
        case 0:
            value = *low;
            break;
        case 1:
            value = *high;
            break;
        case 2:
        case 3: {
            // Near the default (or the low end): the values people set.
            const __int128 centre = fallback && *fallback >= *low && *fallback <= *high ? *fallback : *low;
            __int128 unit = 1;
            for (std::size_t i = 0; i < decimals; ++i) {
                unit *= 10;
            }
            const __int128 reach = unit * 1000;
            value = uniform(std::max(*low, centre - reach), std::min(*high, centre + reach));
            break;
        }
        default: value = uniform(*low, *high); break;
        }
        return ShownNumberText(value, decimals);
    }

    // The reading a refused write must leave as it was.
    std::string Read(const std::string& target) { return Ask(target); }

    // One random write of the keyword (of the element given, or of a random
    // listed element for an array); counts what the drive took and refused.
    // Whether the drive took it.
    bool WriteRandom(const SRoundTripKeyword& keyword, const std::string& element = {})
    {
        std::string chosen = element;
        if (chosen.empty() && !keyword.elements.empty()) {
            chosen = keyword.elements[std::uniform_int_distribution<std::size_t>(0, keyword.elements.size() - 1)(m_random)];
        }
        const std::string target = chosen.empty() ? keyword.name : keyword.name + " " + chosen;
        static const std::regex changed(ROUND_TRIP_CHANGED_THOUGH_REFUSED);
        static const std::regex written_back(ROUND_TRIP_WRITTEN_BACK_WHEN_REFUSED);
        const bool put_back = std::regex_match(keyword.name, written_back);
        const SRoundTripHelp help = RoundTripParseHelp(Ask("DRV.HELP " + target));
        const std::string before = Read(target);
        std::optional<std::string> value;
        for (int attempt = 0; attempt < 5 && !value; ++attempt) {
            value = RandomValue(help);
            // A compare value that reads as it does now is not written: the
            // setpoint's validation may refuse it and store it all the same
            // (a bound its coarse units show as the other bound), a change
            // that no reading shows and no write-back undoes.
            if (value && (Excluded(keyword.name, *value) || (put_back && before.substr(0, before.find(' ')) == *value))) {
                value.reset();
            }
        }
        if (!value) {
            return false;
        }
        const std::string line = target + " " + *value;
        const std::string reply = Ask(line);
        if (reply.empty()) {
            ++m_accepted;
            return true;
        }
        ++m_refused;
        m_refusals[reply.substr(0, 80)]++;
        if (put_back) {
            if (Read(target) != before) {
                // The setpoint's validation answers the write-back too while
                // the setpoint's other settings do not pass; the value is put
                // back.
                const std::string answer = Ask(target + " " + before.substr(0, before.find(' ')));
                EXPECT_EQ(Read(target), before) << "after " << line << " and its write-back, answered " << answer;
            } else if (!m_rewriting) {
                // The refused value may be stored all the same and read as the
                // old one did (a bound in coarse units that shows as 0 while
                // it is not): no write-back can give the old value again, and
                // the state holds the settings the validation refused. The
                // value is written again until the drive takes one.
                m_rewriting = true;
                for (int attempt = 0; attempt < 8 && !WriteRandom(keyword, chosen); ++attempt) {
                }
                m_rewriting = false;
            }
        }
        if (!std::regex_match(keyword.name, changed)) {
            EXPECT_EQ(Read(target), before) << "a refused write changed the value: " << line << " -> " << reply;
        }
        return false;
    }

    // The keywords of the listing written (arrays at a few elements) in a
    // random order.
    void WriteAll(const SRoundTripListing& listing)
    {
        std::vector<const SRoundTripKeyword*> order;
        for (const SRoundTripKeyword& keyword : listing.keywords) {
            const std::size_t writes =
                keyword.elements.empty() ? 1 : std::min(keyword.elements.size(), ROUND_TRIP_ELEMENTS_PER_ARRAY);
            order.insert(order.end(), writes, &keyword);
        }
        std::shuffle(order.begin(), order.end(), m_random);
        for (const SRoundTripKeyword* keyword : order) {
            WriteRandom(*keyword);
        }
    }

    // Random writes of the motor feedback's selection, its connector's mode,
    // the current loop's source, the auto-set settings and the motor values
    // the drive leaves to the user at the time.
    void WriteMotorStates()
    {
        static const std::regex owner(ROUND_TRIP_MOTOR_OWNER_KEYWORDS);
        static const std::regex motor(ROUND_TRIP_MOTOR_KEYWORDS);
        const bool hand_over = std::bernoulli_distribution(ROUND_TRIP_MEMORY_HANDOVER_SHARE)(m_random);
        for (std::size_t i = 0; i < ROUND_TRIP_MOTOR_WRITES; ++i) {
            if (hand_over && i == ROUND_TRIP_MOTOR_WRITES * 3 / 4) {
                HandMotorValuesToMemory();
            }
            const SRoundTripListing listing = Listing();
            // A change of owner about every third write, a motor value else;
            // the last quarter writes motor values only, so that the state
            // saved holds values written after its last change of owner.
            const bool change_owner =
                i < ROUND_TRIP_MOTOR_WRITES * 3 / 4 && std::bernoulli_distribution(0.35)(m_random);
            std::vector<const SRoundTripKeyword*> candidates;
            for (const SRoundTripKeyword& keyword : listing.keywords) {
                if (std::regex_match(keyword.name, owner) == change_owner &&
                    (change_owner || std::regex_match(keyword.name, motor))) {
                    candidates.push_back(&keyword);
                }
            }
            if (candidates.empty()) {
                return;
            }
            WriteRandom(*candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(m_random)]);
        }
    }

    // The motor values handed to a memory (see above). A line the drive
    // refuses is counted as refused; the state it leaves is compared as any.
    void HandMotorValuesToMemory()
    {
        static const std::regex handed(ROUND_TRIP_MEMORY_HANDOVER_VALUES);
        const auto type = [this](const std::string& line) {
            const std::string reply = Ask(line);
            ++(reply.empty() ? m_accepted : m_refused);
            if (!reply.empty()) {
                m_refusals[reply.substr(0, 80)]++;
            }
        };
        type("AXIS1.MOTOR.AUTOSET 0");
        for (const SRoundTripKeyword& keyword : Listing().keywords) {
            if (std::regex_match(keyword.name, handed)) {
                WriteRandom(keyword);
            }
        }
        std::vector<std::string> lines = {
            "X1.MODE 0",
            ROUND_TRIP_MEMORY_SELECTIONS[std::uniform_int_distribution<std::size_t>(
                0, std::size(ROUND_TRIP_MEMORY_SELECTIONS) - 1)(m_random)],
            "AXIS1.IL.FBSOURCE 1"};
        std::shuffle(lines.begin(), lines.end(), m_random);
        lines.emplace_back("AXIS1.MOTOR.AUTOSET 1");
        for (const char* flag : ROUND_TRIP_MEMORY_HANDOVER_FLAGS) {
            if (std::bernoulli_distribution(0.8)(m_random)) {
                lines.push_back(std::string("AXIS1.MOTOR.DISAUTOSET ") + flag + " 0");
            }
        }
        for (const std::string& line : lines) {
            type(line);
        }
    }

    // A registration task of axis 1 with a velocity, claiming capture
    // channel 1 or 2 (see above).
    void WriteCaptureClaim()
    {
        if (!std::bernoulli_distribution(ROUND_TRIP_CAPTURE_CLAIM_SHARE)(m_random)) {
            return;
        }
        const std::string task = std::to_string(std::uniform_int_distribution<int>(0, ROUND_TRIP_MOTION_TASKS - 1)(m_random));
        const std::string channel = std::to_string(std::uniform_int_distribution<int>(1, 2)(m_random));
        for (int attempt = 0; attempt < 5; ++attempt) {
            WriteRandom({"AXIS1.MT.V", {}}, task);
            if (!std::regex_match(Read("AXIS1.MT.V " + task), std::regex("-?0(\\.0*)?( .*)?"))) {
                break;
            }
        }
        EXPECT_EQ(Ask("AXIS1.MT.TYPE " + task + " 3"), "");
        const std::string claim = Ask("AXIS1.MT.CAP " + task + " " + channel);
        // Another task may hold the channel already.
        EXPECT_TRUE(claim.empty() || claim.starts_with("Error: [")) << claim;
    }

    // The compare setpoints armed or disarmed (see above).
    void WriteCompareArms()
    {
        for (const char* channel : ROUND_TRIP_COMPARE_CHANNELS) {
            for (int setpoint = 1; setpoint <= ROUND_TRIP_COMPARE_SETPOINTS; ++setpoint) {
                if (std::bernoulli_distribution(0.5)(m_random)) {
                    WriteRandom({std::string(channel) + ".ARM", {}}, std::to_string(setpoint));
                }
            }
        }
    }

    // Every compare setpoint's and capture channel's arm flag, by keyword.
    std::map<std::string, std::string> Arms()
    {
        std::map<std::string, std::string> arms;
        for (const char* channel : ROUND_TRIP_COMPARE_CHANNELS) {
            for (int setpoint = 1; setpoint <= ROUND_TRIP_COMPARE_SETPOINTS; ++setpoint) {
                const std::string read = std::string(channel) + ".ARM " + std::to_string(setpoint);
                arms[read] = Ask(read);
            }
        }
        for (const char* read : ROUND_TRIP_CAPTURE_ARMS) {
            arms[read] = Ask(read);
        }
        return arms;
    }

    void ExpectArms(const std::map<std::string, std::string>& expected, const std::string& after)
    {
        EXPECT_EQ(Mismatches(expected, Arms(), "read"), "") << "arm flags after " << after;
    }

    // Most runs: a memory that holds the motor values selected (see above).
    void SelectLockingMemory()
    {
        if (!std::bernoulli_distribution(ROUND_TRIP_LOCKED_BEFORE_RESET_SHARE)(m_random)) {
            return;
        }
        const std::vector<std::string>& lines = ROUND_TRIP_LOCKING_SELECTIONS[std::uniform_int_distribution<std::size_t>(
            0, std::size(ROUND_TRIP_LOCKING_SELECTIONS) - 1)(m_random)];
        for (const std::string& line : lines) {
            EXPECT_EQ(Ask(line), "") << "before the reset";
        }
    }

    // Action rows bound to recordable keywords (see above).
    void WriteBoundConditions(const SRoundTripListing& listing)
    {
        std::vector<std::string> recordable;
        std::stringstream names(Ask("REC.RECPRMLIST"));
        std::string name;
        while (std::getline(names, name)) {
            if (!name.empty() && name.back() == '\r') {
                name.pop_back();
            }
            if (!name.empty()) {
                recordable.push_back(name);
            }
        }
        static const std::regex source(ROUND_TRIP_ACTION_SOURCE);
        std::vector<std::string> rows;
        for (const SRoundTripKeyword& keyword : listing.keywords) {
            std::smatch row;
            if (std::regex_match(keyword.name, row, source)) {
                rows.push_back("ACTION" + row[1].str());
            }
        }
        ASSERT_FALSE(recordable.empty());
        ASSERT_FALSE(rows.empty());
        for (std::size_t i = 0; i < ROUND_TRIP_BOUND_ROWS; ++i) {
            const std::string& row = rows[std::uniform_int_distribution<std::size_t>(0, rows.size() - 1)(m_random)];
            const std::string& bound =
                recordable[std::uniform_int_distribution<std::size_t>(0, recordable.size() - 1)(m_random)];
            if (Ask(row + ".SOURCE 26").empty() && Ask(row + ".SOURCETEXT " + bound).empty()) {
                WriteRandom({row + ".CONDITIONVALUE", {}});
            }
        }
    }

    // The run's unit state (see above), then every value whose listed
    // reading it changed written again in its units (so that no value keeps
    // a part its units cannot show).
    void WriteInUnitState()
    {
        const SRoundTripUnitState& state = ROUND_TRIP_UNIT_STATES[RoundTripSeed() % std::size(ROUND_TRIP_UNIT_STATES)];
        if (state.linear) {
            for (const char* line : ROUND_TRIP_LINEAR_MOTOR) {
                EXPECT_EQ(Ask(line), "") << "the unit state's " << line;
            }
        }
        const auto set = [this](const std::string& text) {
            std::stringstream lines(text);
            std::string line;
            while (std::getline(lines, line)) {
                EXPECT_EQ(Ask(line), "") << "the unit state's " << line;
            }
        };
        const SRoundTripListing before = Listing();
        // The values that are not 0: they read otherwise in the finest user
        // units than in the coarsest.
        std::string units;
        for (const auto& [key, listed] : before.lines) {
            if (key.starts_with("AXIS1.UNIT.") && key != "AXIS1.UNIT.LABEL") {
                units += listed + "\n";
            }
        }
        set(ROUND_TRIP_FINEST_UNITS);
        const SRoundTripListing finest = Listing();
        set(ROUND_TRIP_COARSEST_UNITS);
        const SRoundTripListing coarsest = Listing();
        set(units);
        set(state.lines);
        const SRoundTripListing after = Listing();
        std::vector<std::pair<const SRoundTripKeyword*, std::string>> changed;
        // Changed by the state, or shown as 0 while not 0 (the card cannot
        // keep such a value: a motion task whose velocity reads 0 is saved
        // as an empty task, say).
        static const std::regex zero("-?0(\\.0*)?");
        const auto differs = [&before, &after, &finest, &coarsest](const std::string& key) {
            const auto old = before.lines.find(key);
            const std::string& now = after.lines.at(key);
            return old == before.lines.end() || old->second != now ||
                   (finest.lines.at(key) != coarsest.lines.at(key) &&
                    std::regex_match(now.substr(now.rfind(' ') + 1), zero));
        };
        for (const SRoundTripKeyword& keyword : after.keywords) {
            if (keyword.name.starts_with("AXIS1.UNIT.")) {
                continue;
            }
            if (keyword.elements.empty() && differs(keyword.name)) {
                changed.emplace_back(&keyword, std::string());
            }
            for (const std::string& element : keyword.elements) {
                if (differs(keyword.name + " " + element)) {
                    changed.emplace_back(&keyword, element);
                }
            }
        }
        // A value refused but stored is written back as it read, which in
        // coarse units may not be the value it held: such a value is written
        // again until the drive takes one.
        static const std::regex written_back(ROUND_TRIP_WRITTEN_BACK_WHEN_REFUSED);
        std::shuffle(changed.begin(), changed.end(), m_random);
        for (const auto& [keyword, element] : changed) {
            const bool again = std::regex_match(keyword->name, written_back);
            for (int attempt = 0; !WriteRandom(*keyword, element) && again && attempt < 8; ++attempt) {
            }
        }
    }

    // A compare channel whose modulo bounds its units show alike (the
    // random writes' units may be that coarse) keeps them apart only in the
    // drive: the card's file holds the bounds as shown, which its load
    // refuses while the modulo is on. Such a channel's modulo is switched
    // off, which takes equal bounds.
    void SwitchOffCollapsedModulo()
    {
        for (const char* channel : ROUND_TRIP_COMPARE_CHANNELS) {
            const std::string name = channel;
            const std::string first = Ask(name + ".MODVAL1");
            if (Ask(name + ".MODEN").starts_with("1") && first == Ask(name + ".MODVAL2")) {
                EXPECT_EQ(Ask(name + ".MODEN 0"), "") << name << " bounds " << first;
            }
        }
    }

    // Every listed line written back as listed (an array at its first and
    // last listed element), and its answer, by line: a drive that reached
    // the same state by another route answers every write alike.
    std::map<std::string, std::string> Answers()
    {
        static const std::regex left_out(ROUND_TRIP_ANSWERS_LEFT_OUT);
        static const std::regex conflicted_row(ROUND_TRIP_CONFLICTED_ROW);
        std::set<std::string> conflicted;
        std::stringstream conflicts(Ask("DRV.CONFIGCONFLICTS"));
        for (std::string line; std::getline(conflicts, line);) {
            std::smatch row;
            if (std::regex_search(line, row, conflicted_row)) {
                conflicted.insert(row[1].str());
            }
        }
        const SRoundTripListing listing = Listing();
        std::map<std::string, std::string> answers;
        for (const SRoundTripKeyword& keyword : listing.keywords) {
            if (conflicted.contains(keyword.name.substr(0, keyword.name.find('.')))) {
                continue;
            }
            std::vector<std::string> keys;
            if (keyword.elements.empty()) {
                keys.push_back(keyword.name);
            } else {
                keys.push_back(keyword.name + " " + keyword.elements.front());
                keys.push_back(keyword.name + " " + keyword.elements.back());
            }
            for (const std::string& key : keys) {
                const std::string& line = listing.lines.at(key);
                if (!answers.contains(line) && !std::regex_match(line, left_out) &&
                    !Excluded(keyword.name, line.substr(std::min(line.size(), key.size() + 1)))) {
                    answers[line] = Ask(line);
                }
            }
        }
        return answers;
    }

    // The keys whose value differs from the one expected, or that are
    // missing, for the message; `verb` names what gave the value.
    static std::string Mismatches(const std::map<std::string, std::string>& expected,
                                  const std::map<std::string, std::string>& actual, const char* verb)
    {
        std::string text;
        for (const auto& [key, value] : expected) {
            const auto other = actual.find(key);
            if (other == actual.end()) {
                text += "  missing: " + key + "\n";
            } else if (other->second != value) {
                text += "  " + key + ": expected \"" + value + "\", " + verb + " \"" + other->second + "\"\n";
            }
        }
        return text;
    }

    void ExpectAnswers(const std::map<std::string, std::string>& expected, const std::string& after)
    {
        EXPECT_EQ(Mismatches(expected, Answers(), "answered"), "") << "answers to the listing's own lines after " << after;
    }

    void ExpectListing(const SRoundTripListing& expected, const std::string& after)
    {
        const SRoundTripListing actual = Listing();
        EXPECT_EQ(Differences(expected, actual), "") << "after " << after;
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
    std::mt19937 m_random{RoundTripSeed()};
    std::optional<std::ofstream> m_trace = std::getenv(ROUND_TRIP_TRACE_SETTING) != nullptr
                                               ? std::optional<std::ofstream>(std::getenv(ROUND_TRIP_TRACE_SETTING))
                                               : std::nullopt;
    std::map<std::string, bool> m_arrays;
    std::vector<std::string> m_names;  // the keywords of a fresh drive's listing
    std::size_t m_accepted = 0;
    std::size_t m_refused = 0;
    bool m_rewriting = false;  // a refused value is being written again
    std::map<std::string, std::size_t> m_refusals;
};

TEST_P(WholeDriveRoundTripTest, RandomValidWritesComeBackThroughEverySaveAndLoad)
{
    SCOPED_TRACE(std::string(ROUND_TRIP_SEED_SETTING) + "=" + std::to_string(RoundTripSeed()));
    const SRoundTripListing fresh = Listing();
    ASSERT_GT(fresh.keywords.size(), 100U);
    for (const SRoundTripKeyword& keyword : fresh.keywords) {
        m_names.push_back(keyword.name);
    }
    const std::map<std::string, std::string> fresh_arms = Arms();
    const std::map<std::string, std::string> fresh_answers = Answers();

    WriteAll(fresh);
    // Keywords the writes freed (motor data under AXIS1.MOTOR.AUTOSET 0, say)
    // are written too.
    SRoundTripListing freed = Listing();
    std::erase_if(freed.keywords, [&fresh](const SRoundTripKeyword& keyword) {
        return std::ranges::any_of(fresh.keywords,
                                   [&keyword](const SRoundTripKeyword& known) { return known.name == keyword.name; });
    });
    WriteAll(freed);
    const std::size_t written = m_accepted + m_refused;
    std::string refusals;
    for (const auto& [reply, count] : m_refusals) {
        refusals += "  " + std::to_string(count) + " x " + reply + "\n";
    }
    EXPECT_GE(static_cast<double>(m_accepted), ROUND_TRIP_MIN_ACCEPTED * static_cast<double>(written))
        << m_accepted << " of " << written << " writes taken; refusals:\n"
        << refusals;
    // A write for nearly every keyword, not a few left over by the exclusions.
    EXPECT_GE(written, fresh.keywords.size() * 3 / 4) << refusals;
    WriteMotorStates();
    WriteBoundConditions(fresh);
    WriteCaptureClaim();
    WriteInUnitState();
    SwitchOffCollapsedModulo();
    WriteCompareArms();
    const SRoundTripListing tuned = Listing();

    // The flash: saved, changed further, loaded.
    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    for (std::size_t i = 0; i < ROUND_TRIP_CHANGES_BEFORE_LOAD; ++i) {
        WriteRandom(fresh.keywords[std::uniform_int_distribution<std::size_t>(0, fresh.keywords.size() - 1)(m_random)]);
    }
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectListing(tuned, "DRV.NVSAVE, further writes and DRV.NVLOAD");
    const std::map<std::string, std::string> loaded_arms = Arms();
    const std::map<std::string, std::string> tuned_answers = Answers();
    ExpectListing(tuned, "the listing's own lines written back");

    // The reset: a fresh drive's values, arm flags and answers.
    SelectLockingMemory();
    EXPECT_EQ(Ask("DRV.RSTVAR"), "");
    ExpectListing(fresh, "DRV.RSTVAR");
    ExpectArms(fresh_arms, "DRV.RSTVAR");
    ExpectAnswers(fresh_answers, "DRV.RSTVAR");
    SelectLockingMemory();
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectListing(tuned, "DRV.RSTVAR and DRV.NVLOAD");
    ExpectArms(loaded_arms, "DRV.RSTVAR and DRV.NVLOAD");
    ExpectAnswers(tuned_answers, "DRV.RSTVAR and DRV.NVLOAD");

    // The card: saved, then loaded by a fresh drive (its flash cleared).
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
    ASSERT_NO_FATAL_FAILURE(Restart());
    ExpectListing(fresh, "a fresh start");
    ExpectArms(fresh_arms, "a fresh start");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    ExpectListing(tuned, "SD.SAVEPARAM and a fresh drive's SD.LOADPARAM");
    ExpectArms(loaded_arms, "SD.SAVEPARAM and a fresh drive's SD.LOADPARAM");
    ExpectAnswers(tuned_answers, "SD.SAVEPARAM and a fresh drive's SD.LOADPARAM");
}

// One model of each kind the program offers: the lower and the higher voltage
// class, the smallest and the largest current, both tails.
INSTANTIATE_TEST_SUITE_P(Models, WholeDriveRoundTripTest,
                         ::testing::Values("VRX7T-OPE-2V03S-A100-0000", "VRX7T-OPE-4V12S-A100-A000"));

}  // namespace
