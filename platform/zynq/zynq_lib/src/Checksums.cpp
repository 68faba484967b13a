#include "Checksums.h"

std::uint16_t Fletcher16(const void* data, std::size_t length, std::uint16_t initial)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (length == 0) {
        return initial;
    }
    std::uint32_t sum1 = initial & 0xFFu;
    std::uint32_t sum2 = initial >> 8;
    // The sums are reduced once per block instead of once per byte: 5802
    // bytes of 0xFF on top of sums of up to 255 still fit 32 bits, and the
    // result is the same as reducing after every byte.
    constexpr std::size_t kBlock = 5802;
    while (length > 0) {
        const std::size_t block = length < kBlock ? length : kBlock;
        for (std::size_t i = 0; i < block; ++i) {
            sum1 += bytes[i];
            sum2 += sum1;
        }
        sum1 %= 255;
        sum2 %= 255;
        bytes += block;
        length -= block;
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
