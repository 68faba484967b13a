// Addressing of the control-board FPGA: eight modules of 256 KiB; module index
// i holds the function blocks of instance i + 1.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t FPGA_MODULE_COUNT = 8;
inline constexpr std::uint32_t FPGA_MODULE_SIZE = 0x40000;

// Byte offset of module index 0 to 7 in the register space; any other index
// is a broken invariant.
std::uint32_t GetFpgaModuleOffset(std::uint16_t moduleIndex);
