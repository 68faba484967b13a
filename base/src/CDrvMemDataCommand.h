// DRV.MEMDATA: reads or writes the debug variable selected with DRV.MEMADDR.
#pragma once

#include "CCommand.h"

class IInterpreterAccess;

class CDrvMemDataCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 219;

    explicit CDrvMemDataCommand(IInterpreterAccess& service);
    EStatus Execute(CCommandRequest& request) override;

private:
    IInterpreterAccess& m_service;
};
