// Upper-case hexadecimal text without a formatting call: the dumps (flash
// sectors, the power board's flash, motor memory, the recorder) print large
// amounts of bytes, and one table of the 256 two-digit pairs writes each byte
// with one copy. The text equals what "%02X" and "%08X" print.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace HexText {

inline constexpr char kDigits[] = "0123456789ABCDEF";

// The two digits of every byte value, byte b at 2 * b.
inline constexpr std::array<char, 512> kPairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t value = 0; value < 256; ++value) {
        pairs[2 * value] = kDigits[value >> 4];
        pairs[2 * value + 1] = kDigits[value & 0xFU];
    }
    return pairs;
}();

// Two digits ("%02X"); returns the end of the text written (no NUL).
inline char* WriteByte(char* out, std::uint8_t byte)
{
    std::memcpy(out, &kPairs[2U * byte], 2);
    return out + 2;
}

// The bytes as 2 * count digits with nothing between them; returns the end.
inline char* WriteBytes(char* out, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        out = WriteByte(out, bytes[i]);
    }
    return out;
}

// Each byte led by the separator (" %02X" for a space); returns the end.
inline char* WriteBytesSeparated(char* out, const std::uint8_t* bytes, std::size_t count, char separator)
{
    for (std::size_t i = 0; i < count; ++i) {
        *out++ = separator;
        out = WriteByte(out, bytes[i]);
    }
    return out;
}

// Exactly eight digits ("%08X"); returns the end.
inline char* WriteU32(char* out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out = WriteByte(out, static_cast<std::uint8_t>(value >> shift));
    }
    return out;
}

// The digits of value without leading zeros ("%llX"), written backwards so
// that they end just before end; returns the first digit.
inline char* WriteValueBackwards(char* end, std::uint64_t value)
{
    char* p = end;
    while (value > 0xFFU) {
        p -= 2;
        std::memcpy(p, &kPairs[2U * (value & 0xFFU)], 2);
        value >>= 8;
    }
    if (value > 0xFU) {
        p -= 2;
        std::memcpy(p, &kPairs[2U * value], 2);
    } else {
        *--p = kDigits[value];
    }
    return p;
}

}  // namespace HexText
