#include "Checksums.h"

std::uint16_t Fletcher16(const void* data, std::size_t length, std::uint16_t initial)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t sum1 = initial & 0xFFu;
    std::uint32_t sum2 = initial >> 8;
    for (std::size_t i = 0; i < length; ++i) {
        sum1 = (sum1 + bytes[i]) % 255;
        sum2 = (sum2 + sum1) % 255;
    }
    return static_cast<std::uint16_t>((sum2 << 8) | sum1);
}

void Crc16Update(SCrc16& crc, const void* data, std::uint16_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint16_t value = crc.value;
    for (std::uint16_t i = 0; i < length; ++i) {
        value = static_cast<std::uint16_t>((value << 8) ^ crc.table[((value >> 8) ^ bytes[i]) & 0xFFu]);
    }
    crc.value = value;
}
