// The scaled read-only keyword: operation 1 answers the value in user units
// (TU), operation 3 the internal value (TI); writes are refused with 7.
#pragma once

#include <cstdint>
#include <memory>

#include "CReadOnlyCommand.h"
#include "CScaledCommandSupport.h"

template <typename TU, typename TI>
class CReadOnlyScaledCommand : public CReadOnlyCommand<TI>
{
    using Base = CReadOnlyCommand<TI>;

public:
    using UserType = TU;
    using CCommand::ToInternal;

    CReadOnlyScaledCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                           std::uint64_t flags_low, std::uint32_t flags_high, std::uint8_t fieldbus_type,
                           std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CConvertCommandData> converter)
        : Base(id, name_pattern, instance, 0, flags_low, flags_high, fieldbus_type, std::move(getter)),
          m_converter(std::move(converter))
    {
        VRX_ASSERT_AT(m_converter != nullptr, Base::ASSERT_PATH, 140);
        this->DetermineDataType();
        std::uint64_t flags = this->GetFlags();
        CmdApplyScaledTypeFlags<TU>(flags);
        this->SetFlags(flags);
        this->SetScaledTypes(CmdTypeCode<TI>(), CmdTypeCode<TU>());
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::Read) {
            const EStatus status = this->GetGetter()->Get(request.value);
            return status != STATUS_SUCCESS ? status : m_converter->ToUserInPlace(request.value);
        }
        return Base::Execute(request);
    }

    std::shared_ptr<CConvertCommandData> GetConverter() const override { return m_converter; }
    EStatus GetScaleFactor(double* factor) override { return m_converter->GetScaleFactor(factor); }

    EStatus ToInternal(std::uint64_t user, std::uint64_t* internal) override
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
};
