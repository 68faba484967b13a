// The scaled read-write keyword: reads and user writes (operations 1 and 2),
// bounds and default are in user units (TU); operations 3 and 4 and the
// policies work in internal units (TI). User writes are checked against the
// limits converted to user units before they are converted and written; a
// value taken that converts just past an internal bound is that bound.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadWriteCommand.h"
#include "CScaledCommandSupport.h"

template <typename TU, typename TI>
class CReadWriteScaledCommand
    : public CScaledCommand<CReadWriteCommand<TI>, TU, TI,
                            CmdScaledReports::TO_USER | CmdScaledReports::TO_INTERNAL |
                                CmdScaledReports::TO_INTERNAL_DOUBLE | CmdScaledReports::CONVERTER |
                                CmdScaledReports::SCALE_FACTOR>
{
    using Base = CReadWriteCommand<TI>;
    using Scaled = CScaledCommand<Base, TU, TI,
                                  CmdScaledReports::TO_USER | CmdScaledReports::TO_INTERNAL |
                                      CmdScaledReports::TO_INTERNAL_DOUBLE | CmdScaledReports::CONVERTER |
                                      CmdScaledReports::SCALE_FACTOR>;

public:
    CReadWriteScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, TI default_value,
                            std::uint64_t flags_low, std::uint32_t flags_high, std::uint8_t fieldbus_type,
                            std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                            std::shared_ptr<CConvertCommandData> converter, std::shared_ptr<CCommandLimits> limits)
        : Scaled(std::move(converter), id, name_pattern, instance, default_value, flags_low, flags_high,
                 fieldbus_type, false, std::move(getter), std::move(setter), std::move(limits))
    {
        VRX_ASSERT_AT(this->HasConverter(), Base::ASSERT_PATH, 303);
        VRX_ASSERT_AT(this->TakeUserLimits(), Base::ASSERT_PATH, 318);
        this->ApplyUserType(true);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        return this->ExecuteUserUnits(request, [this](CCommandRequest& r) { return this->GetGetter()->Get(r.value); });
    }
};
