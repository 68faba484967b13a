#include "CScaling.h"

#include <cmath>
#include <limits>

#include "CCommand.h"
#include "CConvertCommandData.h"

namespace CanOpen {

namespace {

bool Scaling_IsDouble(const CCommand& command) { return (command.GetFlags() & ATT_DOUBLE_IEEE) != 0; }

// A value divided by the factor; a factor of 0 has no inverse and gives 0.
double Scaling_Divide(double value, double factor) { return factor != 0.0 ? value / factor : 0.0; }

}  // namespace

std::int64_t RoundToInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is the first double beyond the range.
    if (value >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return std::llround(value);
}

std::int32_t RoundToInt32(double value)
{
    const std::int64_t rounded = RoundToInt64(value);
    if (rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (rounded < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

CScale::CScale(const double* factor, const bool* unit_mode, std::string name,
               const std::shared_ptr<CConvertCommandData>* converter)
    : m_factor(factor), m_unit_mode(unit_mode), m_name(std::move(name)), m_converter(converter)
{
}

CScale::~CScale() = default;

CConvertCommandData* CScale::Converter() const { return m_converter != nullptr ? m_converter->get() : nullptr; }

std::int64_t CScale::ToFieldbus(std::int64_t value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(static_cast<double>(value) * GetFactor());
    }
    if (Scaling_IsDouble(command)) {
        std::int32_t user = 0;
        (void)command.ToUser(static_cast<double>(value), &user);
        return user;
    }
    std::int64_t thousandths = 0;
    (void)command.ToUser(value, &thousandths);
    return RoundToInt64(static_cast<double>(thousandths) / 1000.0);
}

double CScale::ToFieldbusFloat(double value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return value * GetFactor();
    }
    if (Scaling_IsDouble(command)) {
        std::int32_t user = 0;
        (void)command.ToUser(value, &user);
        return user;
    }
    std::int64_t thousandths = 0;
    (void)command.ToUser(RoundToInt64(value), &thousandths);
    return static_cast<double>(thousandths) / 1000.0;
}

std::int64_t CScale::FromFieldbus(std::int64_t value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(Scaling_Divide(static_cast<double>(value), GetFactor()));
    }
    if (Scaling_IsDouble(command)) {
        double internal = 0.0;
        (void)command.ToInternal(static_cast<std::int32_t>(value), &internal);
        return RoundToInt64(internal);
    }
    std::int64_t internal = 0;
    (void)command.ToInternal(static_cast<std::int64_t>(static_cast<double>(value) * 1000.0), &internal);
    return internal;
}

double CScale::FromFieldbusFloat(double value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return Scaling_Divide(value, GetFactor());
    }
    if (Scaling_IsDouble(command)) {
        double internal = 0.0;
        (void)command.ToInternal(RoundToInt32(value), &internal);
        return internal;
    }
    std::int64_t internal = 0;
    (void)command.ToInternal(static_cast<std::int64_t>(std::trunc(value * 1000.0)), &internal);
    return static_cast<double>(internal);
}

std::int64_t CScale::ToFieldbusAxis(std::int64_t value) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(static_cast<double>(value) * GetFactor());
    }
    std::uint64_t word = static_cast<std::uint64_t>(value);
    if (CConvertCommandData* converter = Converter(); converter != nullptr) {
        (void)converter->ToUserInPlace(word);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
}

std::int64_t CScale::FromFieldbusAxis(std::int64_t value) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(Scaling_Divide(static_cast<double>(value), GetFactor()));
    }
    std::uint64_t word = static_cast<std::uint64_t>(value);
    if (CConvertCommandData* converter = Converter(); converter != nullptr) {
        (void)converter->ToInternalInPlace(word);
    }
    return static_cast<std::int64_t>(word);
}

}  // namespace CanOpen
