// Synchronisation of the CAN controller with the drive cycle: construction
// programs the FPGA's CAN synchronisation register.
#pragma once

#include <cstdint>

class CFpgaGeneralPurposeDouble;

class CFpgaSynchCan
{
public:
    static constexpr std::uint32_t REG_SYNCH = 0x3404;
    static constexpr std::uint32_t INITIAL_VALUE = 0x10000000;

    explicit CFpgaSynchCan(CFpgaGeneralPurposeDouble& fpga);
    CFpgaSynchCan(const CFpgaSynchCan&) = delete;
    CFpgaSynchCan& operator=(const CFpgaSynchCan&) = delete;

private:
    std::uint32_t m_value = INITIAL_VALUE;
    CFpgaGeneralPurposeDouble& m_fpga;
};
