#include "PrintTypedValue.h"

#include <cstdio>
#include <cstring>

#include "CCharBuf.h"
#include "ParameterFileTypes.h"

namespace {
template <typename T>
T PrintTypedValueLoad(const void* value)
{
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}
}  // namespace

void PrintTypedValue(std::int32_t type, const void* value, CCharBuf& reply)
{
    if (value == nullptr) {
        return;
    }
    switch (type) {
    case ParamType::String: reply << static_cast<const char*>(value); break;
    case ParamType::MacAddress: {
        const auto* bytes = static_cast<const std::uint8_t*>(value);
        char text[18];
        std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", bytes[5], bytes[4], bytes[3], bytes[2],
                      bytes[1], bytes[0]);
        reply << text;
        break;
    }
    case ParamType::S8: reply << PrintTypedValueLoad<std::int8_t>(value); break;
    case ParamType::S16: reply << PrintTypedValueLoad<std::int16_t>(value); break;
    case ParamType::S32: reply << PrintTypedValueLoad<std::int32_t>(value); break;
    case ParamType::S64: reply << PrintTypedValueLoad<std::int64_t>(value); break;
    case ParamType::U8: reply << PrintTypedValueLoad<std::uint8_t>(value); break;
    case ParamType::U16: reply << PrintTypedValueLoad<std::uint16_t>(value); break;
    case ParamType::U32: reply << PrintTypedValueLoad<std::uint32_t>(value); break;
    case ParamType::U64: reply << PrintTypedValueLoad<std::uint64_t>(value); break;
    case ParamType::Float: reply << static_cast<double>(PrintTypedValueLoad<float>(value)); break;
    case ParamType::Double: reply << PrintTypedValueLoad<double>(value); break;
    default: break;
    }
}
