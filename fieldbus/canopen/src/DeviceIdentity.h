// The identity the drive shows an EtherCAT master, in one place: the slave
// information image, the identity object and the slave description take their
// vendor id, revision and product-family codes from here.
#pragma once

#include <cstdint>

namespace DeviceIdentity {

// "VRX7" in ASCII, high byte first.
inline constexpr std::uint32_t VENDOR_ID = 0x56525837;
// Major revision in the high, minor revision in the low 16 bits.
inline constexpr std::uint32_t REVISION_NUMBER = 0x0C020001;

// Product-family codes (bits 24 to 31 of the product code); their low four
// bits differ, and the central supply's low nibble marks a power supply.
inline constexpr std::uint8_t FAMILY_STANDARD = 0x01;
inline constexpr std::uint8_t FAMILY_ORVANE = 0x02;
inline constexpr std::uint8_t FAMILY_SLICE_DRIVE = 0x03;
inline constexpr std::uint8_t FAMILY_CENTRAL_SUPPLY = 0x04;

}  // namespace DeviceIdentity
