// The link object of an external module master, a smart feedback adapter's
// link: a failed connect also takes the link and the adapter's power down.
#pragma once

#include <cstdint>

#include "CModuleMaster.h"

class CFpgaExternalModuleMaster;

class CExternalModuleMaster : public CModuleMaster
{
public:
    explicit CExternalModuleMaster(CFpgaExternalModuleMaster& fpga_side);

    EStatus Connect(std::uint16_t timeout_ms) override;

private:
    CFpgaExternalModuleMaster& m_external;
};
