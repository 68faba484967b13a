// The scaled read-write array keyword: elements shown and taken in user units
// (TU) while the policies work in internal units (TI). Every operation but 10
// checks the element index first.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadWriteArrayCommand.h"
#include "CScaledCommandSupport.h"

template <typename TU, typename TI>
class CReadWriteArrayScaledCommand : public CReadWriteArrayCommand<TI>
{
    using Base = CReadWriteArrayCommand<TI>;

public:
    using UserType = TU;

    CReadWriteArrayScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                                 TI default_value, std::uint16_t first, std::uint16_t last, std::uint64_t flags_low,
                                 std::uint32_t flags_high, std::uint8_t fieldbus_type,
                                 std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                                 std::shared_ptr<CCommandLimits> limits,
                                 typename Base::ElementDefaultFunction element_default,
                                 std::shared_ptr<CConvertCommandData> converter)
        : Base(id, name_pattern, instance, default_value, first, last, flags_low, flags_high, fieldbus_type,
               std::move(getter), std::move(setter), std::move(limits), std::move(element_default)),
          m_converter(std::move(converter))
    {
        VRX_ASSERT_AT(m_converter != nullptr, CReadWriteCommand<TI>::ASSERT_PATH, 852);
        m_user_limits = std::dynamic_pointer_cast<ICommandLimitsMinMax<TI>>(this->GetLimits());
        VRX_ASSERT_AT(m_user_limits != nullptr, CReadWriteCommand<TI>::ASSERT_PATH, 864);
        this->DetermineDataType();
        std::uint64_t flags = this->GetFlags();
        CmdApplyScaledTypeFlags<TU>(flags);
        this->SetFlags(flags);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::ArrayData) {
            return CmdAnswerArrayData(request, this->GetFirstIndex(), this->GetLastIndex(), this->ElementBuffer(),
                                      [this](std::uint16_t index, std::uint64_t& value) {
                                          const EStatus status = this->GetGetter()->GetElement(index, value);
                                          return status != STATUS_SUCCESS ? status
                                                                          : m_converter->ToUserInPlace(value);
                                      });
        }
        if (!this->IsInRange(request)) {
            return CmdStatus::InvalidIndex;
        }
        switch (request.operation) {
        case CmdOperation::Read: {
            const EStatus status = this->GetGetter()->GetElement(request.GetIndex(), request.value);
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
