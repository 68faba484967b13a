#include "CConvertAcceleration.h"

#include <algorithm>
#include <cstdint>

#include "AssertException.h"
#include "CUnits.h"
#include "CmdStatus.h"
#include "ConvertRounding.h"

namespace {

constexpr const char* SOURCE = "Convert/CConvertAcceleration";

// One internal unit in thousandths of a revolution per second squared.
constexpr double UNIT_THOUSANDTHS = 3.725290298461914;
constexpr double INVERSE_UNIT_THOUSANDTHS = 0.268435456;
// The inverse of one internal unit in revolutions per second squared.
constexpr double INVERSE_UNIT = 268.435456;
// The finer unit of the fast forms.
constexpr double FAST_UNIT = 0.059604644775390625;
constexpr double INVERSE_FAST_UNIT = 16.777216;

// How a mode relates user units to revolutions: either a factor on the unit
// (per revolution: 60 for rpm, p for mm, r for the user unit, ...) or a
// fixed scale that stands for itself (counts, rad).
enum class EFactorKind : std::uint8_t
{
    Invalid,
    Revolution,  // user = internal * unit * factor
    Counts,      // linear Counts/s^2
    Radians      // rotary rad/s^2
};

EFactorKind ModeFactor(const CUnits& units, double& factor)
{
    const double p = units.GetPitchMillimetres();
    const double r = units.GetUserRatio();
    factor = 0.0;
    if (units.GetAxisKind() == CUnits::AXIS_KIND_LINEAR) {
        switch (units.GetLinearAccelerationMode()) {
        case 0: return EFactorKind::Counts;
        case 1: factor = p; return EFactorKind::Revolution;
        case 2: factor = p * 1000.0; return EFactorKind::Revolution;
        case 3: factor = r; return EFactorKind::Revolution;
        default: return EFactorKind::Invalid;
        }
    }
    if (units.GetAxisKind() == CUnits::AXIS_KIND_ROTARY) {
        switch (units.GetRotaryAccelerationMode()) {
        case 0: factor = 60.0; return EFactorKind::Revolution;
        case 1: factor = 1.0; return EFactorKind::Revolution;
        case 2: factor = 360.0; return EFactorKind::Revolution;
        case 3: factor = r; return EFactorKind::Revolution;
        case 4: return EFactorKind::Radians;
        default: return EFactorKind::Invalid;
        }
    }
    return EFactorKind::Invalid;
}

// User thousandths per internal unit and internal units per user thousandth.
bool IntegerFactors(const CUnits& units, double& to_user, double& to_internal)
{
    double factor = 0.0;
    switch (ModeFactor(units, factor)) {
    case EFactorKind::Revolution:
        to_user = UNIT_THOUSANDTHS * factor;
        to_internal = INVERSE_UNIT_THOUSANDTHS / factor;
        return true;
    case EFactorKind::Counts:
        to_user = 16000000000.0;
        to_internal = 1.0 / 16000000000.0;
        return true;
    case EFactorKind::Radians:
        to_user = 23.406689268274555;
        to_internal = INVERSE_UNIT_THOUSANDTHS / ConvertRounding::TWO_PI;
        return true;
    case EFactorKind::Invalid:
        break;
    }
    return false;
}

std::uint64_t Magnitude(std::int64_t value)
{
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The constants of one scale of the double conversions, per kind of mode:
// user = internal x to_user (for the revolution modes to_user is the unit
// times the mode's factor); internal = user x multiplier / divisor (for the
// revolution modes: the inverse unit and the mode's factor).
struct SDoubleScale
{
    double revolution_unit;
    double revolution_inverse;
    double counts_to_user;
    double counts_multiplier;
    double counts_divisor;
    double radians_to_user;
    double radians_multiplier;
    double radians_divisor;
};

constexpr SDoubleScale STANDARD_SCALE{ACCELERATION_UNIT, INVERSE_UNIT, 16000000.0, 1.0 / 16000000.0, 1.0,
                                      0.023406689268274553, 1.0, 0.023406689268274553};
constexpr SDoubleScale FAST_SCALE{FAST_UNIT,           INVERSE_FAST_UNIT, 256000000.0, 1.0, 256000000.0,
                                  0.37450702829239285, INVERSE_FAST_UNIT, ConvertRounding::TWO_PI};

// User units per internal unit of the units' mode; false for an invalid mode.
bool UserScaleOf(const SDoubleScale& scale, const CUnits& units, double& to_user)
{
    double factor = 0.0;
    switch (ModeFactor(units, factor)) {
    case EFactorKind::Revolution: to_user = scale.revolution_unit * factor; return true;
    case EFactorKind::Counts: to_user = scale.counts_to_user; return true;
    case EFactorKind::Radians: to_user = scale.radians_to_user; return true;
    case EFactorKind::Invalid: break;
    }
    return false;
}

EStatus ScaledToUser(const SDoubleScale& scale, double internal, double* user, const CUnits& units)
{
    double to_user = 0.0;
    if (!UserScaleOf(scale, units, to_user)) {
        return CmdStatus::OutOfDataRange;
    }
    *user = internal * to_user;
    return STATUS_SUCCESS;
}

EStatus ScaledToInternal(const SDoubleScale& scale, double user, double* internal, const CUnits& units)
{
    double factor = 0.0;
    switch (ModeFactor(units, factor)) {
    case EFactorKind::Revolution: *internal = user * scale.revolution_inverse / factor; return STATUS_SUCCESS;
    case EFactorKind::Counts: *internal = user * scale.counts_multiplier / scale.counts_divisor; return STATUS_SUCCESS;
    case EFactorKind::Radians:
        *internal = user * scale.radians_multiplier / scale.radians_divisor;
        return STATUS_SUCCESS;
    case EFactorKind::Invalid: break;
    }
    return CmdStatus::OutOfDataRange;
}

}  // namespace

EStatus AccelerationToUser(std::uint32_t internal, std::uint64_t* user, const CUnits& units)
{
    double to_user = 0.0;
    double to_internal = 0.0;
    if (!IntegerFactors(units, to_user, to_internal)) {
        return CmdStatus::OutOfDataRange;
    }
    *user = ConvertRounding::RoundSingleToUInt64(static_cast<double>(internal) * to_user);
    return STATUS_SUCCESS;
}

EStatus AccelerationToInternal(std::uint64_t user, std::uint32_t* internal, const CUnits& units)
{
    double to_user = 0.0;
    double to_internal = 0.0;
    if (!IntegerFactors(units, to_user, to_internal)) {
        return CmdStatus::OutOfDataRange;
    }
    *internal = ConvertRounding::RoundSingleToUInt32(static_cast<double>(user) * to_internal);
    return STATUS_SUCCESS;
}

EStatus AccelerationToUserSigned(std::int32_t internal, std::int64_t* user, const CUnits& units)
{
    std::uint64_t magnitude = 0;
    const EStatus status = AccelerationToUser(static_cast<std::uint32_t>(Magnitude(internal)), &magnitude, units);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const auto bounded = static_cast<std::int64_t>(std::min<std::uint64_t>(magnitude, INT64_MAX));
    *user = internal < 0 ? -bounded : bounded;
    return STATUS_SUCCESS;
}

EStatus AccelerationToInternalSigned(std::int64_t user, std::int32_t* internal, const CUnits& units)
{
    std::uint32_t magnitude = 0;
    const EStatus status = AccelerationToInternal(Magnitude(user), &magnitude, units);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (user < 0) {
        *internal = magnitude >= 0x80000000U ? INT32_MIN : -static_cast<std::int32_t>(magnitude);
    } else {
        *internal = magnitude > static_cast<std::uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(magnitude);
    }
    return STATUS_SUCCESS;
}

EStatus AccelerationUserScale(double* scale, const CUnits& units)
{
    double to_user = 0.0;
    double to_internal = 0.0;
    VRX_ASSERT_AT(IntegerFactors(units, to_user, to_internal), SOURCE, __LINE__);
    *scale = to_user;
    return STATUS_SUCCESS;
}

EStatus AccelerationToUserDouble(double internal, double* user, const CUnits& units)
{
    return ScaledToUser(STANDARD_SCALE, internal, user, units);
}

EStatus AccelerationToInternalDouble(double user, double* internal, const CUnits& units)
{
    return ScaledToInternal(STANDARD_SCALE, user, internal, units);
}

EStatus FastAccelerationToUserDouble(double internal, double* user, const CUnits& units)
{
    return ScaledToUser(FAST_SCALE, internal, user, units);
}

EStatus FastAccelerationToInternalDouble(double user, double* internal, const CUnits& units)
{
    return ScaledToInternal(FAST_SCALE, user, internal, units);
}

EStatus FastAccelerationUserScale(double* scale, const CUnits& units)
{
    VRX_ASSERT_AT(UserScaleOf(FAST_SCALE, units, *scale), SOURCE, __LINE__);
    return STATUS_SUCCESS;
}

std::uint32_t ConvertRpmPerSecondToInternal(std::uint64_t user)
{
    return ConvertRounding::RoundSingleToUInt32(static_cast<double>(user) * (INVERSE_UNIT_THOUSANDTHS / 60.0));
}

void AccelerationLimitsFromRatio(double ratio, std::uint64_t& minimum, std::uint64_t& maximum)
{
    const double to_user = UNIT_THOUSANDTHS * ratio;
    minimum = ConvertRounding::RoundSingleToUInt64(1.0 * to_user);
    maximum = ConvertRounding::RoundSingleToUInt64(1073741824.0 * to_user);
}
