#include "CommandModbusMap.h"

#include <cstdio>
#include <cstring>

#include "CCommandList.h"
#include "CMemoryMap.h"
#include "CService.h"

namespace Modbus {

namespace {

// The element after "#": an unsigned number in C notation (decimal,
// hexadecimal after "0x", octal after a leading "0"), nothing after it and
// no more than 32 bits.
bool ModbusMapParseElement(const char* text, std::uint32_t& element)
{
    unsigned base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    } else if (text[0] == '0') {
        base = 8;
    }
    if (*text == '\0') {
        return false;
    }
    std::uint64_t value = 0;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        if (digit >= base) {
            return false;
        }
        value = value * base + digit;
        if (value > 0xFFFFFFFFULL) {
            return false;
        }
    }
    element = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

CommandModbusMap::CommandModbusMap(CMemoryMap& map, CService& service)
    : CCommand(ID, NAME, 1, ATT_NV | ATT_ARRAY | ATT_STRING, 0, FieldbusDataType::Info), m_map(map), m_service(service)
{
}

EStatus CommandModbusMap::GetIndexRange(std::uint16_t& first, std::uint16_t& last) const
{
    first = CMemoryMap::FIRST_REGISTER;
    last = CMemoryMap::LAST_REGISTER;
    return STATUS_SUCCESS;
}

EStatus CommandModbusMap::ResetToDefault()
{
    return m_map.SetDefaultMapping();
}

const char* CommandModbusMap::EntryName(std::uint16_t id, std::uint16_t instance, std::uint16_t element)
{
    if (id == 0) {
        std::snprintf(m_text, sizeof m_text, "%s", TEXT_EMPTY);
        return m_text;
    }
    const CCommand* command = m_map.FindCommand(id, instance);
    const char* name = command != nullptr ? command->GetName() : "";
    if (command != nullptr && command->IsArray()) {
        std::snprintf(m_text, sizeof m_text, "%s#%d", name, static_cast<int>(element));
    } else {
        std::snprintf(m_text, sizeof m_text, "%s", name);
    }
    return m_text;
}

EStatus CommandModbusMap::Execute(CCommandRequest& request)
{
    const std::uint8_t operation = request.operation;
    if (operation != CmdOperation::Read && operation != CmdOperation::ReadInternal &&
        operation != CmdOperation::Write && operation != CmdOperation::WriteInternal &&
        operation != CmdOperation::Default) {
        return CmdStatus::InvalidData;
    }
    if (request.argument > 0xFFFFU) {
        return CmdStatus::InvalidIndex;
    }
    const auto index = static_cast<std::uint16_t>(request.argument + 25535U);
    if (index >= CMemoryMap::REGISTER_COUNT) {
        return CmdStatus::InvalidIndex;
    }
    switch (operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: {
        const CMemoryMap::SEntry& entry = m_map.GetEntry(index);
        request.SetText(EntryName(entry.id, entry.instance, entry.element));
        return STATUS_SUCCESS;
    }
    case CmdOperation::Default: {
        CMemoryMap::SEntry entry;
        const EStatus status = m_map.GetDefaultEntry(index, entry);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        request.SetText(EntryName(entry.id, entry.instance, entry.element));
        return STATUS_SUCCESS;
    }
    default: return Write(index, request.GetText());
    }
}

EStatus CommandModbusMap::Write(std::uint16_t index, const char* text)
{
    if (text == nullptr) {
        return CmdStatus::InvalidData;
    }
    if (std::strcmp(text, TEXT_EMPTY) == 0) {
        m_map.SetEntry(index, 0, 1, 0);
        return STATUS_SUCCESS;
    }
    char name[TEXT_LIMIT + 1] = {};
    std::strncpy(name, text, TEXT_LIMIT);
    bool has_element = false;
    std::uint32_t element = 0;
    if (char* hash = std::strchr(name, '#')) {
        *hash = '\0';
        has_element = true;
        if (!ModbusMapParseElement(hash + 1, element)) {
            return CmdStatus::InvalidIndex;
        }
    }
    std::uint16_t id = 0;
    std::uint16_t instance = 1;
    if (!m_service.FindKeyword(name, id, instance)) {
        return CmdStatus::InvalidData;
    }
    const CCommand* command = m_map.FindCommand(id, instance);
    if (command != nullptr && command->IsArray()) {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        const EStatus status = command->GetIndexRange(first, last);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (element < first || element > last) {
            return CmdStatus::InvalidIndex;
        }
    } else if (has_element) {
        return CmdStatus::InvalidIndex;
    }
    if (id == 0) {
        return CmdStatus::InvalidData;
    }
    if (m_map.GetCommandList() != nullptr && !m_map.IsMappable(id, instance)) {
        return CmdStatus::ParameterNotMappable;
    }
    m_map.SetEntry(index, id, instance, static_cast<std::uint16_t>(element));
    return STATUS_SUCCESS;
}

}  // namespace Modbus
