// Maker of the keyword framework's converter and limits objects for the
// per-axis conversion table. The table knows which functions make up each
// converter kind; the keyword framework knows how to wrap them into its
// converter and limits classes. The framework installs one factory with
// CConvert::SetFactory before the drive core sets the table up.
#pragma once

#include <cstdint>
#include <memory>

#include "CId.h"
#include "EStatus.h"

class CConvertCommandData;
class CCommandLimits;
class CUnits;

class IConvertFactory
{
public:
    // Functions of the with-id converters: (axis id, value) -> value, and the
    // optional scale factor of the axis (nullptr when the kind has none).
    using DoubleWithId = double (*)(CId, double);
    using IntWithId = std::int32_t (*)(CId, std::int32_t);
    using ScaleWithId = double (*)(CId);

    // Functions of the unit converters: (value, result, units) -> status, and
    // the optional scale factor (nullptr when the kind has none).
    template <typename From, typename To>
    using UnitsFunction = EStatus (*)(From, To*, const CUnits&);
    using UnitsScale = EStatus (*)(double*, const CUnits&);

    virtual ~IConvertFactory() = default;

    // With-id converters; user and internal types (double, double) and (int, int).
    virtual std::shared_ptr<CConvertCommandData> MakeWithIdDouble(std::uint8_t kind, CId axis, DoubleWithId to_internal,
                                                                  DoubleWithId to_user, ScaleWithId scale) = 0;
    virtual std::shared_ptr<CConvertCommandData> MakeWithIdInt(std::uint8_t kind, CId axis, IntWithId to_internal,
                                                               IntWithId to_user, ScaleWithId scale) = 0;

    // Unit converters over the axis' CUnits; (user, internal) types in the name.
    virtual std::shared_ptr<CConvertCommandData> MakeUnitsDouble(std::uint8_t kind, CUnits* units,
                                                                 UnitsFunction<double, double> to_internal,
                                                                 UnitsFunction<double, double> to_user,
                                                                 UnitsScale scale) = 0;
    // Unsigned 64-bit user, unsigned 32-bit internal.
    virtual std::shared_ptr<CConvertCommandData> MakeUnitsUInt64UInt32(
        std::uint8_t kind, CUnits* units, UnitsFunction<std::uint64_t, std::uint32_t> to_internal,
        UnitsFunction<std::uint32_t, std::uint64_t> to_user, UnitsScale scale) = 0;
    // Signed 64-bit user, signed 64-bit internal.
    virtual std::shared_ptr<CConvertCommandData> MakeUnitsInt64Int64(
        std::uint8_t kind, CUnits* units, UnitsFunction<std::int64_t, std::int64_t> to_internal,
        UnitsFunction<std::int64_t, std::int64_t> to_user, UnitsScale scale) = 0;
    // Signed 64-bit user, signed 32-bit internal.
    virtual std::shared_ptr<CConvertCommandData> MakeUnitsInt64Int32(
        std::uint8_t kind, CUnits* units, UnitsFunction<std::int64_t, std::int32_t> to_internal,
        UnitsFunction<std::int32_t, std::int64_t> to_user, UnitsScale scale) = 0;

    // Min/max limits objects (bounds inclusive) of the given value type.
    virtual std::shared_ptr<CCommandLimits> MakeLimitsInt64(std::int64_t minimum, std::int64_t maximum) = 0;
    virtual std::shared_ptr<CCommandLimits> MakeLimitsInt32(std::int32_t minimum, std::int32_t maximum) = 0;
    virtual std::shared_ptr<CCommandLimits> MakeLimitsInt16(std::int16_t minimum, std::int16_t maximum) = 0;
    virtual std::shared_ptr<CCommandLimits> MakeLimitsInt8(std::int8_t minimum, std::int8_t maximum) = 0;
    virtual std::shared_ptr<CCommandLimits> MakeLimitsDouble(double minimum, double maximum) = 0;
};
