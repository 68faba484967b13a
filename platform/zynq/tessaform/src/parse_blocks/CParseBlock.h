// Reads one Block element of a system's XML text into a 760-byte block
// record: the common header, then the parameters of the block's type, all
// through one table-driven engine of attribute descriptors. Also reads the
// end points of the Line elements that wire the blocks. Every failure is
// logged and answered with 372 (3 for a number that does not convert).
// Runs on the thread that loads the models and keeps no state beyond its block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "EStatus.h"
#include "ModelImage.h"

namespace tinyxml2 {
class XMLElement;
}
namespace Tessaform {
class CModel;
class CTessaformModelInfo;
}  // namespace Tessaform

// How a descriptor's value text is converted and stored.
namespace ParseType {
inline constexpr std::uint8_t TEXT = 0;
inline constexpr std::uint8_t U8 = 1;
inline constexpr std::uint8_t I32 = 2;
inline constexpr std::uint8_t I64 = 3;
inline constexpr std::uint8_t F64 = 4;
inline constexpr std::uint8_t FLAG_NV = 5;
inline constexpr std::uint8_t FLAG_RECORDABLE = 6;
inline constexpr std::uint8_t FLAG_READ_ONLY = 7;
inline constexpr std::uint8_t FLAG_UNLISTED = 8;
inline constexpr std::uint8_t FLAG_INTEGER = 9;
inline constexpr std::uint8_t FLAG_TUNING = 10;
inline constexpr std::uint8_t INTERNAL = 11;
inline constexpr std::uint8_t TAG = 12;
inline constexpr std::uint8_t PORTS = 13;
inline constexpr std::uint8_t END_POINT = 14;
inline constexpr std::uint8_t SYSTEM = 15;
inline constexpr std::uint8_t ORDER = 16;
}  // namespace ParseType

// One value to read: its attribute name (empty: satisfied by the first
// element that matches no named descriptor ahead of it), its parse type, the
// place it is stored at and, for texts, the field length.
struct AttributeDescriptor
{
    std::string_view name;
    std::uint8_t type = ParseType::TEXT;
    std::uint8_t* destination = nullptr;
    std::uint16_t length = 0;
};
using AttributeDescriptors = std::vector<AttributeDescriptor>;

// The description of a keyword a block exposes, in the set-up area: the full
// form (name, units index, flags) or the short form (name, flags).
struct KeywordAttributes
{
    static constexpr std::size_t NAME_SIZE = 32;
    static constexpr std::size_t UNITS_OFFSET = 32;
    static constexpr std::size_t FLAGS_OFFSET = 36;
    static constexpr std::size_t SIZE = 40;
    static constexpr std::size_t SHORT_FLAGS_OFFSET = 32;
    static constexpr std::size_t SHORT_SIZE = 36;

    static constexpr std::uint32_t NV = 0x01;
    static constexpr std::uint32_t READ_ONLY = 0x02;
    static constexpr std::uint32_t UNLISTED = 0x04;
    static constexpr std::uint32_t INTEGER = 0x08;
    static constexpr std::uint32_t RECORDABLE = 0x10;
    static constexpr std::uint32_t TUNING = 0x20;
    // Not read from a model: the drive's keyword scan marks table keywords.
    static constexpr std::uint32_t TABLE = 0x40;
};

// Where in the set-up area a block keeps its output keyword (units -1: the
// keyword has no units index).
struct OutputKeywordPlace
{
    std::uint16_t name;
    std::int16_t units;
    std::uint16_t flags;
};
namespace OutputKeyword {
inline constexpr OutputKeywordPlace AT_36{36, 68, 72};    // DELAY, INTERPOLATOR, MOVINGAVG_S64
inline constexpr OutputKeywordPlace AT_180{180, 212, 216};  // PID_R
inline constexpr OutputKeywordPlace AT_240{240, 272, 276};  // LOOKUP, LOOKUP_INT
inline constexpr OutputKeywordPlace NO_UNITS_AT_0{0, -1, 32};     // COMP, ROL, BROL, COUNTER, PULSE
inline constexpr OutputKeywordPlace NO_UNITS_AT_104{104, -1, 136};  // GAINTABLE
}  // namespace OutputKeyword

// One end of a Line: the block's id and its port as written (from 1).
struct LineEndPoint
{
    std::int32_t block = -1;
    std::int32_t port = -1;
};

class CParseBlock
{
public:
    // Binds the reader to a Block element and its record and resets the
    // record. Tables of gain-table and lookup blocks go into the model being
    // read; without one their handles stay 0.
    CParseBlock(const tinyxml2::XMLElement& block, ModelBlockRecord record, Tessaform::CModel* model = nullptr);
    virtual ~CParseBlock() = default;

    ModelBlockRecord Record() const { return m_record; }
    // The element later reads look at: the Block element, then its
    // InstanceData once the header is read.
    const tinyxml2::XMLElement& Element() const { return *m_element; }

    // The common header: name, SID, tag, ports, InstanceData and, when asked,
    // the sub-sample mask and the order.
    EStatus ReadHeader(bool readSubSample, bool readOrder);

    // Reads the descriptors as XML attributes of the element (names without
    // case); every one is required.
    static EStatus ReadElementAttributes(const tinyxml2::XMLElement& element, AttributeDescriptors& descriptors);
    // Reads the descriptors from the element's P elements; consumes the list
    // and fails with 372 when a named descriptor is left.
    static EStatus ReadParameterElements(const tinyxml2::XMLElement& element, AttributeDescriptors& descriptors);
    // Converts one value text by the descriptor's type into its destination.
    static EStatus ParseAttributeValue(const AttributeDescriptor& descriptor, std::string_view text);

    // A full keyword attribute set at the destination from the current
    // element: names of the keyword name, units index and the flags NV,
    // recordable, read-only, unlisted, integer, tuning.
    EStatus ReadKeywordAttributes(std::uint8_t* destination, const std::array<std::string_view, 8>& names);
    // A short set: the keyword name and the six flags.
    EStatus ReadShortKeywordAttributes(std::uint8_t* destination, const std::array<std::string_view, 7>& names);
    // The block's output keyword as a full set at the destination.
    EStatus ReadOutputKeyword(std::uint8_t* destination);
    // Appends the output keyword's descriptors at a place of the set-up area.
    static void AddOutputKeywordDescriptors(AttributeDescriptors& descriptors, std::uint8_t* setup,
                                            const OutputKeywordPlace& place);

    // The source and every destination of a Line element, destinations
    // appended in document order.
    static EStatus ReadLine(const tinyxml2::XMLElement& line, LineEndPoint& source,
                            std::vector<LineEndPoint>& destinations);

    // Readers of the block types with a layout of their own.
    EStatus ReadBiquad();
    EStatus ReadDelay();
    EStatus ReadPid();
    EStatus ReadGains();
    EStatus ReadIntegerGains();
    EStatus ReadIntegerParameter(std::string_view name);
    EStatus ReadSmallIntegerParameter(std::string_view name);
    EStatus ReadOperator(bool readOp);
    EStatus ReadLookupTable();
    EStatus ReadIntegerLookupTable();
    EStatus ReadModelInfo(Tessaform::CTessaformModelInfo& info);

protected:
    EStatus ReadParameters(AttributeDescriptors& descriptors) const
    {
        return ReadParameterElements(*m_element, descriptors);
    }
    std::uint8_t* Parameter(std::size_t offset) const { return m_record.Parameters() + offset; }
    std::uint8_t* Setup(std::size_t offset) const { return m_record.Setup() + offset; }
    // The three sizes of the record's kind, from its row of the block parameters.
    void SetRowSizes() const;
    // A zero-filled table of the model being read; its handle, 0 without a model.
    std::uint32_t AddTable(std::size_t bytes) const;

private:
    EStatus ReadGainsAs(std::uint8_t type);
    EStatus ReadLookup(bool integer);

    const tinyxml2::XMLElement* m_element;
    ModelBlockRecord m_record;
    Tessaform::CModel* m_model;
};
