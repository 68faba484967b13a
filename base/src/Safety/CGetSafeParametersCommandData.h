// The getter of a keyword that shows one module value: it reads the value
// through the safety card by parameter number, type and length (1 byte for
// types 1 and 2, 2 for type 3, 4 for types 4 and 5, else the length given).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "CGetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "Log.h"
#include "Safety/CSafetyDevice.h"

namespace Safety {

// The byte length of a module value of a type.
inline std::uint8_t SafeParameterLength(std::uint8_t type, std::uint8_t length)
{
    switch (type) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    case 4:
    case 5: return 4;
    default: return length;
    }
}

// The module's parameter types an accessor can carry (1 BOOL to 7 ARRAY).
inline bool IsSafeParameterType(std::uint8_t type) { return type >= 1 && type <= 7; }

// Logs an accessor's type that is none of the module's parameter types.
inline void LogUnexpectedSafeParameterType(std::uint16_t number, std::uint8_t type)
{
    VRX_LOG(CSafetyDevice::SOURCE_PATH, Log::Thread, Log::Error,
            "Unexpected type of safe parameter (parameter number: %x, type: %d)", static_cast<unsigned>(number),
            static_cast<int>(type));
}

// Which module value an accessor reads or writes, and through which card.
struct SafeParameterAddress
{
    SafeParameterAddress(CSafetyDevice& card, std::uint16_t number, std::uint8_t type, std::uint8_t length)
        : m_card(card), m_number(number), m_type(type), m_length(SafeParameterLength(type, length))
    {
    }
    CSafetyDevice& m_card;
    std::uint16_t m_number;
    std::uint8_t m_type;
    std::uint8_t m_length;
};

template <typename T>
class CGetSafeParametersCommandData : public CGetCommandDataT<T>, private SafeParameterAddress
{
public:
    CGetSafeParametersCommandData(CSafetyDevice& card, std::uint16_t number, std::uint8_t type,
                                  std::uint8_t length = 0)
        : SafeParameterAddress(card, number, type, length)
    {
    }
    // Runs on the thread that reads the keyword.
    EStatus Get(std::uint64_t& value) override
    {
        if (!IsSafeParameterType(m_type)) {
            LogUnexpectedSafeParameterType(m_number, m_type);
            return CSafetyDevice::STATUS_NOT_READABLE;
        }
        std::uint8_t bytes[8] = {};
        if (m_length > sizeof(bytes)) {
            return CSafetyDevice::STATUS_BAD_ARGUMENT;
        }
        const std::uint16_t status = m_card.ReadValue(m_number, bytes, m_type, m_length);
        T typed{};
        std::memcpy(&typed, bytes, sizeof(T) < sizeof(bytes) ? sizeof(T) : sizeof(bytes));
        value = CCommandValue::From<T>(typed);
        return status;
    }
};

// The getter of a read-write parameter keyword: its key is entered in the
// card's parameter cache (1, 2 or 4 bytes by type, refreshed with the cache)
// before the getter is made. A key entered twice is an assertion of the cache.
template <typename T>
std::shared_ptr<CGetSafeParametersCommandData<T>> MakeCachedSafeParameterGetter(CSafetyDevice& card,
                                                                                std::uint16_t number,
                                                                                std::uint8_t type)
{
    card.GetParameterCache().Add(number, type, SafeParameterLength(type, 0), 1);
    return std::make_shared<CGetSafeParametersCommandData<T>>(card, number, type);
}

}  // namespace Safety
