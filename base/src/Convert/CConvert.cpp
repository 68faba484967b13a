#include "CConvert.h"

#include <algorithm>
#include <limits>
#include <numbers>

#include "AssertException.h"
#include "CCommandLimits.h"
#include "CConvertAcceleration.h"
#include "CConvertPosition.h"
#include "CConvertVelocity.h"
#include "CHwInterface.h"
#include "CUnits.h"
#include "ConvertRounding.h"
#include "IConvertFactory.h"

namespace {

constexpr const char* CONVERT_SOURCE = "Convert/CConvert";

using ConvertRounding::RoundToInt32;
using ConvertRounding::TWO_PI;
using ConvertRounding::TWO_POW_32;

constexpr double CONVERT_SAMPLE_RATE = CHwInterface::SAMPLE_RATE_HZ;
constexpr double VELOCITY_FACTOR = CONVERT_SAMPLE_RATE * TWO_PI;                            // 100530.96491487337
constexpr double ACCELERATION_FACTOR = CONVERT_SAMPLE_RATE * CONVERT_SAMPLE_RATE * TWO_PI;  // 1608495438.637974
constexpr double CONVERT_COMMAND_COUNTS = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
constexpr double CONVERT_FEEDBACK_COUNTS = CHwInterface::CURRENT_FEEDBACK_FULL_SCALE;
constexpr double PEAK_COUNTS_PER_SECOND = CONVERT_COMMAND_COUNTS * CONVERT_SAMPLE_RATE;

struct SAxisTable
{
    CConvert::SAxisDriveData data;
    std::array<std::shared_ptr<CConvertCommandData>, CConvert::KIND_COUNT> converters;
    std::shared_ptr<CCommandLimits> current_limits;
    std::shared_ptr<CCommandLimits> current_limits_double;
};

struct SState
{
    IConvertFactory* factory = nullptr;
    std::array<SAxisTable, CConvert::AXIS_COUNT> axes;
    std::shared_ptr<CCommandLimits> int64_limits;
    std::shared_ptr<CCommandLimits> double_limits;
    std::shared_ptr<CCommandLimits> int32_limits;
    std::shared_ptr<CCommandLimits> int16_limits;
    std::shared_ptr<CCommandLimits> int8_limits;
};

SState& State()
{
    static SState state;
    return state;
}

SAxisTable& Axis(CId axis)
{
    VRX_ASSERT_AT(axis.Get() <= CConvert::AXIS_COUNT, CONVERT_SOURCE, __LINE__);
    return State().axes[axis.GetIndex().Get()];
}

double Peak(CId axis) { return Axis(axis).data.peak_current; }
double PeakCountsPerAmp(CId axis) { return Axis(axis).data.peak_counts_per_amp; }

}  // namespace

void CConvert::SetPeakCurrent(CId axis, double peak_current)
{
    SAxisDriveData& data = Axis(axis).data;
    // A drive without a current rating keeps the conversions of 0 A instead
    // of dividing by zero.
    if (!(peak_current > 0.0)) {
        data.peak_current = 0.0;
        data.peak_current_milliamps = 0;
        data.peak_counts_per_amp = 0.0;
        data.current_limit = 0;
        return;
    }
    const double milliamps = peak_current * 1000.0;
    data.peak_current = peak_current;
    data.peak_current_milliamps = RoundToInt32(milliamps);
    data.peak_counts_per_amp = static_cast<double>(RoundToInt32(CONVERT_COMMAND_COUNTS / peak_current));
    data.current_limit = RoundToInt32(static_cast<double>(data.peak_current_milliamps) * CONVERT_COMMAND_COUNTS / milliamps);
}

const CConvert::SAxisDriveData& CConvert::GetDriveData(CId axis) { return Axis(axis).data; }

void CConvert::SetFactory(IConvertFactory* factory) { State().factory = factory; }

void CConvert::SetupLimits()
{
    SState& state = State();
    IConvertFactory* factory = state.factory;
    if (factory == nullptr) {
        return;
    }
    for (SAxisTable& axis : state.axes) {
        const std::int32_t limit = axis.data.current_limit;
        axis.current_limits = factory->MakeLimitsInt32(-limit, limit);
        axis.current_limits_double = factory->MakeLimitsDouble(-static_cast<double>(limit), limit);
    }
    state.int64_limits = factory->MakeLimitsInt64(-std::numeric_limits<std::int64_t>::max(),
                                                  std::numeric_limits<std::int64_t>::max());
    state.double_limits = factory->MakeLimitsDouble(-DOUBLE_LIMITS_FULL_RANGE, DOUBLE_LIMITS_FULL_RANGE);
    state.int32_limits = factory->MakeLimitsInt32(std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max());
    state.int16_limits = factory->MakeLimitsInt16(-32768, 32767);
    state.int8_limits = factory->MakeLimitsInt8(-128, 127);
}

void CConvert::Setup(CUnits& units, CId axis)
{
    SAxisTable& table = Axis(axis);
    table.data.units = &units;
    for (auto& converter : table.converters) {
        converter.reset();
    }
    IConvertFactory* factory = State().factory;
    if (factory == nullptr) {
        return;
    }
    auto& c = table.converters;
    CUnits* u = &units;
    c[KIND_CURRENT_AMPS] =
        factory->MakeWithIdDouble(KIND_CURRENT_AMPS, axis, &CurrentAmpsToInternal, &CurrentAmpsToUser, nullptr);
    c[KIND_CURRENT_12924_AMPS] = factory->MakeWithIdDouble(KIND_CURRENT_12924_AMPS, axis, &Current12924AmpsToInternal,
                                                           &Current12924AmpsToUser, nullptr);
    c[KIND_ACCELERATION_DOUBLE] = factory->MakeUnitsDouble(KIND_ACCELERATION_DOUBLE, u, &AccelerationToInternalDouble,
                                                           &AccelerationToUserDouble, nullptr);
    c[KIND_CURRENT_12924_MILLIAMPS] =
        factory->MakeWithIdInt(KIND_CURRENT_12924_MILLIAMPS, axis, &Current12924MilliAmpsToInternal,
                               &Current12924MilliAmpsToUser, &Current12924MilliAmpsScale);
    c[KIND_CURRENT_RMS_MILLIAMPS] = factory->MakeWithIdInt(KIND_CURRENT_RMS_MILLIAMPS, axis, &CurrentRmsMilliAmpsToInternal,
                                                           &CurrentRmsMilliAmpsToUser, &CurrentRmsMilliAmpsScale);
    c[KIND_CURRENT_PER_VELOCITY] = factory->MakeWithIdDouble(KIND_CURRENT_PER_VELOCITY, axis, &CurrentPerVelocityToInternal,
                                                             &CurrentPerVelocityToUser, nullptr);
    c[KIND_CURRENT_PER_SECOND] = factory->MakeWithIdDouble(KIND_CURRENT_PER_SECOND, axis, &CurrentPerSecondToInternal,
                                                           &CurrentPerSecondToUser, nullptr);
    c[KIND_ACCELERATION_PER_CURRENT] = factory->MakeWithIdDouble(
        KIND_ACCELERATION_PER_CURRENT, axis, &AccelerationPerCurrentToInternal, &AccelerationPerCurrentToUser, nullptr);
    c[KIND_CURRENT_GAIN] =
        factory->MakeWithIdDouble(KIND_CURRENT_GAIN, axis, &CurrentGainToInternal, &CurrentGainToUser, nullptr);
    c[KIND_CURRENT_GAIN_PER_SAMPLE] = factory->MakeWithIdDouble(
        KIND_CURRENT_GAIN_PER_SAMPLE, axis, &CurrentGainPerSampleToInternal, &CurrentGainPerSampleToUser, nullptr);
    c[KIND_ACCELERATION] =
        factory->MakeUnitsUInt64UInt32(KIND_ACCELERATION, u, &AccelerationToInternal, &AccelerationToUser, nullptr);
    c[KIND_POSITION] = factory->MakeUnitsInt64Int64(KIND_POSITION, u, &PositionToInternalUnits, &PositionToUserUnits,
                                                    &PositionUserUnitScale);
    c[KIND_POSITION_DOUBLE] =
        factory->MakeUnitsDouble(KIND_POSITION_DOUBLE, u, &PositionToInternalDouble, &PositionToUserDouble, nullptr);
    c[KIND_VELOCITY] = factory->MakeUnitsInt64Int32(KIND_VELOCITY, u, &ConvertVelocityToInternal, &ConvertVelocityToUser,
                                                    &VelocityUserScale);
    c[KIND_VELOCITY_DOUBLE] = factory->MakeUnitsDouble(KIND_VELOCITY_DOUBLE, u, &ConvertVelocityToInternalDouble,
                                                       &ConvertVelocityToUserDouble, &VelocityUserScaleDouble);
    c[KIND_ACCELERATION_SIGNED] = factory->MakeUnitsInt64Int32(KIND_ACCELERATION_SIGNED, u, &AccelerationToInternalSigned,
                                                               &AccelerationToUserSigned, &AccelerationUserScale);
    c[KIND_FAST_ACCELERATION_DOUBLE] =
        factory->MakeUnitsDouble(KIND_FAST_ACCELERATION_DOUBLE, u, &FastAccelerationToInternalDouble,
                                 &FastAccelerationToUserDouble, &FastAccelerationUserScale);
    c[KIND_CURRENT_MILLIAMPS] = factory->MakeWithIdInt(KIND_CURRENT_MILLIAMPS, axis, &ConvertCurrentToInternal,
                                                       &ConvertCurrentToUser, &ConvertCurrentScale);
    c[KIND_CURRENT_PEAK_SCALED_AMPS] =
        factory->MakeWithIdDouble(KIND_CURRENT_PEAK_SCALED_AMPS, axis, &CurrentPeakScaledToInternal,
                                  &CurrentPeakScaledToUser, &CurrentPeakScaledScale);
}

void CConvert::Release()
{
    for (SAxisTable& axis : State().axes) {
        for (auto& converter : axis.converters) {
            converter.reset();
        }
    }
}

std::shared_ptr<CConvertCommandData> CConvert::GetConverter(EKind kind, CId axis)
{
    VRX_ASSERT_AT(kind < KIND_COUNT, CONVERT_SOURCE, __LINE__);
    return Axis(axis).converters[kind];
}

const std::shared_ptr<CConvertCommandData>* CConvert::GetConverterSlot(EKind kind, CId axis)
{
    VRX_ASSERT_AT(kind < KIND_COUNT, CONVERT_SOURCE, __LINE__);
    return &Axis(axis).converters[kind];
}

std::shared_ptr<CCommandLimits> CConvert::GetCurrentLimits(CId axis) { return Axis(axis).current_limits; }
std::shared_ptr<CCommandLimits> CConvert::GetCurrentLimitsDouble(CId axis) { return Axis(axis).current_limits_double; }
std::shared_ptr<CCommandLimits> CConvert::GetInt64Limits() { return State().int64_limits; }
std::shared_ptr<CCommandLimits> CConvert::GetDoubleLimits() { return State().double_limits; }
std::shared_ptr<CCommandLimits> CConvert::GetInt32Limits() { return State().int32_limits; }
std::shared_ptr<CCommandLimits> CConvert::GetInt16Limits() { return State().int16_limits; }
std::shared_ptr<CCommandLimits> CConvert::GetInt8Limits() { return State().int8_limits; }

// Kind 0.
double CConvert::CurrentAmpsToInternal(CId axis, double user)
{
    return CONVERT_COMMAND_COUNTS / (Peak(axis) * 1000.0) * (user * 1000.0);
}
double CConvert::CurrentAmpsToUser(CId axis, double internal)
{
    return Peak(axis) * 1000.0 / CONVERT_COMMAND_COUNTS * internal / 1000.0;
}

// Kind 1.
double CConvert::Current12924AmpsToInternal(CId axis, double user)
{
    return CONVERT_FEEDBACK_COUNTS / (Peak(axis) * 1000.0) * (user * 1000.0);
}
double CConvert::Current12924AmpsToUser(CId axis, double internal)
{
    return Peak(axis) * 1000.0 / CONVERT_FEEDBACK_COUNTS * internal / 1000.0;
}

// Kind 3.
std::int32_t CConvert::Current12924MilliAmpsToInternal(CId axis, std::int32_t user)
{
    return RoundToInt32(CONVERT_FEEDBACK_COUNTS / (Peak(axis) * 1000.0) * user);
}
std::int32_t CConvert::Current12924MilliAmpsToUser(CId axis, std::int32_t internal)
{
    return RoundToInt32(Peak(axis) * 1000.0 / CONVERT_FEEDBACK_COUNTS * internal);
}
double CConvert::Current12924MilliAmpsScale(CId axis) { return Peak(axis) * 1000.0 / CONVERT_FEEDBACK_COUNTS; }

// Kind 4.
std::int32_t CConvert::CurrentRmsMilliAmpsToInternal(CId axis, std::int32_t user)
{
    return RoundToInt32(PEAK_COUNTS_RMS / (Peak(axis) * 1000.0 * std::numbers::sqrt2) * user);
}
std::int32_t CConvert::CurrentRmsMilliAmpsToUser(CId axis, std::int32_t internal)
{
    return RoundToInt32(Peak(axis) * RMS_MILLIAMPS_PER_COUNT * internal);
}
double CConvert::CurrentRmsMilliAmpsScale(CId axis) { return Peak(axis) * RMS_MILLIAMPS_PER_COUNT; }

// Kind 5.
double CConvert::CurrentPerVelocityToInternal(CId axis, double user)
{
    return PEAK_COUNTS_PER_SECOND / Peak(axis) * (user * TWO_PI) / TWO_POW_32;
}
double CConvert::CurrentPerVelocityToUser(CId axis, double internal)
{
    return internal * TWO_POW_32 / (CONVERT_COMMAND_COUNTS / Peak(axis) * VELOCITY_FACTOR);
}

// Kind 6.
double CConvert::CurrentPerSecondToInternal(CId axis, double user)
{
    return CONVERT_COMMAND_COUNTS / (Peak(axis) * CONVERT_SAMPLE_RATE) * user;
}
double CConvert::CurrentPerSecondToUser(CId axis, double internal)
{
    return Peak(axis) * CONVERT_SAMPLE_RATE / CONVERT_COMMAND_COUNTS * internal;
}

// Kind 7.
double CConvert::AccelerationPerCurrentToInternal(CId axis, double user)
{
    return Peak(axis) / CONVERT_COMMAND_COUNTS * user * TWO_POW_32 / ACCELERATION_FACTOR;
}
double CConvert::AccelerationPerCurrentToUser(CId axis, double internal)
{
    return CONVERT_COMMAND_COUNTS / Peak(axis) * internal * TWO_PI * CONVERT_SAMPLE_RATE * CONVERT_SAMPLE_RATE / TWO_POW_32;
}

// Kind 8.
double CConvert::CurrentGainToInternal(CId axis, double user)
{
    return user * PeakCountsPerAmp(axis) * TWO_PI / 16777.216;
}
double CConvert::CurrentGainToUser(CId axis, double internal)
{
    return internal * 16.777216 * 1000.0 / (PeakCountsPerAmp(axis) * TWO_PI);
}

// Kind 9.
double CConvert::CurrentGainPerSampleToInternal(CId axis, double user)
{
    return user * PeakCountsPerAmp(axis) * TWO_PI * CONVERT_SAMPLE_RATE / 4294967296000.0;
}
double CConvert::CurrentGainPerSampleToUser(CId axis, double internal)
{
    return internal * TWO_POW_32 * 1000.0 / (PeakCountsPerAmp(axis) * VELOCITY_FACTOR);
}

// Kind 17.
double CConvert::CurrentMilliAmpsToInternal(CId axis, double user)
{
    return CONVERT_COMMAND_COUNTS / (Peak(axis) * 1000.0) * user;
}
double CConvert::CurrentMilliAmpsToUser(CId axis, double internal)
{
    return Peak(axis) * 1000.0 / CONVERT_COMMAND_COUNTS * internal;
}
std::int32_t CConvert::ConvertCurrentToInternal(CId axis, std::int32_t user)
{
    return RoundToInt32(CurrentMilliAmpsToInternal(axis, user));
}
std::int32_t CConvert::ConvertCurrentToUser(CId axis, std::int32_t internal)
{
    return RoundToInt32(CurrentMilliAmpsToUser(axis, internal));
}
double CConvert::ConvertCurrentScale(CId axis) { return CurrentMilliAmpsToUser(axis, 1.0); }

// Kind 18.
double CConvert::CurrentPeakScaledToInternal(CId axis, double user) { return CONVERT_COMMAND_COUNTS / Peak(axis) * user; }
double CConvert::CurrentPeakScaledToUser(CId axis, double internal) { return Peak(axis) / CONVERT_COMMAND_COUNTS * internal; }
double CConvert::CurrentPeakScaledScale(CId axis) { return Peak(axis) / CONVERT_COMMAND_COUNTS; }

void DoubleToFraction(double value, std::int64_t& numerator, std::int64_t& denominator)
{
    std::int64_t n = ConvertRounding::TruncToInt64(value * 10000000.0);
    std::int64_t d = 10000000;
    while (n % 10 == 0 && d % 10 == 0) {
        n /= 10;
        d /= 10;
    }
    VRX_ASSERT_AT(d != 0, CONVERT_SOURCE, __LINE__);
    numerator = n;
    denominator = d;
}

namespace {

struct SFraction
{
    std::int64_t numerator;
    std::int64_t denominator;
};

// |value - fraction| times value's denominator and the fraction's, exactly:
// the distance in the units that compare two fractions' distances once each
// is multiplied by the other fraction's denominator.
__int128 FractionDistance(std::int64_t numerator, std::int64_t denominator, const SFraction& fraction)
{
    const __int128 difference = static_cast<__int128>(numerator) * fraction.denominator -
                                static_cast<__int128>(fraction.numerator) * denominator;
    return difference < 0 ? -difference : difference;
}

// The nearer of two fractions to numerator / denominator; of two equally
// near, the one with the smaller denominator, then the smaller numerator.
SFraction NearerFraction(std::int64_t numerator, std::int64_t denominator, const SFraction& a, const SFraction& b)
{
    const __int128 to_a = FractionDistance(numerator, denominator, a) * b.denominator;
    const __int128 to_b = FractionDistance(numerator, denominator, b) * a.denominator;
    if (to_a != to_b) {
        return to_a < to_b ? a : b;
    }
    if (a.denominator != b.denominator) {
        return a.denominator < b.denominator ? a : b;
    }
    return a.numerator < b.numerator ? a : b;
}

// NearestFraction for a value of at least 0 and a numerator limit of at
// least 1.
SFraction NearestNonNegativeFraction(std::int64_t numerator, std::int64_t denominator, std::int64_t max_numerator,
                                     std::int64_t max_denominator)
{
    // The last two convergents, starting from 1/0 and 0/1.
    SFraction previous{0, 1};
    SFraction last{1, 0};
    std::int64_t rest_numerator = numerator;
    std::int64_t rest_denominator = denominator;
    for (;;) {
        const std::int64_t quotient = rest_numerator / rest_denominator;
        const std::int64_t remainder = rest_numerator % rest_denominator;
        // The largest step toward the next convergent that stays within
        // both limits.
        std::int64_t step = quotient;
        if (last.numerator > 0) {
            step = std::min(step, (max_numerator - previous.numerator) / last.numerator);
        }
        if (last.denominator > 0) {
            step = std::min(step, (max_denominator - previous.denominator) / last.denominator);
        }
        const SFraction next{step * last.numerator + previous.numerator, step * last.denominator + previous.denominator};
        if (step < quotient) {
            // No fraction within the limits lies between `last` and `next`.
            return last.denominator == 0 ? next : NearerFraction(numerator, denominator, last, next);
        }
        previous = last;
        last = next;
        if (remainder == 0) {
            return last;
        }
        rest_numerator = rest_denominator;
        rest_denominator = remainder;
    }
}

}  // namespace

void NearestFraction(std::int64_t numerator, std::int64_t denominator, std::int64_t min_numerator,
                     std::int64_t max_numerator, std::int64_t max_denominator, std::int64_t& result_numerator,
                     std::int64_t& result_denominator)
{
    VRX_ASSERT_AT(denominator > 0 && min_numerator <= 0 && max_numerator >= 0 && max_denominator >= 1,
                  CONVERT_SOURCE, __LINE__);
    // A negative value is the mirror of a positive one with the lower limit.
    const bool negative = numerator < 0;
    const std::int64_t limit = negative ? -min_numerator : max_numerator;
    SFraction nearest{0, 1};
    if (limit > 0) {
        nearest = NearestNonNegativeFraction(negative ? -numerator : numerator, denominator, limit, max_denominator);
    }
    result_numerator = negative ? -nearest.numerator : nearest.numerator;
    result_denominator = nearest.denominator;
}
