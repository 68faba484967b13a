// The FPGA's digital-I/O block: one 32-bit configuration register per FPGA
// bit in the block's window, the sampled input word and the output word in
// the cyclic data area.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CFpgaModule;
class CFpgaCyclicDouble;

class CFpgaDigitalIO
{
public:
    // Register bit 7 of a channel: 1 output, 0 input.
    enum Direction : std::uint8_t
    {
        DIRECTION_INPUT = 0,
        DIRECTION_OUTPUT = 1,
    };

    static constexpr std::uint32_t CONFIG_REGISTER_START = 0x100;
    // Bits 16 to 20 of a configuration register: the pin's FPGA source.
    static constexpr std::uint32_t SOURCE_SHIFT = 16;
    static constexpr std::uint32_t SOURCE_FIELD = 0x1Fu << SOURCE_SHIFT;
    static constexpr std::uint16_t CYCLIC_INPUT_WORD = 8;
    static constexpr std::uint16_t CYCLIC_OUTPUT_WORD = 12;

    CFpgaDigitalIO(CFpgaModule& window, CFpgaCyclicDouble& cyclic) : m_window(&window), m_cyclic(&cyclic) {}

    // The configuration register of an FPGA bit (0 to 31).
    EStatus ReadConfig(std::uint8_t bit, std::uint32_t& value) const;
    EStatus WriteConfig(std::uint8_t bit, std::uint32_t value) const;
    // The pin selector: a masked write of the source field (0 to 31) of the
    // pin's configuration register; the other bits stay.
    EStatus WriteFpgaPinSelect(std::uint8_t pin, std::uint8_t source) const;
    // The sampled input states, bit b = FPGA bit b.
    std::uint32_t ReadInputs() const;
    // Clears bits of the output word.
    void ClearOutputs(std::uint32_t mask) const;

    CFpgaCyclicDouble& GetCyclic() const { return *m_cyclic; }

private:
    static std::uint32_t ConfigOffset(std::uint8_t bit) { return CONFIG_REGISTER_START + 4u * bit; }

    CFpgaModule* m_window;
    CFpgaCyclicDouble* m_cyclic;
};
