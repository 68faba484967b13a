// The scaled read-only keyword: operation 1 answers the value in user units
// (TU), operation 3 the internal value (TI); writes are refused with 7.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadOnlyCommand.h"
#include "CScaledCommandSupport.h"

// The read-only form keeps the unscaled conversion of a 32-bit value into a
// double.
template <typename TU, typename TI>
class CReadOnlyScaledCommand
    : public CScaledCommand<CReadOnlyCommand<TI>, TU, TI,
                            CmdScaledReports::TO_USER | CmdScaledReports::TO_INTERNAL | CmdScaledReports::CONVERTER |
                                CmdScaledReports::SCALE_FACTOR>
{
    using Base = CReadOnlyCommand<TI>;
    using Scaled = CScaledCommand<Base, TU, TI,
                                  CmdScaledReports::TO_USER | CmdScaledReports::TO_INTERNAL |
                                      CmdScaledReports::CONVERTER | CmdScaledReports::SCALE_FACTOR>;

public:
    CReadOnlyScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                           std::uint64_t flags_low, std::uint32_t flags_high, std::uint8_t fieldbus_type,
                           std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CConvertCommandData> converter)
        : Scaled(std::move(converter), id, name_pattern, instance, 0, flags_low, flags_high, fieldbus_type,
                 std::move(getter))
    {
        VRX_ASSERT_AT(this->HasConverter(), Base::ASSERT_PATH, 140);
        this->ApplyUserType(true);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::Read) {
            return this->InUserUnits(this->GetGetter()->Get(request.value), request.value);
        }
        return Base::Execute(request);
    }
};
