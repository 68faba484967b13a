// The read-only keyword over a value type T: reads through its getter and
// refuses every write with 7 "Command is read-only.".
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "CCommand.h"

template <typename T>
class CReadOnlyCommand : public CCommand
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CReadOnlyCommand";
    using ValueType = T;

    CReadOnlyCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, std::uint16_t max_length,
                     std::uint64_t flags_low, std::uint32_t flags_high, std::uint8_t fieldbus_type,
                     std::shared_ptr<CGetCommandData> getter)
        : m_max_length(max_length)
    {
        VRX_ASSERT_AT(getter != nullptr, ASSERT_PATH, 30);
        const std::uint64_t caller = JoinFlags(flags_low, flags_high);
        if ((caller & ATT_TYPE_MASK) != 0) {
            VRX_ASSERT_AT((caller & ATT_TYPE_MASK) == CmdTypeFlags<T>(), ASSERT_PATH, 39);
        }
        SetFlags(caller | ATT_READONLY | CmdTypeFlags<T>());
        // Only a scalar can be read directly; a getter of a structure (the
        // argument records) never is one, and naming its direct form would
        // instantiate a getter that cannot compile.
        if constexpr (std::is_scalar_v<T>) {
            if (auto* direct = dynamic_cast<CGetCmdDataDirect<T>*>(getter.get())) {
                SetFastAccessAddress(direct->GetAddress());
            }
        }
        SetGetter(std::move(getter));
        SetScaledTypes(CmdTypeCode<T>(), CmdTypeCode<T>());
        SetFieldbusType(fieldbus_type);
        SetIdentity(id, name_pattern, instance);
    }

    // Instance 1, maximum length 0.
    static CReadOnlyCommand* Make(std::uint16_t id, const char* name_pattern, std::uint64_t flags_low,
                                  std::uint32_t flags_high, std::uint8_t fieldbus_type,
                                  std::shared_ptr<CGetCommandData> getter)
    {
        return new CReadOnlyCommand(id, name_pattern, 1, 0, flags_low, flags_high, fieldbus_type, std::move(getter));
    }
    static CReadOnlyCommand* MakeSingleInstance(std::uint16_t id, const char* name_pattern, std::uint64_t flags_low,
                                                std::uint32_t flags_high, std::uint8_t fieldbus_type,
                                                std::shared_ptr<CGetCommandData> getter)
    {
        return Make(id, name_pattern, flags_low, flags_high, fieldbus_type, std::move(getter));
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: {
            const EStatus status = GetGetter()->Get(request.value);
            if (status == STATUS_SUCCESS) {
                UpdateEnumText(request.value);
            }
            return status;
        }
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: return CmdStatus::ReadOnly;
        case CmdOperation::EnumTexts: return WriteEnumList(request);
        default: return CmdStatus::InvalidData;
        }
    }

    std::uint16_t GetMaxLength() const override { return m_max_length; }
    EStatus GetScaleFactor(double* factor) override
    {
        *factor = 1.0;
        return STATUS_SUCCESS;
    }

private:
    std::uint16_t m_max_length;
};
