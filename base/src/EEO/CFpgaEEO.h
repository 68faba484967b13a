// The register window of one emulated-encoder engine: control (mode code,
// direction, Z mode, enable), lines per revolution, pulse-width code, the Z
// offset or position and the initial position.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CFpgaModule;

class CFpgaEEO
{
public:
    static constexpr std::uint32_t REG_CONTROL = 0x00;
    static constexpr std::uint32_t REG_LINES = 0x04;
    static constexpr std::uint32_t REG_PULSE_WIDTH = 0x08;
    static constexpr std::uint32_t REG_Z_LOW = 0x10;
    static constexpr std::uint32_t REG_Z_HIGH = 0x14;
    static constexpr std::uint32_t REG_INITIAL_POSITION = 0x18;
    static constexpr std::uint32_t CONTROL_ENABLE = 0x40;

    explicit CFpgaEEO(CFpgaModule& window) : m_window(window) {}

    EStatus Write(std::uint32_t offset, std::uint32_t value);
    // Changes only the bits of the mask.
    EStatus Modify(std::uint32_t offset, std::uint32_t mask, std::uint32_t value);
    // Two 32-bit words, low first.
    EStatus Write64(std::uint32_t offset, std::uint64_t value);

private:
    CFpgaModule& m_window;
};
