#include "TypeConversions.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "CmdHndlDataTypes.h"
#include "NearestReading.h"
#include "ParameterFileTypes.h"
#include "Utilities.h"

namespace NvParameters {

namespace {


bool TypeConversionsIsIntegerCode(std::uint8_t code) { return code >= DataType::S8 && code <= DataType::U64; }
bool TypeConversionsIsSignedCode(std::uint8_t code)
{
    return code == DataType::S8 || code == DataType::S16 || code == DataType::S32 || code == DataType::S64;
}

// The integer of a code, sign- or zero-extended from its width.
std::uint64_t Extend(std::uint64_t value, std::uint8_t code)
{
    switch (code) {
    case DataType::S8: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(value)));
    case DataType::U8: return value & 0xFFU;
    case DataType::S16: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(value)));
    case DataType::U16: return value & 0xFFFFU;
    case DataType::S32: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
    case DataType::U32: return value & 0xFFFFFFFFU;
    default: return value;
    }
}

double FloatingOf(std::uint64_t value, std::uint8_t code)
{
    if (code == DataType::Float) {
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(value)));
    }
    return std::bit_cast<double>(value);
}

std::uint64_t FromFloating(double value, std::uint8_t code)
{
    if (code == DataType::Float) {
        return std::bit_cast<std::uint32_t>(static_cast<float>(value));
    }
    return std::bit_cast<std::uint64_t>(value);
}

// Truncation toward zero that stays defined outside the 64-bit range.
std::uint64_t Truncate(double value, bool to_signed)
{
    if (std::isnan(value)) {
        return 0;
    }
    const double t = std::trunc(value);
    if (to_signed || t < 0.0) {
        if (t <= -9223372036854775808.0) {
            return static_cast<std::uint64_t>(INT64_MIN);
        }
        if (t >= 9223372036854775807.0) {
            return static_cast<std::uint64_t>(INT64_MAX);
        }
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(t));
    }
    return t >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(t);
}

}  // namespace

EStatus ConvertValueByTypeCode(std::uint64_t& value, std::uint8_t from, std::uint8_t to)
{
    const bool from_float = from == DataType::Float || from == DataType::Double;
    const bool to_float = to == DataType::Float || to == DataType::Double;
    if ((!TypeConversionsIsIntegerCode(from) && !from_float) || (!TypeConversionsIsIntegerCode(to) && !to_float)) {
        return CmdStatus::InvalidData;
    }
    if (from == to) {
        return STATUS_SUCCESS;
    }
    if (TypeConversionsIsIntegerCode(from)) {
        const std::uint64_t wide = Extend(value, from);
        if (TypeConversionsIsIntegerCode(to)) {
            value = wide;
        } else {
            const double d = TypeConversionsIsSignedCode(from) ? static_cast<double>(static_cast<std::int64_t>(wide))
                                                : static_cast<double>(wide);
            value = FromFloating(d, to);
        }
        return STATUS_SUCCESS;
    }
    const double d = FloatingOf(value, from);
    value = to_float ? FromFloating(d, to) : Truncate(d, TypeConversionsIsSignedCode(to));
    return STATUS_SUCCESS;
}

EStatus ConvertTextByTypes(const char* text, std::uint8_t fieldbus_type, std::uint8_t data_type,
                           std::uint64_t& result)
{
    if (text == nullptr) {
        return CmdStatus::InvalidData;
    }
    const std::string value_text(text);
    const bool integer_array = data_type >= DataType::ArrayS8 && data_type <= DataType::ArrayU64;
    if (fieldbus_type == 1 || fieldbus_type == 10) {
        if ((data_type >= DataType::S8 && data_type <= DataType::U32) || data_type == DataType::ArrayS64 ||
            integer_array) {
            std::int32_t v = 0;
            const EStatus status = StringToInt32(value_text, v);
            result = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
            return status;
        }
        if (data_type == DataType::S64 || data_type == DataType::U64) {
            std::int64_t v = 0;
            const EStatus status = StringToInt64(value_text, v);
            result = static_cast<std::uint64_t>(v);
            return status;
        }
        return CmdStatus::InvalidData;
    }
    if (fieldbus_type >= 2 && fieldbus_type <= 9) {
        if ((data_type >= DataType::S8 && data_type <= DataType::U64) || integer_array) {
            double d = 0.0;
            const EStatus status = StringToDouble(value_text, d);
            if (status == STATUS_SUCCESS) {
                // Thousandths as written: 1.005 is 1005 of them.
                result = Truncate(NearestReading::WholeSteps(d, 1000.0), true);
            }
            return status;
        }
        if (data_type == DataType::ArrayS64 || data_type == DataType::Double || data_type == DataType::ArrayDouble) {
            double d = 0.0;
            const EStatus status = StringToDouble(value_text, d);
            result = std::bit_cast<std::uint64_t>(d);
            return status;
        }
        if (data_type == DataType::Float) {
            float f = 0.0F;
            const EStatus status = StringToFloat(value_text, f);
            result = std::bit_cast<std::uint32_t>(f);
            return status;
        }
        return CmdStatus::InvalidData;
    }
    if (fieldbus_type == 12) {
        result = CCommandValue::From(text);
        return STATUS_SUCCESS;
    }
    return CmdStatus::InvalidData;
}

std::uint8_t SizeOfType(std::uint8_t stored_type)
{
    // The NV files hold no MAC addresses: a record of that type has no
    // element size and is refused like an unknown type.
    return stored_type == ParamType::MacAddress ? 0 : ParamType::ElementSize(stored_type);
}

}  // namespace NvParameters
