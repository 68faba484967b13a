// Makes the keyword framework's converter and limits objects for the per-axis
// conversion table (CConvert). Install it once before the table is set up.
#pragma once

#include "IConvertFactory.h"

class CCommandConvertFactory : public IConvertFactory
{
public:
    // The program-wide factory, handed to CConvert::SetFactory.
    static void Install();

    std::shared_ptr<CConvertCommandData> MakeWithIdDouble(std::uint8_t kind, CId axis, DoubleWithId to_internal,
                                                          DoubleWithId to_user, ScaleWithId scale) override;
    std::shared_ptr<CConvertCommandData> MakeWithIdInt(std::uint8_t kind, CId axis, IntWithId to_internal,
                                                       IntWithId to_user, ScaleWithId scale) override;
    std::shared_ptr<CConvertCommandData> MakeUnitsDouble(std::uint8_t kind, CUnits* units,
                                                         UnitsFunction<double, double> to_internal,
                                                         UnitsFunction<double, double> to_user,
                                                         UnitsScale scale) override;
    std::shared_ptr<CConvertCommandData> MakeUnitsUInt64UInt32(std::uint8_t kind, CUnits* units,
                                                               UnitsFunction<std::uint64_t, std::uint32_t> to_internal,
                                                               UnitsFunction<std::uint32_t, std::uint64_t> to_user,
                                                               UnitsScale scale) override;
    std::shared_ptr<CConvertCommandData> MakeUnitsInt64Int64(std::uint8_t kind, CUnits* units,
                                                             UnitsFunction<std::int64_t, std::int64_t> to_internal,
                                                             UnitsFunction<std::int64_t, std::int64_t> to_user,
                                                             UnitsScale scale) override;
    std::shared_ptr<CConvertCommandData> MakeUnitsInt64Int32(std::uint8_t kind, CUnits* units,
                                                             UnitsFunction<std::int64_t, std::int32_t> to_internal,
                                                             UnitsFunction<std::int32_t, std::int64_t> to_user,
                                                             UnitsScale scale) override;
    std::shared_ptr<CCommandLimits> MakeLimitsInt64(std::int64_t minimum, std::int64_t maximum) override;
    std::shared_ptr<CCommandLimits> MakeLimitsInt32(std::int32_t minimum, std::int32_t maximum) override;
    std::shared_ptr<CCommandLimits> MakeLimitsInt16(std::int16_t minimum, std::int16_t maximum) override;
    std::shared_ptr<CCommandLimits> MakeLimitsInt8(std::int8_t minimum, std::int8_t maximum) override;
    std::shared_ptr<CCommandLimits> MakeLimitsDouble(double minimum, double maximum) override;
};
