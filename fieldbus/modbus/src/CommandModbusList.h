// MODBUS.LIST: every keyword instance that may be mapped onto a Modbus
// register, in the interpreter's name order, one line per keyword (per
// element for an array keyword) with its kind, width and access.
#pragma once

#include <cstdint>

#include "CCommand.h"

class CCharBuf;
class CService;

namespace Modbus {

class CMemoryMap;

class CommandModbusList : public CCommand
{
public:
    static constexpr std::uint16_t ID = 998;
    static constexpr const char* NAME = "MODBUS.LIST";

    CommandModbusList(CMemoryMap& map, CService& service);

    // Only reading is served. Runs on service_thread.
    EStatus Execute(CCommandRequest& request) override;

    // ",kind,width,access\r\n" of a keyword.
    static void PrintAttributes(CCharBuf& output, const CCommand& command);

private:
    EStatus PrintList(CCharBuf& output) const;

    CMemoryMap& m_map;
    CService& m_service;
};

}  // namespace Modbus
