// The read-write keyword over a value type T: reads through its getter,
// writes through its setter after the blocked-status check and (user-unit
// writes) the limits check, and answers maximum, minimum, value list, default
// and enumeration list requests.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "CCommand.h"

// Type-bit rules shared by the read-write and write-only keywords: the
// caller's type bits must match those of the limits and of T, and exactly one
// width (or IEEE/text) bit must remain.
template <typename T>
std::uint64_t CmdMergeTypeFlags(std::uint64_t caller, std::uint64_t limits_flags, const char* path,
                                std::int32_t mismatch_line, std::int32_t count_line)
{
    const std::uint64_t type_bits = CmdTypeFlags<T>();
    const std::uint64_t merged_limits = (limits_flags & ~ATT_FLOAT) | type_bits;
    std::uint64_t flags = caller;
    if ((caller & ATT_KEEP_CALLER_TYPE) != 0) {
        flags |= type_bits;
    } else {
        if ((caller & ATT_TYPE_MASK) != 0) {
            VRX_ASSERT_AT((caller & ATT_TYPE_MASK) == (merged_limits & ATT_TYPE_MASK), path, mismatch_line);
        }
        flags |= merged_limits;
    }
    constexpr std::uint64_t width_bits =
        ATT_INT8 | ATT_INT16 | ATT_INT32 | ATT_INT64 | ATT_CUSTOM_HELP | ATT_STRING | ATT_FLOAT_IEEE | ATT_DOUBLE_IEEE;
    VRX_ASSERT_AT(std::popcount(flags & width_bits) == 1, path, count_line);
    return flags;
}

template <typename T>
class CReadWriteCommand : public CCommand
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CReadWriteCommand";
    using ValueType = T;

    CReadWriteCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, T default_value,
                      std::uint64_t flags_low, std::uint32_t flags_high, std::uint8_t fieldbus_type,
                      bool check_default, std::shared_ptr<CGetCommandData> getter,
                      std::shared_ptr<CSetCommandData> setter, std::shared_ptr<CCommandLimits> limits)
        : m_limits(std::move(limits)), m_default(default_value)
    {
        VRX_ASSERT_AT(getter != nullptr, ASSERT_PATH, 36);
        VRX_ASSERT_AT(setter != nullptr, ASSERT_PATH, 37);
        VRX_ASSERT_AT(m_limits != nullptr, ASSERT_PATH, 38);
        if (check_default) {
            VRX_ASSERT_AT(m_limits->Check(CCommandValue::From<T>(default_value)) == STATUS_SUCCESS, ASSERT_PATH, 41);
        }
        SetFastAccessFrom(getter.get());
        SetGetter(std::move(getter));
        SetSetter(std::move(setter));
        SetScaledTypes(CmdTypeCode<T>(), CmdTypeCode<T>());
        SetFlags(CmdMergeTypeFlags<T>(JoinFlags(flags_low, flags_high), m_limits->GetTypeFlags(), ASSERT_PATH, 60, 67));
        SetFieldbusType(fieldbus_type);
        SetIdentity(id, name_pattern, instance);
    }

    // Instance 1, default checked against the limits.
    static CReadWriteCommand* MakeSingleInstance(std::uint16_t id, const char* name_pattern, T default_value,
                                                 std::uint64_t flags_low, std::uint32_t flags_high,
                                                 std::uint8_t fieldbus_type, std::shared_ptr<CGetCommandData> getter,
                                                 std::shared_ptr<CSetCommandData> setter,
                                                 std::shared_ptr<CCommandLimits> limits)
    {
        return new CReadWriteCommand(id, name_pattern, 1, default_value, flags_low, flags_high, fieldbus_type, true,
                                     std::move(getter), std::move(setter), std::move(limits));
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: return Read(request);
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
        case CmdOperation::Default: request.value = CCommandValue::From<T>(m_default); return STATUS_SUCCESS;
        case CmdOperation::EnumTexts: return WriteEnumList(request);
        default: return CmdStatus::InvalidData;
        }
    }

    std::shared_ptr<CCommandLimits> GetLimits() const override { return m_limits; }
    EStatus SetLimits(std::shared_ptr<CCommandLimits> limits) override
    {
        if (limits == nullptr || limits->GetTypeFlags() != m_limits->GetTypeFlags()) {
            return CmdStatus::UnknownFault;
        }
        m_limits = std::move(limits);
        return STATUS_SUCCESS;
    }
    std::uint16_t GetMaxLength() const override { return m_limits->GetMaxLength(); }
    std::uint64_t GetMin() override { return m_limits->GetMinimum(); }
    std::uint64_t GetMax() override { return m_limits->GetMaximum(); }

    CExpected<bool> IsDefault() override
    {
        std::uint64_t value = 0;
        const EStatus status = GetGetter()->Get(value);
        if (status != STATUS_SUCCESS) {
            return CExpected<bool>(false, status);
        }
        return CExpected<bool>(value == CCommandValue::From<T>(m_default));
    }

    EStatus ResetToDefault() override
    {
        CCommandRequest request;
        request.operation = CmdOperation::None;
        request.value = CCommandValue::From<T>(m_default);
        request.requester = CmdRequester::ResetToDefault;
        const EStatus status = GetBlockedStatus(CmdRequester::ResetToDefault);
        return status != STATUS_SUCCESS ? status : WriteSteps(request);
    }

    EStatus SetDefault(std::uint64_t value) override
    {
        const EStatus status = m_limits->Check(value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        T narrowed{};
        const EStatus fits = CCommandValue(value).TryTo(narrowed);
        if (fits != STATUS_SUCCESS) {
            return fits;
        }
        m_default = narrowed;
        return STATUS_SUCCESS;
    }

    EStatus GetScaleFactor(double* factor) override
    {
        *factor = 1.0;
        return STATUS_SUCCESS;
    }

    T GetDefault() const { return m_default; }

protected:
    // Operations 1 and 3: the getter, then the enumeration text.
    EStatus Read(CCommandRequest& request)
    {
        const EStatus status = GetGetter()->Get(request.value);
        if (status == STATUS_SUCCESS) {
            UpdateEnumText(request.value);
        }
        return status;
    }

    const std::shared_ptr<CCommandLimits>& Limits() const { return m_limits; }
    void SetDefaultValue(T value) { m_default = value; }

private:
    void SetFastAccessFrom(CGetCommandData* getter)
    {
        if (auto* direct = dynamic_cast<CGetCmdDataDirect<T>*>(getter)) {
            SetFastAccessAddress(direct->GetAddress());
        }
    }

    std::shared_ptr<CCommandLimits> m_limits;
    T m_default;
};
