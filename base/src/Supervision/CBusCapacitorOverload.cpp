#include "CBusCapacitorOverload.h"

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"

namespace {
constexpr const char* BUS_CAPACITOR_OVERLOAD_UNITS = " [Arms]";
}  // namespace

CBusCapacitorOverload::CBusCapacitorOverload(CHwInterface& hw) : m_hw(hw)
{
    CDebugVariable::Register("CBusCapacitorOverload", "c_dv_dt_q10", &c_dv_dt_q10, CDebugVariable::TYPE_S32);
}

std::int32_t CBusCapacitorOverload::ToQ10(std::int32_t milliamperes)
{
    return static_cast<std::int32_t>((std::int64_t{milliamperes} * 1024) / 1000);
}

std::int32_t CBusCapacitorOverload::FromQ10(std::int32_t q10)
{
    return static_cast<std::int32_t>((std::int64_t{q10} * 1000) >> 10);
}

void CBusCapacitorOverload::SetLimit(std::int32_t q10)
{
    m_limit = q10;
    m_squared_limit = static_cast<std::int32_t>((std::int64_t{q10} * q10) >> 10);
}

void CBusCapacitorOverload::RegisterCommands(CCommandList& list)
{
    using Self = CBusCapacitorOverload;
    auto* current = new CReadOnlyCommand<std::int32_t>(
        ID_VBUS_ICAP, "VBUS.ICAP", 1, 0, ATT_FLOAT | ATT_RECORDABLE, 0, FieldbusDataType::Real,
        Supervision::Getter<std::int32_t, Self>(this, [](Self* s) { return FromQ10(s->m_current); }));
    current->SetUnits(BUS_CAPACITOR_OVERLOAD_UNITS);
    list.RegisterCommand(current);

    const std::int32_t board_limit = m_hw.GetSystemInfo().GetPowerUpdateableParams().GetBusCapRmsCurrentLimit();
    const auto minimum = static_cast<std::int32_t>(board_limit * 0.1);
    const auto maximum = static_cast<std::int32_t>(std::int64_t{board_limit} * 10);
    auto* limit = new CReadWriteCommand<std::int32_t>(
        ID_VBUS_ICAPLIMIT, "VBUS.ICAPLIMIT", 1, board_limit, ATT_FLOAT | ATT_RECORDABLE, 0,
        FieldbusDataType::Real, false,
        Supervision::Getter<std::int32_t, Self>(this, [](Self* s) { return FromQ10(s->m_limit); }),
        Supervision::Setter<std::int32_t, Self>(this,
                                                [](Self* s, std::int32_t v) {
                                                    s->SetLimit(ToQ10(v));
                                                    return EStatus{STATUS_SUCCESS};
                                                }),
        Supervision::Limits<std::int32_t>(minimum, maximum));
    limit->SetUnits(BUS_CAPACITOR_OVERLOAD_UNITS);
    Supervision::MakeReadOnlyUnsaved(*limit);
    list.RegisterCommand(limit);
    m_limit_command = limit;
}

void CBusCapacitorOverload::SetKeywordAccessRolesObserver(UserMgmt::CDriveUserManager& users)
{
    m_access.Subscribe(users, {&m_limit_command});
}
