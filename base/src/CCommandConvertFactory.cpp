#include "CCommandConvertFactory.h"

#include "CCommandLimits.h"
#include "CConvert.h"
#include "CConvertCommandData.h"

namespace {

// The unit conversions hand out their result through a pointer; these adapt
// them to the framework's (user, internal) converter over the axis' CUnits.
template <typename T, typename U>
std::shared_ptr<CConvertCommandData> MakeUnits(CUnits* units, IConvertFactory::UnitsFunction<T, U> to_internal,
                                               IConvertFactory::UnitsFunction<U, T> to_user,
                                               IConvertFactory::UnitsScale scale)
{
    return std::make_shared<CConvertCommandDataUnitsReturnsEStatus<T, U>>(units, to_internal, to_user, scale);
}

template <typename T>
std::shared_ptr<CConvertCommandData> MakeWithId(CId axis, T (*to_internal)(CId, T), T (*to_user)(CId, T),
                                                IConvertFactory::ScaleWithId scale)
{
    typename CConvertCommandDataWithIdReturnsValue<T, T>::ScaleFunction scale_function;
    if (scale != nullptr) {
        scale_function = scale;
    }
    return std::make_shared<CConvertCommandDataWithIdReturnsValue<T, T>>(axis, to_internal, to_user,
                                                                         std::move(scale_function));
}

}  // namespace

void CCommandConvertFactory::Install()
{
    static CCommandConvertFactory factory;
    CConvert::SetFactory(&factory);
}

std::shared_ptr<CConvertCommandData> CCommandConvertFactory::MakeWithIdDouble(std::uint8_t, CId axis,
                                                                              DoubleWithId to_internal,
                                                                              DoubleWithId to_user, ScaleWithId scale)
{
    return MakeWithId<double>(axis, to_internal, to_user, scale);
}

std::shared_ptr<CConvertCommandData> CCommandConvertFactory::MakeWithIdInt(std::uint8_t, CId axis,
                                                                           IntWithId to_internal, IntWithId to_user,
                                                                           ScaleWithId scale)
{
    return MakeWithId<std::int32_t>(axis, to_internal, to_user, scale);
}

std::shared_ptr<CConvertCommandData> CCommandConvertFactory::MakeUnitsDouble(
    std::uint8_t, CUnits* units, UnitsFunction<double, double> to_internal, UnitsFunction<double, double> to_user,
    UnitsScale scale)
{
    return MakeUnits<double, double>(units, to_internal, to_user, scale);
}

std::shared_ptr<CConvertCommandData> CCommandConvertFactory::MakeUnitsUInt64UInt32(
    std::uint8_t, CUnits* units, UnitsFunction<std::uint64_t, std::uint32_t> to_internal,
    UnitsFunction<std::uint32_t, std::uint64_t> to_user, UnitsScale scale)
{
    return MakeUnits<std::uint64_t, std::uint32_t>(units, to_internal, to_user, scale);
}

std::shared_ptr<CConvertCommandData> CCommandConvertFactory::MakeUnitsInt64Int64(
    std::uint8_t, CUnits* units, UnitsFunction<std::int64_t, std::int64_t> to_internal,
    UnitsFunction<std::int64_t, std::int64_t> to_user, UnitsScale scale)
{
    return MakeUnits<std::int64_t, std::int64_t>(units, to_internal, to_user, scale);
}

std::shared_ptr<CConvertCommandData> CCommandConvertFactory::MakeUnitsInt64Int32(
    std::uint8_t, CUnits* units, UnitsFunction<std::int64_t, std::int32_t> to_internal,
    UnitsFunction<std::int32_t, std::int64_t> to_user, UnitsScale scale)
{
    return MakeUnits<std::int64_t, std::int32_t>(units, to_internal, to_user, scale);
}

std::shared_ptr<CCommandLimits> CCommandConvertFactory::MakeLimitsInt64(std::int64_t minimum, std::int64_t maximum)
{
    return std::make_shared<CCommandLimitsMinMax<std::int64_t>>(minimum, maximum);
}

std::shared_ptr<CCommandLimits> CCommandConvertFactory::MakeLimitsInt32(std::int32_t minimum, std::int32_t maximum)
{
    return std::make_shared<CCommandLimitsMinMax<std::int32_t>>(minimum, maximum);
}

std::shared_ptr<CCommandLimits> CCommandConvertFactory::MakeLimitsInt16(std::int16_t minimum, std::int16_t maximum)
{
    return std::make_shared<CCommandLimitsMinMax<std::int16_t>>(minimum, maximum);
}

std::shared_ptr<CCommandLimits> CCommandConvertFactory::MakeLimitsInt8(std::int8_t minimum, std::int8_t maximum)
{
    return std::make_shared<CCommandLimitsMinMax<std::int8_t>>(minimum, maximum);
}

std::shared_ptr<CCommandLimits> CCommandConvertFactory::MakeLimitsDouble(double minimum, double maximum)
{
    return std::make_shared<CCommandLimitsMinMax<double>>(minimum, maximum);
}
