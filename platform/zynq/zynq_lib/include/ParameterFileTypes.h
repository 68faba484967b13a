// Type codes of the records of a binary parameter file. The hardware
// descriptions, their text parser and the non-volatile parameter files share
// them.
#pragma once

#include <cstdint>

namespace ParamType {
inline constexpr std::uint8_t String = 0;
inline constexpr std::uint8_t MacAddress = 1;
inline constexpr std::uint8_t S8 = 2;
inline constexpr std::uint8_t S16 = 3;
inline constexpr std::uint8_t S32 = 4;
inline constexpr std::uint8_t S64 = 5;
inline constexpr std::uint8_t U8 = 6;
inline constexpr std::uint8_t U16 = 7;
inline constexpr std::uint8_t U32 = 8;
inline constexpr std::uint8_t U64 = 9;
inline constexpr std::uint8_t FixShift = 10;
inline constexpr std::uint8_t Float = 11;
inline constexpr std::uint8_t Double = 12;
// Codes above this one are not types of the format.
inline constexpr std::uint8_t Last = Double;

// The size in bytes of one element of each type, by code; a string's
// element is one character (its texts end in a NUL each).
inline constexpr std::uint8_t ELEMENT_SIZES[Last + 1] = {1, 6, 1, 2, 4, 8, 1, 2, 4, 8, 6, 4, 8};

// The element size of a type; 0 for a code that is no type of the format.
constexpr std::uint8_t ElementSize(std::uint8_t type)
{
    return type <= Last ? ELEMENT_SIZES[type] : 0;
}
}  // namespace ParamType
