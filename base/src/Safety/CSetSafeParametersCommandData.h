// The setter of a keyword that writes one module value: it converts the
// request's value to the value's type and writes it through the safety card.
#pragma once

#include <cstdint>

#include "CSetCommandData.h"
#include "Log.h"
#include "Safety/CGetSafeParametersCommandData.h"
#include "Safety/CSafetyDevice.h"

namespace Safety {

template <typename T>
class CSetSafeParametersCommandData : public CSetCommandData, private SafeParameterAddress
{
public:
    CSetSafeParametersCommandData(CSafetyDevice& card, std::uint16_t number, std::uint8_t type,
                                  std::uint8_t length = 0)
        : SafeParameterAddress(card, number, type, length)
    {
    }
    // Runs on the thread that writes the keyword.
    EStatus Set(const CCommandRequest& request) override { return SetValue(request.value); }
    EStatus SetValue(std::uint64_t value) override
    {
        switch (m_type) {
        case 1:
        case 2: {
            const auto byte = static_cast<std::uint8_t>(value);
            return m_card.WriteParameter(m_number, &byte, m_type, m_length);
        }
        case 3: {
            const auto word = static_cast<std::uint16_t>(value);
            return m_card.WriteParameter(m_number, &word, m_type, m_length);
        }
        case 4:
        case 5: {
            const auto word = static_cast<std::uint32_t>(value);
            return m_card.WriteParameter(m_number, &word, m_type, m_length);
        }
        case 6:
        case 7:
            return m_card.WriteParameter(m_number, &value, m_type, m_length < 8 ? m_length : 8);
        default:
            LogUnexpectedSafeParameterType(m_number, m_type);
            return CSafetyDevice::STATUS_NOT_READABLE;
        }
    }
};

}  // namespace Safety
