#include "CBusCapacitorOverload.h"

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CConvertCommandData.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteScaledCommand.h"

namespace {
constexpr const char* BUS_CAPACITOR_OVERLOAD_UNITS = " [Arms]";
// Thousandths of an ampere per Q10 step.
constexpr double BUS_CAPACITOR_OVERLOAD_SCALE = 1000.0 / 1024.0;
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
    // Thousandths of an ampere for the user, Q10 amperes inside.
    auto converter = std::make_shared<CConvertCommandDataReturnsValue<std::int32_t, std::int32_t>>(
        &ToQ10, &FromQ10, [] { return BUS_CAPACITOR_OVERLOAD_SCALE; });

    auto* current = new CReadOnlyScaledCommand<std::int32_t, std::int32_t>(
        ID_VBUS_ICAP, "VBUS.ICAP", 1, ATT_FLOAT | ATT_RECORDABLE, 0, FieldbusDataType::Real,
        Supervision::Getter<std::int32_t, Self>(this, [](Self* s) { return s->m_current; }), converter);
    current->SetUnits(BUS_CAPACITOR_OVERLOAD_UNITS);
    list.RegisterCommand(current);

    const std::int32_t board_limit = m_hw.GetSystemInfo().GetPowerUpdateableParams().GetBusCapRmsCurrentLimit();
    const auto minimum = static_cast<std::int32_t>(board_limit * 0.1);
    const auto maximum = static_cast<std::int32_t>(std::int64_t{board_limit} * 10);
    // The Q10 bounds that read as L/10 and 10 x L: the smallest Q10 value at
    // or above the minimum, the largest at or below the maximum.
    const auto q10_minimum = static_cast<std::int32_t>((std::int64_t{minimum} * 1024 + 999) / 1000);
    auto* limit = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
        ID_VBUS_ICAPLIMIT, "VBUS.ICAPLIMIT", 1, ToQ10(board_limit), ATT_FLOAT | ATT_RECORDABLE, 0,
        FieldbusDataType::Real, Supervision::Getter<std::int32_t, Self>(this, [](Self* s) { return s->m_limit; }),
        Supervision::Setter<std::int32_t, Self>(this,
                                                [](Self* s, std::int32_t q10) {
                                                    s->SetLimit(q10);
                                                    return EStatus{STATUS_SUCCESS};
                                                }),
        converter, Supervision::Limits<std::int32_t>(q10_minimum, ToQ10(maximum)));
    limit->SetUnits(BUS_CAPACITOR_OVERLOAD_UNITS);
    Supervision::MakeReadOnlyUnsaved(*limit);
    list.RegisterCommand(limit);
    m_limit_command = limit;
}

void CBusCapacitorOverload::SetKeywordAccessRolesObserver(UserMgmt::CDriveUserManager& users)
{
    m_access.Subscribe(users, {&m_limit_command});
}
