// The scaled read-only array keyword: operation 1 answers an element in user
// units (TU), operation 3 the internal element (TI), operation 10 every
// element in user units.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadOnlyArrayCommand.h"
#include "CScaledCommandSupport.h"

// The read-only array form converts to user units only and reports no scale
// factor of its own.
template <typename TU, typename TI>
class CReadOnlyArrayScaledCommand
    : public CScaledCommand<CReadOnlyArrayCommand<TI>, TU, TI, CmdScaledReports::TO_USER | CmdScaledReports::CONVERTER>
{
    using Base = CReadOnlyArrayCommand<TI>;
    using Scaled = CScaledCommand<Base, TU, TI, CmdScaledReports::TO_USER | CmdScaledReports::CONVERTER>;

public:
    CReadOnlyArrayScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                                std::uint16_t first, std::uint16_t last, std::uint64_t flags_low,
                                std::uint32_t flags_high, std::uint8_t fieldbus_type,
                                std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CConvertCommandData> converter)
        : Scaled(std::move(converter), id, name_pattern, instance, first, last, flags_low, flags_high, fieldbus_type,
                 std::move(getter))
    {
        VRX_ASSERT_AT(this->HasConverter(), CReadOnlyCommand<TI>::ASSERT_PATH, 27);
        this->ApplyUserType(false);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: {
            if (!this->IsInRange(request)) {
                return CmdStatus::InvalidIndex;
            }
            return this->InUserUnits(this->GetGetter()->GetElement(request.GetIndex(), request.value),
                                     request.value);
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
                                          EStatus status =
                                              this->InUserUnits(this->GetGetter()->GetElement(index, value), value);
                                          if (status == STATUS_SUCCESS && (value >> 32) != 0) {
                                              status = CmdStatus::AboveMaximum;
                                          }
                                          return status;
                                      });
        default: return Base::Execute(request);
        }
    }
};
