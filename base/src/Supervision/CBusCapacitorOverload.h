// The RMS current limit of the DC bus capacitors (VBUS.ICAPLIMIT) and the
// capacitor current (VBUS.ICAP), both in Q10 amperes; the supervision raises
// its overload fault from the overload flag.
#pragma once

#include <array>
#include <cstdint>

#include "SupervisionKeywords.h"

class CCommand;
class CCommandList;
class CHwInterface;

class CBusCapacitorOverload
{
public:
    static constexpr std::uint16_t ID_VBUS_ICAPLIMIT = 897;
    static constexpr std::uint16_t ID_VBUS_ICAP = 898;

    explicit CBusCapacitorOverload(CHwInterface& hw);

    // VBUS.ICAP, then VBUS.ICAPLIMIT (read-only and unsaved until a role
    // logs in).
    void RegisterCommands(CCommandList& list);
    void SetKeywordAccessRolesObserver(UserMgmt::CDriveUserManager& users);

    // Conversions between thousandths of an ampere and Q10 amperes.
    static std::int32_t ToQ10(std::int32_t milliamperes);
    static std::int32_t FromQ10(std::int32_t q10);

    // The limit in Q10 amperes and its square (Q10).
    void SetLimit(std::int32_t q10);
    std::int32_t GetLimit() const { return m_limit; }
    std::int32_t GetSquaredLimit() const { return m_squared_limit; }
    void SetCapacitanceFactor(std::uint32_t factor) { m_capacitance_factor = factor; }
    std::uint32_t GetCapacitanceFactor() const { return m_capacitance_factor; }
    bool IsOverloaded() const { return m_overload != 0; }
    std::int32_t GetCurrent() const { return m_current; }
    void SetCurrent(std::int32_t q10) { m_current = q10; }

private:
    CHwInterface& m_hw;
    std::int32_t m_limit = 51200;
    std::int32_t m_squared_limit = 2560000;
    std::uint8_t m_overload = 0;
    CCommand* m_limit_command = nullptr;
    [[maybe_unused]] std::array<std::int32_t, 4> m_coefficients{8718343, -10160314, 1769667, -196624};
    [[maybe_unused]] std::array<std::int32_t, 4> m_states{};
    std::int32_t c_dv_dt_q10 = 0;
    [[maybe_unused]] std::int32_t m_value = 0;
    std::uint32_t m_capacitance_factor = 104;
    [[maybe_unused]] std::uint32_t m_constant = 100;
    [[maybe_unused]] std::uint16_t m_constant_a = 30;
    [[maybe_unused]] std::uint16_t m_constant_b = 17;
    [[maybe_unused]] std::array<std::uint32_t, 3> m_values{};
    std::int32_t m_current = 0;
    Supervision::CPrivilegedWriteAccess m_access;
};
