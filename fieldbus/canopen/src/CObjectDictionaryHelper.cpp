#include "CObjectDictionaryHelper.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "AssertException.h"
#include "DeviceIdentity.h"
#include "Log.h"
#include "ModelCodes.h"

namespace {

constexpr std::size_t POSITION_TYPE = 6;
constexpr std::size_t POSITION_SECOND_TYPE = 7;
constexpr std::size_t POSITION_AXIS = 14;
constexpr std::size_t POSITION_SAFETY = 17;

constexpr std::uint32_t SHIFT_FAMILY = 24;
constexpr std::uint32_t SHIFT_AXES = 20;
constexpr std::uint32_t SHIFT_DRIVE = 16;
constexpr std::uint32_t SHIFT_SAFETY = 8;

constexpr char LINE_UP_LETTER = ModelCodes::kTypeSlice[0];
constexpr char SLICE_DRIVE_LETTER = ModelCodes::kTypeSlice[1];
constexpr char SUPPLY_LETTER = ModelCodes::kTypeCentralSupply[1];

// The character at `position`; the end of the string reads as NUL (refused by
// the caller's check), a position beyond it is out of range.
char At(const std::string& model, std::size_t position)
{
    if (position > model.size()) {
        throw std::out_of_range("model string too short");
    }
    return position == model.size() ? '\0' : model[position];
}

}  // namespace

std::uint32_t CObjectDictionaryHelper::GetProductCode(const char* text, std::size_t length)
{
    const std::string model(text, length);
    std::uint32_t family = 0;
    char drive_letter = ModelCodes::kTypeSeparator;
    const char type = At(model, POSITION_TYPE);
    if (type == ModelCodes::kTypeStandard) {
        family = DeviceIdentity::FAMILY_STANDARD;
    } else if (type == ModelCodes::kTypeOrvane) {
        family = DeviceIdentity::FAMILY_ORVANE;
    } else if (type == LINE_UP_LETTER) {
        const char second = At(model, POSITION_SECOND_TYPE);
        if (second == SLICE_DRIVE_LETTER) {
            family = DeviceIdentity::FAMILY_SLICE_DRIVE;
        } else if (second == SUPPLY_LETTER) {
            family = DeviceIdentity::FAMILY_CENTRAL_SUPPLY;
        } else {
            VRX_FAIL_AT(SOURCE_PATH, 256);
        }
        drive_letter = SLICE_DRIVE_LETTER;
    } else {
        VRX_FAIL_AT(SOURCE_PATH, 261);
    }
    std::uint32_t code = family << SHIFT_FAMILY;

    const char axis = At(model, POSITION_AXIS);
    if (axis == ModelCodes::kAxisSingle) {
        code |= 1U << SHIFT_AXES;
    } else if (axis == ModelCodes::kAxisDual) {
        code |= 2U << SHIFT_AXES;
    } else if (axis != ModelCodes::kAxisZero) {
        VRX_FAIL_AT(SOURCE_PATH, 282);
    }

    const char second = At(model, POSITION_SECOND_TYPE);
    if (second == drive_letter) {
        code |= 1U << SHIFT_DRIVE;
    } else if (second != SUPPLY_LETTER) {
        VRX_FAIL_AT(SOURCE_PATH, 299);
    }

    const char safety = At(model, POSITION_SAFETY);
    if (safety < '0' || safety > '4') {
        VRX_FAIL_AT(SOURCE_PATH, 328);
    }
    code |= static_cast<std::uint32_t>(safety - '0') << SHIFT_SAFETY;
    return code;
}

std::string CObjectDictionaryHelper::GetDeviceName(std::uint32_t product_code)
{
    std::string name = std::string(ModelCodes::kFamily) + " ";
    const std::uint32_t axes = (product_code >> SHIFT_AXES) & 0xFU;
    if (axes == 1) {
        name += "Single Axis ";
    } else if (axes == 2) {
        name += "Dual Axis ";
    }
    if (((product_code >> SHIFT_FAMILY) & 0xFU) == (DeviceIdentity::FAMILY_CENTRAL_SUPPLY & 0xFU)) {
        name += "Power Supply";
    }
    const std::uint32_t safety = (product_code >> SHIFT_SAFETY) & 0xFU;
    if (safety >= 1 && safety <= 4) {
        name += "FS" + std::to_string(safety);
    }
    return name;
}

std::uint16_t CObjectDictionaryHelper::AxisIndexStep(std::uint16_t index)
{
    if (static_cast<std::uint16_t>(index - 0x2000U) <= 0x3FFFU) {
        return 0x100;
    }
    if (static_cast<std::uint16_t>(index - 0x6000U) <= 0x0FFFU) {
        return 0x800;
    }
    if (static_cast<std::uint16_t>(index + 0x1A00U) <= 0x310U) {
        return 0x10;
    }
    VRX_FAIL_AT(HEADER_PATH, LINE_NOT_PER_AXIS);
}

std::uint16_t CObjectDictionaryHelper::AxisObjectIndex(std::uint16_t index, std::uint16_t axis)
{
    const std::uint16_t step = AxisIndexStep(index);
    return static_cast<std::uint16_t>(index + (axis - 1U) * step);
}

void CObjectDictionaryHelper::InsertObject(CanOpen::CObjectDictionary& dictionary,
                                           std::unique_ptr<CanOpen::CObject> object, std::uint16_t index,
                                           std::uint8_t sub_index)
{
    VRX_ASSERT_AT(object != nullptr, HEADER_PATH, LINE_NULL_OBJECT);
    if (sub_index != 0) {
        auto* header = dynamic_cast<CanOpen::CObjectNumElements*>(dictionary.Find(index, 0));
        VRX_ASSERT_AT(header != nullptr, HEADER_PATH, LINE_NO_HEADER);
        // Sub-indices are added in rising order without gaps: the header
        // takes only its next one.
        VRX_ASSERT_AT(sub_index == header->m_entry.count, HEADER_PATH, LINE_REFUSED);
        VRX_ASSERT_AT(header->AddSubIndex(*object, sub_index) == STATUS_SUCCESS, HEADER_PATH, LINE_REFUSED);
    }
    VRX_ASSERT_AT(dictionary.Insert(std::move(object)) == 0, HEADER_PATH, LINE_REFUSED);
}

CanOpen::CObjectNumElements* CObjectDictionaryHelper::AddNumElementsObject(CanOpen::CObjectDictionary& dictionary,
                                                                           const std::string& name_pattern,
                                                                           std::uint16_t index,
                                                                           std::uint8_t object_code,
                                                                           std::uint16_t instance, std::uint8_t access)
{
    VRX_ASSERT_AT(object_code == CanOpen::OBJECT_CODE_ARRAY || object_code == CanOpen::OBJECT_CODE_RECORD,
                  HEADER_PATH, LINE_HEADER_CODE);
    auto header = std::make_unique<CanOpen::CObjectNumElements>(CCommand::ExpandName(name_pattern.c_str(), instance),
                                                                CanOpen::CObjectNumElements::SUB_INDEX_0_NAME, index,
                                                                object_code, access);
    header->m_command_instance = instance;
    header->InitEntry(0);
    CanOpen::CObjectNumElements* inserted = header.get();
    if (dictionary.Insert(std::move(header)) != 0) {
        return nullptr;
    }
    return inserted;
}

std::uint64_t CObjectDictionaryHelper::ReadCommandDefault(CCommand& command)
{
    CCommandRequest request;
    request.id = 0;
    request.operation = CmdOperation::Default;
    request.value = 0;
    request.argument = 0;
    request.requester = CmdRequester::Interpreter;
    request.flag = 0;
    (void)command.Execute(request);
    return request.value;
}

std::int64_t CObjectDictionaryHelper::TruncateToInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

void CObjectDictionaryHelper::ApplyCommandRules(CanOpen::CObject& object, const CCommand& command)
{
    if (command.GetExtendedTimeout() != 0) {
        object.m_deferred = true;
    }
}

void CObjectDictionaryHelper::LinkEnumeration(CanOpen::CObject& object, const CCommand& command)
{
    const EnumDescription* table = command.GetEnumDescriptions();
    if (table != nullptr && table->title.size() > 2 && table->title.compare(0, 2, "DT") == 0) {
        object.m_enum_description = table;
    }
}

std::uint16_t CObjectDictionaryHelper::ArrayElementCount(const CCommand& command, const char* path, std::int32_t line)
{
    VRX_ASSERT_AT((command.GetFlags() & ATT_ARRAY) != 0, path, line);
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    if (command.GetIndexRange(first, last) != STATUS_SUCCESS || last < first) {
        return 0;
    }
    return static_cast<std::uint16_t>(last - first + 1);
}

void CObjectDictionaryHelper::AddStringDataObject(CanOpen::CObjectDictionary& dictionary,
                                                  const std::string& name_pattern, std::uint16_t index,
                                                  std::uint8_t sub_index, std::uint8_t access, std::uint32_t max_length,
                                                  std::uint16_t instance, std::uint8_t category, bool setting,
                                                  bool backup, std::uint16_t keyword_id,
                                                  std::shared_ptr<CGetCommandData> getter,
                                                  std::shared_ptr<CSetCommandData> setter)
{
    const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
    std::unique_ptr<CanOpen::CObjectT<const char*>> object;
    if (access == CanOpen::ACCESS_READ_WRITE) {
        VRX_ASSERT_AT(setter != nullptr, SOURCE_PATH, 144);
        object = std::make_unique<CanOpen::CObjectReadWriteString>(
            name, index, sub_index, CanOpen::OBJECT_CODE_VAR, access, CanOpen::PDO_MAPPING_NONE, category, setting,
            backup, std::move(getter), std::move(setter));
    } else if (access == CanOpen::ACCESS_READ_ONLY || access == CanOpen::ACCESS_CONSTANT) {
        VRX_ASSERT_AT(setter == nullptr, SOURCE_PATH, 150);
        VRX_ASSERT_AT(getter != nullptr, SOURCE_PATH, 151);
        object = std::make_unique<CanOpen::CObjectReadOnlyString>(name, index, sub_index, CanOpen::OBJECT_CODE_VAR,
                                                                  access, CanOpen::PDO_MAPPING_NONE, category,
                                                                  setting, backup, std::move(getter));
    } else {
        VRX_FAIL_AT(SOURCE_PATH, 158);
    }
    object->InitEntry(max_length);
    object->m_command_id = keyword_id;
    object->m_command_instance = instance;
    InsertObject(dictionary, std::move(object), index, sub_index);
}

void CObjectDictionaryHelper::AddStringCommandObject(CanOpen::CObjectDictionary& dictionary,
                                                     const std::string& name_pattern, std::uint16_t index,
                                                     std::uint8_t sub_index, std::uint8_t access, CCommand& command,
                                                     std::uint32_t max_length, std::uint16_t instance)
{
    const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
    const bool backup = (command.GetFlags() & ATT_NV) != 0;
    std::unique_ptr<CanOpen::CObjectT<const char*>> object;
    if (access == CanOpen::ACCESS_READ_WRITE) {
        object = std::make_unique<CanOpen::CObjectReadWriteString>(
            name, index, sub_index, CanOpen::OBJECT_CODE_VAR, access, CanOpen::PDO_MAPPING_NONE,
            CanOpen::CATEGORY_OPTIONAL, false, backup, command.GetGetter(), command.GetSetter());
    } else {
        VRX_ASSERT_AT(access == CanOpen::ACCESS_READ_ONLY, SOURCE_PATH, 201);
        object = std::make_unique<CanOpen::CObjectReadOnlyString>(name, index, sub_index, CanOpen::OBJECT_CODE_VAR,
                                                                  access, CanOpen::PDO_MAPPING_NONE,
                                                                  CanOpen::CATEGORY_OPTIONAL, false, backup,
                                                                  command.GetGetter());
    }
    object->InitEntry(max_length);
    ApplyCommandRules(*object, command);
    InsertObject(dictionary, std::move(object), index, sub_index);
}

namespace {

std::shared_ptr<CCommandLimits> ObjectDictionaryHelper_ActionLimits()
{
    return std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 0xFFFFFFFFU);
}

}  // namespace

void CObjectDictionaryHelper::AddActionObject(CanOpen::CObjectDictionary& dictionary, const std::string& name_pattern,
                                              std::uint16_t index, std::uint8_t sub_index, CCommand& command,
                                              std::uint16_t instance, bool record_keyword)
{
    const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
    VRX_ASSERT_AT(command.GetAction() != nullptr, SOURCE_PATH, 62);
    auto object = std::make_unique<CanOpen::CObjectAction>(
        name, index, sub_index, CanOpen::OBJECT_CODE_VAR, CanOpen::ACCESS_WRITE_ONLY, CanOpen::PDO_MAPPING_NONE,
        CanOpen::CATEGORY_OPTIONAL, false, false, command.GetAction(), ObjectDictionaryHelper_ActionLimits());
    object->InitEntry(0);
    ApplyCommandRules(*object, command);
    if (record_keyword) {
        object->m_command_id = command.GetId();
        object->m_command_instance = instance;
    }
    InsertObject(dictionary, std::move(object), index, sub_index);
}

void CObjectDictionaryHelper::AddActionArrayObject(CanOpen::CObjectDictionary& dictionary,
                                                   const std::string& name_pattern, std::uint16_t index,
                                                   CCommand& command, std::uint16_t instance)
{
    const std::uint16_t count = ArrayElementCount(command, SOURCE_PATH, 88);
    VRX_ASSERT_AT(command.GetAction() != nullptr, SOURCE_PATH, 109);
    const std::string name = CCommand::ExpandName(name_pattern.c_str(), instance);
    AddNumElementsObject(dictionary, name_pattern, index, CanOpen::OBJECT_CODE_RECORD, instance,
                         CanOpen::ACCESS_READ_ONLY);
    const auto limits = ObjectDictionaryHelper_ActionLimits();
    for (std::uint16_t element = 0; element < count; ++element) {
        const auto sub_index = static_cast<std::uint8_t>(element + 1);
        auto object = std::make_unique<CanOpen::CObjectActionArray>(
            name + " " + std::to_string(element), index, sub_index, CanOpen::OBJECT_CODE_VAR,
            CanOpen::ACCESS_WRITE_ONLY, CanOpen::PDO_MAPPING_NONE, CanOpen::CATEGORY_OPTIONAL, false, false,
            command.GetAction(), limits, element);
        object->InitEntry(0);
        ApplyCommandRules(*object, command);
        InsertObject(dictionary, std::move(object), index, sub_index);
    }
}

void CObjectDictionaryHelper::SetEnumInfo(CanOpen::CObjectDictionary& dictionary, std::uint16_t index,
                                          std::uint8_t sub_index, const std::vector<CanOpen::EnumValueText>& texts)
{
    CanOpen::CObject* object = dictionary.Find(index, sub_index);
    VRX_ASSERT_AT(object != nullptr, SOURCE_PATH, 216);
    object->m_enum_texts = texts;
}

std::string CObjectDictionaryHelper::ReservedSubIndexName(std::uint16_t index, std::uint8_t sub_index)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Reserved %xh sub %02xh", static_cast<unsigned>(index),
                  static_cast<unsigned>(sub_index));
    return text;
}

void CObjectDictionaryHelper::CheckArrayDataType(const CCommand& command, const std::string& name_pattern,
                                                 std::uint16_t index)
{
    // The integer attribute bits without the float bit, and the IEEE bits of
    // the high word: only a plain 32-bit unsigned integer (8) matches.
    constexpr std::uint64_t expected = ATT_INT32;
    const std::uint64_t flags = command.GetFlags();
    const std::uint64_t low = flags & 0xFFU & ~ATT_FLOAT;
    const std::uint64_t high = flags & (ATT_FLOAT_IEEE | ATT_DOUBLE_IEEE);
    if (low == expected && high == 0) {
        return;
    }
    VRX_LOG(HEADER_PATH, Log::Thread, Log::Warning, "Data type mismatch for object %s (index 0x%X) - can %lld, cmd %lld",
            name_pattern.c_str(), static_cast<unsigned>(index), static_cast<long long>(expected),
            static_cast<long long>(low | high));
}
