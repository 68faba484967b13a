#include "BlockParameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include <tinyxml2.h>

#include "CParseBlock.h"
#include "CParseBlockFilter.h"
#include "Tessaform/IModelHost.h"
#include "Log.h"
#include "ModelUtils.h"
#include "SymbolTable.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CModel.h"
#include "Utilities.h"

namespace BlockParameters {

namespace {

constexpr const char* BLOCK_PARAMETERS_SOURCE_PATH = "platform/zynq/tessaform/src/parse_blocks/BlockParameters";
#define BP_LOG_ERROR(...) VRX_LOG(BLOCK_PARAMETERS_SOURCE_PATH, Log::Thread, Log::Error, __VA_ARGS__)


using Flags = std::array<std::string_view, 6>;
constexpr Flags NO_FLAGS = {"", "", "", "", "", ""};
constexpr Flags OUT_FLAGS = {"isOutNV", "isOutRec", "isOutRO", "isOutUnlisted", "isOutInteger", ""};
constexpr Flags KW_FLAGS = {"isNV", "isRecordable", "isRO", "isUnlisted", "isInteger", "isTuningParam"};
constexpr std::int16_t BLOCK_PARAMETERS_CLIP_CODE = 15;
constexpr Flags KW_REC_FLAGS = {"isNV", "isRec", "isRO", "isUnlisted", "isInteger", "isTuningParam"};

constexpr Flags StemFlags(std::string_view nv, std::string_view rec, std::string_view ro, std::string_view unlisted,
                          std::string_view integer)
{
    return {nv, rec, ro, unlisted, integer, "isTuningParam"};
}

// Where the keyword field groups of a row sit: most follow each other from 0;
// a few rows place them explicitly.
struct PlacedGroups
{
    std::int16_t code;
    std::vector<std::uint16_t> offsets;
};

std::map<std::int16_t, TagRow> BuildRows();

const std::map<std::int16_t, TagRow>& Rows()
{
    static const std::map<std::int16_t, TagRow> rows = BuildRows();
    return rows;
}

// Explicit group offsets by code.
const std::map<std::int16_t, std::vector<std::uint16_t>>& GroupOffsets()
{
    static const std::map<std::int16_t, std::vector<std::uint16_t>> offsets = {
        {11, {4}},             // BIQ: the output keyword at 4 (flags word at 0 holds the tuning flag)
        {39, {204, 36, 240}},  // LOOKUP: input, table, output
        {119, {204, 36, 240}},
        {52, {0, 36, 72, 108, 144, 180}},  // PID_R: five gains, output
        {126, {0, 32, 68}},    // GAIN_S64: two names with one shared word, output
        {135, {0, 104}},       // GAINTABLE: table keyword, output
        {108, {64}},           // LOWPASS_S64: output behind the two names
        {137, {36}},           // MOVINGAVG_S64
        {34, {0, 36}},         // INTERPOLATOR
    };
    return offsets;
}

std::map<std::int16_t, TagRow> BuildRows()
{
    std::map<std::int16_t, TagRow> rows;
    const auto add = [&rows](std::initializer_list<std::int16_t> codes, std::int32_t p, std::int32_t x,
                             std::int32_t s, std::uint8_t flags, std::vector<ParamField> params,
                             std::vector<KeywordGroup> groups) {
        for (const std::int16_t code : codes) {
            rows[code] = TagRow{code, p, x, s, flags, params, groups, {}};
        }
    };
    const KeywordGroup kw_uc{"KeywordName", "UnitsCode", KW_FLAGS, true};
    const KeywordGroup kw_kui{"KeywordName", "KeywordUnitsIndex", KW_FLAGS, true};
    const KeywordGroup kw_kui_rec{"KeywordName", "KeywordUnitsIndex", KW_REC_FLAGS, true};
    const KeywordGroup short_kw{"KeywordName", "", KW_FLAGS, false};
    const ParamField axis{"vekAxis", EValue::Int, 4};

    add({1, 2, 7, 8, 20, 58, 59}, 4, 40, 8, 0, {}, {OUT});
    add({9, 25, 49}, 8, 40, 8, 0, {}, {OUT});
    add({57}, 12, 40, 8, NO_ORDER, {}, {OUT});
    add({62, 123}, 12, 40, 8, 0, {}, {OUT});
    add({33, 128}, 20, 40, 24, 0, {}, {OUT});
    add({24}, 16, 40, 16, 0, {{"Ksm", EValue::Real, 8}}, {OUT});
    add({107}, 8, 40, 16, 0, {}, {OUT});
    add({136}, 24, 40, 16, 0, {{"vekAxis", EValue::Int, 16}, {"Ksm", EValue::Int, 8}}, {OUT});
    add({26}, 4, 0, 4, 0, {}, {});
    add({27, 31, 37, 109, 111}, 4, 0, 8, 0, {}, {});
    add({3, 63, 93, 94, 102, 116, 117, 141}, 16, 0, 8, AXIS, {axis}, {});
    add({104, 118, 139}, 8, 0, 8, AXIS, {axis}, {});
    add({105}, 8, 0, 8, AXIS | OUT_AXIS | TEXT_NO_DECL, {axis}, {});
    add({17, 64, 81, 82, 83, 84, 85, 86, 95}, 12, 0, 8, AXIS | OUT_AXIS | TEXT_NO_DECL, {axis}, {});
    add({80}, 12, 0, 16, AXIS, {axis}, {});
    add({14}, 8, 0, 8, AXIS | TEXT_ONLY, {axis}, {});
    add({29}, 16, 0, 8, 0, {{"EncoderNumber", EValue::Int, 4}}, {});
    add({110}, 8, 0, 8, 0, {{"EncoderNumber", EValue::Int, 4}}, {});
    add({30}, 16, 0, 8, 0, {{"vekMotor", EValue::Int, 4}}, {});
    // AMP_ENABLE's axis word follows its enable input (word 0) and its
    // further inputs (word 1).
    add({4}, 12, 0, 8, TEXT_ONLY, {{"VekMotor", EValue::Int, 8}}, {});
    add({91, 103}, 16, 0, 8, 0, {{"AxisNumber", EValue::Int, 4}}, {});
    add({5}, 12, 0, 8, 0, {{"AnalogInputNumber", EValue::Int, 4}}, {});
    add({6}, 16, 0, 8, 0, {{"AnalogOutputNumber", EValue::Int, 4}}, {});
    add({35}, 16, 0, 8, 0, {{"DinNumber", EValue::Int, 4}}, {});
    add({36}, 12, 0, 8, 0, {{"DoutNumber", EValue::Int, 4}}, {});
    add({101}, 12, 0, 8, 0, {{"CaptureNum", EValue::Int, 4}}, {});
    add({89, 90}, 12, 0, 16, 0, {{"FeedbackType", EValue::Int, 4}}, {});
    add({51, 127, 73, 74, 75, 76, 77, 78, 79, 87, 88, 96, 97, 98, 99, 100}, 12, 40, 16, OUT_AXIS, {axis}, {OUT});
    add({112, 113, 114, 122, 131, 138}, 12, 40, 16, OUT_AXIS | TEXT_NO_DECL, {axis}, {OUT});
    add({120, 121, 140}, 12, 40, 16, OUT_AXIS | TEXT_NO_DECL | TEXT_VEK_AXIS, {axis}, {OUT});
    add({10}, 24, 76, 16, 0, {{"Increment", EValue::Real, 16}}, {short_kw, OUT});
    add({11}, 104, 248, 24, 0,
        {{"BiquadTypeIndex", EValue::Real, 16},
         {"BiquadTypeKeyword", EValue::Text32, 48, EArea::Extra}, {"UserBiquadType", EValue::Small, 80, EArea::Extra},
         {"NumFreqKeyword", EValue::Text32, 81, EArea::Extra}, {"NumFreqValue", EValue::Real, 120, EArea::Extra},
         {"NumQKeyword", EValue::Text32, 128, EArea::Extra}, {"NumQValue", EValue::Real, 160, EArea::Extra},
         {"DenFreqKeyword", EValue::Text32, 168, EArea::Extra}, {"DenFreqValue", EValue::Real, 200, EArea::Extra},
         {"DenQKeyword", EValue::Text32, 208, EArea::Extra}, {"DenQValue", EValue::Real, 240, EArea::Extra},
         {"LagTimeKeyword", EValue::Text32, 48, EArea::Extra}, {"LagTimeValue", EValue::Real, 80, EArea::Extra},
         {"b0Keyword", EValue::Text32, 48, EArea::Extra}, {"b0Value", EValue::Real, 80, EArea::Extra},
         {"b1Keyword", EValue::Text32, 88, EArea::Extra}, {"b1Value", EValue::Real, 120, EArea::Extra},
         {"b2Keyword", EValue::Text32, 128, EArea::Extra}, {"b2Value", EValue::Real, 160, EArea::Extra},
         {"a1Keyword", EValue::Text32, 168, EArea::Extra}, {"a1Value", EValue::Real, 200, EArea::Extra},
         {"a2Keyword", EValue::Text32, 208, EArea::Extra}, {"a2Value", EValue::Real, 240, EArea::Extra}},
        {OUT});
    rows[11].shared.words = {0};
    add({12}, 24, 0, 8, TEXT_ONLY, {}, {});
    add({13, 56}, 16, 36, 8, 0, {{"op", EValue::Int, 8}}, {SHORT_OUT});
    add({18}, 16, 36, 8, 0, {}, {SHORT_OUT});
    add({15}, 24, 80, 8, 0, {{"Limit", EValue::Real, 8}}, {kw_kui, OUT});
    add({16}, 32, 120, 8, 0,
        {{"UpperLimit", EValue::Real, 8}, {"LowerLimit", EValue::Real, 16}, {"Offset", EValue::Real, 24}},
        {{"UpperLimitName", "UpperLimitUnitsIndex",
          StemFlags("isUpperNV", "isUpperRec", "isUpperRO", "isUpperUnlisted", "isUpperInteger"), true},
         {"LowerLimitName", "LowerLimitUnitsIndex",
          StemFlags("isLowerNV", "isLowerRec", "isLowerRO", "isLowerUnlisted", "isLowerInteger"), true},
         {"Out_KeywordName", "Out_KeywordUnitsIndex", OUT_FLAGS, true}});
    add({22}, 24, 120, 8, 0, {{"UpperValue", EValue::Real, 8}, {"LowerValue", EValue::Real, 16}},
        {{"UpperKeywordName", "UpperKeywordUnitsIndex",
          StemFlags("isUpperNV", "isUpperRec", "isUpperRO", "isUpperUnlisted", "isUpperInteger"), true},
         {"LowerKeywordName", "LowerKeywordUnitsIndex",
          StemFlags("isLowerNV", "isLowerRec", "isLowerRO", "isLowerUnlisted", "isLowerInteger"), true},
         OUT});
    add({19}, 8, 40, 0, 0, {{"Value", EValue::Real, 0}}, {kw_uc});
    add({115}, 8, 40, 0, 0, {{"Value", EValue::Int64, 0}}, {kw_uc});
    add({21}, 12, 36, 24, 0, {}, {SHORT_OUT});
    add({55}, 12, 36, 24, NO_ORDER, {{"Delay", EValue::Int, 4}, {"Width", EValue::Int, 8}}, {SHORT_OUT});
    add({23}, 12, 76, 24, 0, {{"MaxDelay", EValue::Int, 8}, {"Delay", EValue::Small, 4}}, {short_kw, OUT});
    add({32}, 16, 80, 8, 0, {{"K", EValue::Real, 8}}, {kw_uc, OUT});
    add({126}, 32, 108, 40, 0, {{"PIN", EValue::Int64, 8}, {"POUT", EValue::Int64, 16}},
        {{"PIN_KeywordName", "", NO_FLAGS, false}, {"POUT_KeywordName", "", KW_FLAGS, false}, OUT});
    add({34}, 12, 76, 176, 0, {{"InterpolateCount", EValue::Int, 8}},
        {{"InterpolateKeywordName", "", KW_REC_FLAGS, false}, OUT});
    add({38}, 16, 40, 16, NO_ORDER, {{"Polarity", EValue::Int, 8}}, {OUT});
    add({48}, 16, 40, 8, NO_ORDER, {{"State", EValue::Real, 8}}, {OUT});
    // The modulus is bound as a 64-bit integer keyword.
    add({44}, 16, 80, 8, 0, {{"Modulus", EValue::Int64, 8}}, {kw_kui_rec, OUT});
    add({54}, 16, 80, 8, 0, {{"exponent", EValue::Real, 8}},
        {{"KeywordName", "", KW_FLAGS, true}, {"OutKeywordName", "", OUT_FLAGS, true}});
    add({66, 71}, 24, 120, 8, 0, {{"PosRate", EValue::Real, 8}, {"NegRate", EValue::Real, 16}},
        {{"PosRateKeywordName", "PosRateKeywordUnitsIndex",
          StemFlags("isPosNV", "isPosRec", "isPosRO", "isPosUnlisted", "isPosInteger"), true},
         {"NegRateKeywordName", "NegRateKeywordUnitsIndex",
          StemFlags("isNegNV", "isNegRec", "isNegRO", "isNegUnlisted", "isNegInteger"), true},
         OUT});
    const std::vector<ParamField> lookup = {
        {"TableOnKeyword", EValue::Text32, 0, EArea::Extra}, {"TableOn", EValue::Small, 16},
        {"TableLength", EValue::Int, 20},            {"InputMinKeyword", EValue::Text32, 76, EArea::Extra},
        {"InputMin", EValue::Real, 32},              {"InputMaxKeyword", EValue::Text32, 108, EArea::Extra},
        {"InputMax", EValue::Real, 40},              {"ModuloOnKeyword", EValue::Text32, 140, EArea::Extra},
        {"ModuloOn", EValue::Small, 17},             {"ModuloKeyword", EValue::Text32, 172, EArea::Extra},
        {"ModuloValue", EValue::Int64, 48}};
    const std::vector<KeywordGroup> lookup_groups = {
        {"InputKeywordName", "", {"", "isInRec", "isInRO", "isInUnlisted", "isInInteger", ""}, false},
        {"TableKeyword", "TableUnitsIndex",
         {"isTableNV", "isTableRec", "isTableRO", "isTableUnlisted", "isTableInteger", ""}, true},
        OUT};
    add({39}, 80, 280, 8, 0, lookup, lookup_groups);
    std::vector<ParamField> lookup_int = lookup;
    lookup_int[4].kind = EValue::Int64;
    lookup_int[6].kind = EValue::Int64;
    lookup_int.push_back({"DataType", EValue::Int, 68});
    add({119}, 80, 280, 8, 0, lookup_int, lookup_groups);
    // The tuning flag belongs to the table: the table-on word and the
    // table keyword's word.
    rows[39].shared.words = rows[119].shared.words = {32, 72};
    add({40}, 0, 0, 8, TEXT_ONLY, {}, {});
    add({41}, 72, 0, 8, TEXT_ONLY, {}, {});
    add({42}, 16, 0, 8, 0,
        {{"DataType", EValue::Int, 8},
         {"BufferNumber", EValue::Int, ModelBlockRecord::SECOND_WORD_OFFSET, EArea::Record}},
        {});
    add({43}, 16, 0, 16, 0, {{"DataType", EValue::Int, 4}, {"BufferNumber", EValue::Small, 8}}, {});
    // The motion-state number: word 0 of MOTION_STATE, behind the six inputs
    // of MOVE.
    add({46}, 4, 0, 8, TEXT_ONLY, {{"MSNumber", EValue::Int, 0}}, {});
    add({47}, 28, 0, 16, TEXT_ONLY, {{"MSNumber", EValue::Int, 24}}, {});
    add({50}, 40, 100, 72, 0,
        {{"ObsOrder", EValue::Small, 8}, {"Enable", EValue::Small, 9}, {"ObsBandwidth", EValue::Real, 16},
         {"ObserverName", EValue::Text32, 0, EArea::Extra}, {"EnableKeyword", EValue::Text32, 36, EArea::Extra},
         {"BWKeyword", EValue::Text32, 68, EArea::Extra}},
        {});
    rows[50].shared.words = {32};
    add({52}, 56, 220, 32, 0,
        {{"Kp", EValue::Real, 16}, {"Ki", EValue::Real, 24}, {"Kd", EValue::Real, 32}, {"Ksm", EValue::Real, 40},
         {"Imax", EValue::Real, 48}},
        {{"KpKeywordName", "", {"isKpNV", "isKpRec", "", "", "", ""}, false},
         {"KiKeywordName", "", {"isKiNV", "isKiRec", "", "", "", ""}, false},
         {"KdKeywordName", "", {"isKdNV", "isKdRec", "", "", "", ""}, false},
         {"KsmKeywordName", "", {"isKsmNV", "isKsmRec", "", "", "", ""}, false},
         {"ImaxKeywordName", "", {"isImaxNV", "isImaxRec", "", "", "", ""}, false},
         OUT});
    add({53}, 80, 0, 48, 0,
        {{"Kpp", EValue::Real, 24}, {"Kip", EValue::Real, 32}, {"Kpv", EValue::Real, 40}, {"Kiv", EValue::Real, 48},
         {"Ksm", EValue::Real, 56}, {"Imaxp", EValue::Real, 64}, {"Imaxv", EValue::Real, 72}},
        {});
    add({61, 106}, 104, 40, 8, 0, {}, {OUT});
    add({65}, 0, 0, 0, NO_COMMON, {}, {});
    add({70}, 0, 0, 0, NO_COMMON | TEXT_ONLY, {}, {});
    // The action-table blocks: the layouts of their parameter records.
    using Tessaform::SActConditionParameters;
    using Tessaform::SActSourceParameters;
    using Tessaform::SActTaskParameters;
    add({67}, static_cast<std::int32_t>(sizeof(SActSourceParameters)), 0, 8, 0,
        {{"SourceTypeEnum", EValue::Small, offsetof(SActSourceParameters, kind)},
         {"SourceId", EValue::Int, offsetof(SActSourceParameters, id)}},
        {});
    add({68}, static_cast<std::int32_t>(sizeof(SActConditionParameters)), 0, 8, 0,
        {{"CondTypeEnum", EValue::Small, offsetof(SActConditionParameters, type)},
         {"CondParam", EValue::Real, offsetof(SActConditionParameters, value)}},
        {});
    add({69}, static_cast<std::int32_t>(sizeof(SActTaskParameters)), 0, 8, 0,
        {{"TaskParam", EValue::Real, offsetof(SActTaskParameters, parameter)},
         {"TaskTypeEnum", EValue::Small, offsetof(SActTaskParameters, kind)},
         {"TaskId", EValue::Int, offsetof(SActTaskParameters, id)}},
        {});
    add({92}, 8, 0, 8, NO_COMMON, {}, {});
    add({108}, 128, 108, 8, 0,
        {{"FreqValue", EValue::Real, 16}, {"QValue", EValue::Real, 24}, {"FreqKeyword", EValue::Text32, 0, EArea::Extra},
         {"QKeyword", EValue::Text32, 32, EArea::Extra}},
        {OUT});
    rows[108].shared = {{104}, true};
    add({137}, 48, 76, 16, 0, {{"FreqValue", EValue::Real, 32}, {"FreqKeyword", EValue::Text32, 0, EArea::Extra}}, {OUT});
    rows[137].shared = {{32}, true};
    add({124}, 20, 0, 8, 0,
        {{"UnitsCode", EValue::Small, 4}, {"vekAxis", EValue::Int, 8}, {"BufferNumber", EValue::Small, 12},
         {"InitialValue", EValue::Int, 16}},
        {});
    add({125}, 20, 0, 8, 0,
        {{"UnitsCode", EValue::Small, 4}, {"vekAxis", EValue::Int, 8}, {"BufferNumber", EValue::Small, 12}}, {});
    add({129}, 4, 32, 8, 0, {{"KeywordName", EValue::Text32, 0, EArea::Extra}}, {});
    add({130}, 8, 32, 8, 0, {{"KeywordName", EValue::Text32, 0, EArea::Extra}}, {});
    add({132}, 8, 32, 8, 0, {{"KeywordName", EValue::Text32, 0, EArea::Extra}}, {});
    add({133}, 12, 32, 8, 0, {{"KeywordName", EValue::Text32, 0, EArea::Extra}}, {});
    add({134}, 0, 0, 0, NO_COMMON | TEXT_ONLY, {}, {});
    add({135}, 56, 140, 16, 0,
        {{"TableLength", EValue::Int, 28}, {"ThresholdUnitsIndex", EValue::Small, 33, EArea::Extra},
         {"TransitionModeIndex", EValue::Int, 12}, {"TransitionModeKeyword", EValue::Text32, 40, EArea::Extra},
         {"TransitionTime", EValue::Real, 16}, {"TransitionTimeKeyword", EValue::Text32, 72, EArea::Extra}},
        {{"TableKeyword", "TableUnitsIndex",
          {"isTableNV", "isTableRec", "isTableRO", "isTableUnlisted", "isTableInteger", ""}, true},
         {"OutKeywordName", "", OUT_FLAGS, false}});
    // Their inputs (word 0) and axis (word 1) are linked like those of the
    // other axis commands.
    add({0, 28, 45, 60}, 8, 0, 0, NO_COMMON | TEXT_ONLY, {}, {});
    return rows;
}

std::int64_t WholePart(double value)
{
    return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<std::int64_t>(value) : 0;
}

std::uint8_t* Place(ModelBlockRecord record, const ParamField& field)
{
    switch (field.area) {
    case EArea::Extra:
        return record.Extra() + field.offset;
    case EArea::Record:
        return record.Bytes() + field.offset;
    case EArea::Parameters:
        break;
    }
    return record.Parameters() + field.offset;
}

// Sizes that depend on the values read so far.
// The parameter bytes of a lookup table of a type with rows and columns
// (the header up to the values, then the values): never beyond the
// parameter area the values were read into.
std::int32_t BlockParametersTableBytes(std::int32_t type, std::int32_t rows, std::int32_t columns)
{
    std::int64_t bytes = 0;
    switch (type) {
    case ModelUtils::TABLE_BIQUAD:
        bytes = std::int64_t{rows} * columns * 8 + 64;
        break;
    case ModelUtils::TABLE_2D:
        bytes = (std::int64_t{rows} + 1) * (std::int64_t{columns} + 1) * 8 + 32;
        break;
    default:
        bytes = std::int64_t{rows} * columns * 8 + 32;
        break;
    }
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(bytes, 0, static_cast<std::int64_t>(ModelBlockRecord::PARAMETERS_SIZE)));
}

// The parameter bytes of an OBS block of the given order: its coefficient
// doubles after a 40-byte head.
std::int32_t BlockParametersObserverBytes(std::uint8_t order)
{
    return 8 * std::int32_t{ModelUtils::ObserverCoefficientCount(order)} + 40;
}

// The text form keeps no output keyword field for some output kinds, nor
// for an output block without an output keyword name.
void SetTextSizes(ModelBlockRecord record, const TagRow& row)
{
    SetRowSizes(record, row);
    if ((row.flags & TEXT_NO_DECL) != 0 || ((row.flags & OUT_AXIS) != 0 && record.Extra()[0] == 0)) {
        record.SetExtraBytes(0);
    }
}

bool StoreNumber(ModelBlockRecord record, const ParamField& field, const MdlValue& value)
{
    std::uint8_t* place = Place(record, field);
    switch (field.kind) {
    case EValue::Real:
        ModelImageBytes::WriteF64(place, value.number);
        return true;
    case EValue::Int:
        ModelImageBytes::WriteI32(place, static_cast<std::int32_t>(WholePart(value.number)));
        return true;
    case EValue::Int64:
        ModelImageBytes::WriteI64(place, WholePart(value.number));
        return true;
    case EValue::Small:
        *place = static_cast<std::uint8_t>(WholePart(value.number));
        return true;
    case EValue::Text32:
        return true;
    }
    return true;
}

// The stored value of an enumeration is refused above its limit.
bool CheckEnumeration(std::int16_t code, std::string_view item, std::int64_t value)
{
    struct Limit
    {
        std::int16_t code;
        std::string_view name;
        std::int64_t below;
        const char* text;
    };
    static constexpr Limit LIMITS[] = {{67, "SourceTypeEnum", 218, "Bad Source Type: %d\n"},
                                       {68, "CondTypeEnum", 110, "Bad Condition Type: %d\n"},
                                       {69, "TaskTypeEnum", 101, "Bad Task Type: %d\n"}};
    for (const Limit& limit : LIMITS) {
        if (limit.code == code && EqualsIgnoreCase(item, limit.name) && (value < 0 || value >= limit.below)) {
            BP_LOG_ERROR(limit.text, static_cast<int>(value));
            return false;
        }
    }
    return true;
}

// The quoted text of a line as written, without the quotes.
std::string QuotedText(std::string_view line, std::size_t size)
{
    std::vector<char> text(size, '\0');
    if (!ModelUtils::ExtractQuotedText(text.data(), line, size)) {
        text[0] = '\0';
    }
    return std::string(text.data());
}

// Takes the single-quoted texts of a collected FieldbusTable value three at
// a time; whatever stands between them is ignored.
void StoreFieldbusTable(TextContext& context)
{
    std::vector<std::string> texts;
    const std::string& text = context.fieldbusText;
    for (std::size_t open = text.find('\''); open != std::string::npos; open = text.find('\'', open)) {
        const std::size_t close = text.find('\'', open + 1);
        if (close == std::string::npos) {
            break;
        }
        texts.push_back(text.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    for (std::size_t i = 0; i + 2 < texts.size(); i += 3) {
        if (context.drive != nullptr) {
            context.drive->AddFieldbusTableEntry(context.slot, {texts[i], texts[i + 1], texts[i + 2]});
        }
    }
    context.fieldbusText.clear();
    context.fieldbusOpen = false;
}

void HandleFieldbusLine(TextContext& context, std::string_view line, std::string_view item)
{
    if (!item.empty() && !EqualsIgnoreCase(item, "FieldbusTable")) {
        // Another item while a value is still open drops it.
        context.fieldbusText.clear();
        context.fieldbusOpen = false;
        return;
    }
    if (!item.empty() || context.fieldbusOpen) {
        const std::size_t first = line.find('"');
        const std::size_t last = line.rfind('"');
        if (first == std::string_view::npos) {
            return;
        }
        const std::size_t end = last > first ? last : line.size();
        if (!item.empty()) {
            context.fieldbusText.clear();
        }
        context.fieldbusText.append(line.substr(first + 1, end - first - 1));
        context.fieldbusOpen = true;
        std::string_view collected = context.fieldbusText;
        while (!collected.empty() && (collected.back() == ' ' || collected.back() == '\t')) {
            collected.remove_suffix(1);
        }
        if (!collected.empty() && collected.back() == '}') {
            StoreFieldbusTable(context);
        }
    }
}

// The attribute words a row keeps outside its groups: the tuning bit when
// the block is a tuning parameter, the non-volatile bit where it is always set.
void SetSharedWords(ModelBlockRecord record, const TagRow& row, bool tuning)
{
    std::uint32_t bits = row.shared.alwaysNv ? KeywordAttributes::NV : 0u;
    if (tuning) {
        bits |= KeywordAttributes::TUNING;
    }
    for (const std::uint16_t offset : row.shared.words) {
        std::uint8_t* word = record.Extra() + offset;
        ModelImageBytes::WriteU32(word, ModelImageBytes::ReadU32(word) | bits);
    }
}

// A name too long for its field is logged and left out; the block goes on.
void ApplyGroups(ModelBlockRecord record, const TagRow& row, std::string_view item, const MdlValue& value)
{
    // A continuation line has no item name and names no group member.
    if (item.empty()) {
        return;
    }
    for (std::size_t g = 0; g < row.groups.size(); ++g) {
        if ((row.flags & TEXT_NO_DECL) != 0) {
            break;
        }
        const KeywordGroup& group = row.groups[g];
        std::uint8_t* field = record.Extra() + GroupOffset(row, g);
        if (!group.name.empty()) {
            bool ok = true;
            const int copied = ModelUtils::CopyKeywordName(item, value.type == MdlValue::TEXT ? ModelUtils::ITEM_TEXT
                                                                                              : ModelUtils::ITEM_NUMBER,
                                                           value.count, value.text.c_str(), group.name, field, ok);
            if (copied != 2) {
                return;
            }
        }
        const std::size_t word_offset =
            group.full ? KeywordAttributes::FLAGS_OFFSET : KeywordAttributes::SHORT_FLAGS_OFFSET;
        std::uint8_t units = field[KeywordAttributes::UNITS_OFFSET];
        std::uint32_t word = ModelImageBytes::ReadU32(field + word_offset);
        ModelUtils::KeywordFlagNames names = group.flags;
        // The text form of CLIP names its keyword's recordable flag "isRec".
        if (row.code == BLOCK_PARAMETERS_CLIP_CODE && names == KW_FLAGS) {
            names[1] = "isRec";
        }
        ModelUtils::SetKeywordAttributes(item, value.type == MdlValue::TEXT ? ModelUtils::ITEM_TEXT : ModelUtils::ITEM_NUMBER,
                                         group.full && !group.units.empty() ? group.units : std::string_view(),
                                         units, names, value.number, word);
        if (group.full && !group.units.empty()) {
            field[KeywordAttributes::UNITS_OFFSET] = units;
        }
        ModelImageBytes::WriteU32(field + word_offset, word);
    }
}

}  // namespace

namespace {

constexpr const char* TEXT_NO_BIQ_LOOKUP_TYPE = "No BIQ Lookup type, BlockNumber = %d\r\n";
constexpr const char* TEXT_INVALID_LOOKUP2D_TYPE = "Lookup2D_File: Invalid Lookup Type, BlockNumber = %d\r\n";

// The place of a record in its image: the block number of the logs.
int BlockParametersBlockNumber(ModelBlockRecord record, const TextContext& context)
{
    if (context.image.Bytes() == nullptr) {
        return -1;
    }
    const std::uint8_t* first = context.image.Bytes() + ModelImage::RECORDS_OFFSET;
    return record.Bytes() < first
               ? -1
               : static_cast<int>(static_cast<std::size_t>(record.Bytes() - first) / ModelBlockRecord::SIZE);
}

// The lookup type and data file of BIQ_LOOKUP and LOOKUP2D: the type selects
// how the file's rows are read; the file fills the values. False when the
// table file cannot be read (logged by the reader).
bool ApplyLookupTableItem(ModelBlockRecord record, TextContext& context, std::string_view item,
                          const MdlValue& value)
{
    const std::int16_t code = record.Type();
    if (code != 12 && code != 40) {
        return true;
    }
    const bool number = value.type == MdlValue::NUMBER;
    const std::string_view type_name = code == 12 ? "BIQ_LOOKUP_Type" : "LOOKUP2D_Type";
    const std::string_view file_name = code == 12 ? "Biq_lookup_file" : "LOOKUP2D_File";
    if (number && EqualsIgnoreCase(item, type_name)) {
        ModelImageBytes::WriteI32(record.Parameters() + ModelUtils::TABLE_MODE_OFFSET,
                                  static_cast<std::int32_t>(WholePart(value.number)));
        context.lookupTypeGiven = true;
        return true;
    }
    if (number || !EqualsIgnoreCase(item, file_name)) {
        return true;
    }
    const std::int32_t type = ModelImageBytes::ReadI32(record.Parameters() + ModelUtils::TABLE_MODE_OFFSET);
    if (code == 12 && !context.lookupTypeGiven) {
        BP_LOG_ERROR(TEXT_NO_BIQ_LOOKUP_TYPE, BlockParametersBlockNumber(record, context));
        return true;
    }
    if (type != ModelUtils::TABLE_PLAIN && type != ModelUtils::TABLE_BIQUAD && type != ModelUtils::TABLE_2D) {
        if (code == 40) {
            BP_LOG_ERROR(TEXT_INVALID_LOOKUP2D_TYPE, BlockParametersBlockNumber(record, context));
        }
        return true;
    }
    std::snprintf(ModelUtils::DataFileName, ModelUtils::DATA_FILE_NAME_SIZE, "%s.txt", value.text.c_str());
    return ModelUtils::ReadTableFile(record.Parameters()) == STATUS_SUCCESS;
}

}  // namespace

void SetRowSizes(ModelBlockRecord record, const TagRow& row)
{
    std::int32_t parameters = row.parameterBytes;
    std::int32_t state = row.stateBytes;
    const std::uint8_t* p = record.Parameters();
    switch (row.code) {
    case 23:
        state = static_cast<std::int32_t>(static_cast<std::uint32_t>(ModelImageBytes::ReadI32(p + 8)) * 8u +
                                          static_cast<std::uint32_t>(row.stateBytes));
        break;
    case 50:
        parameters = BlockParametersObserverBytes(p[8]);
        break;
    case 12:
    case 40: {
        // A table read from its file sizes the parameters by its dimensions.
        const std::int32_t rows = ModelImageBytes::ReadI32(p + ModelUtils::TABLE_ROWS_OFFSET);
        const std::int32_t columns = ModelImageBytes::ReadI32(p + ModelUtils::TABLE_LENGTH_OFFSET);
        if (rows != 0 || columns != 0) {
            parameters = BlockParametersTableBytes(ModelImageBytes::ReadI32(p + ModelUtils::TABLE_MODE_OFFSET), rows,
                                                   columns);
        }
        break;
    }
    default:
        break;
    }
    record.SetParameterBytes(parameters);
    record.SetExtraBytes(row.extraBytes);
    record.SetStateBytes(state);
}

const KeywordGroup OUT{"OutKeywordName", "OutKeywordUnitsIndex", OUT_FLAGS, true};
const KeywordGroup SHORT_OUT{"OutKeywordName", "", OUT_FLAGS, false};

const TagRow* FindRow(std::int16_t code)
{
    const auto& rows = Rows();
    const auto found = rows.find(code);
    return found == rows.end() ? nullptr : &found->second;
}

std::uint8_t DelayByte(std::int64_t delay, std::int32_t max_delay)
{
    return static_cast<std::uint8_t>(delay > max_delay ? std::int64_t{max_delay} - 1 : delay);
}

std::uint16_t GroupOffset(const TagRow& row, std::size_t g)
{
    const auto& placed = GroupOffsets();
    if (const auto found = placed.find(row.code); found != placed.end() && g < found->second.size()) {
        return found->second[g];
    }
    std::uint16_t offset = 0;
    for (std::size_t k = 0; k < g && k < row.groups.size(); ++k) {
        offset = static_cast<std::uint16_t>(offset + (row.groups[k].full ? KeywordAttributes::SIZE
                                                                          : KeywordAttributes::SHORT_SIZE));
    }
    return offset;
}

bool AxisFromKeywordName(std::string_view name, std::uint16_t axis_limit, std::int32_t& axis, bool& digit_too_high)
{
    digit_too_high = false;
    if (name.size() <= 5 || !EqualsIgnoreCase(name.substr(0, 4), "AXIS") || name[4] < '0' || name[4] > '9' ||
        name[5] != '.') {
        return false;
    }
    const std::int32_t digit = name[4] - '0';
    if (digit > axis_limit) {
        digit_too_high = true;
        return false;
    }
    axis = digit;
    return true;
}

bool ApplyTextItem(ModelBlockRecord record, TextContext& context, std::string_view line, std::string_view item,
                   const MdlValue& value, bool quoted)
{
    const std::int16_t code = record.Type();
    const TagRow* row = FindRow(code);
    if (row == nullptr) {
        return true;
    }
    if (code == 134) {
        HandleFieldbusLine(context, line, item);
        return true;
    }
    if (!quoted) {
        SetTextSizes(record, *row);
        return true;
    }
    const bool number = value.type == MdlValue::NUMBER;
    // Model identification and model list: kept in the model, not the block.
    if (code == 92) {
        Tessaform::CModel* model = context.model;
        if (model != nullptr) {
            if (EqualsIgnoreCase(item, "ModelName")) {
                model->m_name = QuotedText(line, 256);
            } else if (EqualsIgnoreCase(item, "ModelVersion")) {
                model->m_version = QuotedText(line, 256);
            } else if (EqualsIgnoreCase(item, "LibVersionNumber")) {
                model->m_lib_version = QuotedText(line, 64);
            } else if (EqualsIgnoreCase(item, "LibRevisionNumber")) {
                model->m_lib_revision = QuotedText(line, 64);
            } else if (EqualsIgnoreCase(item, "ModelSlotNumber") && number) {
                const std::int64_t slot = WholePart(value.number);
                if (slot == context.slot) {
                    model->m_slot_number = context.slot;
                } else {
                    BP_LOG_ERROR("Bad Slot [%d]", static_cast<int>(slot));
                }
            }
        }
        SetTextSizes(record, *row);
        return true;
    }
    if (code == 65) {
        if (EqualsIgnoreCase(item, "vekModelList") && number && context.image.Bytes() != nullptr) {
            const auto axis = static_cast<std::int32_t>(WholePart(value.number));
            ModelImageBytes::WriteI32(context.image.Bytes() + ModelImage::MODEL_LIST_OFFSET, axis);
            if (axis == 1 || axis == 2) {
                ModelImageBytes::WriteI32(context.image.Bytes() + ModelImage::MODEL_COUNT_OFFSET, 1);
                if (context.model != nullptr) {
                    context.model->m_default_axis = static_cast<std::uint8_t>(axis);
                }
            } else {
                BP_LOG_ERROR("Bad axis value [%d]", axis);
            }
        }
        SetTextSizes(record, *row);
        return true;
    }
    if (code == 61 || code == 106) {
        const std::int32_t inputs = std::clamp<std::int32_t>(record.InputCount(), 0, 8);
        ModelImageBytes::WriteI32(record.Parameters() + 32, inputs);
        if (number && item.size() >= 2 && (item[0] == 'k' || item[0] == 'K') && item[1] >= '1' && item[1] <= '8' &&
            item.size() == 2) {
            const int n = item[1] - '0';
            if (n <= inputs) {
                std::uint8_t* place = record.Parameters() + 40 + 8 * (n - 1);
                if (code == 61) {
                    ModelImageBytes::WriteF64(place, value.number);
                } else {
                    const std::int64_t whole = WholePart(value.number);
                    if (static_cast<double>(whole) != value.number) {
                        BP_LOG_ERROR("\t\tCoefficient truncation K%d from %lf to %ld\n", n, value.number,
                                     static_cast<long>(whole));
                    }
                    ModelImageBytes::WriteI64(place, whole);
                }
            }
        }
    }
    if (code == 11 && EqualsIgnoreCase(item, "BiquadTypeIndex")) {
        ModelUtils::ResetBiquadCoefficients(record.Parameters());
    }
    if (!ApplyLookupTableItem(record, context, item, value)) {
        return false;
    }
    if (code == 41 && EqualsIgnoreCase(item, "Matrixgain_file") && !number) {
        std::snprintf(ModelUtils::DataFileName, ModelUtils::DATA_FILE_NAME_SIZE, "%s.txt", value.text.c_str());
        if (ModelUtils::ReadMatrixGainFile(record.Parameters()) != STATUS_SUCCESS) {
            return false;
        }
    }
    // Output blocks take their axis from the output keyword name.
    if ((row->flags & OUT_AXIS) != 0 && (row->flags & TEXT_VEK_AXIS) == 0 && EqualsIgnoreCase(item, "OutKeywordName") &&
        !number) {
        std::int32_t axis = 0;
        bool too_high = false;
        if (!AxisFromKeywordName(value.text, context.axisLimit, axis, too_high)) {
            if (too_high) {
                BP_LOG_ERROR("Can't get axis ID from keyword [%s]", value.text.c_str());
            }
            return false;
        }
        ModelImageBytes::WriteI32(record.Parameters() + 4, axis);
    }
    for (const ParamField& field : row->params) {
        if (!EqualsIgnoreCase(item, field.name)) {
            continue;
        }
        if (field.kind == EValue::Text32) {
            if (!number) {
                // A name too long for the field is logged and not stored.
                bool ok = true;
                (void)ModelUtils::CopyKeywordName(item, ModelUtils::ITEM_TEXT, value.count, value.text.c_str(),
                                                  field.name, Place(record, field), ok);
            }
            continue;
        }
        if (!number) {
            continue;
        }
        const std::int64_t whole = WholePart(value.number);
        if (field.name == "vekAxis") {
            if (whole == 0) {
                continue;
            }
            if (whole < 1 || whole > context.axisLimit) {
                BP_LOG_ERROR("Bad axis value [%d]", static_cast<int>(whole));
                return false;
            }
        }
        if (!CheckEnumeration(code, item, whole)) {
            continue;
        }
        if (code == 23 && field.name == "Delay") {
            const std::int32_t max_delay = ModelImageBytes::ReadI32(record.Parameters() + 8);
            if (whole > max_delay) {
                BP_LOG_ERROR("\t\tDelay parameter (%d) cannot be greater than Max_Delay(%d)\n", static_cast<int>(whole),
                             max_delay);
                BP_LOG_ERROR("\t\tDecreasing Delay to %d\n", max_delay - 1);
                record.Parameters()[4] = DelayByte(whole, max_delay);
                continue;
            }
        }
        (void)StoreNumber(record, field, value);
        if (field.name == "TableLength") {
            // Only the integer lookup table caps its length here; a longer
            // table of the other kinds keeps its length, gets no storage and
            // is refused by the keyword scan.
            const auto length = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                whole, 0, code == 119 ? CParseBlockFilter::MAX_TABLE_LENGTH : std::numeric_limits<std::int32_t>::max()));
            // The tables are made when the block ends (CompleteTextBlock).
            ModelImageBytes::WriteI32(Place(record, field), length);
        }
    }
    ApplyGroups(record, *row, item, value);
    SetSharedWords(record, *row, number && EqualsIgnoreCase(item, "isTuningParam") && WholePart(value.number) == 1);
    if ((code == 5 || code == 6) && number &&
               (EqualsIgnoreCase(item, "AnalogInputNumber") || EqualsIgnoreCase(item, "AnalogOutputNumber"))) {
        record.SetI32(ModelBlockRecord::SECOND_WORD_OFFSET, static_cast<std::int32_t>(WholePart(value.number)));
    }
    SetTextSizes(record, *row);
    return true;
}

void CompleteTextBlock(ModelBlockRecord record, TextContext& context)
{
    context.lookupTypeGiven = false;
    const std::int16_t code = record.Type();
    if ((code != 39 && code != 119 && code != 135) || context.model == nullptr) {
        return;
    }
    // Where the table handles sit and how long the table is.
    const bool gains = code == 135;
    const std::int32_t length = ModelImageBytes::ReadI32(record.Parameters() + (gains ? 28 : 20));
    const std::size_t first_handle = gains ? 40 : 64;
    // A table longer than the limit gets no storage: the keyword scan
    // refuses it. A block completed once already keeps its tables.
    if (length > CParseBlockFilter::MAX_TABLE_LENGTH ||
        context.model->GetTable(ModelImageBytes::ReadU32(record.Parameters() + first_handle)) != nullptr) {
        return;
    }
    std::size_t element = sizeof(double);
    if (code == 119) {
        // The integer table's elements are as wide as its final data type.
        switch (ModelImageBytes::ReadI32(record.Parameters() + 68)) {
        case 2:
            element = 2;
            break;
        case 3:
            element = 4;
            break;
        case 4:
            element = 8;
            break;
        default:
            element = 0;
            break;
        }
    }
    // A table without a length, or of length 0, still gets one element of
    // storage, so that its keyword exists over an empty range and a later
    // size write resizes it.
    const std::size_t bytes = element * static_cast<std::size_t>(std::max<std::int32_t>(length, 1));
    ModelImageBytes::WriteU32(record.Parameters() + first_handle, context.model->AddTable(bytes));
    if (gains) {
        ModelImageBytes::WriteU32(record.Parameters() + 44, context.model->AddTable(bytes));
    }
}

namespace {

bool HasParameter(const tinyxml2::XMLElement& element, std::string_view name)
{
    for (const tinyxml2::XMLElement* item = element.FirstChildElement("P"); item != nullptr;
         item = item->NextSiblingElement("P")) {
        const char* found = item->Attribute("Name");
        if (found != nullptr && EqualsIgnoreCase(found, name)) {
            return true;
        }
    }
    return false;
}

std::uint8_t ParseTypeOf(EValue kind)
{
    switch (kind) {
    case EValue::Real:
        return ParseType::F64;
    case EValue::Int:
        return ParseType::I32;
    case EValue::Int64:
        return ParseType::I64;
    case EValue::Small:
        return ParseType::U8;
    case EValue::Text32:
        return ParseType::TEXT;
    }
    return ParseType::TEXT;
}

EStatus ReadGenericXml(const tinyxml2::XMLElement& block, ModelBlockRecord record, const TagRow& row,
                       Tessaform::CModel* model, std::uint16_t axis_limit)
{
    CParseBlock reader(block, record, model);
    const bool common = (row.flags & NO_COMMON) == 0;
    EStatus status = reader.ReadHeader(common, common && (row.flags & NO_ORDER) == 0);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const tinyxml2::XMLElement& element = reader.Element();
    // Only the blocks with an output keyword field name their axis through it
    // in this form; the others read `vekAxis`.
    const bool out_axis = (row.flags & OUT_AXIS) != 0 && !row.groups.empty();
    bool with_groups = true;
    AttributeDescriptors descriptors;
    for (const ParamField& field : row.params) {
        // Output blocks name their axis through the output keyword; only
        // without one does `vekAxis` give it.
        if (out_axis && field.name == "vekAxis" && HasParameter(element, "OutKeywordName")) {
            continue;
        }
        descriptors.push_back({field.name, ParseTypeOf(field.kind), Place(record, field),
                               static_cast<std::uint16_t>(field.kind == EValue::Text32 ? 32 : 0)});
    }
    if (out_axis && !HasParameter(element, "OutKeywordName")) {
        with_groups = false;
    }
    status = CParseBlock::ReadParameterElements(element, descriptors);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (with_groups) {
        for (std::size_t g = 0; g < row.groups.size(); ++g) {
            const KeywordGroup& group = row.groups[g];
            std::uint8_t* field = record.Extra() + GroupOffset(row, g);
            AttributeDescriptors group_descriptors;
            if (!group.name.empty()) {
                group_descriptors.push_back({group.name, ParseType::TEXT, field, KeywordAttributes::NAME_SIZE});
            }
            if (group.full && !group.units.empty()) {
                group_descriptors.push_back({group.units, ParseType::U8, field + KeywordAttributes::UNITS_OFFSET, 0});
            }
            std::uint8_t* word = field + (group.full ? KeywordAttributes::FLAGS_OFFSET : KeywordAttributes::SHORT_FLAGS_OFFSET);
            static constexpr std::uint8_t FLAG_TYPES[6] = {ParseType::FLAG_NV,       ParseType::FLAG_RECORDABLE,
                                                           ParseType::FLAG_READ_ONLY, ParseType::FLAG_UNLISTED,
                                                           ParseType::FLAG_INTEGER,  ParseType::FLAG_TUNING};
            // Every flag the group names is required, as its name is.
            for (std::size_t f = 0; f < group.flags.size(); ++f) {
                if (!group.flags[f].empty()) {
                    group_descriptors.push_back({group.flags[f], FLAG_TYPES[f], word, 0});
                }
            }
            status = CParseBlock::ReadParameterElements(element, group_descriptors);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
    }
    if (!row.shared.words.empty()) {
        // The tuning flag of the shared words is required too.
        std::array<std::uint8_t, 4> tuning{};
        AttributeDescriptors flag = {{"isTuningParam", ParseType::FLAG_TUNING, tuning.data(), 0}};
        status = CParseBlock::ReadParameterElements(element, flag);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        SetSharedWords(record, row, ModelImageBytes::ReadU32(tuning.data()) != 0);
    }
    if (out_axis && with_groups) {
        std::int32_t axis = 0;
        bool too_high = false;
        const char* name = reinterpret_cast<const char*>(record.Extra());
        const std::string_view text(name, strnlen(name, KeywordAttributes::NAME_SIZE));
        if (!AxisFromKeywordName(text, axis_limit, axis, too_high)) {
            if (too_high) {
                BP_LOG_ERROR("Failed to parse axis id from: %.*s", static_cast<int>(text.size()), text.data());
            }
            return CmdStatus::MdlParseFailed;
        }
        ModelImageBytes::WriteI32(record.Parameters() + 4, axis);
    }
    SetRowSizes(record, row);
    if (!with_groups) {
        // Without an output keyword the block keeps no keyword field.
        record.SetExtraBytes(0);
    }
    return STATUS_SUCCESS;
}

}  // namespace

EStatus ReadXmlBlock(const tinyxml2::XMLElement& block, ModelBlockRecord record, std::int16_t code,
                     Tessaform::CModel* model, std::uint16_t axis_limit)
{
    switch (code) {
    case 11:
        return CParseBlock(block, record, model).ReadBiquad();
    case 23:
        return CParseBlock(block, record, model).ReadDelay();
    case 52:
        return CParseBlock(block, record, model).ReadPid();
    case 61:
        return CParseBlock(block, record, model).ReadGains();
    case 106:
        return CParseBlock(block, record, model).ReadIntegerGains();
    case 39:
        return CParseBlock(block, record, model).ReadLookupTable();
    case 119:
        return CParseBlock(block, record, model).ReadIntegerLookupTable();
    // Command, feedback and axis blocks: one integer naming their axis or
    // encoder; the 64-bit feedback blocks keep a shorter parameter area.
    case 3:
    case 63:
    case 93:
    case 94:
    case 102:
    case 116:
    case 117:
    case 141:
        return CParseBlock(block, record, model).ReadIntegerParameter("vekAxis");
    case 104:
    case 118:
    case 139:
        return CParseBlock(block, record, model).ReadSmallIntegerParameter("vekAxis");
    case 29:
        return CParseBlock(block, record, model).ReadIntegerParameter("EncoderNumber");
    case 110:
        return CParseBlock(block, record, model).ReadSmallIntegerParameter("EncoderNumber");
    case 91:
    case 103:
        return CParseBlock(block, record, model).ReadIntegerParameter("AxisNumber");
    case 18:
        return CParseBlock(block, record, model).ReadOperator(false);
    case 56:
        return CParseBlock(block, record, model).ReadOperator(true);
    case 135:
        return CParseBlockFilter(block, record, model).ReadGainTable();
    case 92: {
        Tessaform::CTessaformModelInfo scratch;
        Tessaform::CTessaformModelInfo& info = model != nullptr ? *model : scratch;
        const EStatus status = CParseBlock(block, record, model).ReadModelInfo(info);
        record.SetParameterBytes(0);
        record.SetExtraBytes(0);
        record.SetStateBytes(0);
        return status;
    }
    case 65: {
        CParseBlock reader(block, record, model);
        EStatus status = reader.ReadHeader(false, false);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        std::uint8_t axis = 0;
        AttributeDescriptors descriptors = {{"vekModelList", ParseType::U8, &axis, 0}};
        status = CParseBlock::ReadParameterElements(reader.Element(), descriptors);
        if (status == STATUS_SUCCESS && model != nullptr) {
            model->m_default_axis = axis;
        }
        return status;
    }
    default:
        break;
    }
    const TagRow* row = FindRow(code);
    if (row == nullptr || (row->flags & TEXT_ONLY) != 0) {
        return CmdStatus::MdlParseFailed;
    }
    return ReadGenericXml(block, record, *row, model, axis_limit);
}

}  // namespace BlockParameters
