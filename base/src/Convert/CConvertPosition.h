// Position conversions between internal counts (2^32 per revolution, signed
// 64-bit) and user thousandths in the position mode of an axis' CUnits.
// Computed in double precision, rounded halves away from zero.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CUnits;

// 0, or 9 for a mode outside the tables. A result that does not fit 64 bits
// is saturated and answered with 4 (above) or 6 (below).
EStatus PositionToUserUnits(std::int64_t internal, std::int64_t* user, const CUnits& units);
EStatus PositionToInternalUnits(std::int64_t user, std::int64_t* internal, const CUnits& units);

// User thousandths per count; 9 and a factor of 0 for a mode outside the tables.
EStatus PositionUserUnitScale(double* scale, const CUnits& units);

// Double forms in plain user units: the argument is truncated to 64 bits
// (user values after scaling by 1000) and converted with the integer forms.
EStatus PositionToUserDouble(double internal, double* user, const CUnits& units);
EStatus PositionToInternalDouble(double user, double* internal, const CUnits& units);

// Plus and minus 2^21 revolutions in thousandths of the user-defined unit
// with ratio r: round(r * 2097152000).
void PositionLimitsFromRatio(double ratio, std::int64_t& minimum, std::int64_t& maximum);
