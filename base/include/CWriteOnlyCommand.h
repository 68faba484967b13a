// The write-only keyword over a value type T: writes through its setter after
// the blocked-status and limits checks; reads answer 273 "Command is
// write-only.".
#pragma once

#include <cstdint>
#include <memory>

#include "CReadWriteCommand.h"

template <typename T>
class CWriteOnlyCommand : public CCommand
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CWriteOnlyCommand";
    using ValueType = T;

    CWriteOnlyCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, std::uint64_t flags_low,
                      std::uint32_t flags_high, std::uint8_t fieldbus_type, std::shared_ptr<CSetCommandData> setter,
                      std::shared_ptr<CCommandLimits> limits)
        : m_limits(std::move(limits))
    {
        VRX_ASSERT_AT(setter != nullptr, ASSERT_PATH, 29);
        VRX_ASSERT_AT(m_limits != nullptr, ASSERT_PATH, 30);
        SetFlags(CmdMergeTypeFlags<T>(JoinFlags(flags_low, flags_high), m_limits->GetTypeFlags(), ASSERT_PATH, 44, 51) |
                 ATT_WRITEONLY);
        SetSetter(std::move(setter));
        SetScaledTypes(CmdTypeCode<T>(), CmdTypeCode<T>());
        SetFieldbusType(fieldbus_type);
        SetIdentity(id, name_pattern, instance);
    }

    static CWriteOnlyCommand* MakeSingleInstance(std::uint16_t id, const char* name_pattern, std::uint64_t flags_low,
                                                 std::uint32_t flags_high, std::uint8_t fieldbus_type,
                                                 std::shared_ptr<CSetCommandData> setter,
                                                 std::shared_ptr<CCommandLimits> limits)
    {
        return new CWriteOnlyCommand(id, name_pattern, 1, flags_low, flags_high, fieldbus_type, std::move(setter),
                                     std::move(limits));
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: return CmdStatus::WriteOnly;
        case CmdOperation::Write: {
            EStatus status = GetBlockedStatus(request.requester);
            if (status == STATUS_SUCCESS) {
                status = m_limits->Check(request.value);
            }
            return status != STATUS_SUCCESS ? status : WriteSteps(request);
        }
        case CmdOperation::WriteInternal: {
            const EStatus status = GetBlockedStatus(request.requester);
            return status != STATUS_SUCCESS ? status : WriteSteps(request);
        }
        case CmdOperation::Maximum:
        case CmdOperation::Minimum:
        case CmdOperation::ValueList: return m_limits->Query(request);
        default: return CmdStatus::InvalidData;
        }
    }

    std::shared_ptr<CCommandLimits> GetLimits() const override { return m_limits; }
    std::uint16_t GetMaxLength() const override { return m_limits->GetMaxLength(); }
    std::uint64_t GetMin() override { return m_limits->GetMinimum(); }
    std::uint64_t GetMax() override { return m_limits->GetMaximum(); }

private:
    std::shared_ptr<CCommandLimits> m_limits;
};
