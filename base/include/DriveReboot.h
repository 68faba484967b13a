// The drive's reboot keyword (DRV.REBOOT): its id and the two confirmation
// values it accepts; the drive core serves the keyword, the EtherCAT boot
// state writes it.
#pragma once

#include <cstdint>

namespace DriveReboot {
inline constexpr std::uint16_t ID = 332;
inline constexpr std::uint32_t GUARD_1 = 0x56525842;
inline constexpr std::uint32_t GUARD_2 = 0x56525852;
}  // namespace DriveReboot
