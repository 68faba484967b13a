// The EtherCAT module identifiers of the drive's safety-module variants, the
// same numbers in the enumeration data types, the ESI generator and the
// modular device profile. Bit 21 is set in M3, M6, M9 and M12.
#pragma once

#include <cstdint>

namespace Safety::SafetyModuleIdentifiers {

constexpr std::uint32_t M1 = 0x1110000;
constexpr std::uint32_t M2 = 0x110000;
constexpr std::uint32_t M3 = 0x210000;
constexpr std::uint32_t M4 = 0x110100;
constexpr std::uint32_t M5 = 0x1110100;
constexpr std::uint32_t M6 = 0x210100;
constexpr std::uint32_t M7 = 0x140000;
constexpr std::uint32_t M8 = 0x1140000;
constexpr std::uint32_t M9 = 0x240000;
constexpr std::uint32_t M10 = 0x140100;
constexpr std::uint32_t M11 = 0x1140100;
constexpr std::uint32_t M12 = 0x240100;

// The modules whose safety parameters are configured with the PC tool
// (Tunestage) instead of the SRA download, in the order of M1 to M12: bit 17
// (FS2) or bit 19 (FS3) in place of the SRA's bit 16 or 18.
constexpr std::uint32_t T1 = 0x1120000;
constexpr std::uint32_t T2 = 0x120000;
constexpr std::uint32_t T3 = 0x220000;
constexpr std::uint32_t T4 = 0x120100;
constexpr std::uint32_t T5 = 0x1120100;
constexpr std::uint32_t T6 = 0x220100;
constexpr std::uint32_t T7 = 0x1180000;
constexpr std::uint32_t T8 = 0x180000;
constexpr std::uint32_t T9 = 0x280000;
constexpr std::uint32_t T10 = 0x180100;
constexpr std::uint32_t T11 = 0x1180100;
constexpr std::uint32_t T12 = 0x280100;

// The bit that marks a module whose ESI description renames DT08nn to DT09nn.
constexpr std::uint32_t RENAME_BIT = 0x00200000;

}  // namespace Safety::SafetyModuleIdentifiers
