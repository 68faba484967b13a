#include "CCompareArmSimulation.h"

#include "AssertException.h"
#include "CFpga.h"
#include "Compare/CCompareChannel.h"

namespace offline {

namespace {
constexpr const char* COMPARE_ARM_SIMULATION_SOURCE = "apps/offline/src/CCompareArmSimulation";
}  // namespace

CCompareArmSimulation::CCompareArmSimulation(CFpgaGeneralPurposeFake& fpga) : m_fpga(fpga)
{
    VRX_ASSERT_AT(m_fpga.Attach(*this, &CCompareArmSimulation::OnFpgaWrite), COMPARE_ARM_SIMULATION_SOURCE, __LINE__);
}

CCompareArmSimulation::~CCompareArmSimulation() { (void)m_fpga.Detach(this); }

void CCompareArmSimulation::OnFpgaWrite(CFpgaGeneralPurposeFake::WriteNotification notification)
{
    if (notification.type != CFpgaGeneralPurposeFake::WRITE_U32) {
        return;
    }
    using C = CCompareChannel;
    for (std::uint16_t channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const std::uint32_t window = GetFpgaModuleOffset(channel) + C::MODULE_OFFSET;
        const std::uint32_t first = window + C::REG_CONTROL;
        if (notification.address < first || notification.address >= first + 4U * C::SETPOINTS ||
            (notification.address - first) % 4U != 0) {
            continue;
        }
        const std::uint32_t bit = 1U << ((notification.address - first) / 4U);
        // What the firmware reads (the read bank); the state bits stay.
        const std::uint32_t status = m_fpga.Read32(window + C::REG_STATUS);
        const bool armed = (notification.value & C::CONTROL_ARM) != 0;
        m_fpga.SimWrite32(window + C::REG_STATUS, armed ? status | bit : status & ~bit);
        return;
    }
}

}  // namespace offline
