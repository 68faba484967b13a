#include "CObject.h"

#include <cstring>

#include "AssertException.h"
#include "CmdStatus.h"

namespace CanOpen {

namespace {

constexpr std::int32_t kObject_LineMappingOneOrTwo = 25;
constexpr std::int32_t kObject_LineMappingZero = 28;
constexpr std::int32_t kObject_LineRxNotWritable = 37;
constexpr std::int32_t kObject_LineTxWriteOnly = 43;
constexpr std::int32_t kObject_LineByteSize = 374;

bool Object_IsRxReadOnlyExempt(std::uint16_t index)
{
    return (index >= CObject::RX_READ_ONLY_FIRST && index <= CObject::RX_READ_ONLY_LAST) ||
           (index >= CObject::RX_READ_ONLY_SECOND_FIRST && index <= CObject::RX_READ_ONLY_SECOND_LAST) ||
           index == CObject::RX_READ_ONLY_AXIS1 || index == CObject::RX_READ_ONLY_AXIS2;
}

}  // namespace

std::uint16_t BitSizeOfType(std::uint8_t type_code, std::uint32_t length)
{
    switch (type_code) {
    case TYPE_BOOLEAN: return 1;
    case TYPE_UNSIGNED8:
    case TYPE_INTEGER8: return 8;
    case TYPE_UNSIGNED16:
    case TYPE_INTEGER16: return 16;
    case TYPE_UNSIGNED32:
    case TYPE_INTEGER32: return 32;
    case TYPE_STRING: return static_cast<std::uint16_t>(8U * length);
    default: return 0;
    }
}

CObject::CObject(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                 std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting, bool backup)
    : m_backup(backup),
      m_name(std::move(name)),
      m_index(index),
      m_sub_index(sub_index),
      m_object_code(object_code),
      m_access(access),
      m_pdo_mapping(pdo_mapping),
      m_category(category),
      m_setting(setting),
      m_enum_texts{EnumValueText(0)}
{
    VRX_ASSERT_AT(pdo_mapping != 1 && pdo_mapping != 2, SOURCE_PATH, kObject_LineMappingOneOrTwo);
    VRX_ASSERT_AT(pdo_mapping != 0, SOURCE_PATH, kObject_LineMappingZero);
    const bool writable = access == ACCESS_WRITE_ONLY || access == ACCESS_READ_WRITE;
    VRX_ASSERT_AT(pdo_mapping != PDO_MAPPING_RX || writable || Object_IsRxReadOnlyExempt(index), SOURCE_PATH,
                  kObject_LineRxNotWritable);
    VRX_ASSERT_AT(pdo_mapping != PDO_MAPPING_TX || access != ACCESS_WRITE_ONLY, SOURCE_PATH, kObject_LineTxWriteOnly);
    if (pdo_mapping != PDO_MAPPING_NONE) {
        m_access_flags |= FLAG_PDO_MAPPABLE;
    }
}

CObject::~CObject() { ReleaseEntry(); }

void CObject::ReleaseEntry()
{
    if (m_entry.sub_entries != nullptr) {
        CanCoreSubEntry& first = m_entry.sub_entries[0];
        if (first.type_code == TYPE_STRING) {
            delete static_cast<CanCoreString*>(first.default_value);
        } else {
            delete[] static_cast<std::uint8_t*>(first.default_value);
        }
        delete[] m_entry.values;
        delete[] static_cast<std::uint8_t*>(first.limits);
        delete[] m_entry.sub_entries;
    }
    m_entry = CanCoreEntry{};
}

EStatus CObject::WriteValue(std::int64_t /*value*/) { return CmdStatus::ReadOnly; }

EStatus CObject::WriteRawValue(std::int64_t /*value*/) { return CmdStatus::ReadOnly; }

EStatus CObject::ReadValue(std::int64_t& /*value*/) const { return CmdStatus::WriteOnly; }

std::uint8_t CObject::GetTypeCode() const
{
    return m_entry.sub_entries != nullptr ? m_entry.sub_entries[0].type_code : 0;
}

std::uint16_t CObject::GetBitSize() const
{
    if (m_entry.sub_entries == nullptr) {
        return 0;
    }
    const CanCoreSubEntry& first = m_entry.sub_entries[0];
    std::uint32_t length = 0;
    if (first.type_code == TYPE_STRING && first.default_value != nullptr) {
        length = static_cast<const CanCoreString*>(first.default_value)->length;
    }
    return BitSizeOfType(first.type_code, length);
}

std::uint16_t CObject::GetByteSize() const
{
    const std::uint16_t bits = GetBitSize();
    if (bits == 1) {
        return 1;
    }
    VRX_ASSERT_AT(bits != 0 && bits % 8 == 0, HEADER_PATH, kObject_LineByteSize);
    return static_cast<std::uint16_t>(bits / 8);
}

}  // namespace CanOpen
