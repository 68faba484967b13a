// Velocity conversions between internal units (2^-32 revolution per 62.5 us,
// signed 32-bit) and user thousandths in the velocity mode of an axis' CUnits.
// The product is formed in double precision, reduced to single precision and
// rounded halves away from zero; results saturate at their type's bounds.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CUnits;

// 0, or 9 for a mode outside the tables.
EStatus ConvertVelocityToUser(std::int32_t internal, std::int64_t* user, const CUnits& units);
EStatus ConvertVelocityToInternal(std::int64_t user, std::int32_t* internal, const CUnits& units);

// Internal units per user thousandth of the mode in force; 0 for a mode
// outside the tables.
double GetVelocityScaleFactor(const CUnits& units);

// User thousandths per internal unit; 9 and a factor of 0 for a mode outside
// the tables. The double form is the same in plain user units (factor / 1000).
EStatus VelocityUserScale(double* scale, const CUnits& units);
EStatus VelocityUserScaleDouble(double* scale, const CUnits& units);

// Double forms in plain user units. To user: the internal value is clamped to
// 32 bits and rounded to an integer first. To internal: user * 1000 is
// truncated to 64 bits; the internal integer comes back as a double.
EStatus ConvertVelocityToUserDouble(double internal, double* user, const CUnits& units);
EStatus ConvertVelocityToInternalDouble(double user, double* internal, const CUnits& units);

// Plus and minus 500 revolutions per second in thousandths of the
// user-defined unit with ratio r, computed in single precision.
void VelocityLimitsFromRatio(double ratio, std::int64_t& minimum, std::int64_t& maximum);
