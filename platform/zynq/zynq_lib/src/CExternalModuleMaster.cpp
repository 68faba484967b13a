#include "CExternalModuleMaster.h"

#include "CFpgaExternalModuleMaster.h"

CExternalModuleMaster::CExternalModuleMaster(CFpgaExternalModuleMaster& fpga_side)
    : CModuleMaster(fpga_side), m_external(fpga_side)
{
}

EStatus CExternalModuleMaster::Connect(std::uint16_t timeout_ms)
{
    const EStatus status = CModuleMaster::Connect(timeout_ms);
    if (status != STATUS_SUCCESS) {
        DisableLink();
        m_external.DisableAdapter();
    }
    return status;
}
