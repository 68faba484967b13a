// A read-write keyword that stays out of the non-volatile save and listing
// until a client first reads or writes it after start-up. Accesses during
// start-up and by the parameter manager's own load and save leave it out;
// a value restored from a save that held it, or set by a client's parameter
// file, counts as accessed (`CCommand::MarkAccessed`).
#pragma once

#include <cstdint>
#include <memory>

#include "CReadWriteCommand.h"
#include "DriveOperational.h"
#include "NvParameterActivity.h"

template <typename T>
class CReadWriteHiddenUntilAccessedCommand : public CReadWriteCommand<T>
{
public:
    CReadWriteHiddenUntilAccessedCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                                         T default_value, std::uint64_t flags_low, std::uint32_t flags_high,
                                         std::uint8_t fieldbus_type, bool check_default,
                                         std::shared_ptr<CGetCommandData> getter,
                                         std::shared_ptr<CSetCommandData> setter,
                                         std::shared_ptr<CCommandLimits> limits)
        : CReadWriteCommand<T>(id, name_pattern, instance, default_value, flags_low, flags_high, fieldbus_type,
                               check_default, std::move(getter), std::move(setter), std::move(limits))
    {
        this->AddFlags(ATT_NOT_SAVED);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation >= CmdOperation::Read && request.operation <= CmdOperation::WriteInternal &&
            IsDriveOperational() && NvParameters::IsNoLoadOrSaveRunning()) {
            this->MarkAccessed();
        }
        return CReadWriteCommand<T>::Execute(request);
    }
};
