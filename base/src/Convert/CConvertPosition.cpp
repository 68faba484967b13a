#include "CConvertPosition.h"

#include <algorithm>

#include "CUnits.h"
#include "CmdStatus.h"
#include "ConvertRounding.h"

namespace {

constexpr double COUNTS_TO_THOUSANDTHS_REV = 2.3283064365386963e-7;  // 1000 / 2^32
constexpr double THOUSANDTHS_REV_TO_COUNTS = 4294967.296;           // 2^32 / 1000
constexpr double COUNTS_TO_MILLIRAD = 1.4629180792671595e-6;
constexpr double MILLIRAD_TO_COUNTS = 683565.2755764317;
constexpr double COUNTS_TO_MILLIDEG = 8.381903171539307e-5;
constexpr double DEG_TO_COUNTS = 11930464.711111112;
constexpr double COUNTS_TO_MILLI16BIT = 0.0152587890625;  // 1000 / 65536
constexpr double MILLI16BIT_TO_COUNTS = 65.536;

// The position mode in force, or false for an axis kind without one.
bool ActiveMode(const CUnits& units, bool& linear, std::uint8_t& mode)
{
    const std::uint8_t kind = units.GetAxisKind();
    if (kind == CUnits::AXIS_KIND_LINEAR) {
        linear = true;
        mode = units.GetLinearPositionMode();
        return true;
    }
    if (kind == CUnits::AXIS_KIND_ROTARY) {
        linear = false;
        mode = units.GetRotaryPositionMode();
        return true;
    }
    return false;
}

// Stores the rounded double and reports a result that had to be saturated.
EStatus StoreRounded(double value, std::int64_t* result)
{
    const double rounded = ConvertRounding::RoundHalfAway(value);
    *result = ConvertRounding::ToInt64Saturated(rounded);
    if (rounded >= 9223372036854775808.0) {
        return CmdStatus::AboveMaximum;
    }
    if (rounded < -9223372036854775808.0) {
        return CmdStatus::BelowMinimum;
    }
    return STATUS_SUCCESS;
}

}  // namespace

EStatus PositionUserUnitScale(double* scale, const CUnits& units)
{
    bool linear = false;
    std::uint8_t mode = 0;
    *scale = 0.0;
    if (!ActiveMode(units, linear, mode)) {
        return CmdStatus::OutOfDataRange;
    }
    const double p = units.GetPitchMillimetres();
    switch (mode) {
    case 0:
        *scale = 1000.0;
        break;
    case 1:
        *scale = linear ? COUNTS_TO_THOUSANDTHS_REV * p : COUNTS_TO_MILLIRAD;
        break;
    case 2:
        *scale = linear ? COUNTS_TO_THOUSANDTHS_REV * p * 1000.0 : COUNTS_TO_MILLIDEG;
        break;
    case 3:
        *scale = COUNTS_TO_THOUSANDTHS_REV * units.GetUserRatio();
        break;
    case 4:
        *scale = COUNTS_TO_MILLI16BIT;
        break;
    default:
        return CmdStatus::OutOfDataRange;
    }
    return STATUS_SUCCESS;
}

EStatus PositionToUserUnits(std::int64_t internal, std::int64_t* user, const CUnits& units)
{
    bool linear = false;
    std::uint8_t mode = 0;
    if (!ActiveMode(units, linear, mode)) {
        return CmdStatus::OutOfDataRange;
    }
    if (mode == 0) {
        // Counts: exact, in thousandths of a count.
        std::int64_t product = 0;
        if (__builtin_mul_overflow(internal, std::int64_t{1000}, &product)) {
            *user = internal > 0 ? INT64_MAX : INT64_MIN;
            return internal > 0 ? CmdStatus::AboveMaximum
                                : CmdStatus::BelowMinimum;
        }
        *user = product;
        return STATUS_SUCCESS;
    }
    double scale = 0.0;
    const EStatus status = PositionUserUnitScale(&scale, units);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return StoreRounded(static_cast<double>(internal) * scale, user);
}

EStatus PositionToInternalUnits(std::int64_t user, std::int64_t* internal, const CUnits& units)
{
    bool linear = false;
    std::uint8_t mode = 0;
    if (!ActiveMode(units, linear, mode)) {
        return CmdStatus::OutOfDataRange;
    }
    const double x = static_cast<double>(user);
    const double p = units.GetPitchMillimetres();
    double value = 0.0;
    switch (mode) {
    case 0:
        value = x / 1000.0;
        break;
    case 1:
        value = linear ? x / p * THOUSANDTHS_REV_TO_COUNTS : x * MILLIRAD_TO_COUNTS;
        break;
    case 2:
        value = linear ? x / (p * 1000.0) * THOUSANDTHS_REV_TO_COUNTS : x / 1000.0 * DEG_TO_COUNTS;
        break;
    case 3:
        value = x / units.GetUserRatio() * THOUSANDTHS_REV_TO_COUNTS;
        break;
    case 4:
        value = x * MILLI16BIT_TO_COUNTS;
        break;
    default:
        return CmdStatus::OutOfDataRange;
    }
    return StoreRounded(value, internal);
}

EStatus PositionToUserDouble(double internal, double* user, const CUnits& units)
{
    std::int64_t thousandths = 0;
    const EStatus status = PositionToUserUnits(ConvertRounding::TruncToInt64(internal), &thousandths, units);
    if (status == STATUS_SUCCESS) {
        *user = static_cast<double>(thousandths) / 1000.0;
    }
    return status;
}

EStatus PositionToInternalDouble(double user, double* internal, const CUnits& units)
{
    std::int64_t counts = 0;
    const EStatus status = PositionToInternalUnits(ConvertRounding::TruncToInt64(user * 1000.0), &counts, units);
    if (status == STATUS_SUCCESS) {
        *internal = static_cast<double>(counts);
    }
    return status;
}

void PositionLimitsFromRatio(double ratio, std::int64_t& minimum, std::int64_t& maximum)
{
    // The ratio is never negative; the clamp only keeps the negation defined.
    const std::int64_t max = std::max(ConvertRounding::RoundToInt64(ratio * 2097152000.0), -INT64_MAX);
    maximum = max;
    minimum = -max;
}
