// The enumeration data types of the communication profile: the value lists
// of the safety module's parameters (safe inputs, encoders, stop functions,
// unit prefixes and units) as RECORD objects 0x0800-0x0924, one "Allowed
// value n" sub-index per value. The 08xx family serves the first axis, the
// 09xx family the second; both read the same fixed tables. 0x0801 lists the
// safety module's own variant of its first data type.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommunicationProfile.h"
#include "CGetCommandData.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CObjectT.h"
#include "CSystemInfo.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CSafetySystem.h"
#include "Safety/SafetyEnumDataTypes.h"

namespace CanOpen {

namespace {

static_assert(std::endian::native == std::endian::little,
              "an enumeration value is read as its little-endian bytes in place");
static_assert(offsetof(CCommunicationProfile::EnumTableEntry, text) == 4);
static_assert(sizeof(CCommunicationProfile::EnumTableEntry) >= CCommunicationProfile::ENUM_ENTRY_BYTES);

constexpr std::uint16_t kCommProfileEnums_Variable = 0x0801;
constexpr const char* kCommProfileEnums_VariableTitle = "DT0801EN08";

// An enumeration sub-index: a constant text object whose value is the whole
// entry, value bytes and text, zero bytes included.
class CommProfileEnums_EntryObject : public CObjectReadOnlyString
{
public:
    using CObjectReadOnlyString::CObjectReadOnlyString;

    std::size_t TextBytes(const char* /*text*/, std::size_t length) const override
    {
        return std::min<std::size_t>(length, CCommunicationProfile::ENUM_ENTRY_BYTES);
    }
};

// An entry of `value` and `text`; a text that does not fit keeps its first
// ENUM_TEXT_SIZE - 1 characters.
CCommunicationProfile::EnumTableEntry CommProfileEnums_Entry(std::int32_t value, const char* text)
{
    CCommunicationProfile::EnumTableEntry entry;
    entry.value = value;
    std::strncpy(entry.text, text, sizeof(entry.text) - 1);
    return entry;
}

}  // namespace

std::uint8_t CCommunicationProfile::SafetyTypeSet(std::uint8_t axis_count, std::uint8_t card_type,
                                                  std::uint8_t revision)
{
    const bool one_axis = axis_count == 1;
    if (card_type == 2) {
        return one_axis ? 5 : 4;
    }
    if (card_type == CCanOpenStack::SAFETY_CARD_FS3) {
        if (revision == 1) {
            return one_axis ? 7 : 6;
        }
        return one_axis ? 9 : 8;
    }
    return 0;
}

void CCommunicationProfile::FillEnumTables()
{
    struct Value
    {
        std::int32_t value;
        const char* text;
    };
    struct Table
    {
        std::uint16_t index;
        std::uint16_t twin_index;
        std::vector<Value> values;
    };
    const std::vector<Value> safe_inputs = {{0, "Not used"},
                                            {1, "Safe input 1 (SIN1)"},
                                            {2, "Safe input 2 (SIN2)"},
                                            {3, "Safe input 3 (SIN3)"},
                                            {4, "Safe input 4 (SIN4)"}};
    std::vector<Value> dual_inputs = safe_inputs;
    dual_inputs.push_back({5, "Safe dual input 1 (SIN1/SIN2)"});
    dual_inputs.push_back({6, "Safe dual input 2 (SIN3/SIN4)"});
    // In increasing order of the first axis's index; the table that only the
    // second axis shows comes last.
    const std::vector<Table> tables = {
        {0x0800, 0, {{0, "Disabled"}, {1, "Activated"}}},
        {0x0802, 0x0902, safe_inputs},
        {0x0803, 0x0903, dual_inputs},
        {0x0806,
         0x0906,
         {{0, "Nano"},
          {1, "Micro"},
          {2, "Milli"},
          {3, "Centi"},
          {4, "Deci"},
          {5, "None"},
          {6, "Deca"},
          {7, "Hecto"},
          {8, "Kilo"}}},
        {0x0807, 0x0907, {{0, "Not configured"}, {1, "Configured without SDB"}, {2, "Configured with SDB"}}},
        {0x0808,
         0x0908,
         {{0, "No Encoder"}, {1, "Encoder 1 (HF-DSL)"}, {2, "Encoder 2 (HF-DSL)"}, {3, "Encoder 3 (EnDat)"}}},
        {0x0809, 0x0909, {{0, "Unused"}, {1, "EEM37-2KF0A017A"}, {2, "EKM36-2KF0B0S03"}}},
        {0x0810, 0x0910, {{0, "Unused"}, {1, "EQI 1131"}, {2, "EQI 1331"}}},
        {0x0811, 0x0911, {{1, "STO"}, {2, "SS1"}}},
        {0x0812, 0x0912, {{1, "STO"}, {2, "SS1"}, {3, "SS2"}}},
        {0x0813, 0x0913, {{0, "Not Used"}, {1, "Used"}}},
        {0x0814, 0x0914, {{0, "Never Active"}, {1, "Ready for Activation"}}},
        {0x0815, 0x0915, {{0, "Never Active"}, {2, "Always Active"}}},
        {0x0817, 0x0917, {{0, "Disabled"}, {1, "Enabled"}}},
        {0x0818, 0x0918, {{0, "Unsigned"}, {1, "Signed"}}},
        {0x0819,
         0x0919,
         {{0, "Count"}, {1, "Degree"}, {2, "Rev"}, {3, "Radian"}, {4, "Arcminute"}, {5, "Meter"}, {6, "Inch"}}},
        {0x0820,
         0,
         {{0, "Counts per second"},
          {1, "Degree per second"},
          {2, "RPS"},
          {3, "Radian per second"},
          {4, "Arcminute per second"},
          {5, "RPM"},
          {6, "Meter per second"},
          {7, "Inch per second"}}},
        {0x0821,
         0x0921,
         {{0, "Counts per second square"},
          {1, "Degree per second square"},
          {2, "RPS per second"},
          {3, "Radian per second square"},
          {4, "Arcminute per second square"},
          {5, "RPM per second"},
          {6, "Meter per second square"},
          {7, "Inch per second square"}}},
        {0x0822, 0x0922, {{1, "Ready for Activation"}}},
        {0x0823, 0x0923, {{0, "Automatic Restart"}, {1, "Manual Restart"}}},
        {0, 0x0924, {{0, "Not configured"}}},
    };
    m_enum_tables.clear();
    m_enum_tables.reserve(tables.size());
    for (const Table& table : tables) {
        EnumTable& target = m_enum_tables.emplace_back();
        target.index = table.index;
        target.twin_index = table.twin_index;
        for (const Value& value : table.values) {
            target.entries.push_back(CommProfileEnums_Entry(value.value, value.text));
        }
    }
}

void CCommunicationProfile::CreateEnumerationObjects(CObjectDictionary& dictionary, SafetyContext context)
{
    std::uint8_t revision = 0;
    if (context != nullptr) {
        if (auto* device = dynamic_cast<Safety::CSafetyDevice*>(context->get())) {
            revision = device->GetParameterRevision();
        }
    }
    m_safety_type_set = SafetyTypeSet(m_hardware.GetAxisCount(), m_stack.GetSafetyCardType(), revision);

    // Filled completely before any object points into it.
    m_enum_0801.clear();
    for (const auto& [set, type] : Safety::SafetyEnumDataTypes) {
        if (set != m_safety_type_set || type.title.find(kCommProfileEnums_VariableTitle) == std::string::npos) {
            continue;
        }
        for (const auto& [value, text] : type.values) {
            m_enum_0801.push_back(CommProfileEnums_Entry(value, text.c_str()));
        }
    }

    std::vector<std::pair<std::uint16_t, const std::vector<EnumTableEntry>*>> objects;
    if (!m_enum_0801.empty()) {
        objects.emplace_back(kCommProfileEnums_Variable, &m_enum_0801);
    }
    for (const EnumTable& table : m_enum_tables) {
        for (const std::uint16_t index : {table.index, table.twin_index}) {
            if (index != 0) {
                objects.emplace_back(index, &table.entries);
            }
        }
    }
    std::sort(objects.begin(), objects.end(),
              [](const auto& left, const auto& right) { return left.first < right.first; });
    for (const auto& [index, entries] : objects) {
        CreateEnumObject(dictionary, index, *entries);
    }
}

void CCommunicationProfile::CreateEnumObject(CObjectDictionary& dictionary, std::uint16_t index,
                                             const std::vector<EnumTableEntry>& entries)
{
    char name[16] = {};
    std::snprintf(name, sizeof(name), "ENUM %04X", static_cast<unsigned>(index));
    CObjectDictionaryHelper::AddNumElementsObject(dictionary, name, index, OBJECT_CODE_RECORD, 1);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const auto sub_index = static_cast<std::uint8_t>(k + 1);
        auto object = std::make_unique<CommProfileEnums_EntryObject>(
            MakeAllowedValueName(sub_index), index, sub_index, OBJECT_CODE_VAR, ACCESS_CONSTANT,
            PDO_MAPPING_NONE, CATEGORY_OPTIONAL, false, false,
            MakeGetCmdDataString(reinterpret_cast<const char*>(&entries[k])));
        object->InitEntry(ENUM_ENTRY_BYTES);
        object->m_command_instance = 1;
        CObjectDictionaryHelper::InsertObject(dictionary, std::move(object), index, sub_index);
    }
}

}  // namespace CanOpen
