// Constant tables built once (at start or first use): divisor reciprocals (x / n as
// (x * multiplier) >> shift for n = 1..1024), the arctangent table of angle
// interpolation and the sine and cosine tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct SDivisorReciprocal
{
    std::uint32_t multiplier;
    std::uint16_t shift;
};

inline constexpr std::size_t kReciprocalCount = 1024;
inline constexpr std::size_t kArctangentCount = 33;
inline constexpr std::size_t kSineCount = 256;

// Record n - 1 belongs to divisor n: shift = 30 + ceil(log2 n),
// multiplier = floor(2^shift / n). A writable copy of the constant data.
std::array<SDivisorReciprocal, kReciprocalCount>& DivisorReciprocalTable();
// Entry i = round(atan(i / 8) * 32767.5 / pi), i = 0..32.
const std::array<std::int32_t, kArctangentCount>& ArctangentTable();
// Entry i = round(sin(2 pi i / 256) * 16383) and the same with cos.
const std::array<std::int32_t, kSineCount>& SineTable();
const std::array<std::int32_t, kSineCount>& CosineTable();
