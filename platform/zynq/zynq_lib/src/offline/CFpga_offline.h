// The offline control-board FPGA: the general-purpose register space with its
// mirror, the cyclic data area, the fieldbus memory and the remote module
// master of the power-board link with its fake. Its register banks span 16 MiB
// of which only the written pages take memory.
#pragma once

#include "CFpgaCyclicFake.h"
#include "CFpgaFieldbusFake.h"
#include "CFpgaGeneralPurpose_offline.h"
#include "CFpgaRemoteModuleMaster.h"
#include "CFpgaRmmFake.h"

namespace vrx_offline {

class CFpga
{
public:
    CFpga();
    CFpga(const CFpga&) = delete;
    CFpga& operator=(const CFpga&) = delete;

    CFpgaGeneralPurposeFake& GeneralPurpose() { return m_generalPurpose.Fake(); }
    CFpgaCyclicFake& Cyclic() { return m_cyclic; }
    CFpgaFieldbusFake& Fieldbus() { return m_fieldbus; }
    CFpgaRemoteModuleMaster& RemoteModuleMaster() { return m_remoteModuleMaster; }
    CFpgaRmmFake& RmmFake() { return m_rmmFake; }

private:
    CFpgaGeneralPurpose m_generalPurpose;
    CFpgaCyclicFake m_cyclic;
    CFpgaFieldbusFake m_fieldbus;
    CFpgaRemoteModuleMaster m_remoteModuleMaster;
    CFpgaRmmFake m_rmmFake;
};

}  // namespace vrx_offline
