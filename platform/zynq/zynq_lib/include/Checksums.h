// Checksums of stored records: Fletcher-16 and the table-driven CRC-16 step.
// The CRC-32 has its own class (CCrc32).
#pragma once

#include <cstddef>
#include <cstdint>

// Fletcher-16 with both sums modulo 255, started from the initial value
// (low byte sum1, high byte sum2); returns sum2 * 256 + sum1.
std::uint16_t Fletcher16(const void* data, std::size_t length, std::uint16_t initial = 0);

// A CRC-16 register kept behind the caller's table of 256 entries.
struct SCrc16
{
    std::uint16_t table[256];
    std::uint16_t value;
};
// Adds the bytes to the running value, most significant bit first.
void Crc16Update(SCrc16& crc, const void* data, std::uint16_t length);
