// Acceleration conversions between internal units (16000000 / 2^32
// revolutions per second squared; the fast forms use 256000000 / 2^32) and
// user values in the acceleration mode of an axis' CUnits. Integer forms are
// in user thousandths: the product is reduced to single precision and rounded
// halves away from zero, saturating at the result type's bounds.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CUnits;

// One internal acceleration unit in revolutions per second squared.
inline constexpr double ACCELERATION_UNIT = 0.003725290298461914;

// 0, or 9 for a mode outside the tables.
EStatus AccelerationToUser(std::uint32_t internal, std::uint64_t* user, const CUnits& units);
EStatus AccelerationToInternal(std::uint64_t user, std::uint32_t* internal, const CUnits& units);

// Convert the magnitude and restore the sign.
EStatus AccelerationToUserSigned(std::int32_t internal, std::int64_t* user, const CUnits& units);
EStatus AccelerationToInternalSigned(std::int64_t user, std::int32_t* internal, const CUnits& units);

// User thousandths per internal unit. A mode outside the tables, or an axis
// kind other than rotary and linear, is a broken invariant (AssertException,
// "Convert/CConvertAcceleration").
EStatus AccelerationUserScale(double* scale, const CUnits& units);

// Plain user units, same internal unit.
EStatus AccelerationToUserDouble(double internal, double* user, const CUnits& units);
EStatus AccelerationToInternalDouble(double user, double* internal, const CUnits& units);

// Plain user units on the finer internal unit (256000000 / 2^32 rev/s^2).
EStatus FastAccelerationToUserDouble(double internal, double* user, const CUnits& units);
EStatus FastAccelerationToInternalDouble(double user, double* internal, const CUnits& units);
// Asserts like AccelerationUserScale.
EStatus FastAccelerationUserScale(double* scale, const CUnits& units);

// Rotary rpm/s (user thousandths) to internal units, for the axis' own use.
std::uint32_t ConvertRpmPerSecondToInternal(std::uint64_t user);

// User thousandths of internal 1 (minimum) and 2^30 (maximum) in the
// user-defined unit with ratio r.
void AccelerationLimitsFromRatio(double ratio, std::uint64_t& minimum, std::uint64_t& maximum);
