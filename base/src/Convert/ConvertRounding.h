// Rounding and narrowing helpers shared by the unit conversions. Every helper
// rounds halves away from zero and saturates at the bounds of its result type
// (NaN gives 0), which is what the drive's single- and double-precision
// conversion instructions do, so an out-of-range product never wraps.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ConvertRounding {

// Nearest integer, halves away from zero (std::round's rule).
inline double RoundHalfAway(double x) { return std::round(x); }

// Narrowing of an integral double with saturation at the type's bounds.

inline std::int64_t ToInt64Saturated(double x)
{
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (x < -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(x);
}

inline std::uint64_t ToUInt64Saturated(double x)
{
    if (std::isnan(x) || x <= 0.0) {
        return 0;
    }
    if (x >= 18446744073709551616.0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(x);
}

inline std::int32_t ToInt32Saturated(double x)
{
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (x <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(x);
}

inline std::uint32_t ToUInt32Saturated(double x)
{
    if (std::isnan(x) || x <= 0.0) {
        return 0;
    }
    if (x >= 4294967295.0) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(x);
}

// Round in double precision.
inline std::int64_t RoundToInt64(double x) { return ToInt64Saturated(RoundHalfAway(x)); }
inline std::int32_t RoundToInt32(double x) { return ToInt32Saturated(RoundHalfAway(x)); }
inline std::uint32_t RoundToUInt32(double x) { return ToUInt32Saturated(RoundHalfAway(x)); }

// Reduce a double-precision product to single precision, then round. This is
// the rule of the velocity and acceleration conversions (about seven
// significant digits).
inline double Single(double x) { return static_cast<double>(static_cast<float>(x)); }
inline std::int64_t RoundSingleToInt64(double x) { return ToInt64Saturated(RoundHalfAway(Single(x))); }
inline std::uint64_t RoundSingleToUInt64(double x) { return ToUInt64Saturated(RoundHalfAway(Single(x))); }
inline std::int32_t RoundSingleToInt32(double x) { return ToInt32Saturated(RoundHalfAway(Single(x))); }
inline std::uint32_t RoundSingleToUInt32(double x) { return ToUInt32Saturated(RoundHalfAway(Single(x))); }

// Truncation toward zero with saturation.
inline std::int64_t TruncToInt64(double x) { return ToInt64Saturated(std::trunc(x)); }
inline std::uint64_t TruncToUInt64(double x) { return ToUInt64Saturated(std::trunc(x)); }
inline std::int32_t TruncToInt32(double x) { return ToInt32Saturated(std::trunc(x)); }

inline constexpr double TWO_PI = 6.283185307179586;
inline constexpr double TWO_POW_32 = 4294967296.0;

}  // namespace ConvertRounding
