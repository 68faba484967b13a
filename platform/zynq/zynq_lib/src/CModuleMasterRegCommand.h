// "<name>#.REG": reads or writes one register of the remote board through a
// module master. The interpreter resolves the register argument (address,
// access type, invalid flag) into the request.
#pragma once

#include <cstdint>

#include "CCommand.h"

class CModuleMaster;

class CModuleMasterRegCommand : public CCommand
{
public:
    CModuleMasterRegCommand(const char* name_pattern, std::uint16_t instance, CModuleMaster& master);
    EStatus Execute(CCommandRequest& request) override;

private:
    CModuleMaster& m_master;
    std::uint32_t m_buffer = 0;
};
