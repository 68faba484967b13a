#include "CConvertVelocity.h"

#include <algorithm>
#include <cmath>

#include "CUnits.h"
#include "CmdStatus.h"
#include "ConvertRounding.h"

namespace {

// One internal unit in thousandths of a revolution per second.
constexpr double CONVERT_VELOCITY_UNIT = 0.003725290298461914;
// Thousandths of a revolution per second in internal units (1 / UNIT).
constexpr double CONVERT_VELOCITY_INVERSE_UNIT = 268.435456;

// User thousandths per internal unit; false for a mode outside the tables.
bool ToUserFactor(const CUnits& units, double& factor)
{
    const double p = units.GetPitchMillimetres();
    const double r = units.GetUserRatio();
    if (units.GetAxisKind() == CUnits::AXIS_KIND_LINEAR) {
        switch (units.GetLinearVelocityMode()) {
        case 0: factor = 16000000.0; return true;
        case 1: factor = CONVERT_VELOCITY_UNIT * p; return true;
        case 2: factor = CONVERT_VELOCITY_UNIT * p * 1000.0; return true;
        case 3: factor = CONVERT_VELOCITY_UNIT * r; return true;
        default: return false;
        }
    }
    if (units.GetAxisKind() == CUnits::AXIS_KIND_ROTARY) {
        switch (units.GetRotaryVelocityMode()) {
        case 0: factor = CONVERT_VELOCITY_UNIT * 60.0; return true;
        case 1: factor = CONVERT_VELOCITY_UNIT; return true;
        case 2: factor = CONVERT_VELOCITY_UNIT * 360.0; return true;
        case 3: factor = CONVERT_VELOCITY_UNIT * r; return true;
        case 4: factor = 0.023406689268274553; return true;
        default: return false;
        }
    }
    return false;
}

// Internal units per user thousandth; false for a mode outside the tables.
bool ToInternalFactor(const CUnits& units, double& factor)
{
    const double p = units.GetPitchMillimetres();
    const double r = units.GetUserRatio();
    if (units.GetAxisKind() == CUnits::AXIS_KIND_LINEAR) {
        switch (units.GetLinearVelocityMode()) {
        case 0: factor = 1.0 / 16000000.0; return true;
        case 1: factor = CONVERT_VELOCITY_INVERSE_UNIT / p; return true;
        case 2: factor = 0.268435456 / p; return true;
        case 3: factor = ConvertRounding::TWO_POW_32 / (r * 16000000.0); return true;
        default: return false;
        }
    }
    if (units.GetAxisKind() == CUnits::AXIS_KIND_ROTARY) {
        switch (units.GetRotaryVelocityMode()) {
        case 0: factor = 4.473924266666667; return true;
        case 1: factor = CONVERT_VELOCITY_INVERSE_UNIT; return true;
        case 2: factor = 0.7456540444444445; return true;
        case 3: factor = ConvertRounding::TWO_POW_32 / (r * 16000000.0); return true;
        case 4: factor = 42.72282972352698; return true;
        default: return false;
        }
    }
    return false;
}

}  // namespace

EStatus ConvertVelocityToUser(std::int32_t internal, std::int64_t* user, const CUnits& units)
{
    double factor = 0.0;
    if (!ToUserFactor(units, factor)) {
        return CmdStatus::OutOfDataRange;
    }
    *user = ConvertRounding::RoundSingleToInt64(static_cast<double>(internal) * factor);
    return STATUS_SUCCESS;
}

EStatus ConvertVelocityToInternal(std::int64_t user, std::int32_t* internal, const CUnits& units)
{
    double factor = 0.0;
    if (!ToInternalFactor(units, factor)) {
        return CmdStatus::OutOfDataRange;
    }
    *internal = ConvertRounding::RoundSingleToInt32(static_cast<double>(user) * factor);
    return STATUS_SUCCESS;
}

double GetVelocityScaleFactor(const CUnits& units)
{
    double factor = 0.0;
    return ToInternalFactor(units, factor) ? factor : 0.0;
}

EStatus VelocityUserScale(double* scale, const CUnits& units)
{
    double factor = 0.0;
    if (!ToUserFactor(units, factor)) {
        *scale = 0.0;
        return CmdStatus::OutOfDataRange;
    }
    *scale = factor;
    return STATUS_SUCCESS;
}

EStatus VelocityUserScaleDouble(double* scale, const CUnits& units)
{
    const EStatus status = VelocityUserScale(scale, units);
    *scale /= 1000.0;
    return status;
}

EStatus ConvertVelocityToUserDouble(double internal, double* user, const CUnits& units)
{
    // Clamp to the 32-bit range, then round to the nearest integer.
    double clamped = std::isnan(internal) ? 0.0 : std::clamp(internal, -2147483648.0, 2147483647.0);
    const auto counts = static_cast<std::int32_t>(ConvertRounding::RoundHalfAway(clamped));
    std::int64_t thousandths = 0;
    const EStatus status = ConvertVelocityToUser(counts, &thousandths, units);
    if (status == STATUS_SUCCESS) {
        *user = static_cast<double>(thousandths) / 1000.0;
    }
    return status;
}

EStatus ConvertVelocityToInternalDouble(double user, double* internal, const CUnits& units)
{
    std::int32_t counts = 0;
    const EStatus status = ConvertVelocityToInternal(ConvertRounding::TruncToInt64(user * 1000.0), &counts, units);
    if (status == STATUS_SUCCESS) {
        *internal = static_cast<double>(counts);
    }
    return status;
}

void VelocityLimitsFromRatio(double ratio, std::int64_t& minimum, std::int64_t& maximum)
{
    const float product = static_cast<float>(ratio) * 500000.0F;
    const std::int64_t max =
        std::max(ConvertRounding::ToInt64Saturated(std::round(static_cast<double>(product))), -INT64_MAX);
    maximum = max;
    minimum = -max;
}
