// MODBUS.MAP: the keyword of each Modbus register as text, one element per
// register 40001 to 40300. Reading gives "Empty" or the keyword's name (with
// "#" and the element for an array keyword); writing maps a register onto a
// keyword found by name. Non-volatile: the map is saved and restored
// element by element.
#pragma once

#include <cstdint>

#include "CCommand.h"

class CService;

namespace Modbus {

class CMemoryMap;

class CommandModbusMap : public CCommand
{
public:
    static constexpr std::uint16_t ID = 999;
    static constexpr const char* NAME = "MODBUS.MAP";
    static constexpr const char* TEXT_EMPTY = "Empty";
    // Characters of an entry text and of a written text that count.
    static constexpr std::size_t TEXT_LIMIT = 63;

    CommandModbusMap(CMemoryMap& map, CService& service);

    // Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;
    // The whole map back to its default mapping.
    EStatus ResetToDefault() override;
    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override;

    // The text of one entry into this keyword's text buffer, which the next
    // read overwrites.
    const char* EntryName(std::uint16_t id, std::uint16_t instance, std::uint16_t element);

private:
    EStatus Write(std::uint16_t index, const char* text);

    CMemoryMap& m_map;
    CService& m_service;
    char m_text[TEXT_LIMIT + 1] = {};
};

}  // namespace Modbus
