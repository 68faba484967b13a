// The scaled read-only array keyword: operation 1 answers an element in user
// units (TU), operation 3 the internal element (TI), operation 10 every
// element in user units.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadOnlyArrayCommand.h"
#include "CScaledCommandSupport.h"

template <typename TU, typename TI>
class CReadOnlyArrayScaledCommand : public CReadOnlyArrayCommand<TI>
{
    using Base = CReadOnlyArrayCommand<TI>;

public:
    using UserType = TU;

    CReadOnlyArrayScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                                std::uint16_t first, std::uint16_t last, std::uint64_t flags_low,
                                std::uint32_t flags_high, std::uint8_t fieldbus_type,
                                std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CConvertCommandData> converter)
        : Base(id, name_pattern, instance, first, last, flags_low, flags_high, fieldbus_type, std::move(getter)),
          m_converter(std::move(converter))
    {
        VRX_ASSERT_AT(m_converter != nullptr, CReadOnlyCommand<TI>::ASSERT_PATH, __LINE__);
        this->DetermineDataType();
        std::uint64_t flags = this->GetFlags();
        CmdApplyScaledTypeFlags<TU>(flags);
        this->SetFlags(flags);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: {
            if (!this->IsInRange(request)) {
                return CmdStatus::InvalidIndex;
            }
            const EStatus status = this->GetGetter()->GetElement(request.GetIndex(), request.value);
            return status != STATUS_SUCCESS ? status : m_converter->ToUserInPlace(request.value);
        }
        case CmdOperation::ReadInternal: {
            if (!this->IsInRange(request)) {
                return CmdStatus::InvalidIndex;
            }
            return this->GetGetter()->GetElement(request.GetIndex(), request.value);
        }
        case CmdOperation::ArrayData:
            return CmdAnswerArrayData(request, this->FirstIndex(), this->LastIndex(), this->ElementBuffer(),
                                      [this](std::uint16_t index, std::uint64_t& value) {
                                          EStatus status = this->GetGetter()->GetElement(index, value);
                                          if (status == STATUS_SUCCESS) {
                                              status = m_converter->ToUserInPlace(value);
                                          }
                                          if (status == STATUS_SUCCESS && (value >> 32) != 0) {
                                              status = CmdStatus::AboveMaximum;
                                          }
                                          return status;
                                      });
        default: return Base::Execute(request);
        }
    }

    std::shared_ptr<CConvertCommandData> GetConverter() const override { return m_converter; }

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
};
