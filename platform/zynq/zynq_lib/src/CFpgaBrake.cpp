#include "CFpgaBrake.h"

#include "CFpgaCyclicDouble.h"
#include "HwInterfaceBits.h"

CFpgaBrake::CFpgaBrake(CFpgaControlModule& window, CFpgaCyclicDouble& cyclic, std::uint32_t first_mask,
                       std::uint32_t second_mask, const std::uint32_t& simulated_hardware_bits)
    : m_window(window),
      m_cyclic(cyclic),
      m_first_mask(first_mask),
      m_second_mask(second_mask),
      m_simulated_hardware_bits(simulated_hardware_bits)
{
    (void)m_value16;
    (void)m_value32;
    (void)m_constant;
}

void CFpgaBrake::GetStatus(bool& first, bool& second)
{
    std::uint32_t status = 0;
    if ((m_simulated_hardware_bits & SimulatedHardware::BRAKE) != 0) {
        status = m_second_mask;
        if ((m_simulated_status & 1u) != 0) {
            status |= m_first_mask;
        }
    } else {
        status = m_cyclic.Read16(STATUS_WORD_INDEX);
    }
    first = (status & m_first_mask) == 0;
    second = (status & m_second_mask) == 0;
}
