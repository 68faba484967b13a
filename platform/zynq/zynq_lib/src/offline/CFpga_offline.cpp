#include "CFpga_offline.h"

#include "AssertException.h"
#include "CFpga.h"

namespace vrx_offline {

namespace {
constexpr std::uint16_t POWER_BOARD_LINK_INSTANCE = 1;
}

CFpga::CFpga()
    : m_generalPurpose(),
      m_cyclic(),
      m_fieldbus(),
      m_remoteModuleMaster(POWER_BOARD_LINK_INSTANCE, GetFpgaModuleOffset(0), m_generalPurpose.Fake()),
      m_rmmFake(m_remoteModuleMaster)
{
    // The mirror is always the first observer, so that every later observer
    // already finds the written value in the read bank.
    const bool attached = m_generalPurpose.Fake().Attach(m_generalPurpose, &CFpgaGeneralPurpose::OnWrite);
    VRX_ASSERT_AT(attached, "platform/zynq/zynq_lib/src/offline/CFpga_offline", __LINE__);
}

}  // namespace vrx_offline
