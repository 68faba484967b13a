// A read-write keyword whose owner wants to be handed observer functions:
// SetObserverFunction passes each one to the owner's registration function.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CReadWriteCommand.h"

template <typename T>
class CReadWriteObserved : public CReadWriteCommand<T>
{
public:
    using RegistrationFunction = std::function<bool(CCommand::ObserverFunction)>;

    CReadWriteObserved(std::uint16_t id, const char* name_pattern, std::uint16_t instance, T default_value,
                       std::uint64_t flags_low, std::uint32_t flags_high, std::uint8_t fieldbus_type,
                       std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                       std::shared_ptr<CCommandLimits> limits, RegistrationFunction registration)
        : CReadWriteCommand<T>(id, name_pattern, instance, default_value, flags_low, flags_high, fieldbus_type, true,
                               std::move(getter), std::move(setter), std::move(limits)),
          m_registration(std::move(registration))
    {
    }

    // The owner's answer; false when the keyword has no registration function.
    bool SetObserverFunction(CCommand::ObserverFunction function) override
    {
        return m_registration ? m_registration(std::move(function)) : false;
    }

private:
    RegistrationFunction m_registration;
};
