// Every block tag end to end: a one-block model of each tag, in the text
// form and in the XML form, goes through its reader, the model loader (the
// XML form as a binary image), the linking and the keyword scan of a drive
// of one axis. Each row of the table states what the block record holds
// (sizes, every parameter's place and kind), the parameter words the linking
// leaves and the keywords the scan makes: name, flags, instance, units text,
// limits and value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "../../base/test/OneAxisService.h"
#include "AxisModelSignals.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CTessaformDrive.h"
#include "CmdHndlDataTypes.h"
#include "MemoryFile.h"
#include "ModelImage.h"
#include "ScopedLogCapture.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CModel.h"
#include "TfLoader.h"
#include "blocks/BlockReferences.h"
#include "parse_blocks/CMdlXml.h"
#include "parse_blocks/CModelXmlParser.h"

namespace block_tag_table {

// How a parameter is stored, and where.
enum class K : std::uint8_t
{
    Real,   // double
    Int,    // 32-bit signed
    I64,    // 64-bit signed
    U8,     // one byte
    Text,   // 32-character name
    Flag,   // a bit of an attribute word (the offset is the word's)
    Pass,   // given, its place not checked here
    Absent  // given, yet the 32-bit word at the offset stays 0
};
enum class A : std::uint8_t
{
    P,  // parameter area
    X,  // extra data
    R   // the record itself
};
constexpr std::uint8_t TEXT = 1;
constexpr std::uint8_t XML = 2;
constexpr std::uint8_t BOTH = TEXT | XML;

struct SParam
{
    std::string name;
    std::string value;
    K kind = K::Pass;
    A area = A::P;
    std::uint16_t offset = 0;
    std::uint32_t bit = 0;
    std::uint8_t forms = BOTH;
};

struct SSizes
{
    std::int32_t p = 0;
    std::int32_t x = 0;
    std::int32_t s = 0;
};
constexpr SSizes LEFT_OUT{-1, -1, -1};  // the XML form leaves the block out

// A parameter word after linking.
struct SWord
{
    std::uint8_t word;
    std::int32_t value;
};

// A keyword the scan makes: its name, the flags it must and must not carry,
// its instance, and what a client sees of it where given: its units text,
// its limits as DRV.HELP lists them, and the reply to reading it.
struct SKeyword
{
    std::string name;
    std::uint64_t with = 0;
    std::uint64_t without = 0;
    std::string value;
    std::uint8_t forms = BOTH;
    std::uint16_t instance = 1;
    std::optional<std::string> units;
    std::string limits;  // "minimum .. maximum"

    SKeyword Units(std::string text) &&
    {
        units = std::move(text);
        return std::move(*this);
    }
    SKeyword Limits(const std::string& minimum, const std::string& maximum) &&
    {
        limits = minimum + " .. " + maximum;
        return std::move(*this);
    }
    SKeyword Of(std::uint16_t number) &&
    {
        instance = number;
        return std::move(*this);
    }
    SKeyword Reads(std::string reply) &&
    {
        value = std::move(reply);
        return std::move(*this);
    }
};

using Tags = std::vector<std::pair<std::int16_t, const char*>>;

struct SRow
{
    SRow() = default;
    SRow(Tags row_tags, std::string row_ports, SSizes text_sizes, SSizes xml_sizes, std::vector<SParam> row_params,
         std::uint8_t default_axis = 0, std::vector<SWord> linked_words = {}, EStatus link_status = 0,
         std::vector<SKeyword> made = {}, bool with_common = true, bool built = true)
        : tags(std::move(row_tags)), ports(std::move(row_ports)), text(text_sizes), xml(xml_sizes),
          params(std::move(row_params)), defaultAxis(default_axis), linked(std::move(linked_words)),
          link(link_status), keywords(std::move(made)), common(with_common), build(built)
    {
    }

    Tags tags;
    std::string ports;
    SSizes text;
    SSizes xml;
    std::vector<SParam> params;
    std::uint8_t defaultAxis = 0;
    std::vector<SWord> linked;
    EStatus link = 0;
    std::vector<SKeyword> keywords;
    bool common = true;   // SubSample and Order
    bool build = true;    // built and linked (the text form's data-file kinds are not)
    std::string variant;  // names a further row of a tag in the test's name
};

// ---- parameter groups ----

SParam Pm(std::string name, std::string value, K kind, std::uint16_t offset, A area = A::P, std::uint8_t forms = BOTH)
{
    return {std::move(name), std::move(value), kind, area, offset, 0, forms};
}
SParam Flag(std::string name, bool set, std::uint16_t word, std::uint32_t bit, std::uint8_t forms = BOTH)
{
    return {std::move(name), set ? "1" : "0", K::Flag, A::X, word, bit, forms};
}

// The flag names of a keyword group in the order NV, recordable, read-only,
// unlisted, integer, tuning; empty where the group has none.
struct SFlagNames
{
    const char* nv;
    const char* rec;
    const char* ro;
    const char* unlisted;
    const char* integer;
    const char* tuning;
};
constexpr SFlagNames OUT_FLAGS{"isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger", nullptr};
constexpr SFlagNames KW_FLAGS{"isNV", "isRecordable", "isRO", "isUnlisted", "isInteger", "isTuningParam"};
constexpr SFlagNames KW_REC_FLAGS{"isNV", "isRec", "isRO", "isUnlisted", "isInteger", "isTuningParam"};
// The groups with a stem of their own, each with the shared tuning flag.
constexpr SFlagNames UPPER_FLAGS{"isUpperNV", "isUpperRec", "isUpperRO", "isUpperUnlisted", "isUpperInteger",
                                 "isTuningParam"};
constexpr SFlagNames LOWER_FLAGS{"isLowerNV", "isLowerRec", "isLowerRO", "isLowerUnlisted", "isLowerInteger",
                                 "isTuningParam"};
constexpr SFlagNames POS_FLAGS{"isPosNV", "isPosRec", "isPosRO", "isPosUnlisted", "isPosInteger", "isTuningParam"};
constexpr SFlagNames NEG_FLAGS{"isNegNV", "isNegRec", "isNegRO", "isNegUnlisted", "isNegInteger", "isTuningParam"};

// A keyword group at extra offset x: its name, its units (full form,
// acceleration unless given) and its flags, set to non-volatile and
// recordable (and integer for the keywords of 64-bit values).
std::vector<SParam> Group(std::uint16_t x, const std::string& name_param, const std::string& name,
                          const char* units_param, bool full, const SFlagNames& flags, std::uint8_t forms = BOTH,
                          bool integer = false, const char* units = "3")
{
    std::vector<SParam> params{Pm(name_param, name, K::Text, x, A::X, forms)};
    if (full && units_param != nullptr) {
        params.push_back(Pm(units_param, units, K::U8, static_cast<std::uint16_t>(x + 32), A::X, forms));
    }
    const auto word = static_cast<std::uint16_t>(x + (full ? 36 : 32));
    const std::pair<const char*, std::uint32_t> bits[] = {{flags.nv, 0x01},      {flags.rec, 0x10},
                                                          {flags.ro, 0x02},      {flags.unlisted, 0x04},
                                                          {flags.integer, 0x08}, {flags.tuning, 0x20}};
    for (const auto& [flag, bit] : bits) {
        if (flag != nullptr) {
            params.push_back(Flag(flag, bit == 0x01 || bit == 0x10 || (bit == 0x08 && integer), word, bit, forms));
        }
    }
    return params;
}
std::vector<SParam> Out(std::uint16_t x, const std::string& name = "AXIS1.BOUT", bool full = true,
                        std::uint8_t forms = BOTH, bool integer = false, const char* units = "3")
{
    return Group(x, "OutKeywordName", name, "OutKeywordUnitsIndex", full, OUT_FLAGS, forms, integer, units);
}
// The output keyword of a block of 64-bit values, in position units.
std::vector<SParam> Out64(std::uint16_t x) { return Out(x, "AXIS1.BOUT", true, BOTH, true, "1"); }
std::vector<SParam> operator+(std::vector<SParam> a, const std::vector<SParam>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<SParam> operator+(std::vector<SParam> a, const SParam& b)
{
    a.push_back(b);
    return a;
}
std::vector<SParam> Params(std::initializer_list<SParam> list) { return list; }

constexpr std::uint64_t NV = ATT_NV;
constexpr std::uint64_t TUNING = ATT_TUNING;
constexpr std::uint64_t DOUBLE = ATT_DOUBLE_IEEE;
// A biquad parameter: the flags of the biquad's flags word (here tuning)
// plus non-volatile and double.
constexpr std::uint64_t BIQUAD = NV | TUNING | DOUBLE;
SKeyword Kw(std::string name, std::uint64_t with = 0, std::uint64_t without = 0)
{
    return {std::move(name), with, without, "", BOTH, 1, std::nullopt, ""};
}
// A keyword over a table: the tables of a binary image are not the drive's,
// so only the text form's block has one.
SKeyword TableKw(std::string name, std::uint64_t with = 0)
{
    return {std::move(name), with, 0, "", TEXT, 1, std::nullopt, ""};
}
// What the axis shows at its default settings: its acceleration units and
// limits, its 64-bit position units and limits; and the full ranges of the
// shared limits of doubles and of 64-bit integers.
const std::string ACC = " [rpm/s]";
const std::string POS = " [Counts16Bit]";
const std::string FULL_MIN = "-9223372036854775808.000000";
const std::string FULL_MAX = "9223372036854775808.000000";
const std::string I64_MIN = "-9223372036854775807";
const std::string I64_MAX = "9223372036854775807";
SKeyword InAcceleration(SKeyword keyword)
{
    return std::move(keyword).Units(ACC).Limits("0.013984", "15000000.000000");
}
SKeyword Plain(SKeyword keyword, const std::string& value)
{
    return std::move(keyword).Units("").Limits(FULL_MIN, FULL_MAX).Reads(value);
}
// The output keywords: of doubles in acceleration units, of 64-bit values in
// position units, and of a short declaration (units 0).
const SKeyword BOUT = InAcceleration(Kw("AXIS1.BOUT", NV)).Reads("0.000000" + ACC);
const SKeyword BOUT64 = Kw("AXIS1.BOUT", NV).Units(POS).Limits("-137438953472", "137438953472").Reads("0" + POS);
const SKeyword BOUT_PLAIN = Plain(Kw("AXIS1.BOUT", NV), "0.000000");

// ---- the table ----

std::vector<SRow> Rows()
{
    const SParam axis = Pm("vekAxis", "1", K::Int, 4);
    const SParam text_axis = Pm("vekAxis", "1", K::Int, 4, A::P, TEXT);
    const SParam tuning_on = Pm("isTuningParam", "1", K::Pass, 0);
    // Checked, not written: the axis an output block takes from its name.
    const SParam name_axis = Pm("=axis", "1", K::Int, 4);
    std::vector<SRow> rows;
    // Arithmetic and trigonometric blocks: the output keyword only.
    rows.push_back({{{1, "ABS"}, {2, "ACOS"}, {7, "ASIN"}, {8, "ATAN"}, {20, "COS"}, {58, "SIGN"}, {59, "SIN"}},
                    "[1, 1]", {4, 40, 8}, {4, 40, 8}, Out(0), 0, {}, 0, {BOUT}});
    rows.push_back({{{9, "ATAN2"}, {25, "DIV"}, {49, "MULT"}}, "[2, 1]", {8, 40, 8}, {8, 40, 8}, Out(0), 0, {}, 0,
                    {BOUT}});
    rows.push_back({{{57, "SELECTOR"}, {62, "SWITCH"}}, "[3, 1]", {12, 40, 8}, {12, 40, 8}, Out(0), 0, {}, 0, {BOUT}});
    rows.push_back({{{123, "SWITCH_S64"}}, "[3, 1]", {12, 40, 8}, {12, 40, 8}, Out64(0), 0, {}, 0, {BOUT64}});
    rows.push_back({{{33, "INTEGRATOR_R"}}, "[5, 1]", {20, 40, 24}, {20, 40, 24}, Out(0), 0, {}, 0, {BOUT}});
    rows.push_back({{{128, "INTEGRATOR_S64"}}, "[5, 1]", {20, 40, 24}, {20, 40, 24}, Out64(0), 0, {}, 0, {BOUT64}});
    rows.push_back({{{24, "DIFF"}}, "[2, 1]", {16, 40, 16}, {16, 40, 16},
                    Out(0) + Pm("Ksm", "2.5", K::Real, 8), 0, {}, 0, {BOUT}});
    rows.push_back({{{107, "DIFF_S64"}}, "[2, 1]", {8, 40, 16}, {8, 40, 16}, Out64(0), 0, {}, 0, {BOUT64}});
    // Its axis is the linking's word 4.
    rows.push_back({{{136, "ACCEL_DIFF"}}, "[2, 1]", {24, 40, 16}, {24, 40, 16},
                    Out(0) + Pm("vekAxis", "1", K::Int, 16) + Pm("Ksm", "3", K::Pass, 0), 0, {{4, 1}}, 0, {BOUT}});
    rows.push_back({{{26, "DTOF"}}, "[1, 1]", {4, 0, 4}, {4, 0, 4}, {}});
    rows.push_back({{{27, "DTOI"}, {31, "FTOD"}, {37, "ITOD"}, {109, "S64TOD"}, {111, "DTOS64"}}, "[1, 1]", {4, 0, 8},
                    {4, 0, 8}, {}});
    // Drive-signal blocks: the axis at P 4, word 1 of the linking.
    rows.push_back({{{3, "POSFB"}, {93, "IS_CURRENT_SAT"}, {94, "IS_VELOCITY_SAT"}, {102, "OBS_TYPE"},
                     {116, "IL.TFFF"}, {117, "VL.TFFF"}, {141, "VL_FB_TFOFFSET"}},
                    "[0, 1]", {16, 0, 8}, {16, 0, 8}, {axis}, 0, {{1, 1}}});
    rows.push_back({{{63, "TCACCEL"}}, "[0, 1]", {16, 0, 8}, {16, 0, 8}, {axis}});
    rows.push_back({{{104, "POSFB_S64"}, {118, "PL.TFFF_S64"}, {139, "PL_FB_TFOFFSET_S64"}, {105, "TCPOS_S64"}},
                    "[0, 1]", {8, 0, 8}, {8, 0, 8}, {axis}, 0, {{1, 1}}});
    rows.push_back({{{17, "TCPOS"}, {64, "TCVEL"}, {81, "POSITION_INT_RESET"}, {82, "POSITION_MODE_SELECTOR"},
                     {83, "VELOCITY_INT_RESET"}, {84, "TORQUE_MODE_SELECTOR"}, {85, "BODE_TORQUE"},
                     {86, "BODE_VELOCITY"}, {95, "ACCELERATION_RESET"}},
                    "[0, 1]", {12, 0, 8}, {12, 0, 8}, {axis}, 0, {{1, 1}}});
    rows.push_back({{{80, "POSITION_RESET"}}, "[0, 2]", {12, 0, 16}, {12, 0, 16}, {axis}, 0, {{1, 1}}});
    rows.push_back({{{14, "CLEAR_POSITION"}}, "[1, 0]", {8, 0, 8}, LEFT_OUT, {axis}, 0, {{1, 1}}});
    rows.push_back({{{29, "FEEDBACK"}}, "[0, 1]", {16, 0, 8}, {16, 0, 8},
                    {Pm("EncoderNumber", "2", K::Int, 4)}, 0, {{1, 2}}, CmdStatus::ConfigurationError});
    rows.push_back({{{110, "FEEDBACK_S64"}}, "[0, 1]", {8, 0, 8}, {8, 0, 8},
                    {Pm("EncoderNumber", "2", K::Int, 4)}, 0, {{1, 2}}, CmdStatus::ConfigurationError});
    rows.push_back({{{30, "FEEDBACK_VELOCITY"}}, "[0, 1]", {16, 0, 8}, {16, 0, 8}, {Pm("vekMotor", "1", K::Int, 4)},
                    0, {{1, 1}}});
    // The enable input is word 0, the further inputs word 1, the axis word 2.
    rows.push_back({{{4, "AMP_ENABLE"}}, "[2, 0]", {12, 0, 8}, LEFT_OUT, {Pm("VekMotor", "1", K::Int, 8)}, 0,
                    {{2, 1}}});
    rows.push_back({{{91, "CURRENT_COMMAND"}, {103, "AXIS_CURRENT_COMMAND"}}, "[0, 1]", {16, 0, 8}, {16, 0, 8},
                    {Pm("AxisNumber", "1", K::Int, 4)}, 0, {{1, 1}}});
    rows.push_back({{{5, "ANALOG_INPUT"}}, "[0, 1]", {12, 0, 8}, {12, 0, 8},
                    {Pm("AnalogInputNumber", "3", K::Int, 4, A::P, XML),
                     Pm("AnalogInputNumber", "3", K::Int, ModelBlockRecord::SECOND_WORD_OFFSET, A::R, TEXT)},
                    0, {{1, 3}}, CmdStatus::ConfigurationError});
    rows.push_back({{{6, "ANALOG_OUTPUT"}}, "[1, 0]", {16, 0, 8}, {16, 0, 8},
                    {Pm("AnalogOutputNumber", "3", K::Int, 4),
                     Pm("AnalogOutputNumber", "3", K::Int, ModelBlockRecord::SECOND_WORD_OFFSET, A::R, TEXT)},
                    0, {{1, 3}}, CmdStatus::ConfigurationError});
    rows.push_back({{{35, "IO_INPUT"}}, "[0, 1]", {16, 0, 8}, {16, 0, 8}, {Pm("DinNumber", "2", K::Int, 4)}, 0,
                    {{1, 2}}});
    rows.push_back({{{36, "IO_OUTPUT"}}, "[1, 0]", {12, 0, 8}, {12, 0, 8}, {Pm("DoutNumber", "2", K::Int, 4)}, 0,
                    {{1, 2}}, CmdStatus::ConfigurationError});
    rows.push_back({{{101, "CAPTURE_TIME"}}, "[0, 1]", {12, 0, 8}, {12, 0, 8}, {Pm("CaptureNum", "2", K::Int, 4)}, 0,
                    {{1, 2}}, CmdStatus::ConfigurationError});
    rows.push_back({{{89, "SIMULATED_FEEDBACK"}, {90, "SIMULATED_FEEDBACK_S64"}}, "[1, 1]", {12, 0, 16},
                    {12, 0, 16}, {Pm("FeedbackType", "1", K::Int, 4)}, 0, {{1, 1}}});
    // Output blocks: the axis from the output keyword's prefix, the name at X 0.
    rows.push_back({{{51, "OUTPUT"}, {127, "OUTPUT_D"}, {73, "VL.CMD"}, {74, "VL.FB"}, {75, "IL.FF"}, {76, "VL.ERR"},
                     {77, "PL.ERR"}, {78, "PL.LOOPFB"}, {79, "PL.CMD"}, {87, "PLINTOUT"}, {88, "MTVCMD"},
                     {96, "VL.OPENLOOPFBINTERNAL"}, {97, "VL.PIOUTINTERNAL"}, {98, "IL.PREBODEEXCITATION"},
                     {99, "VL.FF"}, {100, "PL.PIOUTINTERNAL"}},
                    "[1, 0]", {12, 40, 16}, {12, 40, 16}, Out(0, "AXIS1.SIG") + name_axis, 0, {{1, 1}}});
    // The text form of these three takes `vekAxis` only and keeps no output keyword.
    rows.push_back({{{120, "IL.TFFF_OUTPUT"}, {121, "VL.TFFF_OUTPUT"}, {140, "VL_FB_TFOFFSET_OUT"}}, "[1, 0]",
                    {12, 0, 16}, {12, 40, 16},
                    Out(0, "AXIS1.SIG", true, XML) + Pm("OutKeywordName", "MYOUT", K::Pass, 0, A::P, TEXT) +
                    text_axis + name_axis,
                    0, {{1, 1}}});
    rows.push_back({{{112, "PL.ERR_S64"}, {113, "PL.LOOPFB_S64"}, {114, "PL.CMD_S64"}, {122, "PL.TFFF_OUTPUT_S64"},
                     {131, "PL.CMD_OFFSET_S64"}, {138, "PL_FB_TFOFFSET_OUT_S64"}},
                    "[1, 0]", {12, 0, 16}, {12, 40, 16},
                    Out(0, "AXIS1.SIG", true, XML) + Pm("OutKeywordName", "AXIS1.SIG", K::Pass, 0, A::P, TEXT) +
                    name_axis,
                    0, {{1, 1}}});
    rows.push_back({{{10, "AUTO_NULL"}}, "[1, 1]", {24, 76, 16}, {24, 76, 16},
                    Params({Pm("Increment", "0.25", K::Real, 16)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", nullptr, false, KW_FLAGS) + Out(36),
                    0, {}, 0, {Plain(Kw("AXIS1.BKW", NV), "0.000000"), BOUT}});
    // The biquad's sizes are its reader's; its output keyword follows the
    // flags word that holds the tuning flag.
    rows.push_back({{{11, "BIQ"}}, "[1, 1]", {104, 248, 24}, {104, 248, 24},
                    Params({Pm("BiquadTypeIndex", "0", K::Real, 16), Flag("isTuningParam", true, 0, 0x20),
                            Pm("BiquadTypeKeyword", "AXIS1.BTYPE", K::Text, 48, A::X),
                            Pm("UserBiquadType", "2", K::U8, 80, A::X),
                            Pm("NumFreqKeyword", "AXIS1.BNF", K::Text, 81, A::X),
                            Pm("NumFreqValue", "5000", K::Real, 120, A::X),
                            Pm("NumQKeyword", "AXIS1.BNQ", K::Text, 128, A::X),
                            Pm("NumQValue", "0.5", K::Real, 160, A::X),
                            Pm("DenFreqKeyword", "AXIS1.BDF", K::Text, 168, A::X),
                            Pm("DenFreqValue", "675", K::Real, 200, A::X),
                            Pm("DenQKeyword", "AXIS1.BDQ", K::Text, 208, A::X),
                            Pm("DenQValue", "0.75", K::Real, 240, A::X)}) +
                        Out(4),
                    0, {}, 0,
                    {Kw("AXIS1.BTYPE", NV | TUNING).Units("").Limits("0", "5").Reads("2"),
                     Kw("AXIS1.BNF", BIQUAD).Units(" [Hz]").Limits("5.000000", "5000.000000").Reads("5000.000000 [Hz]"),
                     Kw("AXIS1.BNQ", BIQUAD).Units("").Limits("0.100000", "40.000000").Reads("0.500000"),
                     Kw("AXIS1.BDF", BIQUAD).Units(" [Hz]").Limits("5.000000", "5000.000000").Reads("675.000000 [Hz]"),
                     Kw("AXIS1.BDQ", BIQUAD).Units("").Limits("0.100000", "40.000000").Reads("0.750000"),
                     InAcceleration(Kw("AXIS1.BOUT", NV, TUNING))}});
    rows.push_back({{{12, "BIQ_LOOKUP"}}, "[1, 1]", {24, 0, 8}, LEFT_OUT, {}});
    rows.push_back({{{13, "BROL"}, {56, "ROL"}}, "[2, 1]", {16, 36, 8}, {16, 36, 8},
                    Params({Pm("op", "3", K::Int, 8)}) + Out(0, "AXIS1.BOUT", false), 0, {}, 0, {BOUT_PLAIN}});
    rows.push_back({{{18, "COMP"}}, "[2, 1]", {16, 36, 8}, {16, 36, 8}, Out(0, "AXIS1.BOUT", false), 0, {}, 0,
                    {BOUT_PLAIN}});
    // CLIP names its recordable flag "isRecordable" in the XML form, "isRec" in the text form.
    rows.push_back(
        {{{15, "CLIP"}}, "[1, 1]", {24, 80, 8}, {24, 80, 8},
         Params({Pm("Limit", "1.5", K::Real, 8)}) +
             Group(0, "KeywordName", "AXIS1.BKW", "KeywordUnitsIndex", true, KW_FLAGS, XML) +
             Group(0, "KeywordName", "AXIS1.BKW", "KeywordUnitsIndex", true, KW_REC_FLAGS, TEXT) + Out(40),
         0, {}, 0, {InAcceleration(Kw("AXIS1.BKW", NV)), BOUT}});
    rows.push_back(
        {{{16, "CLIP2"}}, "[1, 1]", {32, 120, 8}, {32, 120, 8},
         Params({Pm("UpperLimit", "1.5", K::Real, 8), Pm("LowerLimit", "-1.5", K::Real, 16),
                 Pm("Offset", "0.5", K::Real, 24)}) +
             Group(0, "UpperLimitName", "AXIS1.BUP", "UpperLimitUnitsIndex", true, UPPER_FLAGS) +
             Group(40, "LowerLimitName", "AXIS1.BLO", "LowerLimitUnitsIndex", true, LOWER_FLAGS) +
             Group(80, "Out_KeywordName", "AXIS1.BOUT", "Out_KeywordUnitsIndex", true, OUT_FLAGS),
         0, {}, 0, {InAcceleration(Kw("AXIS1.BUP", NV)), InAcceleration(Kw("AXIS1.BLO", NV)), BOUT}});
    rows.push_back({{{22, "DEADBAND"}}, "[1, 1]", {24, 120, 8}, {24, 120, 8},
                    Params({Pm("UpperValue", "1.5", K::Real, 8), Pm("LowerValue", "-1.5", K::Real, 16)}) +
                        Group(0, "UpperKeywordName", "AXIS1.BUP", "UpperKeywordUnitsIndex", true, UPPER_FLAGS) +
                        Group(40, "LowerKeywordName", "AXIS1.BLO", "LowerKeywordUnitsIndex", true, LOWER_FLAGS) +
                        Out(80),
                    0, {}, 0, {InAcceleration(Kw("AXIS1.BUP", NV)), InAcceleration(Kw("AXIS1.BLO", NV)), BOUT}});
    rows.push_back({{{19, "CONSTANT"}}, "[0, 1]", {8, 40, 0}, {8, 40, 0},
                    Params({Pm("Value", "2.5", K::Real, 0)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", "UnitsCode", true, KW_FLAGS),
                    0, {}, 0, {InAcceleration(Kw("AXIS1.BKW", NV))}});
    // In Arms: the axis's current conversion (full scale 16931 counts at 9 A)
    // and limits, in thousandths of an ampere.
    rows.push_back({{{115, "CONSTANT_S64"}}, "[0, 1]", {8, 40, 0}, {8, 40, 0},
                    Params({Pm("Value", "1000", K::I64, 0)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", "UnitsCode", true, KW_FLAGS, BOTH, true, "6"),
                    0, {}, 0, {Kw("AXIS1.BKW", NV).Units(" [Arms]").Limits("-9.000", "9.000").Reads("0.532 [Arms]")}});
    rows.push_back({{{21, "COUNTER"}}, "[3, 1]", {12, 36, 24}, {12, 36, 24}, Out(0, "AXIS1.BOUT", false), 0, {}, 0,
                    {BOUT_PLAIN}});
    rows.push_back({{{55, "PULSE"}}, "[1, 1]", {12, 36, 24}, {12, 36, 24},
                    Params({Pm("Delay", "3", K::Int, 4), Pm("Width", "5", K::Int, 8)}) +
                        Out(0, "AXIS1.BOUT", false),
                    0, {}, 0, {BOUT_PLAIN}});
    rows.push_back({{{23, "DELAY"}}, "[1, 1]", {12, 76, 104}, {12, 76, 104},
                    Params({Pm("MaxDelay", "10", K::Int, 8), Pm("Delay", "4", K::U8, 4)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", nullptr, false, KW_FLAGS) + Out(36),
                    0, {}, 0, {Kw("AXIS1.BKW", NV).Units("").Limits("0", "128").Reads("4"), BOUT}});
    // A delay above the maximum becomes the maximum less one in both forms,
    // whatever its low byte (260 is 4 in a byte).
    rows.push_back({{{23, "DELAY"}}, "[1, 1]", {12, 76, 104}, {12, 76, 104},
                    Params({Pm("MaxDelay", "10", K::Int, 8), Pm("Delay", "260", K::Pass, 4),
                            Pm("=Delay", "9", K::U8, 4)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", nullptr, false, KW_FLAGS) + Out(36),
                    0, {}, 0, {Kw("AXIS1.BKW", NV).Reads("9")}});
    rows.back().variant = "AboveMax";
    rows.push_back({{{32, "GAIN"}}, "[1, 1]", {16, 80, 8}, {16, 80, 8},
                    Params({Pm("K", "2.5", K::Real, 8)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", "UnitsCode", true, KW_FLAGS) + Out(40),
                    0, {}, 0, {InAcceleration(Kw("AXIS1.BKW", NV)), BOUT}});
    rows.push_back({{{126, "GAIN_S64"}}, "[1, 1]", {32, 108, 40}, {32, 108, 40},
                    Params({Pm("PIN", "3", K::I64, 8), Pm("POUT", "4", K::I64, 16),
                            Pm("PIN_KeywordName", "AXIS1.BPIN", K::Text, 0, A::X),
                            Pm("POUT_KeywordName", "AXIS1.BPOUT", K::Text, 32, A::X),
                            Flag("isNV", false, 64, 0x01), Flag("isRecordable", false, 64, 0x10),
                            Flag("isRO", false, 64, 0x02), Flag("isUnlisted", false, 64, 0x04),
                            Flag("isInteger", true, 64, 0x08), Flag("isTuningParam", false, 64, 0x20)}) +
                        Out64(68),
                    0, {}, 0,
                    {Kw("AXIS1.BPIN").Units("").Limits("-2147483648", "2147483647").Reads("3"),
                     Kw("AXIS1.BPOUT").Units("").Limits("1", "2147483647").Reads("4"), BOUT64}});
    rows.push_back({{{34, "INTERPOLATOR"}}, "[2, 1]", {12, 76, 176}, {12, 76, 176},
                    Params({Pm("InterpolateCount", "4", K::Int, 8)}) +
                        Group(0, "InterpolateKeywordName", "AXIS1.BKW", nullptr, false, KW_REC_FLAGS) + Out(36),
                    0, {}, 0, {Kw("AXIS1.BKW", NV).Units("").Limits("1", "16").Reads("4"), BOUT}});
    rows.push_back({{{38, "LATCH"}}, "[2, 1]", {16, 40, 16}, {16, 40, 16},
                    Out(0) + Pm("Polarity", "1", K::Int, 8), 0, {}, 0, {BOUT}});
    // The scan makes no keyword for it.
    rows.push_back({{{48, "MSWITCH"}}, "[2, 1]", {16, 40, 8}, {16, 40, 8}, Out(0) + Pm("State", "1.5", K::Real, 8)});
    // The modulus is the 64-bit integer its keyword binds.
    rows.push_back({{{44, "MODULO"}}, "[1, 1]", {16, 80, 8}, {16, 80, 8},
                    Params({Pm("Modulus", "360", K::I64, 8)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", "KeywordUnitsIndex", true, KW_REC_FLAGS, BOTH, true, "0") +
                        Out(40),
                    0, {}, 0, {Kw("AXIS1.BKW", NV).Units("").Limits(I64_MIN, I64_MAX).Reads("360"), BOUT}});
    rows.push_back({{{54, "POWER"}}, "[1, 1]", {16, 80, 8}, {16, 80, 8},
                    Params({Pm("exponent", "2.5", K::Real, 8)}) +
                        Group(0, "KeywordName", "AXIS1.BKW", nullptr, true, KW_FLAGS) +
                        Group(40, "OutKeywordName", "AXIS1.BOUT", nullptr, true, OUT_FLAGS),
                    0, {}, 0, {Plain(Kw("AXIS1.BKW", NV), "2.500000"), BOUT_PLAIN}});
    for (const auto& [code, tag, ports] : {std::tuple<std::int16_t, const char*, const char*>{66, "RATE_LIMITER", "[1, 1]"},
                                           {71, "ACCDEC_LIMITER", "[2, 1]"}}) {
        rows.push_back(
            {{{code, tag}}, ports, {24, 120, 8}, {24, 120, 8},
             Params({Pm("PosRate", "1.5", K::Real, 8), Pm("NegRate", "2.5", K::Real, 16)}) +
                 Group(0, "PosRateKeywordName", "AXIS1.BPOS", "PosRateKeywordUnitsIndex", true, POS_FLAGS) +
                 Group(40, "NegRateKeywordName", "AXIS1.BNEG", "NegRateKeywordUnitsIndex", true, NEG_FLAGS) + Out(80),
             0, {}, 0, {InAcceleration(Kw("AXIS1.BPOS", NV)), InAcceleration(Kw("AXIS1.BNEG", NV)), BOUT}});
    }
    // Lookup tables: the tuning flag marks the table's keywords, not the input's.
    for (const auto& [code, tag] : {std::pair<std::int16_t, const char*>{39, "LOOKUP"}, {119, "LOOKUP_INT"}}) {
        const bool integer = code == 119;
        std::vector<SParam> params = Params(
            {Pm("TableLength", "5", K::Int, 20), Pm("TableOnKeyword", "AXIS1.BON", K::Text, 0, A::X),
             Pm("TableOn", "1", K::U8, 16), Pm("InputMinKeyword", "AXIS1.BMIN", K::Text, 76, A::X),
             Pm("InputMin", "-2", integer ? K::I64 : K::Real, 32),
             Pm("InputMaxKeyword", "AXIS1.BMAX", K::Text, 108, A::X),
             Pm("InputMax", "6", integer ? K::I64 : K::Real, 40),
             Pm("ModuloOnKeyword", "AXIS1.BMON", K::Text, 140, A::X), Pm("ModuloOn", "1", K::U8, 17),
             Pm("ModuloKeyword", "AXIS1.BMOD", K::Text, 172, A::X), Pm("ModuloValue", "9", K::I64, 48),
             Pm("InputKeywordName", "AXIS1.BIN", K::Text, 204, A::X), Flag("isInRec", true, 236, 0x10),
             Flag("isInRO", false, 236, 0x02), Flag("isInUnlisted", false, 236, 0x04),
             Flag("isInInteger", integer, 236, 0x08), Flag("isTuningParam", true, 32, 0x20),
             Flag("isTuningParam", true, 72, 0x20), Flag("isTuningParam", false, 236, 0x20),
             Pm("TableKeyword", "AXIS1.LT", K::Text, 36, A::X), Pm("TableUnitsIndex", "0", K::U8, 68, A::X),
             Flag("isTableNV", true, 72, 0x01), Flag("isTableRec", false, 72, 0x10),
             Flag("isTableRO", false, 72, 0x02), Flag("isTableUnlisted", false, 72, 0x04),
             Flag("isTableInteger", integer, 72, 0x08)}) +
            Out(240, "AXIS1.BOUT", true, BOTH, integer, integer ? "1" : "3");
        if (integer) {
            params.insert(params.begin(), Pm("DataType", "3", K::Int, 68));
        } else {
            // Not a parameter of LOOKUP: word 68 is its table keyword's resize hook.
            params.push_back(Pm("DataType", "3", K::Absent, 68, A::P, TEXT));
        }
        // Units 0 on the input side: doubles of full range for LOOKUP, 64-bit
        // integers for LOOKUP_INT; the table takes the output's units.
        const auto input_side = [integer](SKeyword keyword, const std::string& value) {
            return integer ? std::move(keyword).Units("").Limits(I64_MIN, I64_MAX).Reads(value)
                           : Plain(std::move(keyword), value + ".000000");
        };
        const auto on_off = [](const char* name) {
            return Kw(name, TUNING).Units("").Limits("0", "1").Reads("1 (Enabled)");
        };
        rows.push_back({{{code, tag}}, "[1, 1]", {80, 280, 8}, {80, 280, 8}, params, 0, {}, 0,
                        {TableKw("AXIS1.LT", TUNING).Units(integer ? POS : ACC),
                         Kw("AXIS1.LT.SIZE", TUNING).Units("").Limits("2", "65535").Reads("5"), on_off("AXIS1.BON"),
                         input_side(Kw("AXIS1.BMIN", TUNING), "-2"), input_side(Kw("AXIS1.BMAX", TUNING), "6"),
                         on_off("AXIS1.BMON"), Kw("AXIS1.BMOD", TUNING).Units("").Limits(I64_MIN, I64_MAX).Reads("9"),
                         input_side(Kw("AXIS1.BIN", 0, TUNING), "0"), integer ? BOUT64 : BOUT}});
    }
    rows.push_back({{{40, "LOOKUP2D"}}, "[2, 1]", {0, 0, 8}, LEFT_OUT, {}, 0, {}, 0, {}, true, false});
    rows.push_back({{{41, "MATRIXGAIN"}}, "[1, 1]", {72, 0, 8}, LEFT_OUT, {}});
    // The user buffer's number is the record's second parameter word in both forms.
    rows.push_back({{{42, "MEMORY_USER"}}, "[0, 1]", {16, 0, 8}, {16, 0, 8},
                    {Pm("BufferNumber", "5", K::Int, ModelBlockRecord::SECOND_WORD_OFFSET, A::R),
                     Pm("DataType", "3", K::Int, 8)},
                    0, {{1, 5}, {2, 3}}});
    rows.push_back({{{43, "MEMOUT_USER"}}, "[1, 0]", {16, 0, 16}, {16, 0, 16},
                    {Pm("DataType", "3", K::Int, 4), Pm("BufferNumber", "5", K::U8, 8)}, 0, {{2, 5}}});
    rows.push_back({{{46, "MOTION_STATE"}}, "[0, 1]", {4, 0, 8}, LEFT_OUT, {Pm("MSNumber", "1", K::Int, 0)}, 0,
                    {{0, 1}}});
    rows.push_back({{{47, "MOVE"}}, "[6, 1]", {28, 0, 16}, LEFT_OUT, {Pm("MSNumber", "1", K::Int, 24)}, 0, {{6, 1}}});
    // An observer of order 3: 8 × (3 × 7 + 2) + 40 parameter bytes.
    rows.push_back({{{50, "OBS"}}, "[2, 1]", {224, 100, 72}, {224, 100, 72},
                    {Pm("ObsOrder", "3", K::U8, 8), Pm("ObserverName", "AXIS1.OB", K::Text, 0, A::X),
                     Pm("EnableKeyword", "AXIS1.OBEN", K::Text, 36, A::X), Pm("Enable", "1", K::U8, 9),
                     Pm("BWKeyword", "0", K::Pass, 0), Pm("ObsBandwidth", "50", K::Real, 16),
                     Flag("isTuningParam", true, 32, 0x20)},
                    0, {}, 0, {Kw("AXIS1.OBEN", TUNING).Units("").Limits("0", "1").Reads("1 (Enabled)"),
                     Kw("AXIS1.OB.A", TUNING), Kw("AXIS1.OB.SET")}});
    // A name of the second axis makes a keyword of instance 2.
    rows.push_back({{{52, "PID_R"}}, "[3, 1]", {56, 220, 32}, {56, 220, 32},
                    Params({Pm("Kp", "1.5", K::Real, 16), Pm("Ki", "2.5", K::Real, 24), Pm("Kd", "3.5", K::Real, 32),
                            Pm("Ksm", "4.5", K::Real, 40), Pm("Imax", "5.5", K::Real, 48)}) +
                        Group(0, "KpKeywordName", "AXIS1.BKP", nullptr, false,
                              {"isKpNV", "isKpRec", nullptr, nullptr, nullptr, nullptr}) +
                        Group(36, "KiKeywordName", "AXIS2.BKI", nullptr, false,
                              {"isKiNV", "isKiRec", nullptr, nullptr, nullptr, nullptr}) +
                        Group(72, "KdKeywordName", "AXIS1.BKD", nullptr, false,
                              {"isKdNV", "isKdRec", nullptr, nullptr, nullptr, nullptr}) +
                        Group(108, "KsmKeywordName", "AXIS1.BKSM", nullptr, false,
                              {"isKsmNV", "isKsmRec", nullptr, nullptr, nullptr, nullptr}) +
                        Group(144, "ImaxKeywordName", "AXIS1.BIMAX", nullptr, false,
                              {"isImaxNV", "isImaxRec", nullptr, nullptr, nullptr, nullptr}) +
                        Out(180),
                    0, {}, 0,
                    {Plain(Kw("AXIS1.BKP", NV), "1.500000"), Plain(Kw("AXIS2.BKI", NV), "2.500000").Of(2),
                     Plain(Kw("AXIS1.BKD", NV), "3.500000"), Plain(Kw("AXIS1.BKSM", NV), "4.500000"),
                     Plain(Kw("AXIS1.BIMAX", NV), "5.500000"), BOUT}});
    rows.push_back({{{53, "PIV_R"}}, "[6, 1]", {80, 0, 48}, {80, 0, 48},
                    {Pm("Kpp", "1.5", K::Real, 24), Pm("Kip", "2.5", K::Real, 32), Pm("Kpv", "3.5", K::Real, 40),
                     Pm("Kiv", "4.5", K::Real, 48), Pm("Ksm", "5.5", K::Real, 56), Pm("Imaxp", "6.5", K::Real, 64),
                     Pm("Imaxv", "7.5", K::Real, 72)}});
    rows.push_back({{{61, "SUM"}}, "[2, 1]", {104, 40, 8}, {104, 40, 8},
                    Params({Pm("k1", "1.5", K::Real, 40), Pm("k2", "-2.5", K::Real, 48)}) + Out(0), 0,
                    {{8, 2}}, 0, {BOUT}});
    rows.push_back({{{106, "SUM_S64"}}, "[2, 1]", {104, 40, 8}, {104, 40, 8},
                    Params({Pm("k1", "3", K::I64, 40), Pm("k2", "-4", K::I64, 48)}) + Out64(0), 0, {{8, 2}}, 0,
                    {BOUT64}});
    rows.push_back({{{65, "MODEL_LIST"}}, "[]", {0, 0, 0}, {0, 0, 0}, {Pm("vekModelList", "1", K::Pass, 0)}, 0, {},
                    0, {}, false});
    rows.push_back({{{70, "MODELVERSION"}}, "[]", {0, 0, 0}, LEFT_OUT, {}, 0, {}, 0, {}, false});
    // The action-table records hold native (8-byte) references, so their
    // parameters sit where those records put them, not at the positions of
    // a record of 32-bit references.
    using Tessaform::SActConditionParameters;
    using Tessaform::SActSourceParameters;
    using Tessaform::SActTaskParameters;
    const auto size_of = [](std::size_t bytes) { return static_cast<std::int32_t>(bytes); };
    rows.push_back({{{67, "ACTSOURCE"}}, "[0, 1]", {size_of(sizeof(SActSourceParameters)), 0, 8},
                    {size_of(sizeof(SActSourceParameters)), 0, 8},
                    {Pm("SourceTypeEnum", "7", K::U8, offsetof(SActSourceParameters, kind)),
                     Pm("SourceId", "9", K::Int, offsetof(SActSourceParameters, id))}});
    rows.push_back({{{68, "ACTCONDITION"}}, "[1, 1]", {size_of(sizeof(SActConditionParameters)), 0, 8},
                    {size_of(sizeof(SActConditionParameters)), 0, 8},
                    {Pm("CondTypeEnum", "7", K::U8, offsetof(SActConditionParameters, type)),
                     Pm("CondParam", "2.5", K::Real, offsetof(SActConditionParameters, value))}});
    rows.push_back({{{69, "ACTTASK"}}, "[2, 0]", {size_of(sizeof(SActTaskParameters)), 0, 8},
                    {size_of(sizeof(SActTaskParameters)), 0, 8},
                    {Pm("TaskParam", "2.5", K::Real, offsetof(SActTaskParameters, parameter)),
                     Pm("TaskTypeEnum", "7", K::U8, offsetof(SActTaskParameters, kind)),
                     Pm("TaskId", "9", K::Int, offsetof(SActTaskParameters, id))}});
    rows.push_back({{{92, "MODELINFO"}}, "[]", {8, 0, 8}, {0, 0, 0},
                    {Pm("ModelName", "M", K::Pass, 0), Pm("ModelVersion", "1.0", K::Pass, 0),
                     Pm("ModelSlotNumber", "5", K::Pass, 0), Pm("LibVersionNumber", "3.003", K::Pass, 0),
                     Pm("LibRevisionNumber", "0", K::Pass, 0)},
                    0, {}, 0, {}, false});
    // The shared attribute words of the filters have the non-volatile bit always set.
    rows.push_back({{{108, "LOWPASS_S64"}}, "[2, 1]", {128, 108, 8}, {128, 108, 8},
                    Params({Pm("FreqKeyword", "AXIS1.BFREQ", K::Text, 0, A::X), Pm("FreqValue", "100", K::Real, 16),
                            Pm("QKeyword", "AXIS1.BQ", K::Text, 32, A::X), Pm("QValue", "0.5", K::Real, 24),
                            tuning_on, Flag("=NV always", true, 104, 0x01), Flag("isTuningParam", true, 104, 0x20)}) +
                        Out64(64),
                    0, {}, 0,
                    {Kw("AXIS1.BFREQ", NV | TUNING)
                         .Units(" [Hz]")
                         .Limits("0.000000", "1000.000000")
                         .Reads("100.000000 [Hz]"),
                     Kw("AXIS1.BQ", NV | TUNING).Units("").Limits("0.100000", "0.500000").Reads("0.500000"), BOUT64}});
    // The frequency keyword reaches half the block's rate (16000 Hz).
    rows.push_back({{{137, "MOVINGAVG_S64"}}, "[2, 1]", {48, 76, 16}, {48, 76, 16},
                    Params({Pm("FreqKeyword", "AXIS1.BFREQ", K::Text, 0, A::X), Pm("FreqValue", "100", K::Real, 32),
                            tuning_on, Flag("=NV always", true, 32, 0x01), Flag("isTuningParam", true, 32, 0x20)}) +
                        Out64(36),
                    0, {}, 0,
                    {Kw("AXIS1.BFREQ", NV | TUNING | DOUBLE)
                         .Units(" [Hz]")
                         .Limits("0.000000", "8000.000000")
                         .Reads("100.000000 [Hz]"),
                     BOUT64}});
    rows.push_back({{{124, "TF_FBUS_IN"}}, "[0, 1]", {20, 0, 8}, {20, 0, 8},
                    {Pm("UnitsCode", "2", K::U8, 4), Pm("vekAxis", "1", K::Int, 8), Pm("BufferNumber", "3", K::U8, 12),
                     Pm("InitialValue", "7", K::Int, 16)}});
    rows.push_back({{{125, "TF_FBUS_OUT"}}, "[1, 0]", {20, 0, 8}, {20, 0, 8},
                    {Pm("UnitsCode", "2", K::U8, 4), Pm("vekAxis", "1", K::Int, 8),
                     Pm("BufferNumber", "3", K::U8, 12)}});
    for (const auto& [code, tag, p] : {std::tuple<std::int16_t, const char*, std::int32_t>{129, "KEYWORDINPUT", 4},
                                       {130, "KEYWORDINPUT_S64", 8}, {132, "KEYWORDOUTPUT", 8},
                                       {133, "KEYWORDOUTPUT_S64", 12}}) {
        const bool output = code >= 132;
        rows.push_back({{{code, tag}}, output ? "[1, 0]" : "[0, 1]", {p, 32, 8}, {p, 32, 8},
                        {Pm("KeywordName", "AXIS1.BKW", K::Text, 0, A::X)}});
    }
    rows.push_back({{{134, "FIELDBUSMAPPING"}}, "[]", {0, 0, 0}, LEFT_OUT, {}, 0, {}, 0, {}, false});
    // The transition-time keyword keeps the name as written, instance 1,
    // whatever axis the name holds.
    rows.push_back({{{135, "GAINTABLE"}}, "[3, 1]", {56, 140, 16}, {56, 140, 16},
                    Params({Pm("TableLength", "4", K::Int, 28), Pm("ThresholdUnitsIndex", "2", K::U8, 33, A::X),
                            Pm("TransitionModeIndex", "1", K::Int, 12),
                            Pm("TransitionModeKeyword", "AXIS1.BMODE", K::Text, 40, A::X),
                            Pm("TransitionTime", "0.5", K::Real, 16),
                            Pm("TransitionTimeKeyword", "AXIS2.BTIME", K::Text, 72, A::X),
                            Pm("TableKeyword", "AXIS1.GT", K::Text, 0, A::X),
                            Pm("TableUnitsIndex", "3", K::U8, 32, A::X), Flag("isTableNV", true, 36, 0x01),
                            Flag("isTableRec", false, 36, 0x10), Flag("isTableRO", false, 36, 0x02),
                            Flag("isTableUnlisted", false, 36, 0x04), Flag("isTableInteger", false, 36, 0x08)}) +
                        Group(104, "OutKeywordName", "AXIS1.BOUT", nullptr, false, OUT_FLAGS),
                    0, {}, 0,
                    {TableKw("AXIS1.GT.GAINS", NV).Units(ACC), TableKw("AXIS1.GT.THRESH", NV).Units(" [rpm]"),
                     Kw("AXIS1.GT.SIZE", NV).Units("").Limits("2", "65535").Reads("4"),
                     Kw("AXIS1.BMODE", NV).Units("").Limits("0", "1").Reads("1 (Input Threshold)"),
                     Kw("AXIS2.BTIME", NV | DOUBLE).Units(" [s]").Limits("0.000000", "10.000000").Reads("0.500000 [s]"),
                     BOUT}});
    // Without parameters in the text form; linked on their input word 0 and
    // the axis word 1, so the parameter area holds those two words.
    rows.push_back({{{0, "ABORT"}, {28, "ESTOP"}, {45, "MOTION_RESET"}, {60, "STOP"}}, "[1, 0]", {8, 0, 0},
                    LEFT_OUT, {}, 1, {{1, 1}}, 0, {}, false});
    return rows;
}

// ---- the model files ----

// Whether a parameter is written into the file of a form ("=" marks what
// is only checked).
bool TakesPart(const SParam& param, std::uint8_t form) { return (param.forms & form) != 0 && param.name[0] != '='; }

// The one-block model of a row in a form: the text model file, or the XML
// form's root system.
std::string ModelText(const SRow& row, const char* tag, std::uint8_t form)
{
    const bool xml = form == XML;
    const auto item = [xml](const std::string& name, const std::string& value) {
        return xml ? "<P Name=\"" + name + "\">" + value + "</P>" : "      " + name + "\t\"" + value + "\"\n";
    };
    std::string text = xml ? "<System>\n<Block BlockType=\"Reference\" Name=\"B\" SID=\"1\"><P Name=\"Tag\">" +
                                 std::string(tag) + "</P><P Name=\"Ports\">" + row.ports + "</P><InstanceData>"
                           : "Model {\n  Name\t\"Test\"\n  Version\t10.2\n  System {\n    Name\t\"Test\"\n"
                             "    Block {\n      BlockType\tReference\n      Name\t\"B\"\n      Ports\t" +
                                 row.ports + "\n      Tag\t\"" + tag + "\"\n";
    if (row.common) {
        text += item("SubSample", "0") + item("Order", "0");
    }
    std::set<std::string> written;
    for (const SParam& param : row.params) {
        if (TakesPart(param, form) && !param.value.empty() && written.insert(param.name).second) {
            text += item(param.name, param.value);
        }
    }
    return text + (xml ? "</InstanceData></Block>\n</System>\n" : "    }\n  }\n}\n");
}

struct SCase
{
    SRow row;
    std::int16_t code;
    const char* tag;
    std::uint8_t form;
};
void PrintTo(const SCase& c, std::ostream* os) { *os << c.tag << (c.form == XML ? " (XML)" : " (text)"); }

std::vector<SCase> Cases()
{
    std::vector<SCase> cases;
    for (const SRow& row : Rows()) {
        for (const auto& [code, tag] : row.tags) {
            cases.push_back({row, code, tag, TEXT});
            cases.push_back({row, code, tag, XML});
        }
    }
    return cases;
}

// A drive of one axis with its keywords, and a model loader for slot 5.
class BlockTagModel : public ::testing::Test
{
protected:
    static constexpr std::uint8_t SLOT = 5;

    BlockTagModel()
    {
        Drive().SetCommandList(&m_one.svc.list);
        Drive().SetAxisManager(&m_one.manager);
        m_loader.SetUp(Drive());
    }

    CTessaformDrive& Drive() { return m_one.tessaform; }

    // Reads the model file of the case into the loader's image; for the
    // XML form, the image its reader makes, as a binary image file.
    EStatus Read(const SCase& c)
    {
        auto model = std::make_shared<Tessaform::CModel>(SLOT, &Drive());
        model->m_slot_number = SLOT;
        Drive().Model(SLOT) = model;
        if (c.form == TEXT) {
            MemoryFile file(ModelText(c.row, c.tag, TEXT));
            return m_loader.ReadModelFile(file, SLOT);
        }
        std::vector<std::uint8_t> buffer(TfLoader::TEXT_MODEL_BYTES, 0);
        const ModelImage parsed(buffer.data(), buffer.size());
        Tessaform::CModel scratch(SLOT, &Drive());
        const EStatus status = CModelXmlParser::ParseParts(
            {{"root", "/simulink/systems/system_root.xml", ModelText(c.row, c.tag, XML)}}, parsed, &scratch,
            TfLoader::PARSER_AXIS_LIMIT);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        buffer.resize(ModelImage::RecordOffset(static_cast<std::size_t>(std::max(parsed.BlockCount(), 0))));
        MemoryFile file(buffer);
        return m_loader.ReadModelFile(file, SLOT);
    }

    // The record of the block, or none when the reader left it out.
    std::optional<ModelBlockRecord> Block(std::int16_t code)
    {
        const ModelImage image = m_loader.Image();
        for (std::int32_t i = 0; i < image.BlockCount(); ++i) {
            if (image.Record(static_cast<std::size_t>(i)).Type() == code) {
                return image.Record(static_cast<std::size_t>(i));
            }
        }
        return std::nullopt;
    }

    static void CheckParam(const ModelBlockRecord& record, const SParam& param)
    {
        SCOPED_TRACE(param.name);
        const std::uint8_t* area = param.area == A::P   ? record.Parameters()
                                   : param.area == A::X ? record.Extra()
                                                        : record.Bytes();
        const std::uint8_t* at = area + param.offset;
        using namespace ModelImageBytes;
        switch (param.kind) {
        case K::Real:
            EXPECT_EQ(ReadF64(at), std::stod(param.value));
            break;
        case K::Int:
            EXPECT_EQ(ReadI32(at), param.value.empty() ? 0 : std::stoi(param.value));
            break;
        case K::I64:
            EXPECT_EQ(ReadI64(at), std::stoll(param.value));
            break;
        case K::U8:
            EXPECT_EQ(*at, static_cast<std::uint8_t>(std::stoi(param.value)));
            break;
        case K::Text:
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), 32)),
                      param.value);
            break;
        case K::Flag:
            EXPECT_EQ(ReadU32(at) & param.bit, param.value == "1" ? param.bit : 0u);
            break;
        case K::Absent:
            EXPECT_EQ(ReadI32(at), 0);
            break;
        case K::Pass:
            break;
        }
    }

    // The limits DRV.HELP lists for a keyword, "minimum .. maximum".
    std::string Limits(const std::string& name)
    {
        const std::string help = m_one.Value("DRV.HELP " + name);
        const auto line = [&help](const std::string& label) {
            const std::size_t at = help.find("\r\n" + label + " = ");
            if (at == std::string::npos) {
                return std::string("none");
            }
            const std::size_t begin = at + label.size() + 5;
            return help.substr(begin, help.find("\r\n", begin) - begin);
        };
        return line("Minval") + " .. " + line("Maxval");
    }

    std::string LogText()
    {
        std::string text;
        for (const std::string& line : m_log.Lines()) {
            text += line + "\n";
        }
        return text;
    }

    ScopedLogCapture m_log;
    svctest::OneAxisService m_one;
    TfLoader m_loader;
};

class BlockTagTableTest : public BlockTagModel, public ::testing::WithParamInterface<SCase>
{
};

}  // namespace block_tag_table

using block_tag_table::A;
using block_tag_table::BlockTagModel;
using block_tag_table::BlockTagTableTest;
using block_tag_table::SCase;

TEST(BlockTagTable, HasARowForEveryTag)
{
    std::set<std::int16_t> codes;
    for (const SCase& c : block_tag_table::Cases()) {
        codes.insert(c.code);
    }
    EXPECT_EQ(codes.size(), 141u);
    EXPECT_EQ(codes.count(72), 0u);
    EXPECT_EQ(*codes.rbegin(), 141);
}

TEST_P(BlockTagTableTest, LandsWhereItsBlockReadsIt)
{
    const SCase& c = GetParam();
    const bool xml = c.form == block_tag_table::XML;
    const block_tag_table::SSizes sizes = xml ? c.row.xml : c.row.text;
    const bool left_out = sizes.p < 0;
    ASSERT_EQ(Read(c), 0) << LogText();
    const std::optional<ModelBlockRecord> record = Block(c.code);
    if (left_out) {
        EXPECT_FALSE(record.has_value());
        return;
    }
    ASSERT_TRUE(record.has_value()) << LogText();
    EXPECT_EQ(static_cast<std::int32_t>(record->ParameterBytes()), sizes.p);
    EXPECT_EQ(record->ExtraBytes(), sizes.x);
    EXPECT_EQ(static_cast<std::int32_t>(record->StateBytes()), sizes.s);
    for (const block_tag_table::SParam& param : c.row.params) {
        if ((param.forms & c.form) != 0) {
            CheckParam(*record, param);
        }
    }
    if (!c.row.build) {
        return;
    }

    // Built and linked: the parameter words the block's drive references
    // and its axis come from.
    auto model = Drive().Model(SLOT);
    model->m_default_axis = c.row.defaultAxis;
    ASSERT_EQ(m_loader.BuildModel(m_loader.Image(), SLOT), 0) << LogText();
    EXPECT_EQ(m_loader.LinkModelAddresses(SLOT), c.row.link) << LogText();
    if (ModelBlockRecord::IsExecutableType(c.code)) {
        const std::uint8_t* words = model->GetBlockParameters(0);
        for (const block_tag_table::SWord& word : c.row.linked) {
            SCOPED_TRACE("word " + std::to_string(word.word));
            EXPECT_EQ(static_cast<std::int32_t>(BlockRef::WordAt(words, 4 * word.word)), word.value);
        }
    }
    if (c.row.link != 0) {
        return;
    }

    // The keywords the scan makes of the block's declarations.
    Drive().RegisterModelKeywords(model);
    m_one.svc.Generate();
    for (const block_tag_table::SKeyword& keyword : c.row.keywords) {
        if ((keyword.forms & c.form) == 0) {
            continue;
        }
        SCOPED_TRACE(keyword.name);
        const CExpected<CCommand*> found = m_one.svc.list.FindCommand(keyword.name);
        ASSERT_TRUE(found.HasValue()) << LogText();
        const CCommand& made = *found.Value();
        const std::uint64_t flags = made.GetFlags();
        EXPECT_EQ(flags & keyword.with, keyword.with);
        EXPECT_EQ(flags & keyword.without, 0u);
        EXPECT_EQ(made.GetInstance(), keyword.instance);
        if (keyword.units.has_value()) {
            EXPECT_EQ(std::string(made.GetUnits()), *keyword.units);
        }
        if (!keyword.limits.empty()) {
            EXPECT_EQ(Limits(keyword.name), keyword.limits);
        }
        if (!keyword.value.empty()) {
            EXPECT_EQ(m_one.Value(keyword.name), keyword.value);
        }
    }
    if (c.code == 124) {
        EXPECT_EQ(Drive().GetAxisSignals(0).fieldbusValues[2], 7);
    }
    if (!c.row.keywords.empty()) {
        EXPECT_TRUE(Drive().GetFaultTexts().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTag, BlockTagTableTest, ::testing::ValuesIn(block_tag_table::Cases()),
                         [](const ::testing::TestParamInfo<SCase>& info) {
                             std::string name = info.param.tag;
                             for (char& ch : name) {
                                 if (ch == '.') {
                                     ch = '_';
                                 }
                             }
                             return name + info.param.row.variant +
                                    (info.param.form == block_tag_table::XML ? "_Xml" : "_Text");
                         });

// A table length above 65535 is kept by the text form but for the integer
// lookup table, and capped by every table of the XML form (the gain table
// with a log line, the lookup tables without); the keyword scan refuses a
// longer table and makes none of its keywords.
namespace block_tag_table {
struct SLongTable
{
    std::int16_t code;
    std::uint8_t form;
    std::uint16_t lengthOffset;
    std::int32_t length;
    const char* fault;  // none: the table is accepted
};
void PrintTo(const SLongTable& table, std::ostream* os)
{
    *os << table.code << (table.form == XML ? " (XML)" : " (text)");
}
class BlockTagLongTableTest : public BlockTagModel, public ::testing::WithParamInterface<SLongTable>
{
};
}  // namespace block_tag_table
using block_tag_table::BlockTagLongTableTest;
using block_tag_table::SLongTable;

TEST_P(BlockTagLongTableTest, AboveTheLimitIsRefusedByTheScan)
{
    const SLongTable& table = GetParam();
    const std::vector<SCase> cases = block_tag_table::Cases();
    const auto found = std::find_if(cases.begin(), cases.end(), [&table](const SCase& c) {
        return c.code == table.code && c.form == table.form;
    });
    ASSERT_NE(found, cases.end());
    SCase c = *found;
    std::string size;
    for (block_tag_table::SParam& param : c.row.params) {
        if (param.name == "TableLength") {
            param.value = "70000";
        } else if (param.name == "TableKeyword") {
            size = param.value + ".SIZE";
        }
    }
    ASSERT_FALSE(size.empty());
    ASSERT_EQ(Read(c), 0) << LogText();
    const std::optional<ModelBlockRecord> record = Block(table.code);
    ASSERT_TRUE(record.has_value()) << LogText();
    EXPECT_EQ(ModelImageBytes::ReadI32(record->Parameters() + table.lengthOffset), table.length);
    ASSERT_EQ(m_loader.BuildModel(m_loader.Image(), SLOT), 0) << LogText();
    Drive().RegisterModelKeywords(Drive().Model(SLOT));
    const auto& faults = Drive().GetFaultTexts();
    if (table.fault != nullptr) {
        EXPECT_EQ(faults, std::vector<std::string>{table.fault}) << LogText();
        EXPECT_FALSE(m_one.svc.list.FindCommand(size).HasValue());
    } else {
        EXPECT_TRUE(faults.empty()) << LogText();
        EXPECT_TRUE(m_one.svc.list.FindCommand(size).HasValue());
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothForms, BlockTagLongTableTest,
    ::testing::Values(
        SLongTable{39, block_tag_table::TEXT, 20, 70000, "Model 5, Table: B, table length exceeds max size."},
        SLongTable{39, block_tag_table::XML, 20, 65535, nullptr},
        SLongTable{119, block_tag_table::TEXT, 20, 65535, nullptr},
        SLongTable{119, block_tag_table::XML, 20, 65535, nullptr},
        SLongTable{135, block_tag_table::TEXT, 28, 70000, "Model 5, GainTable: B, table length exceeds max size."},
        SLongTable{135, block_tag_table::XML, 28, 65535, nullptr}),
    [](const ::testing::TestParamInfo<SLongTable>& info) {
        return std::to_string(info.param.code) + (info.param.form == block_tag_table::XML ? "_Xml" : "_Text");
    });

// In the XML form every flag a block's keyword groups name is required, as
// every other parameter is: a block without one of them is left out, for
// each tag the table keeps in that form, whatever reads it.
TEST_F(BlockTagModel, XmlBlocksWithoutAFlagOfTheirGroupsAreLeftOut)
{
    std::size_t tried = 0;
    for (const SCase& c : block_tag_table::Cases()) {
        if (c.form != block_tag_table::XML || c.row.xml.p < 0) {
            continue;
        }
        std::set<std::string> flags;
        for (const block_tag_table::SParam& param : c.row.params) {
            if (param.kind == block_tag_table::K::Flag && (param.forms & block_tag_table::XML) != 0 &&
                param.name[0] != '=') {
                flags.insert(param.name);
            }
        }
        for (const std::string& flag : flags) {
            SCOPED_TRACE(std::string(c.tag) + c.row.variant + " without " + flag);
            SCase without = c;
            std::erase_if(without.row.params,
                          [&flag](const block_tag_table::SParam& param) { return param.name == flag; });
            ASSERT_EQ(Read(without), 0) << LogText();
            EXPECT_FALSE(Block(c.code).has_value());
            ++tried;
        }
    }
    EXPECT_GT(tried, 200u);
}

// A text-form table without a length, or of length 0, still gets its table
// keywords, over an empty range, and a size write resizes the table under
// them.
namespace block_tag_table {
struct SEmptyTable
{
    std::int16_t code;
    const char* tag;
    std::vector<std::string> keywords;
    const char* length;  // empty: no length line
};
class BlockTagEmptyTableTest : public BlockTagModel, public ::testing::WithParamInterface<SEmptyTable>
{
};
}  // namespace block_tag_table
using block_tag_table::BlockTagEmptyTableTest;
using block_tag_table::SEmptyTable;

TEST_P(BlockTagEmptyTableTest, ResizesOnASizeWrite)
{
    const SEmptyTable& table = GetParam();
    block_tag_table::SRow row;
    row.ports = "[1, 1]";
    if (table.code == 119) {
        row.params.push_back(block_tag_table::Pm("DataType", "3", block_tag_table::K::Pass, 0));
        row.params.push_back(block_tag_table::Pm("isTableInteger", "1", block_tag_table::K::Pass, 0));
    }
    // An empty value is not written.
    row.params.push_back(block_tag_table::Pm("TableLength", table.length, block_tag_table::K::Pass, 0));
    row.params.push_back(block_tag_table::Pm("TableKeyword", "AXIS1.T", block_tag_table::K::Pass, 0));
    ASSERT_EQ(Read({row, table.code, table.tag, block_tag_table::TEXT}), 0);
    ASSERT_EQ(m_loader.BuildModel(m_loader.Image(), SLOT), 0) << LogText();
    Drive().RegisterModelKeywords(Drive().Model(SLOT));
    m_one.svc.Generate();

    EXPECT_EQ(m_one.Value("AXIS1.T.SIZE"), "0");
    for (const std::string& name : table.keywords) {
        SCOPED_TRACE(name);
        const CExpected<CCommand*> found = m_one.svc.list.FindCommand(name);
        ASSERT_TRUE(found.HasValue()) << LogText();
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        ASSERT_EQ(found.Value()->GetIndexRange(first, last), 0);
        EXPECT_GT(first, last);
    }
    EXPECT_EQ(m_one.Value("AXIS1.T.SIZE 5"), "");
    EXPECT_EQ(m_one.Value("AXIS1.T.SIZE"), "5");
    for (const std::string& name : table.keywords) {
        SCOPED_TRACE(name);
        std::uint16_t first = 99;
        std::uint16_t last = 99;
        ASSERT_EQ(m_one.svc.list.FindCommand(name).Value()->GetIndexRange(first, last), 0);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 4);
        EXPECT_FALSE(m_one.Value(name + " 4").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextForm, BlockTagEmptyTableTest,
    ::testing::Values(SEmptyTable{39, "LOOKUP", {"AXIS1.T"}, "0"}, SEmptyTable{39, "LOOKUP", {"AXIS1.T"}, ""},
                      SEmptyTable{119, "LOOKUP_INT", {"AXIS1.T"}, "0"}, SEmptyTable{119, "LOOKUP_INT", {"AXIS1.T"}, ""},
                      SEmptyTable{135, "GAINTABLE", {"AXIS1.T.GAINS", "AXIS1.T.THRESH"}, "0"},
                      SEmptyTable{135, "GAINTABLE", {"AXIS1.T.GAINS", "AXIS1.T.THRESH"}, ""}),
    [](const ::testing::TestParamInfo<SEmptyTable>& info) {
        return std::string(info.param.tag) + (info.param.length[0] == 0 ? "_NoLength" : "_Length0");
    });
