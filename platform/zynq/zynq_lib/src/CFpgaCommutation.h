// The FPGA commutation module of one power stage: the selected commutation
// table entry, the pole-pair count and the electrical angle. The angle offset
// goes through the hardware interface's commutation-offset write with the
// module's channel number.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CFpgaControlModule;

class CFpgaCommutation
{
public:
    static constexpr std::uint32_t REG_TABLE_INDEX = 0x6000;
    static constexpr std::uint32_t REG_POLE_PAIRS = 0x6004;
    static constexpr std::uint32_t REG_ANGLE = 0x600C;

    CFpgaCommutation(CFpgaControlModule& window, std::uint16_t channel) : m_window(window), m_channel(channel) {}

    std::uint16_t GetChannel() const { return m_channel; }
    EStatus WriteTableIndex(std::uint8_t index);
    EStatus WritePolePairs(std::uint8_t pole_pairs);
    std::uint16_t ReadAngle();

private:
    CFpgaControlModule& m_window;
    std::uint16_t m_channel;
};
