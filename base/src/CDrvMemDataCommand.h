// DRV.MEMDATA: reads or writes the debug variable selected with DRV.MEMADDR.
#pragma once

#include "CCommand.h"

class CService;

class CDrvMemDataCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 219;

    explicit CDrvMemDataCommand(CService& service);
    EStatus Execute(CCommandRequest& request) override;

private:
    CService& m_service;
};
