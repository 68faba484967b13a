// Scaled keywords, and the action rows' parameters and condition values, at
// the bounds they show, in every unit mode, through the real program: the shown minimum, maximum and default and the reading are
// taken back, a value one step past a shown bound keeps its refusal, no value
// is stored that reads outside the bounds of another unit mode, and what
// DRV.NVSAVE and SD.SAVEPARAM wrote loads back (the card's file in a fresh
// drive) without an error and with the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

const std::string SCALED_LIMITS_ABOVE = "Error: [0004] Argument greater than maximum.";
const std::string SCALED_LIMITS_BELOW = "Error: [0006] Argument less than minimum.";
const std::string SCALED_LIMITS_NO_MINUS = "Error: [0089] No negative values allowed.";

// A keyword under test: its name and, for an array, the element (" 1").
struct SScaledLimitsKeyword
{
    std::string name;
    std::string element;
};

// One unit mode of a table: the line that selects it, and the line of the
// mode the values are read and saved in afterwards (another mode, where a
// value stored past an internal bound reads past the shown bound).
struct SScaledLimitsMode
{
    std::string select;
    std::string save_in;
};

// The bounds and default DRV.HELP shows.
struct SScaledLimitsHelp
{
    std::string minimum;
    std::string maximum;
    std::string fallback;
};

// The number of a reading ("30000.000 [rpm]" gives "30000.000"; a units text
// may follow without a blank, "100.000000[%/Volt]").
std::string ScaledLimitsNumber(const std::string& reading) { return reading.substr(0, reading.find_first_of(" [")); }

// The shown number moved by `step` thousandths, or by `step` whole counts.
// Magnitudes take the whole unsigned 64-bit range, as the bounds of unsigned
// keywords in large user units do.
std::string ScaledLimitsStepBy(const std::string& shown, long long step, bool counts)
{
    const bool negative = shown.starts_with("-");
    std::string digits = shown.substr(negative ? 1 : 0);
    const std::size_t point = digits.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : digits.size() - point - 1;
    if (point != std::string::npos) {
        digits.erase(point, 1);
    }
    unsigned long long size = step < 0 ? 0ULL - static_cast<unsigned long long>(step) : static_cast<unsigned long long>(step);
    for (std::size_t i = counts ? 0 : 3; i < decimals; ++i) {
        size *= 10;
    }
    const unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, 10);
    // Away from zero adds to the magnitude; toward zero may cross it.
    const bool away = negative ? step < 0 : step > 0;
    bool stepped_negative = negative;
    unsigned long long stepped = magnitude + size;
    if (!away) {
        stepped = magnitude >= size ? magnitude - size : size - magnitude;
        stepped_negative = negative ? magnitude > size : magnitude < size;
    }
    std::string text = std::to_string(stepped);
    if (text.size() <= decimals) {
        text.insert(0, decimals + 1 - text.size(), '0');
    }
    if (decimals > 0) {
        text.insert(text.size() - decimals, ".");
    }
    return (stepped_negative && stepped != 0 ? "-" : "") + text;
}

// The shown number one step further out (direction +1 above, -1 below): one
// thousandth, the finest value a user writes ("3141.593" gives "3141.594"
// and "3141.592"), or one whole count where the unit is counts, whose
// thousandths no position holds. A number of thousandths (or counts) is
// parsed whole, so one step past it is always another value; a number of
// finer decimals goes through a double, so where that step is finer than a
// double holds at the bound's size, the next number that is another double.
std::string ScaledLimitsStepPast(const std::string& shown, int direction, bool counts)
{
    const std::size_t point = shown.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : shown.size() - point - 1;
    if (decimals <= 3) {
        return ScaledLimitsStepBy(shown, direction, counts);
    }
    const double bound = std::strtod(shown.c_str(), nullptr);
    if (shown.size() - (point == std::string::npos ? 0 : 1) > 18) {
        // Too many digits to step as an integer (2^53 counts with six
        // decimals): the next double that shows as another number.
        char text[64];
        double past = bound;
        do {
            past = std::nextafter(past, direction > 0 ? HUGE_VAL : -HUGE_VAL);
            std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), past);
        } while (std::strtod(text, nullptr) == bound);
        return text;
    }
    for (long long step = direction;; step *= 2) {
        const std::string past = ScaledLimitsStepBy(shown, step, counts);
        if (std::strtod(past.c_str(), nullptr) != bound) {
            return past;
        }
    }
}

class ScaledLimitsRoundTripTest : public FreshProgramTest
{
protected:
    SScaledLimitsHelp Help(const SScaledLimitsKeyword& keyword)
    {
        const std::string help = Ask("DRV.HELP " + keyword.name);
        const auto field = [&help](const std::string& label) {
            const std::size_t at = help.find("\r\n" + label + " = ");
            if (at == std::string::npos) {
                return std::string("<no " + label + ">");
            }
            const std::size_t begin = at + label.size() + 5;
            return help.substr(begin, help.find("\r\n", begin) - begin);
        };
        return {field("Minval"), field("Maxval"), field("Default")};
    }

    std::string Read(const SScaledLimitsKeyword& keyword) { return Ask(keyword.name + keyword.element); }
    std::string Write(const SScaledLimitsKeyword& keyword, const std::string& value)
    {
        return Ask(keyword.name + keyword.element + " " + value);
    }

    // Every shown value of each keyword is taken back in the current unit
    // mode: the default and a reading, then the bounds, each of which reads
    // back as shown; one step past a bound keeps the refusal and the value.
    // Each keyword is left at its maximum, or at its minimum when `at_minimum`.
    void WriteShownValues(const std::vector<SScaledLimitsKeyword>& keywords, bool at_minimum)
    {
        for (const SScaledLimitsKeyword& keyword : keywords) {
            SCOPED_TRACE(keyword.name);
            const SScaledLimitsHelp help = Help(keyword);
            // The default and the reading are taken back as themselves,
            // not as a neighbour that the conversions round to.
            EXPECT_EQ(Write(keyword, help.fallback), "");
            const std::string reading = Read(keyword);
            EXPECT_EQ(ScaledLimitsNumber(reading), help.fallback);
            EXPECT_EQ(Write(keyword, ScaledLimitsNumber(reading)), "");
            EXPECT_EQ(Read(keyword), reading);
            const bool counts = reading.ends_with(" [Counts]");
            const std::string first = at_minimum ? help.maximum : help.minimum;
            const std::string last = at_minimum ? help.minimum : help.maximum;
            for (const std::string& bound : {first, last}) {
                EXPECT_EQ(Write(keyword, bound), "") << bound;
                EXPECT_EQ(ScaledLimitsNumber(Read(keyword)), bound);
            }
            EXPECT_EQ(Write(keyword, ScaledLimitsStepPast(help.maximum, 1, counts)), SCALED_LIMITS_ABOVE);
            // Below a minimum of 0 an unsigned keyword refuses the minus sign.
            const std::string below = ScaledLimitsStepPast(help.minimum, -1, counts);
            EXPECT_EQ(Write(keyword, below),
                      m_unsigned_values && below.starts_with("-") ? SCALED_LIMITS_NO_MINUS : SCALED_LIMITS_BELOW);
            EXPECT_EQ(ScaledLimitsNumber(Read(keyword)), last);
        }
    }

    // In the current unit mode every keyword reads within the bounds shown
    // and its reading is taken back unchanged; the readings.
    std::vector<std::string> ReadWithinShownBounds(const std::vector<SScaledLimitsKeyword>& keywords)
    {
        std::vector<std::string> readings;
        for (const SScaledLimitsKeyword& keyword : keywords) {
            SCOPED_TRACE(keyword.name);
            const SScaledLimitsHelp help = Help(keyword);
            const std::string reading = Read(keyword);
            const double value = std::strtod(reading.c_str(), nullptr);
            EXPECT_LE(value, std::strtod(help.maximum.c_str(), nullptr)) << reading << " above " << help.maximum;
            EXPECT_GE(value, std::strtod(help.minimum.c_str(), nullptr)) << reading << " below " << help.minimum;
            EXPECT_EQ(Write(keyword, ScaledLimitsNumber(reading)), "");
            EXPECT_EQ(Read(keyword), reading);
            readings.push_back(reading);
        }
        return readings;
    }

    std::vector<std::string> Readings(const std::vector<SScaledLimitsKeyword>& keywords)
    {
        std::vector<std::string> readings;
        for (const SScaledLimitsKeyword& keyword : keywords) {
            readings.push_back(Read(keyword));
        }
        return readings;
    }

    // Saves in the flash and on the card: DRV.NVLOAD after DRV.RSTVAR, and
    // SD.LOADPARAM in a fresh drive (whose flash is empty), take the values
    // back without an error.
    void SaveAndLoad(const std::vector<SScaledLimitsKeyword>& keywords, const std::vector<std::string>& readings)
    {
        for (const char* line : {"SD.SAVEPARAM", "DRV.NVSAVE", "DRV.RSTVAR"}) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        EXPECT_EQ(Readings(keywords), readings) << "after DRV.NVLOAD";
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        EXPECT_EQ(Readings(keywords), readings) << "after SD.LOADPARAM in a fresh drive";
    }

    // Settings, each taken (an empty line stands for none).
    void Select(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            if (!line.empty()) {
                ASSERT_EQ(Ask(line), "") << line;
            }
        }
    }

    // The whole table: for each mode and each of the two bounds, the shown
    // values written in the mode, then read, saved and loaded in its
    // save-in mode.
    void RunTable(const std::vector<SScaledLimitsMode>& modes, const std::vector<SScaledLimitsKeyword>& keywords,
                  const std::string& before_write, const std::string& before_save)
    {
        for (const SScaledLimitsMode& mode : modes) {
            for (const bool at_minimum : {false, true}) {
                SCOPED_TRACE(mode.select + (at_minimum ? ", left at the minimum" : ", left at the maximum"));
                ASSERT_NO_FATAL_FAILURE(Select({before_write, mode.select}));
                WriteShownValues(keywords, at_minimum);
                ASSERT_NO_FATAL_FAILURE(Select({before_save, mode.save_in}));
                const std::vector<std::string> readings = ReadWithinShownBounds(keywords);
                ASSERT_NO_FATAL_FAILURE(SaveAndLoad(keywords, readings));
            }
        }
    }

    bool m_unsigned_values = false;  // the keywords under test take no minus sign
    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// The velocity keywords in every rotary and linear velocity mode.
TEST_F(ScaledLimitsRoundTripTest, VelocityKeywordsTakeBackWhatTheyShowInEveryUnitMode)
{
    const std::vector<SScaledLimitsKeyword> keywords = {
        {"AXIS1.JOG.V", ""},
        {"AXIS1.HOME.V", ""},
        {"AXIS1.ZEROV", ""},
        {"AXIS1.PL.KITHRESH", ""},
        {"AXIS1.VL.THRESH", ""},
        {"AXIS1.WS.VTHRESH", ""},
        {"AXIS1.MOTOR.VRATED", ""},
        {"AXIS1.IL.COGCOMP.TEACH.V", ""},
        {"AXIS1.IL.COGCOMP.MOVETOSTART.V", ""},
        {"AXIS1.VL.LIMITP", ""},
        {"AXIS1.VL.LIMITN", ""},
        {"AXIS1.SM.V1", ""},
        {"AXIS1.SM.V2", ""},
    };
    const std::vector<SScaledLimitsMode> rotary = {
        {"AXIS1.UNIT.VROTARY 0", "AXIS1.UNIT.VROTARY 1"}, {"AXIS1.UNIT.VROTARY 1", "AXIS1.UNIT.VROTARY 2"},
        {"AXIS1.UNIT.VROTARY 2", "AXIS1.UNIT.VROTARY 3"}, {"AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.VROTARY 4"},
        {"AXIS1.UNIT.VROTARY 4", "AXIS1.UNIT.VROTARY 0"},
    };
    RunTable(rotary, keywords, "", "");
    const std::vector<SScaledLimitsMode> linear = {
        {"AXIS1.UNIT.VLINEAR 0", "AXIS1.UNIT.VLINEAR 1"}, {"AXIS1.UNIT.VLINEAR 1", "AXIS1.UNIT.VLINEAR 2"},
        {"AXIS1.UNIT.VLINEAR 2", "AXIS1.UNIT.VLINEAR 3"}, {"AXIS1.UNIT.VLINEAR 3", "AXIS1.UNIT.VLINEAR 0"},
    };
    // A linear motor makes the axis linear.
    ASSERT_NO_FATAL_FAILURE(Select({"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1"}));
    RunTable(linear, keywords, "", "");
}

// The user home offset and the compare values in every rotary and linear
// position mode; the compare values are written on the axis's position
// (CMP1.SOURCE 11) and read and saved on FB1 (CMP1.SOURCE 1).
TEST_F(ScaledLimitsRoundTripTest, PositionKeywordsTakeBackWhatTheyShowInEveryUnitMode)
{
    const std::vector<SScaledLimitsKeyword> keywords = {
        {"AXIS1.HOME.OFFSETUSER", ""}, {"CMP1.WIDTHVAL", " 1"}, {"CMP1.STARTVAL", " 1"},
        {"CMP1.MODVAL1", ""},          {"CMP1.MODVAL2", ""},
    };
    const std::vector<SScaledLimitsMode> rotary = {
        {"AXIS1.UNIT.PROTARY 0", "AXIS1.UNIT.PROTARY 1"}, {"AXIS1.UNIT.PROTARY 1", "AXIS1.UNIT.PROTARY 2"},
        {"AXIS1.UNIT.PROTARY 2", "AXIS1.UNIT.PROTARY 3"}, {"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.PROTARY 4"},
        {"AXIS1.UNIT.PROTARY 4", "AXIS1.UNIT.PROTARY 0"},
    };
    RunTable(rotary, keywords, "CMP1.SOURCE 11", "CMP1.SOURCE 1");
    const std::vector<SScaledLimitsMode> linear = {
        {"AXIS1.UNIT.PLINEAR 0", "AXIS1.UNIT.PLINEAR 1"}, {"AXIS1.UNIT.PLINEAR 1", "AXIS1.UNIT.PLINEAR 2"},
        {"AXIS1.UNIT.PLINEAR 2", "AXIS1.UNIT.PLINEAR 3"}, {"AXIS1.UNIT.PLINEAR 3", "AXIS1.UNIT.PLINEAR 4"},
        {"AXIS1.UNIT.PLINEAR 4", "AXIS1.UNIT.PLINEAR 0"},
    };
    ASSERT_NO_FATAL_FAILURE(Select({"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1"}));
    RunTable(linear, keywords, "CMP1.SOURCE 11", "CMP1.SOURCE 1");
}

// The action rows' source and task parameters of every kind that has a range,
// in every position and velocity mode (user units with the PIN/POUT ratio
// 3/7, then 4294967295/1), each read and saved in another mode.
TEST_F(ScaledLimitsRoundTripTest, ActionParametersTakeBackWhatTheyShowInEveryUnitMode)
{
    // Motion task numbers (sources 7, 10, 28), the compare mask (21); the
    // motion task, jog velocity, gearing position, feedrate, select bit and
    // user bits (tasks 5, 8, 19, 20, 29, 31).
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"ACTION2.SOURCE 7", "ACTION2.SOURCEPARAM"},   {"ACTION3.SOURCE 10", "ACTION3.SOURCEPARAM"},
        {"ACTION4.SOURCE 28", "ACTION4.SOURCEPARAM"},  {"ACTION5.SOURCE 21", "ACTION5.SOURCEPARAM"},
        {"ACTION6.TASK 5", "ACTION6.TASKPARAM"},       {"ACTION7.TASK 8", "ACTION7.TASKPARAM"},
        {"ACTION8.TASK 19", "ACTION8.TASKPARAM"},      {"ACTION9.TASK 20", "ACTION9.TASKPARAM"},
        {"ACTION10.TASK 29", "ACTION10.TASKPARAM"},    {"ACTION11.TASK 31", "ACTION11.TASKPARAM"},
    };
    std::vector<SScaledLimitsKeyword> keywords;
    for (const auto& [select, name] : kinds) {
        ASSERT_NO_FATAL_FAILURE(Select({select}));
        keywords.push_back({name, ""});
    }
    const std::vector<SScaledLimitsMode> modes = {
        {"AXIS1.UNIT.PROTARY 0", "AXIS1.UNIT.PROTARY 3"}, {"AXIS1.UNIT.PROTARY 1", "AXIS1.UNIT.PROTARY 2"},
        {"AXIS1.UNIT.PROTARY 2", "AXIS1.UNIT.PROTARY 3"}, {"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.PROTARY 4"},
        {"AXIS1.UNIT.PROTARY 4", "AXIS1.UNIT.PROTARY 0"}, {"AXIS1.UNIT.VROTARY 0", "AXIS1.UNIT.VROTARY 3"},
        {"AXIS1.UNIT.VROTARY 1", "AXIS1.UNIT.VROTARY 2"}, {"AXIS1.UNIT.VROTARY 2", "AXIS1.UNIT.VROTARY 3"},
        {"AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.VROTARY 4"}, {"AXIS1.UNIT.VROTARY 4", "AXIS1.UNIT.VROTARY 0"},
    };
    ASSERT_NO_FATAL_FAILURE(Select({"AXIS1.UNIT.PIN 3", "AXIS1.UNIT.POUT 7"}));
    RunTable(modes, keywords, "", "");
    const std::vector<SScaledLimitsMode> wide_ratio = {
        {"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.PROTARY 2"},
        {"AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.VROTARY 0"},
    };
    ASSERT_NO_FATAL_FAILURE(Select({"AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1"}));
    RunTable(wide_ratio, keywords, "", "");
}

// A row's condition value on a recordable keyword (source 26) of 16- and
// 32-bit types, with and without a unit converter, in deg/s and rpm: the
// range its type holds (as far as its converter takes values back) is shown
// and taken, one step past it refused, and nothing is stored wrapped or
// clipped, read, saved and loaded in the other mode.
TEST_F(ScaledLimitsRoundTripTest, ConditionValuesOnRecordableKeywordsTakeBackWhatTheyShow)
{
    const std::vector<std::string> bound = {
        "AXIS1.VL.FB",       "AXIS1.VL.CMD", "AXIS1.MT.VCMD",        "AXIS1.FBUS.V",  "AXIS1.FBUS.ACC",
        "AXIS1.FBUS.DEC",    "AXIS1.IL.CMD", "AXIS1.VL.ACCFILTERED", "AXIS1.TEMP",    "AXIS1.IL.CMDINTERNAL",
        "AXIS1.GEAR.STATE",  "DIN.STATES",   "AXIS1.VL.FBINTERNAL",  "AXIS1.MOTOR.TEMPC",
        // An angle whose converter shows 65535 as 360 degrees and would take
        // 360 as 0: its range ends at the last degree taken back.
        "AXIS1.MOTOR.PHASE",
    };
    std::vector<SScaledLimitsKeyword> keywords;
    for (std::size_t i = 0; i < bound.size(); ++i) {
        const std::string row = "ACTION" + std::to_string(i + 2);
        ASSERT_NO_FATAL_FAILURE(Select(
            {row + ".SOURCE 26", row + ".TASK 1", row + ".SOURCETEXT " + bound[i], row + ".CONDITION 3"}));
        keywords.push_back({row + ".CONDITIONVALUE", ""});
    }
    const std::vector<SScaledLimitsMode> degrees = {{"AXIS1.UNIT.VROTARY 2", "AXIS1.UNIT.VROTARY 0"}};
    RunTable(degrees, keywords, "AXIS1.UNIT.ACCROTARY 2", "AXIS1.UNIT.ACCROTARY 0");
    const std::vector<SScaledLimitsMode> rpm = {{"AXIS1.UNIT.VROTARY 0", "AXIS1.UNIT.VROTARY 2"}};
    RunTable(rpm, keywords, "AXIS1.UNIT.ACCROTARY 0", "AXIS1.UNIT.ACCROTARY 2");
}

// The reported values, to the byte: a gearing position at its shown bounds in
// PIN/POUT units, and one taken in degrees read there, through the card into
// a fresh drive; a condition value on AXIS1.VL.FB that no longer wraps.
TEST_F(ScaledLimitsRoundTripTest, ActionValuesReadAsWrittenAcrossUnitModesAndTheCard)
{
    for (const std::string line : {"ACTION15.SOURCE 4", "ACTION15.TASK 19", "AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.PIN 3",
                                   "AXIS1.UNIT.POUT 7"}) {
        ASSERT_EQ(Ask(line), "") << line;
    }
    EXPECT_EQ(Ask("DRV.HELP ACTION15.TASKPARAM"),
              "Help for: ACTION15.TASKPARAM [DoubleIEEE] [Float] [NV] [ReadWrite] [Grouped]\r\n"
              "Minval = -898779.429000\r\nMaxval = 898779.429000\r\nDefault = 0.000000\r\n"
              "Actual value = 0.000000 [PIN/POUT]");
    EXPECT_EQ(Ask("ACTION15.TASKPARAM 898779.429000"), "");
    EXPECT_EQ(Ask("ACTION15.TASKPARAM 898779.429001"), SCALED_LIMITS_ABOVE);
    EXPECT_EQ(Ask("ACTION15.TASKPARAM -898779.429000"), "");
    EXPECT_EQ(Ask("ACTION15.TASKPARAM -898779.429001"), SCALED_LIMITS_BELOW);
    EXPECT_EQ(Ask("ACTION15.TASKPARAM"), "-898779.429000 [PIN/POUT]");
    EXPECT_EQ(Ask("AXIS1.UNIT.PROTARY 2"), "");
    EXPECT_EQ(Ask("ACTION15.TASKPARAM 754974720"), "");
    EXPECT_EQ(Ask("AXIS1.UNIT.PROTARY 3"), "");
    EXPECT_EQ(Ask("ACTION15.TASKPARAM"), "898779.429000 [PIN/POUT]");

    for (const std::string line : {"AXIS1.UNIT.VROTARY 2", "ACTION3.SOURCE 26", "ACTION3.TASK 1",
                                   "ACTION3.SOURCETEXT AXIS1.VL.FB", "ACTION3.CONDITION 3"}) {
        ASSERT_EQ(Ask(line), "") << line;
    }
    EXPECT_EQ(Ask("DRV.HELP ACTION3.CONDITIONVALUE"),
              "Help for: ACTION3.CONDITIONVALUE [DoubleIEEE] [Float] [NV] [ReadWrite] [Grouped]\r\n"
              "Minval = -2880000.000000\r\nMaxval = 2880000.000000\r\nDefault = 0.000000\r\n"
              "Actual value = 0.000000 [deg/s]");
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE 2500000"), "");
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE"), "2500000.000000 [deg/s]");
    EXPECT_EQ(Ask("AXIS1.UNIT.VROTARY 0"), "");
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE"), "416666.688000 [rpm]");
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE 500000"), SCALED_LIMITS_ABOVE);
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE 480000.001"), SCALED_LIMITS_ABOVE);
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE"), "416666.688000 [rpm]");
    for (const std::string line : {"ACTION4.SOURCE 26", "ACTION4.TASK 1", "ACTION4.SOURCETEXT AXIS1.FBUS.ACC"}) {
        ASSERT_EQ(Ask(line), "") << line;
    }
    EXPECT_EQ(Ask("ACTION4.CONDITIONVALUE -1"), SCALED_LIMITS_BELOW);
    EXPECT_EQ(Ask("ACTION4.CONDITIONVALUE"), "0.000000 [rpm/s]");

    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("ACTION15.TASKPARAM"), "898779.429000 [PIN/POUT]");
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE"), "416666.688000 [rpm]");
    EXPECT_EQ(Ask("AXIS1.UNIT.VROTARY 2"), "");
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE"), "2500000.000000 [deg/s]");
}

// The user home offset one thousandth past its shown bounds, which converts
// onto the internal bound itself (in counts, and in a user unit of PIN/POUT
// 4294967295): refused, and the offset keeps its value.
TEST_F(ScaledLimitsRoundTripTest, HomeOffsetRefusesAThousandthPastItsShownBounds)
{
    const SScaledLimitsKeyword offset{"AXIS1.HOME.OFFSETUSER", ""};
    const std::vector<std::vector<std::string>> modes = {
        {"AXIS1.UNIT.PROTARY 0"},
        {"AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1", "AXIS1.UNIT.PROTARY 3"},
    };
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode.back());
        ASSERT_NO_FATAL_FAILURE(Select(mode));
        const SScaledLimitsHelp help = Help(offset);
        EXPECT_EQ(Write(offset, "0"), "");
        EXPECT_EQ(Write(offset, ScaledLimitsStepPast(help.maximum, 1, false)), SCALED_LIMITS_ABOVE);
        EXPECT_EQ(Write(offset, ScaledLimitsStepPast(help.minimum, -1, false)), SCALED_LIMITS_BELOW);
        EXPECT_EQ(ScaledLimitsNumber(Read(offset)), "0.000");
    }
}

// The acceleration keywords, unsigned thousandths, in user units so large
// that their values pass the signed 64-bit range of thousandths: the user
// unit of PIN/POUT 4294967295 on a rotary axis, a value taken in rpm/s and
// shown in that unit, and Counts/s^2 on a linear motor after mm/s^2.
TEST_F(ScaledLimitsRoundTripTest, AccelerationKeywordsTakeBackWhatTheyShowInLargeUserUnits)
{
    const std::vector<SScaledLimitsKeyword> keywords = {
        {"AXIS1.CS.DEC", ""},
        {"AXIS1.FBUS.ACC", ""},
        {"AXIS1.FBUS.DEC", ""},
        {"AXIS1.GEAR.ACC", ""},
        {"AXIS1.GEAR.DEC", ""},
        {"AXIS1.HOME.ACC", ""},
        {"AXIS1.HOME.DEC", ""},
        {"AXIS1.IL.COGCOMP.TEACH.ACC", ""},
        {"AXIS1.IL.COGCOMP.TEACH.DEC", ""},
        {"AXIS1.IL.COGCOMP.MOVETOSTART.ACC", ""},
        {"AXIS1.IL.COGCOMP.MOVETOSTART.DEC", ""},
        {"AXIS1.JOG.ACC", ""},
        {"AXIS1.JOG.DEC", ""},
        {"AXIS1.SM.ACC", ""},
        {"AXIS1.SM.DEC", ""},
        {"AXIS1.ZEROACC", ""},
    };
    m_unsigned_values = true;
    const std::string large_unit = "AXIS1.UNIT.ACCROTARY 3";
    const std::vector<SScaledLimitsMode> rotary = {{large_unit, large_unit}, {"AXIS1.UNIT.ACCROTARY 0", large_unit}};
    ASSERT_NO_FATAL_FAILURE(Select({"AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1"}));
    RunTable(rotary, keywords, "", "");
    EXPECT_EQ(Ask("AXIS1.ZEROACC 9223372036854775.807"), "");
    EXPECT_EQ(Ask("AXIS1.ZEROACC"), "9223372036854775.808 [(PIN/POUT)/s^2]");
    EXPECT_EQ(Ask("AXIS1.ZEROACC 9223372036854775.808"), "");
    EXPECT_EQ(Ask("AXIS1.ZEROACC 18446744073709551.616"), "Error: [0009] Argument is out of data-range.");
    const std::vector<SScaledLimitsMode> linear = {{"AXIS1.UNIT.ACCLINEAR 1", "AXIS1.UNIT.ACCLINEAR 0"},
                                                   {"AXIS1.UNIT.ACCLINEAR 0", "AXIS1.UNIT.ACCLINEAR 0"}};
    ASSERT_NO_FATAL_FAILURE(Select({"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1"}));
    RunTable(linear, keywords, "", "");
}

// Acceleration values a linear motor of wide pitch shows in Counts/s^2 past
// the signed 64-bit range of thousandths, and not at a bound (where a value
// clamped on the way in would read as written): the card's file, which lists
// the motor's pitch and the feedback's after them, loads them back in a fresh
// drive, and so does the flash.
TEST_F(ScaledLimitsRoundTripTest, AccelerationValuesPastTheSignedRangeLoadBackFromTheCardInAFreshDrive)
{
    const std::vector<SScaledLimitsKeyword> keywords = {
        {"AXIS1.IL.COGCOMP.MOVETOSTART.ACC", ""},
        {"AXIS1.IL.COGCOMP.TEACH.DEC", ""},
        {"AXIS1.SM.DEC", ""},
    };
    m_unsigned_values = true;
    ASSERT_NO_FATAL_FAILURE(Select({"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1", "AXIS1.MOTOR.POLES 510",
                                    "AXIS1.MOTOR.PITCH 261.960", "FB1.LINEPITCH 297640.252", "AXIS1.UNIT.ACCLINEAR 0"}));
    for (const SScaledLimitsKeyword& keyword : keywords) {
        // Three quarters of the maximum: no bound a clamped load would keep.
        const double value = std::strtod(Help(keyword).maximum.c_str(), nullptr) * 3 / 4;
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", value);
        EXPECT_EQ(Write(keyword, text), "") << keyword.name;
    }
    const std::vector<std::string> readings = ReadWithinShownBounds(keywords);
    EXPECT_GT(std::strtod(readings.front().c_str(), nullptr), 9223372036854775.807) << readings.front();
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad(keywords, readings));
}

}  // namespace
