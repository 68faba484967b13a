#include "ConstantTables.h"

#include <cmath>
#include <numbers>

namespace {

constexpr std::array<SDivisorReciprocal, kReciprocalCount> MakeReciprocals()
{
    std::array<SDivisorReciprocal, kReciprocalCount> table{};
    for (std::uint32_t n = 1; n <= kReciprocalCount; ++n) {
        std::uint16_t ceil_log2 = 0;
        while ((std::uint32_t{1} << ceil_log2) < n) {
            ++ceil_log2;
        }
        const auto shift = static_cast<std::uint16_t>(30 + ceil_log2);
        table[n - 1] = {static_cast<std::uint32_t>((std::uint64_t{1} << shift) / n), shift};
    }
    return table;
}

constexpr std::array<SDivisorReciprocal, kReciprocalCount> kReciprocalConstants = MakeReciprocals();
static_assert(kReciprocalConstants[0].multiplier == (1u << 30) && kReciprocalConstants[0].shift == 30);
static_assert(kReciprocalConstants[2].multiplier == 0x55555555u && kReciprocalConstants[2].shift == 32);
static_assert(kReciprocalConstants[1023].multiplier == (1u << 30) && kReciprocalConstants[1023].shift == 40);

std::int32_t RoundHalfAway(double value)
{
    return static_cast<std::int32_t>(std::lround(value));
}

std::array<std::int32_t, kArctangentCount> MakeArctangent()
{
    std::array<std::int32_t, kArctangentCount> table{};
    for (std::size_t i = 0; i < kArctangentCount; ++i) {
        table[i] = RoundHalfAway(std::atan(static_cast<double>(i) / 8.0) * 10430.219195527361);
    }
    return table;
}

template <typename Function>
std::array<std::int32_t, kSineCount> MakePeriodic(Function function)
{
    std::array<std::int32_t, kSineCount> table{};
    for (std::size_t i = 0; i < kSineCount; ++i) {
        table[i] = RoundHalfAway(function(2.0 * std::numbers::pi * static_cast<double>(i) / 256.0) * 16383.0);
    }
    return table;
}

// Constant-initialised: the copy is in place before any code runs.
std::array<SDivisorReciprocal, kReciprocalCount> g_reciprocals = kReciprocalConstants;

}  // namespace

std::array<SDivisorReciprocal, kReciprocalCount>& DivisorReciprocalTable()
{
    return g_reciprocals;
}

const std::array<std::int32_t, kArctangentCount>& ArctangentTable()
{
    static const std::array<std::int32_t, kArctangentCount> table = MakeArctangent();
    return table;
}

const std::array<std::int32_t, kSineCount>& SineTable()
{
    static const std::array<std::int32_t, kSineCount> table =
        MakePeriodic([](double x) { return std::sin(x); });
    return table;
}

const std::array<std::int32_t, kSineCount>& CosineTable()
{
    static const std::array<std::int32_t, kSineCount> table =
        MakePeriodic([](double x) { return std::cos(x); });
    return table;
}
