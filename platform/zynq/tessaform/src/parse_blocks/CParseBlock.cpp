#include "CParseBlock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <tinyxml2.h>

#include "BlockParameters.h"
#include "CParseBlockFilter.h"
#include "Log.h"
#include "ModelUtils.h"
#include "Tessaform/CModel.h"
#include "Tessaform/CTessaformModelInfo.h"
#include "Utilities.h"

namespace {

constexpr const char* PARSE_BLOCK_SOURCE_PATH = "platform/zynq/tessaform/src/parse_blocks/CParseBlock";
#define PB_LOG_ERROR(...) VRX_LOG(PARSE_BLOCK_SOURCE_PATH, Log::Thread, Log::Error, __VA_ARGS__)


// Names of attributes compare without case over at most 256 characters.
constexpr std::size_t NAME_COMPARE_CHARS = 256;

// The sub-sample masks a block may carry.
constexpr std::int32_t SUB_SAMPLE_MASKS[] = {0, 5, 7, 10, 11, 13, 14, 15};

bool NamesEqual(std::string_view a, std::string_view b)
{
    return EqualsIgnoreCase(a.substr(0, NAME_COMPARE_CHARS), b.substr(0, NAME_COMPARE_CHARS));
}

enum class EConversion
{
    Ok,
    NotANumber,
    OutOfRange
};

const char* ConversionText(EConversion conversion)
{
    return conversion == EConversion::OutOfRange ? "out of range" : "not a number";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading decimal number of the text, after blanks and an optional sign,
// as a magnitude; the whole-text conversions of the standard library.
EConversion LeadingMagnitude(std::string_view text, bool& negative, std::uint64_t& magnitude)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return EConversion::NotANumber;
    }
    magnitude = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    return overflow ? EConversion::OutOfRange : EConversion::Ok;
}

// A signed integer within [minimum, maximum], as the drive's 32-bit "int"
// and 64-bit "long long" conversions check it.
EConversion ToSigned(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    const EConversion conversion = LeadingMagnitude(text, negative, magnitude);
    if (conversion != EConversion::Ok) {
        return conversion;
    }
    if (negative) {
        const std::uint64_t limit = static_cast<std::uint64_t>(-(minimum + 1)) + 1;
        if (magnitude > limit) {
            return EConversion::OutOfRange;
        }
        value = magnitude == limit ? minimum : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > static_cast<std::uint64_t>(maximum)) {
            return EConversion::OutOfRange;
        }
        value = static_cast<std::int64_t>(magnitude);
    }
    return EConversion::Ok;
}

EConversion ToI32(std::string_view text, std::int32_t& value)
{
    std::int64_t wide = 0;
    const EConversion conversion =
        ToSigned(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), wide);
    value = static_cast<std::int32_t>(wide);
    return conversion;
}

// The drive's 32-bit "unsigned long" conversion: a minus sign negates modulo 2^32.
EConversion ToU32(std::string_view text, std::uint32_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    const EConversion conversion = LeadingMagnitude(text, negative, magnitude);
    if (conversion != EConversion::Ok) {
        return conversion;
    }
    if (magnitude > std::numeric_limits<std::uint32_t>::max()) {
        return EConversion::OutOfRange;
    }
    value = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
    return EConversion::Ok;
}

EConversion ToDouble(std::string_view text, double& value)
{
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) {
        return EConversion::NotANumber;
    }
    return errno == ERANGE ? EConversion::OutOfRange : EConversion::Ok;
}

std::uint32_t FlagBit(std::uint8_t type)
{
    switch (type) {
    case ParseType::FLAG_NV:
        return KeywordAttributes::NV;
    case ParseType::FLAG_RECORDABLE:
        return KeywordAttributes::RECORDABLE;
    case ParseType::FLAG_READ_ONLY:
        return KeywordAttributes::READ_ONLY;
    case ParseType::FLAG_UNLISTED:
        return KeywordAttributes::UNLISTED;
    case ParseType::FLAG_INTEGER:
        return KeywordAttributes::INTEGER;
    default:
        return KeywordAttributes::TUNING;
    }
}

EStatus ParsePorts(std::string_view text, std::uint8_t* record_bytes)
{
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || close == std::string_view::npos) {
        return CmdStatus::InvalidData;
    }
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    std::int32_t inputs = 0;
    std::int32_t outputs = 0;
    if (inside.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        const std::size_t comma = inside.find(',');
        if (ToI32(inside.substr(0, comma), inputs) != EConversion::Ok) {
            return CmdStatus::InvalidData;
        }
        if (comma != std::string_view::npos && ToI32(inside.substr(comma + 1), outputs) != EConversion::Ok) {
            return CmdStatus::InvalidData;
        }
    }
    // A record holds eight inputs and eight outputs.
    constexpr auto PORTS = static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS);
    if (inputs < 0 || inputs > PORTS || outputs < 0 || outputs > PORTS) {
        PB_LOG_ERROR("MDL: Failed to parse ports: %.*s", static_cast<int>(text.size()), text.data());
        return CmdStatus::MdlParseFailed;
    }
    ModelImageBytes::WriteI32(record_bytes + ModelBlockRecord::INPUT_COUNT_OFFSET, inputs);
    ModelImageBytes::WriteI32(record_bytes + ModelBlockRecord::OUTPUT_COUNT_OFFSET, outputs);
    return STATUS_SUCCESS;
}

EStatus ParseEndPoint(std::string_view text, std::uint8_t* destination)
{
    std::int32_t block = 0;
    std::int32_t port = 0;
    const std::size_t colon = text.find(':');
    if (ToI32(text.substr(0, text.find('#')), block) != EConversion::Ok || colon == std::string_view::npos ||
        ToI32(text.substr(colon + 1), port) != EConversion::Ok) {
        return CmdStatus::InvalidData;
    }
    ModelImageBytes::WriteI32(destination, block);
    ModelImageBytes::WriteI32(destination + 4, port);
    return STATUS_SUCCESS;
}

// The number of a whole text "system_<digits>", white space around it
// allowed; false for any other text.
bool MatchSystemText(std::string_view text, std::string_view& digits)
{
    constexpr std::string_view prefix = "system_";
    text.remove_prefix(ModelUtils::WhiteSpaceRun(text));
    if (!text.starts_with(prefix)) {
        return false;
    }
    text.remove_prefix(prefix.size());
    const std::size_t count = ModelUtils::DigitRun(text);
    digits = text.substr(0, count);
    return count > 0 && ModelUtils::WhiteSpaceRun(text.substr(count)) == text.size() - count;
}

EStatus ParseSystem(std::string_view text, std::uint8_t* destination)
{
    std::string_view digits;
    std::int32_t id = 0;
    if (!MatchSystemText(text, digits) || ToI32(digits, id) != EConversion::Ok) {
        PB_LOG_ERROR("MDL: Failed to parse subsystem sid for block");
        return CmdStatus::MdlParseFailed;
    }
    ModelImageBytes::WriteI32(destination, id);
    return STATUS_SUCCESS;
}

const char* ElementText(const tinyxml2::XMLElement& element)
{
    const char* text = element.GetText();
    return text != nullptr ? text : "";
}

// The value of the element's attribute of that name, compared without case.
const char* FindAttribute(const tinyxml2::XMLElement& element, std::string_view name)
{
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        if (NamesEqual(attribute->Name(), name)) {
            return attribute->Value();
        }
    }
    return nullptr;
}

EStatus ReadBranch(const tinyxml2::XMLElement& branch, std::vector<LineEndPoint>& destinations)
{
    if (const tinyxml2::XMLElement* child = branch.FirstChildElement("Branch")) {
        for (; child != nullptr; child = child->NextSiblingElement("Branch")) {
            if (const EStatus status = ReadBranch(*child, destinations); status != STATUS_SUCCESS) {
                return status;
            }
        }
        return STATUS_SUCCESS;
    }
    std::uint8_t end[8] = {};
    AttributeDescriptors descriptors = {{"Dst", ParseType::END_POINT, end, 0}};
    const EStatus status = CParseBlock::ReadParameterElements(branch, descriptors);
    if (status == STATUS_SUCCESS) {
        destinations.push_back({ModelImageBytes::ReadI32(end), ModelImageBytes::ReadI32(end + 4)});
    }
    return status;
}

}  // namespace

CParseBlock::CParseBlock(const tinyxml2::XMLElement& block, ModelBlockRecord record, Tessaform::CModel* model)
    : m_element(&block), m_record(record), m_model(model)
{
    ModelUtils::ResetBlockRecord(m_record);
}

EStatus CParseBlock::ParseAttributeValue(const AttributeDescriptor& descriptor, std::string_view text)
{
    std::uint8_t* destination = descriptor.destination;
    switch (descriptor.type) {
    case ParseType::TEXT: {
        if (text == "0" || descriptor.length == 0) {
            return STATUS_SUCCESS;
        }
        const std::size_t count = std::min<std::size_t>(text.size(), descriptor.length - 1u);
        std::memset(destination, 0, descriptor.length);
        std::memcpy(destination, text.data(), count);
        return STATUS_SUCCESS;
    }
    case ParseType::U8:
    case ParseType::I32: {
        std::int32_t value = 0;
        if (ToI32(text, value) != EConversion::Ok) {
            return CmdStatus::InvalidData;
        }
        if (descriptor.type == ParseType::U8) {
            *destination = static_cast<std::uint8_t>(value);
        } else {
            ModelImageBytes::WriteI32(destination, value);
        }
        return STATUS_SUCCESS;
    }
    case ParseType::I64: {
        std::int64_t value = 0;
        if (ToSigned(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                     value) != EConversion::Ok) {
            return CmdStatus::InvalidData;
        }
        ModelImageBytes::WriteI64(destination, value);
        return STATUS_SUCCESS;
    }
    case ParseType::F64: {
        double value = 0.0;
        if (ToDouble(text, value) != EConversion::Ok) {
            return CmdStatus::InvalidData;
        }
        ModelImageBytes::WriteF64(destination, value);
        return STATUS_SUCCESS;
    }
    case ParseType::FLAG_NV:
    case ParseType::FLAG_RECORDABLE:
    case ParseType::FLAG_READ_ONLY:
    case ParseType::FLAG_UNLISTED:
    case ParseType::FLAG_INTEGER:
    case ParseType::FLAG_TUNING: {
        std::uint32_t value = 0;
        if (const EConversion conversion = ToU32(text, value); conversion != EConversion::Ok) {
            PB_LOG_ERROR("MDL: std::exeception: %s", ConversionText(conversion));
            return CmdStatus::MdlParseFailed;
        }
        if (value == 1) {
            ModelImageBytes::WriteU32(destination,
                                      ModelImageBytes::ReadU32(destination) | FlagBit(descriptor.type));
        }
        return STATUS_SUCCESS;
    }
    case ParseType::INTERNAL:
        PB_LOG_ERROR("Internal Block Type is parsed at higher layer.");
        return STATUS_SUCCESS;
    case ParseType::TAG: {
        std::int16_t code = 0;
        if (!FindBlockTypeCode(text, code)) {
            PB_LOG_ERROR("MDL: Failed to parse block type: %.*s", static_cast<int>(text.size()), text.data());
            return CmdStatus::MdlParseFailed;
        }
        ModelImageBytes::WriteI16(destination, code);
        return STATUS_SUCCESS;
    }
    case ParseType::PORTS:
        return ParsePorts(text, destination);
    case ParseType::END_POINT:
        return ParseEndPoint(text, destination);
    case ParseType::SYSTEM:
        return ParseSystem(text, destination);
    case ParseType::ORDER: {
        if (text.find('[') != std::string_view::npos) {
            return STATUS_SUCCESS;
        }
        std::int32_t value = 0;
        if (ToI32(text, value) != EConversion::Ok) {
            return CmdStatus::InvalidData;
        }
        if (value == 0) {
            *destination = 0;
        }
        return STATUS_SUCCESS;
    }
    default:
        PB_LOG_ERROR("MDL: Unknown parse type: %d", descriptor.type);
        return CmdStatus::MdlParseFailed;
    }
}

EStatus CParseBlock::ReadElementAttributes(const tinyxml2::XMLElement& element, AttributeDescriptors& descriptors)
{
    if (descriptors.empty()) {
        return CmdStatus::MdlParseFailed;
    }
    for (const AttributeDescriptor& descriptor : descriptors) {
        const char* value = FindAttribute(element, descriptor.name);
        if (value == nullptr) {
            PB_LOG_ERROR("MDL: Failed to parse attribute.");
            return CmdStatus::MdlParseFailed;
        }
        if (const EStatus status = ParseAttributeValue(descriptor, value); status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CParseBlock::ReadParameterElements(const tinyxml2::XMLElement& element, AttributeDescriptors& descriptors)
{
    for (const tinyxml2::XMLElement* item = element.FirstChildElement("P"); item != nullptr && !descriptors.empty();
         item = item->NextSiblingElement()) {
        const char* name = item->Attribute("Name");
        if (name == nullptr) {
            continue;
        }
        for (auto it = descriptors.begin(); it != descriptors.end(); ++it) {
            if (it->name.empty()) {
                descriptors.erase(it);
                break;
            }
            if (NamesEqual(it->name, name)) {
                if (const EStatus status = ParseAttributeValue(*it, ElementText(*item)); status != STATUS_SUCCESS) {
                    return status;
                }
                descriptors.erase(it);
                break;
            }
        }
    }
    return descriptors.empty() ? STATUS_SUCCESS : CmdStatus::MdlParseFailed;
}

EStatus CParseBlock::ReadHeader(bool readSubSample, bool readOrder)
{
    std::memset(m_record.Parameters(), 0, ModelBlockRecord::PARAMETERS_SIZE);
    std::memset(m_record.Setup(), 0, ModelBlockRecord::SETUP_SIZE);
    std::uint8_t* bytes = m_record.Bytes();
    AttributeDescriptors attributes = {
        {"Name", ParseType::TEXT, bytes + ModelBlockRecord::NAME_OFFSET, ModelBlockRecord::NAME_SIZE},
        {"SID", ParseType::I32, bytes + ModelBlockRecord::SID_OFFSET, 0}};
    EStatus status = ReadElementAttributes(*m_element, attributes);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    AttributeDescriptors parameters = {{"Tag", ParseType::TAG, bytes + ModelBlockRecord::TYPE_OFFSET, 0},
                                       {"Ports", ParseType::PORTS, bytes, 0}};
    status = ReadParameterElements(*m_element, parameters);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const tinyxml2::XMLElement* instance = m_element->FirstChildElement("InstanceData");
    if (instance == nullptr) {
        PB_LOG_ERROR("MDL: Failed to parse 'instance data' element.");
        return CmdStatus::MdlParseFailed;
    }
    m_element = instance;
    if (readSubSample) {
        AttributeDescriptors sub_sample = {
            {"SubSample", ParseType::I32, bytes + ModelBlockRecord::SUB_SAMPLE_OFFSET, 0}};
        status = ReadParameters(sub_sample);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        const auto mask = static_cast<std::int32_t>(m_record.SubSample());
        if (std::find(std::begin(SUB_SAMPLE_MASKS), std::end(SUB_SAMPLE_MASKS), mask) == std::end(SUB_SAMPLE_MASKS)) {
            PB_LOG_ERROR("MDL: Failed to parse 'invalid sample mask'");
            return CmdStatus::MdlParseFailed;
        }
    }
    if (readOrder) {
        AttributeDescriptors order = {{"Order", ParseType::ORDER, bytes + ModelBlockRecord::LIST_SELECTOR_OFFSET, 0}};
        status = ReadParameters(order);
    }
    return status;
}

EStatus CParseBlock::ReadKeywordAttributes(std::uint8_t* destination, const std::array<std::string_view, 8>& names)
{
    std::uint8_t* flags = destination + KeywordAttributes::FLAGS_OFFSET;
    AttributeDescriptors descriptors = {
        {names[0], ParseType::TEXT, destination, KeywordAttributes::NAME_SIZE},
        {names[1], ParseType::U8, destination + KeywordAttributes::UNITS_OFFSET, 0},
        {names[2], ParseType::FLAG_NV, flags, 0},
        {names[3], ParseType::FLAG_RECORDABLE, flags, 0},
        {names[4], ParseType::FLAG_READ_ONLY, flags, 0},
        {names[5], ParseType::FLAG_UNLISTED, flags, 0},
        {names[6], ParseType::FLAG_INTEGER, flags, 0},
        {names[7], ParseType::FLAG_TUNING, flags, 0}};
    return ReadParameters(descriptors);
}

EStatus CParseBlock::ReadShortKeywordAttributes(std::uint8_t* destination,
                                                const std::array<std::string_view, 7>& names)
{
    std::uint8_t* flags = destination + KeywordAttributes::SHORT_FLAGS_OFFSET;
    AttributeDescriptors descriptors = {
        {names[0], ParseType::TEXT, destination, KeywordAttributes::NAME_SIZE},
        {names[1], ParseType::FLAG_NV, flags, 0},
        {names[2], ParseType::FLAG_RECORDABLE, flags, 0},
        {names[3], ParseType::FLAG_READ_ONLY, flags, 0},
        {names[4], ParseType::FLAG_UNLISTED, flags, 0},
        {names[5], ParseType::FLAG_INTEGER, flags, 0},
        {names[6], ParseType::FLAG_TUNING, flags, 0}};
    return ReadParameters(descriptors);
}

EStatus CParseBlock::ReadOutputKeyword(std::uint8_t* destination)
{
    return ReadKeywordAttributes(destination, {"OutKeywordName", "OutKeywordUnitsIndex", "isOutNV", "isOutRec",
                                               "isOutRO", "isOutUnlisted", "isOutInteger", ""});
}

void CParseBlock::AddOutputKeywordDescriptors(AttributeDescriptors& descriptors, std::uint8_t* setup,
                                              const OutputKeywordPlace& place)
{
    descriptors.push_back({"OutKeywordName", ParseType::TEXT, setup + place.name, KeywordAttributes::NAME_SIZE});
    if (place.units >= 0) {
        descriptors.push_back({"OutKeywordUnitsIndex", ParseType::U8, setup + place.units, 0});
    }
    std::uint8_t* flags = setup + place.flags;
    descriptors.push_back({"isOutNV", ParseType::FLAG_NV, flags, 0});
    descriptors.push_back({"isOutRec", ParseType::FLAG_RECORDABLE, flags, 0});
    descriptors.push_back({"isOutRO", ParseType::FLAG_READ_ONLY, flags, 0});
    descriptors.push_back({"isOutUnlisted", ParseType::FLAG_UNLISTED, flags, 0});
    descriptors.push_back({"isOutInteger", ParseType::FLAG_INTEGER, flags, 0});
}

EStatus CParseBlock::ReadLine(const tinyxml2::XMLElement& line, LineEndPoint& source,
                              std::vector<LineEndPoint>& destinations)
{
    std::uint8_t src[8] = {};
    if (const tinyxml2::XMLElement* branch = line.FirstChildElement("Branch")) {
        AttributeDescriptors descriptors = {{"Src", ParseType::END_POINT, src, 0}};
        EStatus status = ReadParameterElements(line, descriptors);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        source = {ModelImageBytes::ReadI32(src), ModelImageBytes::ReadI32(src + 4)};
        for (; branch != nullptr; branch = branch->NextSiblingElement("Branch")) {
            status = ReadBranch(*branch, destinations);
            if (status != STATUS_SUCCESS) {
                return status;
            }
        }
        return STATUS_SUCCESS;
    }
    std::uint8_t dst[8] = {};
    AttributeDescriptors descriptors = {{"Src", ParseType::END_POINT, src, 0}, {"Dst", ParseType::END_POINT, dst, 0}};
    const EStatus status = ReadParameterElements(line, descriptors);
    if (status == STATUS_SUCCESS) {
        source = {ModelImageBytes::ReadI32(src), ModelImageBytes::ReadI32(src + 4)};
        destinations.push_back({ModelImageBytes::ReadI32(dst), ModelImageBytes::ReadI32(dst + 4)});
    }
    return status;
}

void CParseBlock::SetRowSizes() const
{
    if (const BlockParameters::TagRow* row = BlockParameters::FindRow(m_record.Type())) {
        BlockParameters::SetRowSizes(m_record, *row);
    }
}

std::uint32_t CParseBlock::AddTable(std::size_t bytes) const
{
    return m_model != nullptr ? m_model->AddTable(bytes) : 0;
}

EStatus CParseBlock::ReadBiquad()
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    ModelImageBytes::WriteF64(Parameter(32), 1.0);
    AttributeDescriptors descriptors = {{"BiquadTypeIndex", ParseType::F64, Parameter(16), 0},
                                        {"isTuningParam", ParseType::FLAG_TUNING, Setup(0), 0},
                                        {"OutKeywordName", ParseType::TEXT, Setup(4), KeywordAttributes::NAME_SIZE},
                                        {"OutKeywordUnitsIndex", ParseType::U8, Setup(36), 0},
                                        {"isOutNV", ParseType::FLAG_NV, Setup(40), 0},
                                        {"isOutRec", ParseType::FLAG_RECORDABLE, Setup(40), 0},
                                        {"isOutRO", ParseType::FLAG_READ_ONLY, Setup(40), 0},
                                        {"isOutUnlisted", ParseType::FLAG_UNLISTED, Setup(40), 0},
                                        {"isOutInteger", ParseType::FLAG_INTEGER, Setup(40), 0}};
    status = ReadParameters(descriptors);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const double index = ModelImageBytes::ReadF64(Parameter(16));
    const auto type = static_cast<std::uint8_t>(
        std::isfinite(index) && std::fabs(index) < 9.2e18 ? static_cast<std::int64_t>(index) : 0);
    constexpr std::uint16_t TEXT_SIZE = KeywordAttributes::NAME_SIZE;
    switch (type) {
    case 0:
        descriptors = {{"BiquadTypeKeyword", ParseType::TEXT, Setup(48), TEXT_SIZE},
                       {"UserBiquadType", ParseType::U8, Setup(80), 0},
                       {"NumFreqKeyword", ParseType::TEXT, Setup(81), TEXT_SIZE},
                       {"NumFreqValue", ParseType::F64, Setup(120), 0},
                       {"NumQKeyword", ParseType::TEXT, Setup(128), TEXT_SIZE},
                       {"NumQValue", ParseType::F64, Setup(160), 0},
                       {"DenFreqKeyword", ParseType::TEXT, Setup(168), TEXT_SIZE},
                       {"DenFreqValue", ParseType::F64, Setup(200), 0},
                       {"DenQKeyword", ParseType::TEXT, Setup(208), TEXT_SIZE},
                       {"DenQValue", ParseType::F64, Setup(240), 0}};
        break;
    case 3:
        descriptors = {{"b0Keyword", ParseType::TEXT, Setup(48), TEXT_SIZE},
                       {"b0Value", ParseType::F64, Setup(80), 0},
                       {"b1Keyword", ParseType::TEXT, Setup(88), TEXT_SIZE},
                       {"b1Value", ParseType::F64, Setup(120), 0},
                       {"b2Keyword", ParseType::TEXT, Setup(128), TEXT_SIZE},
                       {"b2Value", ParseType::F64, Setup(160), 0},
                       {"a1Keyword", ParseType::TEXT, Setup(168), TEXT_SIZE},
                       {"a1Value", ParseType::F64, Setup(200), 0},
                       {"a2Keyword", ParseType::TEXT, Setup(208), TEXT_SIZE},
                       {"a2Value", ParseType::F64, Setup(240), 0}};
        break;
    case 1:
    case 2:
        descriptors = {{"LagTimeKeyword", ParseType::TEXT, Setup(48), TEXT_SIZE},
                       {"LagTimeValue", ParseType::F64, Setup(80), 0}};
        break;
    default:
        return STATUS_SUCCESS;
    }
    return ReadParameters(descriptors);
}

EStatus CParseBlock::ReadDelay()
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // The delay is read whole and kept as one byte.
    std::array<std::uint8_t, 4> delay{};
    AttributeDescriptors descriptors = {{"MaxDelay", ParseType::I32, Parameter(8), 0},
                                        {"Delay", ParseType::I32, delay.data(), 0}};
    AddOutputKeywordDescriptors(descriptors, Setup(0), OutputKeyword::AT_36);
    status = ReadParameters(descriptors);
    if (status == STATUS_SUCCESS) {
        status = ReadShortKeywordAttributes(Setup(0), {"KeywordName", "isNV", "isRecordable", "isRO", "isUnlisted",
                                                       "isInteger", "isTuningParam"});
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    *Parameter(4) =
        BlockParameters::DelayByte(ModelImageBytes::ReadI32(delay.data()), ModelImageBytes::ReadI32(Parameter(8)));
    return STATUS_SUCCESS;
}

EStatus CParseBlock::ReadPid()
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    AttributeDescriptors descriptors = {{"Kp", ParseType::F64, Parameter(16), 0},
                                        {"Ki", ParseType::F64, Parameter(24), 0},
                                        {"Kd", ParseType::F64, Parameter(32), 0},
                                        {"Ksm", ParseType::F64, Parameter(40), 0},
                                        {"Imax", ParseType::F64, Parameter(48), 0}};
    AddOutputKeywordDescriptors(descriptors, Setup(0), OutputKeyword::AT_180);
    status = ReadParameters(descriptors);
    static constexpr std::array<std::array<std::string_view, 3>, 5> GAINS = {{
        {"KpKeywordName", "isKpNV", "isKpRec"},
        {"KiKeywordName", "isKiNV", "isKiRec"},
        {"KdKeywordName", "isKdNV", "isKdRec"},
        {"KsmKeywordName", "isKsmNV", "isKsmRec"},
        {"ImaxKeywordName", "isImaxNV", "isImaxRec"},
    }};
    for (std::size_t i = 0; i < GAINS.size() && status == STATUS_SUCCESS; ++i) {
        status = ReadShortKeywordAttributes(Setup(36 * i), {GAINS[i][0], GAINS[i][1], GAINS[i][2], "", "", "", ""});
    }
    return status;
}

EStatus CParseBlock::ReadGainsAs(std::uint8_t type)
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    const std::int32_t inputs = m_record.InputCount();
    ModelImageBytes::WriteI32(Parameter(32), inputs);
    static constexpr std::array<std::string_view, ModelBlockRecord::MAX_PORTS> GAIN_NAMES = {
        "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"};
    AttributeDescriptors descriptors;
    for (std::int32_t i = 0; i < inputs && i < static_cast<std::int32_t>(GAIN_NAMES.size()); ++i) {
        descriptors.push_back({GAIN_NAMES[static_cast<std::size_t>(i)], type, Parameter(40 + 8 * static_cast<std::size_t>(i)), 0});
    }
    status = ReadParameters(descriptors);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return ReadOutputKeyword(Setup(0));
}

EStatus CParseBlock::ReadGains() { return ReadGainsAs(ParseType::F64); }

EStatus CParseBlock::ReadIntegerGains() { return ReadGainsAs(ParseType::I64); }

EStatus CParseBlock::ReadIntegerParameter(std::string_view name)
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    AttributeDescriptors descriptors = {{name, ParseType::I32, Parameter(4), 0}};
    return ReadParameters(descriptors);
}

EStatus CParseBlock::ReadSmallIntegerParameter(std::string_view name)
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    AttributeDescriptors descriptors = {{name, ParseType::I32, Parameter(4), 0}};
    return ReadParameters(descriptors);
}

EStatus CParseBlock::ReadOperator(bool readOp)
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    AttributeDescriptors descriptors;
    if (readOp) {
        descriptors.push_back({"op", ParseType::I32, Parameter(8), 0});
    }
    AddOutputKeywordDescriptors(descriptors, Setup(0), OutputKeyword::NO_UNITS_AT_0);
    return ReadParameters(descriptors);
}

EStatus CParseBlock::ReadLookup(bool integer)
{
    EStatus status = ReadHeader(true, true);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    SetRowSizes();
    if (integer) {
        AttributeDescriptors data_type = {{"DataType", ParseType::I32, Parameter(68), 0}};
        status = ReadParameters(data_type);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    const std::uint8_t bound_type = integer ? ParseType::I64 : ParseType::F64;
    constexpr std::uint16_t TEXT_SIZE = KeywordAttributes::NAME_SIZE;
    // "TableOn" and "ModuloOn" share the word at 16 and are read as bytes:
    // "TableOn" takes its byte alone, so either element order keeps both.
    AttributeDescriptors descriptors = {{"TableOnKeyword", ParseType::TEXT, Setup(0), TEXT_SIZE},
                                        {"TableOn", ParseType::U8, Parameter(16), 0},
                                        {"TableLength", ParseType::I32, Parameter(20), 0},
                                        {"isTuningParam", ParseType::FLAG_TUNING, Setup(32), 0},
                                        {"InputMinKeyword", ParseType::TEXT, Setup(76), TEXT_SIZE},
                                        {"InputMin", bound_type, Parameter(32), 0},
                                        {"InputMaxKeyword", ParseType::TEXT, Setup(108), TEXT_SIZE},
                                        {"InputMax", bound_type, Parameter(40), 0},
                                        {"ModuloOnKeyword", ParseType::TEXT, Setup(140), TEXT_SIZE},
                                        {"ModuloOn", ParseType::U8, Parameter(17), 0},
                                        {"ModuloKeyword", ParseType::TEXT, Setup(172), TEXT_SIZE},
                                        {"ModuloValue", ParseType::I64, Parameter(48), 0}};
    AddOutputKeywordDescriptors(descriptors, Setup(0), OutputKeyword::AT_240);
    status = ReadParameters(descriptors);
    if (status == STATUS_SUCCESS) {
        status = ReadShortKeywordAttributes(
            Setup(204), {"InputKeywordName", "", "isInRec", "isInRO", "isInUnlisted", "isInInteger", ""});
    }
    if (status == STATUS_SUCCESS) {
        status = ReadKeywordAttributes(Setup(36), {"TableKeyword", "TableUnitsIndex", "isTableNV", "isTableRec",
                                                   "isTableRO", "isTableUnlisted", "isTableInteger", ""});
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    ModelImageBytes::WriteU32(Setup(72), ModelImageBytes::ReadU32(Setup(72)) | ModelImageBytes::ReadU32(Setup(32)));
    // The length is kept within 2 to 65535 without a word, the limits of the
    // table's size keyword, so the table starts with at least two elements.
    const std::int32_t length = std::clamp<std::int32_t>(ModelImageBytes::ReadI32(Parameter(20)),
                                                          CParseBlockFilter::MIN_TABLE_LENGTH,
                                                          CParseBlockFilter::MAX_TABLE_LENGTH);
    ModelImageBytes::WriteI32(Parameter(20), length);
    std::size_t element_bytes = sizeof(double);
    if (integer) {
        switch (ModelImageBytes::ReadI32(Parameter(68))) {
        case 2:
            element_bytes = 2;
            break;
        case 3:
            element_bytes = 4;
            break;
        case 4:
            element_bytes = 8;
            break;
        default:
            element_bytes = 0;
            break;
        }
    }
    ModelImageBytes::WriteU32(Parameter(64), AddTable(element_bytes * static_cast<std::size_t>(length)));
    return STATUS_SUCCESS;
}

EStatus CParseBlock::ReadLookupTable() { return ReadLookup(false); }

EStatus CParseBlock::ReadIntegerLookupTable() { return ReadLookup(true); }

EStatus CParseBlock::ReadModelInfo(Tessaform::CTessaformModelInfo& info)
{
    EStatus status = ReadHeader(false, false);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    constexpr std::uint16_t LONG_TEXT = 256;
    constexpr std::uint16_t SHORT_TEXT = 64;
    char name[LONG_TEXT] = {};
    char version[LONG_TEXT] = {};
    std::uint8_t slot = 0;
    char library_version[SHORT_TEXT] = {};
    char library_revision[SHORT_TEXT] = {};
    const auto place = [](char* text) { return reinterpret_cast<std::uint8_t*>(text); };
    AttributeDescriptors descriptors = {{"ModelName", ParseType::TEXT, place(name), LONG_TEXT},
                                        {"ModelVersion", ParseType::TEXT, place(version), LONG_TEXT},
                                        {"ModelSlotNumber", ParseType::U8, &slot, 0},
                                        {"LibVersionNumber", ParseType::TEXT, place(library_version), SHORT_TEXT},
                                        {"LibRevisionNumber", ParseType::TEXT, place(library_revision), SHORT_TEXT}};
    status = ReadParameters(descriptors);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    info.m_name = name;
    info.m_version = version;
    info.m_slot_number = slot;
    info.m_lib_version = library_version;
    info.m_lib_revision = library_revision;
    return STATUS_SUCCESS;
}
