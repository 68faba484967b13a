// The parameters of every block kind by its type code: the three sizes a
// block record gets, where each model-file parameter lands in the parameter
// area or the extra data, and the keyword declarations a block declares. The text
// model reader applies them one attribute line at a time; the XML model
// reader reads a whole Block element through them. Runs on the thread that
// loads the models.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EStatus.h"
#include "ModelImage.h"

class IModelHost;
struct MdlValue;
namespace tinyxml2 {
class XMLElement;
}
namespace Tessaform {
class CModel;
}

namespace BlockParameters {

// How a parameter's value is stored.
enum class EValue : std::uint8_t
{
    Real,     // 8-byte double
    Int,      // 32-bit signed
    Int64,    // 64-bit signed
    Small,    // 8-bit
    Text32,   // 32-character text
};

// Where a parameter's offset counts from.
enum class EArea : std::uint8_t
{
    Parameters,  // the parameter area
    Extra,       // the extra data
    Record,      // the block record itself (its second parameter word)
};

struct ParamField
{
    std::string_view name;
    EValue kind;
    std::uint16_t offset;
    EArea area = EArea::Parameters;
};

// A keyword field filled from a group of parameters sharing a stem: its name,
// its units (empty: none) and its flags (NV, recordable, read-only,
// unlisted, integer, tuning; empty: none). The full form takes 40 bytes of
// extra data, the short form 36.
struct KeywordGroup
{
    std::string_view name;
    std::string_view units;
    std::array<std::string_view, 6> flags;
    bool full = true;
};

// Row flags.
inline constexpr std::uint8_t TEXT_ONLY = 0x01;   // the XML form leaves the block out
inline constexpr std::uint8_t NO_ORDER = 0x02;    // no Order parameter in the XML form
inline constexpr std::uint8_t NO_COMMON = 0x04;   // neither SubSample nor Order
inline constexpr std::uint8_t AXIS = 0x08;        // `vekAxis` at parameter offset 4
inline constexpr std::uint8_t OUT_AXIS = 0x10;    // output block: axis from its output keyword name
inline constexpr std::uint8_t TEXT_NO_DECL = 0x20;  // text form keeps no output keyword field
inline constexpr std::uint8_t TEXT_VEK_AXIS = 0x40;  // text form: the axis from `vekAxis` only

// The attribute words a row keeps outside its keyword field groups: the
// "isTuningParam" flag sets the tuning bit in each of them, and some also
// have the non-volatile bit always set.
struct SharedWords
{
    std::vector<std::uint16_t> words;  // extra-data offsets
    bool alwaysNv = false;
};

struct TagRow
{
    std::int16_t code = -1;
    std::int32_t parameterBytes = 0;
    std::int32_t extraBytes = 0;
    std::int32_t stateBytes = 0;
    std::uint8_t flags = 0;
    std::vector<ParamField> params;
    std::vector<KeywordGroup> groups;  // laid out one after the other from extra offset 0
    SharedWords shared;
};

// The row of a type code, or null for a code without one.
const TagRow* FindRow(std::int16_t code);

// The delay a DELAY block keeps, one byte wide: a delay above the maximum
// becomes the maximum less one; the whole value is compared, not its byte.
std::uint8_t DelayByte(std::int64_t delay, std::int32_t max_delay);

// Sets the record's three sizes from its row, with the sizes that follow from
// the values read so far: DELAY's state by its maximum delay, OBS's
// parameters by its order, a lookup table's parameters by the dimensions of
// its file.
void SetRowSizes(ModelBlockRecord record, const TagRow& row);

// The keyword field groups every row refers to.
extern const KeywordGroup OUT;
extern const KeywordGroup SHORT_OUT;

// The extra-data offset of group number g of a row.
std::uint16_t GroupOffset(const TagRow& row, std::size_t g);

// The axis of an output keyword name "AXIS<n>.<...>" (any case, n 0 up to the
// limit): true with the axis; false for another form.
bool AxisFromKeywordName(std::string_view name, std::uint16_t axis_limit, std::int32_t& axis, bool& digit_too_high);

// What the text reader keeps across the lines of one model.
struct TextContext
{
    IModelHost* drive = nullptr;
    Tessaform::CModel* model = nullptr;
    ModelImage image{nullptr, 0};
    std::uint8_t slot = 0;
    std::uint16_t axisLimit = 0;
    // The multi-line FieldbusTable value being collected.
    std::string fieldbusText;
    bool fieldbusOpen = false;
    // Set when the block being read gave its lookup type (BIQ_LOOKUP,
    // LOOKUP2D); cleared when the block ends.
    bool lookupTypeGiven = false;
};

// One attribute line of a library block in the text form: sets the sizes of
// the record's type and stores the item when it names one of its
// parameters. False when the line fails the block (logged).
bool ApplyTextItem(ModelBlockRecord record, TextContext& context, std::string_view line, std::string_view item,
                   const MdlValue& value, bool quoted);

// Completes a block when its last line was read: the lookup tables and the
// gain table get their zeroed tables of the length read (the integer lookup
// table's elements sized by its final data type); a missing or zero length
// gives a table of one element.
void CompleteTextBlock(ModelBlockRecord record, TextContext& context);

// Reads a Reference block of the XML form into the record by its type code
// (the record's header is read here too); an output block takes its axis from
// its output keyword name, up to the axis limit. 0, or the first failing
// status; 372 for a type without a row for this form.
EStatus ReadXmlBlock(const tinyxml2::XMLElement& block, ModelBlockRecord record, std::int16_t code,
                     Tessaform::CModel* model, std::uint16_t axis_limit);

}  // namespace BlockParameters
