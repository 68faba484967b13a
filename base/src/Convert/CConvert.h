// The per-axis conversion table: for each of two axes the drive data the
// current conversions need (peak current and its derived values, the axis'
// CUnits) and the shared converter objects of the 19 conversion kinds that
// scaled keywords take. Also the shared limits objects made at start-up and
// the current conversions themselves. Built by the drive core at start-up,
// released at shutdown; immutable in between.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <numbers>

#include "CId.h"
#include "EStatus.h"

class CCommandLimits;
class CConvertCommandData;
class CUnits;
class IConvertFactory;

class CConvert
{
public:
    static constexpr std::uint16_t AXIS_COUNT = 2;

    // Phase-current counts at sqrt 2 times the axis' peak current (the
    // command and feedback full scales are the hardware interface's), and the
    // milliamperes of one such count at a peak current of 1 A.
    static constexpr double PEAK_COUNTS_RMS = 9775.0;
    static constexpr double RMS_MILLIAMPS_PER_COUNT = 1000.0 * std::numbers::sqrt2 / PEAK_COUNTS_RMS;

    enum EKind : std::uint8_t
    {
        KIND_CURRENT_AMPS = 0,
        KIND_CURRENT_12924_AMPS = 1,
        KIND_ACCELERATION_DOUBLE = 2,
        KIND_CURRENT_12924_MILLIAMPS = 3,
        KIND_CURRENT_RMS_MILLIAMPS = 4,
        KIND_CURRENT_PER_VELOCITY = 5,
        KIND_CURRENT_PER_SECOND = 6,
        KIND_ACCELERATION_PER_CURRENT = 7,
        KIND_CURRENT_GAIN = 8,
        KIND_CURRENT_GAIN_PER_SAMPLE = 9,
        KIND_ACCELERATION = 10,
        KIND_POSITION = 11,
        KIND_POSITION_DOUBLE = 12,
        KIND_VELOCITY = 13,
        KIND_VELOCITY_DOUBLE = 14,
        KIND_ACCELERATION_SIGNED = 15,
        KIND_FAST_ACCELERATION_DOUBLE = 16,
        KIND_CURRENT_MILLIAMPS = 17,
        KIND_CURRENT_PEAK_SCALED_AMPS = 18,
        KIND_COUNT = 19
    };

    // Per-axis drive data.
    struct SAxisDriveData
    {
        double peak_current = 0.0;                 // P, amperes
        std::int32_t peak_current_milliamps = 0;   // round(P * 1000)
        double peak_counts_per_amp = 0.0;          // Q = round(16931 / P), an integer
        std::int32_t current_limit = 0;            // X = round(round(P * 1000) * 16931 / (P * 1000))
        CUnits* units = nullptr;                   // the axis' units, set by Setup
    };

    CConvert() = delete;

    // Stores P and derives the other current values of the axis' drive data
    // (the units pointer is kept). Called by the drive core at start-up.
    static void SetPeakCurrent(CId axis, double peak_current);
    static const SAxisDriveData& GetDriveData(CId axis);

    // The maker of the keyword framework's converter and limits objects
    // (not owned; it must outlive the table). Without one the table entries
    // and limits stay empty.
    static void SetFactory(IConvertFactory* factory);

    // Builds the shared limits objects from the drive data (once, after the
    // peak currents are set).
    static void SetupLimits();
    // Creates the converters of one axis (replacing earlier ones) and stores
    // the axis' units in its drive data.
    static void Setup(CUnits& units, CId axis);
    // Releases every converter of both axes.
    static void Release();

    // The shared converter of a kind and axis (empty when none was made).
    static std::shared_ptr<CConvertCommandData> GetConverter(EKind kind, CId axis);
    // The table slot that holds that converter: it stays at its place for the
    // program's life, so a holder of the address sees converters that Setup
    // makes later.
    static const std::shared_ptr<CConvertCommandData>* GetConverterSlot(EKind kind, CId axis);
    static std::shared_ptr<CConvertCommandData> GetVelocityConverter(CId axis) { return GetConverter(KIND_VELOCITY, axis); }
    static std::shared_ptr<CConvertCommandData> GetPositionConverter(CId axis) { return GetConverter(KIND_POSITION, axis); }
    static std::shared_ptr<CConvertCommandData> GetAccelerationConverter(CId axis)
    {
        return GetConverter(KIND_ACCELERATION, axis);
    }
    static std::shared_ptr<CConvertCommandData> GetCurrentConverter(CId axis)
    {
        return GetConverter(KIND_CURRENT_MILLIAMPS, axis);
    }

    // Shared limits: the axis' current limit +-X (32-bit and double), and the
    // full ranges of 64-bit, double, 32-, 16- and 8-bit values.
    static std::shared_ptr<CCommandLimits> GetCurrentLimits(CId axis);
    static std::shared_ptr<CCommandLimits> GetCurrentLimitsDouble(CId axis);
    static std::shared_ptr<CCommandLimits> GetInt64Limits();
    static std::shared_ptr<CCommandLimits> GetDoubleLimits();
    static std::shared_ptr<CCommandLimits> GetInt32Limits();
    static std::shared_ptr<CCommandLimits> GetInt16Limits();
    static std::shared_ptr<CCommandLimits> GetInt8Limits();

    // Current conversions of the with-id kinds, on the axis' peak current P.
    // Integer forms round halves away from zero in double precision and
    // saturate at the 32-bit bounds. An axis id above 2 is a broken invariant.
    // Kind 0: amperes on 16931 counts.
    static double CurrentAmpsToInternal(CId axis, double user);
    static double CurrentAmpsToUser(CId axis, double internal);
    // Kind 1: amperes on 12924 counts.
    static double Current12924AmpsToInternal(CId axis, double user);
    static double Current12924AmpsToUser(CId axis, double internal);
    // Kind 3: milliamperes on 12924 counts.
    static std::int32_t Current12924MilliAmpsToInternal(CId axis, std::int32_t user);
    static std::int32_t Current12924MilliAmpsToUser(CId axis, std::int32_t internal);
    static double Current12924MilliAmpsScale(CId axis);
    // Kind 4: rms milliamperes on 9775 counts.
    static std::int32_t CurrentRmsMilliAmpsToInternal(CId axis, std::int32_t user);
    static std::int32_t CurrentRmsMilliAmpsToUser(CId axis, std::int32_t internal);
    static double CurrentRmsMilliAmpsScale(CId axis);
    // Kind 5: current per velocity.
    static double CurrentPerVelocityToInternal(CId axis, double user);
    static double CurrentPerVelocityToUser(CId axis, double internal);
    // Kind 6: current per second.
    static double CurrentPerSecondToInternal(CId axis, double user);
    static double CurrentPerSecondToUser(CId axis, double internal);
    // Kind 7: acceleration per current.
    static double AccelerationPerCurrentToInternal(CId axis, double user);
    static double AccelerationPerCurrentToUser(CId axis, double internal);
    // Kinds 8 and 9: current-scaled gains.
    static double CurrentGainToInternal(CId axis, double user);
    static double CurrentGainToUser(CId axis, double internal);
    static double CurrentGainPerSampleToInternal(CId axis, double user);
    static double CurrentGainPerSampleToUser(CId axis, double internal);
    // Kind 17: milliamperes on 16931 counts; the integer forms round the
    // floating-point ones.
    static double CurrentMilliAmpsToInternal(CId axis, double user);
    static double CurrentMilliAmpsToUser(CId axis, double internal);
    static std::int32_t ConvertCurrentToInternal(CId axis, std::int32_t user);
    static std::int32_t ConvertCurrentToUser(CId axis, std::int32_t internal);
    static double ConvertCurrentScale(CId axis);
    // Kind 18: amperes on 16931 counts, with scale factor.
    static double CurrentPeakScaledToInternal(CId axis, double user);
    static double CurrentPeakScaledToUser(CId axis, double internal);
    static double CurrentPeakScaledScale(CId axis);
};

// Decimal fraction of a value with at most seven decimals: numerator =
// value * 10000000 truncated toward zero, denominator = 10000000, then both
// divided by 10 while both end in a decimal 0 (0.25 gives 25 / 100).
void DoubleToFraction(double value, std::int64_t& numerator, std::int64_t& denominator);

// The fraction nearest to numerator / denominator (denominator > 0) among
// those whose numerator lies in [min_numerator, max_numerator] and whose
// denominator lies in [1, max_denominator] (min_numerator <= 0 <=
// max_numerator, max_denominator >= 1), in lowest terms; of two equally near
// the one with the smaller denominator, then the one nearer to 0. Found by
// continued fractions: the nearest lies on either side of the value, the
// last convergent or the last semiconvergent within both limits. Exact for
// a value whose parts stay below 2^53 and limits below 2^32.
void NearestFraction(std::int64_t numerator, std::int64_t denominator, std::int64_t min_numerator,
                     std::int64_t max_numerator, std::int64_t max_denominator, std::int64_t& result_numerator,
                     std::int64_t& result_denominator);
