#include "Safety/CParameterData.h"

#include <cstring>

#include "AssertException.h"
#include "Safety/BigEndian.h"

namespace Safety {

namespace {

constexpr const char* PARAMETER_DATA_SOURCE_PATH = "base/src/Safety/CParameterData";

std::unique_ptr<CParameterEntry> MakeEntry(std::uint32_t type, bool writable, std::uint8_t length = 0)
{
    auto entry = std::make_unique<CParameterEntry>();
    entry->m_type = type;
    entry->m_writable = writable ? 1 : 0;
    entry->m_length = length;
    return entry;
}

}  // namespace

void CParameters::Add(std::uint16_t id, std::unique_ptr<CParameterEntry> entry)
{
    m_entries.try_emplace(id, std::move(entry));
}

void CParameters::AddU8(std::uint16_t id, std::uint8_t* value, bool writable)
{
    VRX_ASSERT_AT(value != nullptr, PARAMETER_DATA_SOURCE_PATH, 15);
    auto entry = MakeEntry(CParameterEntry::TYPE_U8, writable);
    entry->m_u8 = value;
    Add(id, std::move(entry));
}

void CParameters::AddArray(std::uint16_t id, std::uint8_t* value, std::uint8_t length, bool writable)
{
    VRX_ASSERT_AT(value != nullptr, PARAMETER_DATA_SOURCE_PATH, 22);
    auto entry = MakeEntry(CParameterEntry::TYPE_ARRAY, writable, length);
    entry->m_array = value;
    Add(id, std::move(entry));
}

void CParameters::AddText(std::uint16_t id, char* value, std::uint8_t length, bool writable)
{
    VRX_ASSERT_AT(value != nullptr, PARAMETER_DATA_SOURCE_PATH, 30);
    auto entry = MakeEntry(CParameterEntry::TYPE_TEXT, writable, length);
    entry->m_text = value;
    Add(id, std::move(entry));
}

void CParameters::AddBool(std::uint16_t id, bool* value, bool /*writable*/)
{
    VRX_ASSERT_AT(value != nullptr, PARAMETER_DATA_SOURCE_PATH, 38);
    auto entry = MakeEntry(CParameterEntry::TYPE_BOOL, true);
    entry->m_bool = value;
    Add(id, std::move(entry));
}

void CParameters::AddU16(std::uint16_t id, std::uint16_t* value, bool writable)
{
    VRX_ASSERT_AT(value != nullptr, PARAMETER_DATA_SOURCE_PATH, 45);
    auto entry = MakeEntry(CParameterEntry::TYPE_U16, writable);
    entry->m_u16 = value;
    Add(id, std::move(entry));
}

void CParameters::AddU32(std::uint16_t id, std::uint32_t* value, bool writable)
{
    VRX_ASSERT_AT(value != nullptr, PARAMETER_DATA_SOURCE_PATH, 52);
    auto entry = MakeEntry(CParameterEntry::TYPE_U32, writable);
    entry->m_u32 = value;
    Add(id, std::move(entry));
}

void CParameters::AddS32(std::uint16_t id, std::int32_t* value, bool writable)
{
    VRX_ASSERT_AT(value != nullptr, PARAMETER_DATA_SOURCE_PATH, 59);
    auto entry = MakeEntry(CParameterEntry::TYPE_S32, writable);
    entry->m_s32 = value;
    Add(id, std::move(entry));
}

void CParameters::AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number, std::uint8_t* value)
{
    AddU8(MakeId(group, instance, number), value, true);
}

void CParameters::AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number, bool* value)
{
    AddBool(MakeId(group, instance, number), value, true);
}

void CParameters::AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number,
                                   std::uint16_t* value)
{
    AddU16(MakeId(group, instance, number), value, true);
}

void CParameters::AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number,
                                   std::uint32_t* value)
{
    AddU32(MakeId(group, instance, number), value, true);
}

void CParameters::AddAxisParameter(std::uint8_t group, std::uint8_t instance, std::uint8_t number,
                                   std::int32_t* value)
{
    AddS32(MakeId(group, instance, number), value, true);
}

EStatus CParameters::GetEntry(std::uint16_t id, CParameterEntry*& entry) const
{
    entry = nullptr;
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        return CmdStatus::DataNotFound;
    }
    entry = it->second.get();
    return STATUS_SUCCESS;
}

std::uint8_t CParameterEntry::GetSize() const
{
    switch (m_type) {
    case TYPE_BOOL:
    case TYPE_U8:
        return 1;
    case TYPE_U16:
        return 2;
    case TYPE_U32:
    case TYPE_S32:
        return 4;
    case TYPE_TEXT:
    case TYPE_ARRAY:
        return m_length;
    default:
        VRX_FAIL_AT(PARAMETER_DATA_SOURCE_PATH, 163);
    }
}

void CParameterEntry::Serialize(std::uint8_t* destination) const
{
    VRX_ASSERT_AT(destination != nullptr, PARAMETER_DATA_SOURCE_PATH, 174);
    switch (m_type) {
    case TYPE_BOOL:
        VRX_ASSERT_AT(m_bool != nullptr, PARAMETER_DATA_SOURCE_PATH, 178);
        destination[0] = *m_bool ? 1 : 0;
        return;
    case TYPE_U8:
        VRX_ASSERT_AT(m_u8 != nullptr, PARAMETER_DATA_SOURCE_PATH, 182);
        destination[0] = *m_u8;
        return;
    case TYPE_U16:
        VRX_ASSERT_AT(m_u16 != nullptr, PARAMETER_DATA_SOURCE_PATH, 186);
        WriteU16(destination, *m_u16);
        return;
    case TYPE_U32:
        VRX_ASSERT_AT(m_u32 != nullptr, PARAMETER_DATA_SOURCE_PATH, 190);
        WriteU32(destination, *m_u32);
        return;
    case TYPE_S32:
        VRX_ASSERT_AT(m_s32 != nullptr, PARAMETER_DATA_SOURCE_PATH, 194);
        WriteU32(destination, static_cast<std::uint32_t>(*m_s32));
        return;
    case TYPE_TEXT:
        VRX_ASSERT_AT(m_text != nullptr, PARAMETER_DATA_SOURCE_PATH, 198);
        std::memcpy(destination, m_text, m_length);
        return;
    case TYPE_ARRAY:
        VRX_ASSERT_AT(m_array != nullptr, PARAMETER_DATA_SOURCE_PATH, 202);
        std::memcpy(destination, m_array, m_length);
        return;
    default:
        VRX_FAIL_AT(PARAMETER_DATA_SOURCE_PATH, 207);
    }
}

void CParameterEntry::Deserialize(const std::uint8_t* source)
{
    VRX_ASSERT_AT(source != nullptr, PARAMETER_DATA_SOURCE_PATH, 216);
    switch (m_type) {
    case TYPE_BOOL:
        VRX_ASSERT_AT(m_bool != nullptr, PARAMETER_DATA_SOURCE_PATH, 220);
        *m_bool = source[0] != 0;
        return;
    case TYPE_U8:
        VRX_ASSERT_AT(m_u8 != nullptr, PARAMETER_DATA_SOURCE_PATH, 224);
        *m_u8 = source[0];
        return;
    case TYPE_U16:
        VRX_ASSERT_AT(m_u16 != nullptr, PARAMETER_DATA_SOURCE_PATH, 228);
        *m_u16 = ReadU16(source);
        return;
    case TYPE_U32:
        VRX_ASSERT_AT(m_u32 != nullptr, PARAMETER_DATA_SOURCE_PATH, 232);
        *m_u32 = ReadU32(source);
        return;
    case TYPE_S32:
        VRX_ASSERT_AT(m_s32 != nullptr, PARAMETER_DATA_SOURCE_PATH, 236);
        *m_s32 = static_cast<std::int32_t>(ReadU32(source));
        return;
    case TYPE_TEXT:
        VRX_ASSERT_AT(m_text != nullptr, PARAMETER_DATA_SOURCE_PATH, 240);
        std::memcpy(m_text, source, m_length);
        return;
    case TYPE_ARRAY:
        VRX_ASSERT_AT(m_array != nullptr, PARAMETER_DATA_SOURCE_PATH, 244);
        std::memcpy(m_array, source, m_length);
        return;
    default:
        VRX_FAIL_AT(PARAMETER_DATA_SOURCE_PATH, 249);
    }
}

}  // namespace Safety
