// The scaled read-write keyword: reads and user writes (operations 1 and 2),
// bounds and default are in user units (TU); operations 3 and 4 and the
// policies work in internal units (TI). User writes are checked against the
// limits converted to user units before they are converted and written.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadWriteCommand.h"
#include "CScaledCommandSupport.h"

template <typename TU, typename TI>
class CReadWriteScaledCommand : public CReadWriteCommand<TI>
{
    using Base = CReadWriteCommand<TI>;

public:
    using UserType = TU;

    CReadWriteScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, TI default_value,
                            std::uint64_t flags_low, std::uint32_t flags_high, std::uint8_t fieldbus_type,
                            std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                            std::shared_ptr<CConvertCommandData> converter, std::shared_ptr<CCommandLimits> limits)
        : Base(id, name_pattern, instance, default_value, flags_low, flags_high, fieldbus_type, false,
               std::move(getter), std::move(setter), std::move(limits)),
          m_converter(std::move(converter))
    {
        VRX_ASSERT_AT(m_converter != nullptr, Base::ASSERT_PATH, 303);
        m_user_limits = std::dynamic_pointer_cast<ICommandLimitsMinMax<TI>>(this->GetLimits());
        VRX_ASSERT_AT(m_user_limits != nullptr, Base::ASSERT_PATH, 318);
        this->DetermineDataType();
        std::uint64_t flags = this->GetFlags();
        CmdApplyScaledTypeFlags<TU>(flags);
        this->SetFlags(flags);
        this->SetScaledTypes(CmdTypeCode<TI>(), CmdTypeCode<TU>());
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: {
            const EStatus status = this->GetGetter()->Get(request.value);
            return status != STATUS_SUCCESS ? status : m_converter->ToUserInPlace(request.value);
        }
        case CmdOperation::Write: {
            EStatus status = m_user_limits->template CheckUserValue<TU>(request.value, *m_converter);
            if (status == STATUS_SUCCESS) {
                status = m_converter->ToInternalInPlace(request.value);
            }
            if (status != STATUS_SUCCESS) {
                return status;
            }
            // The user-unit check replaces the internal limits check.
            request.operation = CmdOperation::WriteInternal;
            status = Base::Execute(request);
            request.operation = CmdOperation::Write;
            return status;
        }
        case CmdOperation::Maximum:
        case CmdOperation::Minimum:
        case CmdOperation::ValueList: {
            const EStatus status = this->Limits()->Query(request);
            return status != STATUS_SUCCESS ? status : m_converter->ToUserInPlace(request.value);
        }
        case CmdOperation::Default:
            request.value = CCommandValue::From<TI>(this->GetDefault());
            return m_converter->ToUserInPlace(request.value);
        default: return Base::Execute(request);
        }
    }

    std::shared_ptr<CConvertCommandData> GetConverter() const override { return m_converter; }
    EStatus GetScaleFactor(double* factor) override { return m_converter->GetScaleFactor(factor); }

    EStatus ToInternal(std::uint64_t user, std::uint64_t* internal) override
    {
        return CmdScaled::ToInternal(*m_converter, user, internal);
    }
    EStatus ToInternal(std::int32_t user, double* internal) override
    {
        return CmdScaled::ToInternal(*m_converter, user, internal);
    }
    EStatus ToInternal(std::int64_t user, std::int64_t* internal) override
    {
        return CmdScaled::ToInternal(*m_converter, user, internal);
    }
    EStatus ToUser(std::uint64_t internal, std::uint64_t* user) override
    {
        return CmdScaled::ToUser(*m_converter, internal, user);
    }
    EStatus ToUser(double internal, std::int32_t* user) override
    {
        return CmdScaled::ToUser(*m_converter, internal, user);
    }
    EStatus ToUser(std::int64_t internal, std::int64_t* user) override
    {
        return CmdScaled::ToUser(*m_converter, internal, user);
    }

private:
    std::shared_ptr<CConvertCommandData> m_converter;
    std::shared_ptr<ICommandLimitsMinMax<TI>> m_user_limits;
};
