#include "CEdsParameters.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "AssertException.h"
#include "DriveOperational.h"
#include "Log.h"

namespace {
constexpr const char* EDS_PARAMETERS_LOG_PATH = "base/include/CEdsParameters";

// A value as the messages print it: unsigned values zero-extended, signed
// ones sign-extended, doubles as whole numbers with the fraction dropped.
template <typename T>
long long MessageValue(T value)
{
    if constexpr (std::is_floating_point_v<T>) {
        constexpr double limit = 9.2233720368547758e18;
        if (!(value > -limit)) {
            return std::numeric_limits<long long>::min();
        }
        if (!(value < limit)) {
            return std::numeric_limits<long long>::max();
        }
        return static_cast<long long>(std::trunc(value));
    } else {
        return static_cast<long long>(value);
    }
}
}  // namespace

CEdsParameter::CEdsParameter(const char* name, std::int32_t type) : m_type(type)
{
    if (name != nullptr) {
        std::strncpy(m_name, name, NAME_SIZE);
    }
    m_name[NAME_SIZE - 1] = '\0';
}

EStatus CEdsParameter::RefuseShape(std::uint8_t type, std::uint16_t byte_count) const
{
    VRX_LOG(EDS_PARAMETERS_LOG_PATH, Log::Thread, Log::Error, "Invalid %s, type = %d length = %d", m_name, type, byte_count);
    return CmdStatus::UnknownFault;
}

template <typename T, std::uint8_t TypeCode>
EStatus CEdsParameterNumber<T, TypeCode>::SetFromRecord(std::uint8_t type, std::uint16_t byte_count,
                                                        const std::uint8_t* data)
{
    if (type != TypeCode || byte_count != sizeof(T) || data == nullptr) {
        VRX_LOG(EDS_PARAMETERS_LOG_PATH, Log::Thread, Log::Error, "Invalid %s, type = %lld length = %lld", m_name,
                static_cast<long long>(type), static_cast<long long>(byte_count));
        return CmdStatus::UnknownFault;
    }
    T value;
    std::memcpy(&value, data, sizeof value);
    if (value < m_minimum) {
        VRX_LOG(EDS_PARAMETERS_LOG_PATH, Log::Thread, Log::Error, "Param %s value %lld below minimum %lld", m_name,
                MessageValue(value), MessageValue(m_minimum));
        return CmdStatus::BelowMinimum;
    }
    if (value > m_maximum) {
        VRX_LOG(EDS_PARAMETERS_LOG_PATH, Log::Thread, Log::Error, "Param %s value %lld above maximum %lld", m_name,
                MessageValue(value), MessageValue(m_maximum));
        return CmdStatus::AboveMaximum;
    }
    m_value = value;
    return STATUS_SUCCESS;
}

template class CEdsParameterNumber<std::uint8_t, ParamType::U8>;
template class CEdsParameterNumber<std::uint16_t, ParamType::U16>;
template class CEdsParameterNumber<std::uint32_t, ParamType::U32>;
template class CEdsParameterNumber<std::int32_t, ParamType::S32>;
template class CEdsParameterNumber<std::uint64_t, ParamType::U64>;
template class CEdsParameterNumber<double, ParamType::Double>;

CEdsParameterString::CEdsParameterString(const char* name, const char* default_text, std::uint16_t capacity)
    : CEdsParameter(name, ParamType::String), m_text(new char[capacity == 0 ? 1 : capacity]()), m_capacity(capacity)
{
    const char* text = default_text != nullptr ? default_text : "";
    VRX_ASSERT_AT(std::strlen(text) < capacity, EDS_PARAMETERS_LOG_PATH, __LINE__);
    std::strcpy(m_text.get(), text);
}

EStatus CEdsParameterString::SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data)
{
    if (type != ParamType::String || byte_count >= m_capacity || (byte_count != 0 && data == nullptr)) {
        return RefuseShape(type, byte_count);
    }
    std::size_t length = 0;
    while (length < byte_count && data[length] != 0) {
        ++length;
    }
    std::memset(m_text.get(), 0, m_capacity);
    if (length != 0) {
        std::memcpy(m_text.get(), data, length);
    }
    return STATUS_SUCCESS;
}

std::uint16_t CEdsParameterString::GetSize() const
{
    return static_cast<std::uint16_t>(std::strlen(m_text.get()) + 1);
}

template <typename T>
EStatus CEdsParameterIntegerArray<T>::SetFromRecord(std::uint8_t type, std::uint16_t byte_count,
                                                    const std::uint8_t* data)
{
    if (type != m_type || byte_count != m_values.size() * sizeof(T) || data == nullptr) {
        return RefuseShape(type, byte_count);
    }
    std::memcpy(m_values.data(), data, byte_count);
    return STATUS_SUCCESS;
}

template class CEdsParameterIntegerArray<std::uint8_t>;

EStatus CEdsParameterMacAddress::SetFromRecord(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data)
{
    if (type != ParamType::MacAddress || byte_count != 6 || data == nullptr) {
        return RefuseShape(type, byte_count);
    }
    std::uint64_t value = 0;
    for (int i = 5; i >= 0; --i) {
        value = value << 8 | data[i];
    }
    m_value = value;
    return STATUS_SUCCESS;
}

EStatus CEdsParameterU8UpdateOnlyToZero::SetFromRecord(std::uint8_t type, std::uint16_t byte_count,
                                                       const std::uint8_t* data)
{
    if (IsDriveOperational()) {
        m_value = 0;
        return STATUS_SUCCESS;
    }
    return CEdsParameterU8::SetFromRecord(type, byte_count, data);
}
