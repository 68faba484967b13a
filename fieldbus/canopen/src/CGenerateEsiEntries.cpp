// The questions every object description of the device description asks
// about an index and a sub-index: where its entry is, its names, ESI type and
// bit size, access, category, PDO direction, flags, limits and default.
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "CCharBuf.h"
#include "CGenerateEsi.h"
#include "CanCore.h"
#include "CommObjectDescriptions.h"
#include "EnumDescription.h"
#include "Safety/SafetyModuleIdentifiers.h"

namespace {

constexpr std::uint8_t kGenerateEsiEntries_TypeBoolean = 1;
constexpr std::uint8_t kGenerateEsiEntries_TypeUnsigned8 = 2;
constexpr std::uint8_t kGenerateEsiEntries_TypeUnsigned16 = 3;
constexpr std::uint8_t kGenerateEsiEntries_TypeUnsigned32 = 5;
constexpr std::uint8_t kGenerateEsiEntries_TypeInteger8 = 10;
constexpr std::uint8_t kGenerateEsiEntries_TypeInteger16 = 11;
constexpr std::uint8_t kGenerateEsiEntries_TypeInteger32 = 12;
constexpr std::uint8_t kGenerateEsiEntries_TypeString = 14;

constexpr std::uint8_t kGenerateEsiEntries_AccessMask = 0x60;
constexpr std::uint8_t kGenerateEsiEntries_ReadOnly = 0x20;
constexpr std::uint8_t kGenerateEsiEntries_WriteOnly = 0x40;
constexpr std::uint8_t kGenerateEsiEntries_ReadWrite = 0x60;
constexpr std::uint8_t kGenerateEsiEntries_Constant = 0x08;
constexpr std::uint8_t kGenerateEsiEntries_Numeric = 0x10;
constexpr std::uint8_t kGenerateEsiEntries_PdoMappable = 0x80;

// The FSoE connection objects of the two axes.
bool GenerateEsiEntries_IsConnectionObject(std::uint16_t index)
{
    return index == 0xE901 || index == 0xE911;
}

// The synchronisation objects whose sub-index 32 is a single bit.
bool GenerateEsiEntries_ForcesBool(std::uint16_t index, std::uint8_t sub_index)
{
    return (index == 0x1C32 || index == 0x1C33) && sub_index == 32;
}

bool GenerateEsiEntries_IsPreOpPdo(std::uint16_t index)
{
    return (index >= 0x1600 && index <= 0x1603) || (index >= 0x1A00 && index <= 0x1A03);
}

std::string GenerateEsiEntries_Position(std::uint16_t index, std::uint8_t sub_index)
{
    return "index=" + std::to_string(index) + " sub-index=" + std::to_string(sub_index);
}

// Up to `count` bytes of a record, little-endian.
std::uint64_t GenerateEsiEntries_ReadBytes(const void* record, std::uint32_t count)
{
    std::uint64_t value = 0;
    if (record == nullptr) {
        return 0;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    for (std::uint32_t i = 0; i < count && i < 8; ++i) {
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// Element `which` (0 minimum, 1 maximum) of a limits record by type code.
// The count at sub-index 0 of a multi-entry index keeps byte limits whatever
// its type code says (the protocol core compares it as UNSIGNED8).
std::int64_t GenerateEsiEntries_Limit(const CanCoreSubEntry& sub_entry, std::uint32_t which, bool count_entry)
{
    if (sub_entry.limits == nullptr) {
        return 0;
    }
    if (count_entry) {
        return static_cast<const std::uint8_t*>(sub_entry.limits)[which];
    }
    switch (sub_entry.type_code) {
    case kGenerateEsiEntries_TypeBoolean:
    case kGenerateEsiEntries_TypeUnsigned8: return static_cast<const std::uint8_t*>(sub_entry.limits)[which];
    case kGenerateEsiEntries_TypeInteger8: return static_cast<const std::int8_t*>(sub_entry.limits)[which];
    case kGenerateEsiEntries_TypeUnsigned16: return static_cast<const std::uint16_t*>(sub_entry.limits)[which];
    case kGenerateEsiEntries_TypeInteger16: return static_cast<const std::int16_t*>(sub_entry.limits)[which];
    case kGenerateEsiEntries_TypeUnsigned32: return static_cast<const std::uint32_t*>(sub_entry.limits)[which];
    case kGenerateEsiEntries_TypeInteger32: return static_cast<const std::int32_t*>(sub_entry.limits)[which];
    default: return 0;
    }
}

// A set of sub-indices below 64 as a bit mask.
constexpr std::uint64_t GenerateEsiEntries_Subs(std::initializer_list<std::uint8_t> sub_indices)
{
    std::uint64_t mask = 0;
    for (const std::uint8_t sub_index : sub_indices) {
        mask |= std::uint64_t{1} << sub_index;
    }
    return mask;
}

constexpr std::uint64_t kGenerateEsiEntries_AllSubs = ~std::uint64_t{0};

struct GenerateEsiEntries_NoDefault
{
    std::uint16_t index;
    // Sub-indices without DefaultData.
    std::uint64_t sub_indices;
};

// The (index, sub-index) pairs whose numeric default the description leaves
// out (values that depend on the drive at hand or are not settable).
constexpr GenerateEsiEntries_NoDefault kGenerateEsiEntries_NoDefaults[] = {
    {0x1018, GenerateEsiEntries_Subs({4})},
    {0x10F1, GenerateEsiEntries_Subs({2})},
    {0x300A, GenerateEsiEntries_Subs({2, 3, 5, 6})},
    {0x60E0, GenerateEsiEntries_Subs({0})},
    {0x68E0, GenerateEsiEntries_Subs({0})},
    {0x60E1, GenerateEsiEntries_Subs({0})},
    {0x68E1, GenerateEsiEntries_Subs({0})},
    {0x6087, GenerateEsiEntries_Subs({0})},
    {0x6887, GenerateEsiEntries_Subs({0})},
    {0x3500, GenerateEsiEntries_Subs({1})},
    {0x3501, GenerateEsiEntries_Subs({1})},
    {0x500A, GenerateEsiEntries_Subs({4, 5, 9, 10, 17, 33, 38})},
    {0x510A, GenerateEsiEntries_Subs({4, 5, 9, 10, 17, 33, 38})},
    {0x500E, GenerateEsiEntries_Subs({1, 2})},
    {0x510E, GenerateEsiEntries_Subs({1, 2})},
    {0x5013, GenerateEsiEntries_Subs({9, 13})},
    {0x5113, GenerateEsiEntries_Subs({9, 13})},
    {0x6072, kGenerateEsiEntries_AllSubs},
    {0x6872, kGenerateEsiEntries_AllSubs},
    {0x6073, kGenerateEsiEntries_AllSubs},
    {0x6873, kGenerateEsiEntries_AllSubs},
    {0x5008, GenerateEsiEntries_Subs({1})},
    {0x5108, GenerateEsiEntries_Subs({1})},
    {0x500B, ~GenerateEsiEntries_Subs({0, 1, 2, 5})},
    {0x510B, ~GenerateEsiEntries_Subs({0, 1, 2, 5})},
    {0x5011, GenerateEsiEntries_Subs({1})},
    {0x5111, GenerateEsiEntries_Subs({1})},
    {0x2040, GenerateEsiEntries_Subs({2})},
    {0x3011, GenerateEsiEntries_Subs({1})},
    {0x5020, ~GenerateEsiEntries_Subs({0})},
    {0x5120, ~GenerateEsiEntries_Subs({0})},
    {0x5000, GenerateEsiEntries_Subs({7})},
    {0x5100, GenerateEsiEntries_Subs({7})},
    {0x5018, GenerateEsiEntries_Subs({5})},
    {0x5118, GenerateEsiEntries_Subs({5})},
};

// Whether the table leaves out the default of (index, sub-index); sub-indices
// from 64 on count as listed exactly where the table says "all".
bool GenerateEsiEntries_DefaultLeftOut(std::uint16_t index, std::uint8_t sub_index)
{
    for (const GenerateEsiEntries_NoDefault& rule : kGenerateEsiEntries_NoDefaults) {
        if (rule.index == index) {
            const bool high_listed = (rule.sub_indices >> 63) != 0;
            return sub_index < 64 ? ((rule.sub_indices >> sub_index) & 1U) != 0 : high_listed;
        }
    }
    return false;
}

}  // namespace

// ---- where entries and objects are ----

const CanOpen::CObjectDictionary::ObjectVector* CGenerateEsi::FindIndex(std::uint16_t index) const
{
    const CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance();
    if (dictionary == nullptr) {
        return nullptr;
    }
    const auto found = dictionary->GetTable().find(index);
    if (found == dictionary->GetTable().end() || found->second.empty() || found->second.front() == nullptr ||
        found->second.front()->m_sub_index != 0 || found->second.front()->m_entry.sub_entries == nullptr) {
        return nullptr;
    }
    return &found->second;
}

const CanOpen::CObject* CGenerateEsi::FindObject(std::uint16_t index, std::uint8_t sub_index) const
{
    const CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance();
    return dictionary != nullptr ? dictionary->Find(index, sub_index) : nullptr;
}

const CanCoreEntry& CGenerateEsi::FindEntry(std::uint16_t index) const
{
    if (const auto* objects = FindIndex(index)) {
        return objects->front()->m_entry;
    }
    for (const CanCoreEntry& entry : CanCoreGetStaticEntries()) {
        if (entry.index == index) {
            return entry;
        }
    }
    Fail(__LINE__, "list element not found for index=" + std::to_string(index));
}

namespace {

const CanCoreSubEntry& GenerateEsiEntries_SubEntry(const CanCoreEntry& entry, std::uint8_t sub_index)
{
    // A sub-index beyond the entry is a lookup failure, not a read past it.
    if (sub_index >= entry.count || entry.sub_entries == nullptr) {
        CGenerateEsi::Fail(__LINE__, "object not found for " + GenerateEsiEntries_Position(entry.index, sub_index));
    }
    return entry.sub_entries[sub_index];
}

}  // namespace

// ---- names ----

std::string CGenerateEsi::GetObjectName(const CanCoreEntry& entry) const
{
    if (const auto* objects = FindIndex(entry.index)) {
        if (entry.count == 1) {
            return objects->front()->m_name;
        }
        return CanOpen::CObjectDictionary::GetInstance()->GetIndexName(entry.index);
    }
    if (const CommObjectDescription* record = FindCommObjectDescription(entry.index)) {
        return record->name;
    }
    Fail(__LINE__, "Name not found for index=" + std::to_string(entry.index));
}

std::string CGenerateEsi::GetSubIndexName(const CanCoreEntry& entry, std::uint8_t sub_index) const
{
    if (entry.count < 2) {
        Fail(__LINE__, "trying to get sub-index name for object without sub-objects - index=" +
                           std::to_string(entry.index) + "number of elements=" + std::to_string(entry.count));
    }
    if (const CanOpen::CObject* object = FindObject(entry.index, sub_index)) {
        return object->m_name;
    }
    if (const CommObjectDescription* record = FindCommObjectDescription(entry.index, sub_index)) {
        if (sub_index != 0) {
            return record->name;
        }
        // The header row comes first; the sub-index 0 row follows it.
        const auto table = GetCommObjectDescriptions();
        const auto position = static_cast<std::size_t>(record - table.data());
        if (position + 1 < table.size()) {
            return table[position + 1].name;
        }
    }
    Fail(__LINE__, "Name not found for " + GenerateEsiEntries_Position(entry.index, sub_index));
}

bool CGenerateEsi::IsArray(const CanCoreEntry& entry) const
{
    if (const CanOpen::CObject* object = FindObject(entry.index, 0)) {
        return object->m_object_code == CanOpen::OBJECT_CODE_ARRAY;
    }
    if (const CommObjectDescription* record = FindCommObjectDescription(entry.index)) {
        return record->objectCode == CanOpen::OBJECT_CODE_ARRAY;
    }
    Fail(__LINE__, "object not found for index=" + std::to_string(entry.index));
}

// ---- type, size, access ----

std::string CGenerateEsi::GetTypeName(const CanCoreEntry& entry, std::uint8_t sub_index, bool bool_allowed) const
{
    const CanCoreSubEntry& sub_entry = GenerateEsiEntries_SubEntry(entry, sub_index);
    bool_allowed = bool_allowed || GenerateEsiEntries_ForcesBool(entry.index, sub_index);
    switch (sub_entry.type_code) {
    case kGenerateEsiEntries_TypeBoolean: return bool_allowed ? "BOOL" : "USINT";
    case kGenerateEsiEntries_TypeUnsigned8: return "USINT";
    case kGenerateEsiEntries_TypeUnsigned16: return "UINT";
    case kGenerateEsiEntries_TypeUnsigned32: return "UDINT";
    case kGenerateEsiEntries_TypeInteger8: return "SINT";
    case kGenerateEsiEntries_TypeInteger16: return "INT";
    case kGenerateEsiEntries_TypeInteger32: return "DINT";
    case kGenerateEsiEntries_TypeString:
        if (GenerateEsiEntries_IsConnectionObject(entry.index) && sub_index == 5) {
            return "ARRAY [0..5] OF BYTE";
        }
        if (sub_entry.default_value == nullptr) {
            return {};
        }
        return "STRING(" + std::to_string(static_cast<const CanCoreString*>(sub_entry.default_value)->max_length) +
               ")";
    default: return {};
    }
}

std::uint16_t CGenerateEsi::GetBitSize(const CanCoreEntry& entry, std::uint8_t sub_index, bool bool_allowed) const
{
    const CanCoreSubEntry& sub_entry = GenerateEsiEntries_SubEntry(entry, sub_index);
    bool_allowed = bool_allowed || GenerateEsiEntries_ForcesBool(entry.index, sub_index);
    switch (sub_entry.type_code) {
    case kGenerateEsiEntries_TypeBoolean: return bool_allowed ? 1 : 8;
    case kGenerateEsiEntries_TypeUnsigned8:
    case kGenerateEsiEntries_TypeInteger8: return 8;
    case kGenerateEsiEntries_TypeUnsigned16:
    case kGenerateEsiEntries_TypeInteger16: return 16;
    case kGenerateEsiEntries_TypeUnsigned32:
    case kGenerateEsiEntries_TypeInteger32: return 32;
    case kGenerateEsiEntries_TypeString:
        if (sub_entry.default_value == nullptr) {
            return 0;
        }
        return static_cast<std::uint16_t>(
            static_cast<std::uint16_t>(static_cast<const CanCoreString*>(sub_entry.default_value)->max_length) * 8);
    default: return 0;
    }
}

std::string CGenerateEsi::GetAccessText(const CanCoreEntry& entry, std::uint8_t sub_index) const
{
    const std::uint8_t flags = GenerateEsiEntries_SubEntry(entry, sub_index).access_flags;
    switch (flags & kGenerateEsiEntries_AccessMask) {
    case kGenerateEsiEntries_ReadOnly: return "ro";
    case kGenerateEsiEntries_WriteOnly: return "wo";
    case kGenerateEsiEntries_ReadWrite: return "rw";
    default: break;
    }
    if ((flags & kGenerateEsiEntries_Constant) != 0) {
        return "const";
    }
    Fail(__LINE__, "unknown access for " + GenerateEsiEntries_Position(entry.index, sub_index) +
                       " attribute=" + std::to_string(flags));
}

std::string CGenerateEsi::GetCategoryText(const CanCoreEntry& entry, std::uint8_t sub_index) const
{
    if (const CanOpen::CObject* object = FindObject(entry.index, sub_index)) {
        switch (object->m_category) {
        case CanOpen::CATEGORY_MANDATORY: return "m";
        case CanOpen::CATEGORY_CONDITIONAL: return "c";
        default: return "o";
        }
    }
    return entry.index == 0x1000 || entry.index == 0x1018 ? "m" : "o";
}

std::string CGenerateEsi::GetPdoMappingText(const CanCoreEntry& entry, std::uint8_t sub_index) const
{
    if (const CanOpen::CObject* object = FindObject(entry.index, sub_index)) {
        return object->m_pdo_mapping == CanOpen::PDO_MAPPING_RX ? "R" : "T";
    }
    if (const CommObjectDescription* record = FindCommObjectDescription(entry.index, sub_index)) {
        const std::string access = record->access;
        return access == "wo" || access == "rww" ? "R" : "T";
    }
    Fail(__LINE__, "object not found for " + GenerateEsiEntries_Position(entry.index, sub_index));
}

bool CGenerateEsi::HasBackup(const CanCoreEntry& entry, std::uint8_t sub_index) const
{
    const CanOpen::CObject* object = FindObject(entry.index, sub_index);
    return object != nullptr && object->m_backup;
}

bool CGenerateEsi::HasDefaultData(const CanCoreEntry& entry, std::uint8_t sub_index) const
{
    const std::uint8_t flags = GenerateEsiEntries_SubEntry(entry, sub_index).access_flags;
    if ((flags & kGenerateEsiEntries_AccessMask) == kGenerateEsiEntries_WriteOnly) {
        return false;
    }
    if (GenerateEsiEntries_DefaultLeftOut(entry.index, sub_index)) {
        return false;
    }
    return (flags & kGenerateEsiEntries_Numeric) != 0;
}

bool CGenerateEsi::HasSetting(const CanCoreEntry& entry, std::uint8_t sub_index) const
{
    const CanOpen::CObject* object = FindObject(entry.index, sub_index);
    return object != nullptr && object->m_setting && HasDefaultData(entry, sub_index);
}

bool CGenerateEsi::IsHidden(std::uint16_t index, std::uint8_t sub_index)
{
    switch (index) {
    case 0x1C32:
    case 0x1C33: return sub_index == 7 || (sub_index >= 14 && sub_index <= 31);
    case 0x0002:
    case 0x0003:
    case 0x0004:
    case 0x0005:
    case 0x0006:
    case 0x0007:
    case 0x1400:
    case 0x1401:
    case 0x1402:
    case 0x1403:
    case 0x1800:
    case 0x1801:
    case 0x1802:
    case 0x1803: return sub_index == 0;
    default: return false;
    }
}

bool CGenerateEsi::IsSafetyBitRange(std::uint16_t index)
{
    return (index >= 0x6600 && index <= 0x66FF) || (index >= 0x6E00 && index <= 0x6EFF) || index == 0x2063 ||
           index == 0x2163;
}

std::string CGenerateEsi::GetEnumTypeName(const std::string& title, bool second_axis)
{
    if (!second_axis || title.find("DT") == std::string::npos) {
        return title;
    }
    int number = 0;
    try {
        number = std::stoi(title.substr(std::min<std::size_t>(2, title.size()), 4));
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    }
    if (number < 800 || number > 898) {
        return title;
    }
    std::string renamed = title;
    renamed.replace(3, 3, std::to_string(number + 100));
    return renamed;
}

std::string CGenerateEsi::GetEnumTypeNameOf(const CanOpen::CObject& object)
{
    const bool second_axis = !object.m_enum_texts.empty() && 
                             (object.m_enum_texts.front().value & Safety::SafetyModuleIdentifiers::RENAME_BIT) != 0;
    return GetEnumTypeName(object.m_enum_description->title, second_axis);
}

// ---- limits, default and flags ----

bool CGenerateEsi::WriteLimitsAndDefault(std::uint32_t tabs, const CanCoreEntry& entry, std::uint8_t sub_index,
                                         bool header_size)
{
    const CanCoreSubEntry& sub_entry = GenerateEsiEntries_SubEntry(entry, sub_index);
    const std::uint16_t size = sub_index != 0 ? GetBitSize(entry, sub_index, false)
                               : header_size  ? 8
                                              : GetBitSize(entry, 0, false);
    const bool count_entry = sub_index == 0 && entry.count > 1;
    bool written = false;
    if (sub_entry.limits_supplied != 0) {
        WriteText("\r\n");
        WriteTabs(tabs);
        WriteText("<MinData>");
        WriteText(LittleEndianHex(static_cast<std::uint64_t>(GenerateEsiEntries_Limit(sub_entry, 0, count_entry)), size));
        WriteText("</MinData>\r\n");
        WriteTabs(tabs);
        WriteText("<MaxData>");
        WriteText(LittleEndianHex(static_cast<std::uint64_t>(GenerateEsiEntries_Limit(sub_entry, 1, count_entry)), size));
        WriteText("</MaxData>\r\n");
        written = true;
    }
    if (HasDefaultData(entry, sub_index)) {
        if (!written) {
            WriteText("\r\n");
        }
        std::uint64_t value = GenerateEsiEntries_ReadBytes(sub_entry.default_value, size == 1 ? 1U : size / 8U);
        if (GenerateEsiEntries_IsConnectionObject(entry.index) && sub_index == 8 && m_current_module_sra) {
            value = 4;
        }
        WriteTabs(tabs);
        WriteText("<DefaultData>");
        WriteText(LittleEndianHex(value, size));
        WriteText("</DefaultData>\r\n");
        return true;
    }
    if (sub_entry.type_code == kGenerateEsiEntries_TypeString && GenerateEsiEntries_IsConnectionObject(entry.index)) {
        const auto* limits = static_cast<const std::uint8_t*>(sub_entry.limits);
        const std::uint32_t count = limits != nullptr && limits[1] > limits[0] ? limits[1] - limits[0] : 0U;
        WriteText("\r\n");
        WriteTabs(tabs);
        if (sub_index == 1) {
            WriteText("<DefaultString>");
            WriteText("0");
            WriteText("1");
            WriteText("</DefaultString>\r\n");
        } else if (sub_index == 5) {
            WriteText("<DefaultData>");
            for (std::uint32_t i = 0; i < count; ++i) {
                WriteText("30");
            }
            WriteText("</DefaultData>\r\n");
        } else {
            WriteText("<DefaultString>");
            WriteText(std::string(count, '0'));
            WriteText("</DefaultString>\r\n");
        }
        return true;
    }
    return written;
}

void CGenerateEsi::WriteFlags(std::uint32_t tabs, const CanCoreEntry& entry, std::uint8_t sub_index)
{
    const std::uint8_t flags = GenerateEsiEntries_SubEntry(entry, sub_index).access_flags;
    const CanOpen::CObject* object = FindObject(entry.index, sub_index);
    WriteTabs(tabs);
    WriteText("<Flags>\r\n");
    WriteTabs(tabs + 1);
    if (GenerateEsiEntries_IsPreOpPdo(entry.index) || (object != nullptr && object->m_write_state == 0)) {
        WriteFormatted("<Access WriteRestrictions=\"PreOP\">%s</Access>\r\n", GetAccessText(entry, sub_index).c_str());
    } else {
        WriteFormatted("<Access>%s</Access>\r\n", GetAccessText(entry, sub_index).c_str());
    }
    WriteTabs(tabs + 1);
    WriteFormatted("<Category>%s</Category>\r\n", GetCategoryText(entry, sub_index).c_str());
    if ((flags & kGenerateEsiEntries_PdoMappable) != 0) {
        WriteTabs(tabs + 1);
        WriteText("<PdoMapping>");
        WriteText(GetPdoMappingText(entry, sub_index));
        WriteText("</PdoMapping>\r\n");
    }
    if (HasBackup(entry, sub_index)) {
        WriteTabs(tabs + 1);
        WriteText("<Backup>1</Backup>\r\n");
    }
    if (HasSetting(entry, sub_index)) {
        WriteTabs(tabs + 1);
        WriteText("<Setting>1</Setting>\r\n");
    }
    WriteTabs(tabs);
    WriteText("</Flags>\r\n");
}
