// Fixed user/internal conversions of a few keyword groups, as pairs of free
// functions that the registering components bind into converter objects.
// Rounding is to the nearest integer, halves away from zero; results
// saturate at their type's bounds.
#pragma once

#include <cstdint>

// Feed rate of a motion task: thousandths of a percent from a 16-bit
// fraction (65535 is 100 %), in single precision.
std::uint32_t FeedRateToUser(std::uint16_t raw);
std::uint16_t FeedRateToInternal(std::uint32_t user);

// Motor angle in degrees from a 16-bit angle. To internal the angle wraps
// like the 16-bit register (360 degrees is 0).
std::int32_t MotorAngleToUser(std::uint16_t raw);
std::uint16_t MotorAngleToInternal(std::int32_t user);
double MotorAngleScale();

// A motor value read from the feedback memory.
std::int32_t FeedbackMemoryValueToUser(std::int32_t raw);
std::int32_t FeedbackMemoryValueToInternal(std::int32_t user);

// Analog voltage (AIN#, AOUT#) in thousandths of a volt; 26112 counts are 10 V.
std::int64_t AnalogVoltageToUser(std::int64_t raw);
std::int64_t AnalogVoltageToInternal(std::int16_t user);
double AnalogVoltageScale();

// Analog filter cut-off in Hz from the 16-bit filter register; the register
// value is at least 1.
std::int64_t AnalogCutoffToUser(std::uint16_t raw);
std::uint16_t AnalogCutoffToInternal(std::int64_t user);

// Fieldbus cycle time: microseconds and ticks of 62.5 us.
std::uint32_t MicrosecondsToTicks(std::uint32_t microseconds);
std::uint32_t TicksToMicroseconds(std::uint32_t ticks);
