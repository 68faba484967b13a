// DRV.MEMADDR: selects the debug variable that DRV.MEMDATA reads and writes;
// reading it gives the selecting text back.
#pragma once

#include "CCommand.h"

class IInterpreterAccess;

class CDrvMemAddrCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 218;
    static constexpr std::size_t MAX_TEXT = 50;

    explicit CDrvMemAddrCommand(IInterpreterAccess& service);
    EStatus Execute(CCommandRequest& request) override;

private:
    IInterpreterAccess& m_service;
};
