#include "PrintTypedValue.h"

#include <cstdio>
#include <cstring>

#include "CCharBuf.h"
#include "ParameterFileTypes.h"

namespace {
template <typename T>
T Load(const void* value)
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
    case ParamType::S8: reply << Load<std::int8_t>(value); break;
    case ParamType::S16: reply << Load<std::int16_t>(value); break;
    case ParamType::S32: reply << Load<std::int32_t>(value); break;
    case ParamType::S64: reply << Load<std::int64_t>(value); break;
    case ParamType::U8: reply << Load<std::uint8_t>(value); break;
    case ParamType::U16: reply << Load<std::uint16_t>(value); break;
    case ParamType::U32: reply << Load<std::uint32_t>(value); break;
    case ParamType::U64: reply << Load<std::uint64_t>(value); break;
    case ParamType::Float: reply << static_cast<double>(Load<float>(value)); break;
    case ParamType::Double: reply << Load<double>(value); break;
    default: break;
    }
}
