#include "ValueConversions.h"

#include <algorithm>

#include "CAnalogInput.h"
#include "ConvertRounding.h"
#include "CHwInterface.h"

namespace {

constexpr double FEEDBACK_VALUE_FACTOR = 0.2917378917378917;
constexpr double FEEDBACK_VALUE_OFFSET = 9960.0;
constexpr double CUTOFF_NUMERATOR = 6.25e9;
constexpr double CUTOFF_DENOMINATOR = 1647099.3291652855;
constexpr double TICK_MICROSECONDS = 1000000.0 / CHwInterface::SAMPLE_RATE_HZ;  // 62.5

std::uint16_t ToUInt16(std::int64_t value)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, UINT16_MAX));
}

}  // namespace

std::uint32_t FeedRateToUser(std::uint16_t raw)
{
    return ConvertRounding::RoundSingleToUInt32(raw * 100000.0 / 65535.0);
}

std::uint16_t FeedRateToInternal(std::uint32_t user)
{
    return ToUInt16(ConvertRounding::RoundSingleToInt64(user * 65535.0 / 100000.0));
}

std::int32_t MotorAngleToUser(std::uint16_t raw)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(raw) * 360 + 32768) / 65536);
}

std::uint16_t MotorAngleToInternal(std::int32_t user)
{
    return static_cast<std::uint16_t>((static_cast<std::int64_t>(user) * 65536) / 360);
}

double MotorAngleScale() { return 360.0 / 65536.0; }

std::int32_t FeedbackMemoryValueToUser(std::int32_t raw)
{
    return ConvertRounding::RoundToInt32((raw - FEEDBACK_VALUE_OFFSET) * FEEDBACK_VALUE_FACTOR);
}

std::int32_t FeedbackMemoryValueToInternal(std::int32_t user)
{
    return ConvertRounding::RoundToInt32(user / FEEDBACK_VALUE_FACTOR + FEEDBACK_VALUE_OFFSET);
}

std::int64_t AnalogVoltageToUser(std::int64_t raw)
{
    return ConvertRounding::RoundToInt64(static_cast<double>(raw) * 10000.0 / CAnalogInput::COUNTS_PER_10_VOLTS);
}

std::int64_t AnalogVoltageToInternal(std::int16_t user)
{
    return ConvertRounding::RoundToInt64(static_cast<double>(user) * CAnalogInput::COUNTS_PER_10_VOLTS / 10000.0);
}

double AnalogVoltageScale() { return 10000.0 / CAnalogInput::COUNTS_PER_10_VOLTS; }

std::int64_t AnalogCutoffToUser(std::uint16_t raw)
{
    return ConvertRounding::RoundToInt64(raw * CUTOFF_NUMERATOR / CUTOFF_DENOMINATOR);
}

std::uint16_t AnalogCutoffToInternal(std::int64_t user)
{
    const std::int64_t raw =
        ConvertRounding::RoundToInt64(static_cast<double>(user) * CUTOFF_DENOMINATOR / CUTOFF_NUMERATOR);
    return std::max<std::uint16_t>(ToUInt16(raw), 1);
}

std::uint32_t MicrosecondsToTicks(std::uint32_t microseconds)
{
    return ConvertRounding::RoundToUInt32(microseconds / TICK_MICROSECONDS);
}

std::uint32_t TicksToMicroseconds(std::uint32_t ticks)
{
    return ConvertRounding::RoundToUInt32(ticks * TICK_MICROSECONDS);
}
