// The scaled read-write array keyword: elements shown and taken in user units
// (TU) while the policies work in internal units (TI). Every operation but 10
// checks the element index first.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadWriteArrayCommand.h"
#include "CScaledCommandSupport.h"

// The array form reports no converter and the scale factor of the unscaled
// array.
template <typename TU, typename TI>
class CReadWriteArrayScaledCommand
    : public CScaledCommand<CReadWriteArrayCommand<TI>, TU, TI,
                            CmdScaledReports::TO_USER | CmdScaledReports::TO_INTERNAL |
                                CmdScaledReports::TO_INTERNAL_DOUBLE>
{
    using Base = CReadWriteArrayCommand<TI>;
    using Scaled = CScaledCommand<Base, TU, TI,
                                  CmdScaledReports::TO_USER | CmdScaledReports::TO_INTERNAL |
                                      CmdScaledReports::TO_INTERNAL_DOUBLE>;

public:
    CReadWriteArrayScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                                 TI default_value, std::uint16_t first, std::uint16_t last, std::uint64_t flags_low,
                                 std::uint32_t flags_high, std::uint8_t fieldbus_type,
                                 std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                                 std::shared_ptr<CCommandLimits> limits,
                                 typename Base::ElementDefaultFunction element_default,
                                 std::shared_ptr<CConvertCommandData> converter)
        : Scaled(std::move(converter), id, name_pattern, instance, default_value, first, last, flags_low,
                 flags_high, fieldbus_type, std::move(getter), std::move(setter), std::move(limits),
                 std::move(element_default))
    {
        VRX_ASSERT_AT(this->HasConverter(), CReadWriteCommand<TI>::ASSERT_PATH, 852);
        VRX_ASSERT_AT(this->TakeUserLimits(), CReadWriteCommand<TI>::ASSERT_PATH, 864);
        this->ApplyUserType(false);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::ArrayData) {
            return CmdAnswerArrayData(request, this->GetFirstIndex(), this->GetLastIndex(), this->ElementBuffer(),
                                      [this](std::uint16_t index, std::uint64_t& value) {
                                          return this->InUserUnits(this->GetGetter()->GetElement(index, value), value);
                                      });
        }
        if (!this->IsInRange(request)) {
            return CmdStatus::InvalidIndex;
        }
        return this->ExecuteUserUnits(
            request, [this](CCommandRequest& r) { return this->GetGetter()->GetElement(r.GetIndex(), r.value); });
    }
};
