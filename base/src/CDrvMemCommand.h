// DRV.MEM: reads or writes one registered debug variable named in the line
// ("class.member[.index[.type]] [value]"); the interpreter's register handler
// resolves the target into the request.
#pragma once

#include "CCommand.h"

class IInterpreterAccess;

class CDrvMemCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 305;

    explicit CDrvMemCommand(IInterpreterAccess& service);
    EStatus Execute(CCommandRequest& request) override;

    // The target travels in the request: address in the argument, type code
    // and read permission in the second value, flag 1 when it is set.
    static void SetTarget(CCommandRequest& request, std::uintptr_t address, std::uint8_t type, bool read_permission);

private:
    IInterpreterAccess& m_service;
};
