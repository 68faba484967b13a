// The brake-resistor regeneration: the bus-voltage band in which the
// resistor is switched in, the duty-cycle ramp over that band, the largest
// duty the drive's current rating allows, the resistor's power levels and
// thermal-filter gains, and the regeneration test (REGEN.*).
#pragma once

#include <cstdint>
#include <functional>

#include "EStatus.h"
#include "EnumDescription.h"
#include "SupervisionKeywords.h"

class CCommand;
class CCommandList;
class CHwInterface;
class CInRush;

class CRegenControl
{
public:
    enum class RegenType : std::int8_t
    {
        External = -1,
        Internal = 0,
    };
    enum class RegenTestStatus : std::uint8_t
    {
        NotStarted = 0,
        Running = 1,
        Success = 2,
        OpenCircuitTimedOut = 3,
        ShortCircuitDetected = 4,
    };
    static const EnumDescription TEST_STATUS_DESCRIPTION;

    static constexpr std::uint16_t ID_REGEN_POWER = 855;
    static constexpr std::uint16_t ID_REGEN_POWERFILTERED = 856;
    static constexpr std::uint16_t ID_REGEN_REXT = 857;
    static constexpr std::uint16_t ID_REGEN_TEXT = 858;
    static constexpr std::uint16_t ID_REGEN_TYPE = 859;
    static constexpr std::uint16_t ID_REGEN_VOLTSHIGH = 860;
    static constexpr std::uint16_t ID_REGEN_VOLTSLOW = 861;
    static constexpr std::uint16_t ID_REGEN_WATTEXT = 862;
    static constexpr std::uint16_t ID_REGEN_TEST = 863;
    static constexpr std::uint16_t ID_REGEN_TESTTO = 864;
    static constexpr std::uint16_t ID_REGEN_TESTVTHRESH = 865;
    static constexpr std::uint16_t ID_REGEN_TESTSTATUS = 866;
    static constexpr std::uint16_t WATTEXT_DEFAULT = 1000;

    using ChangeGuard = std::function<EStatus()>;

    CRegenControl(CHwInterface& hw, CInRush& inrush);

    void RegisterCommands(CCommandList& list);
    void SetKeywordAccessRolesObserver(UserMgmt::CDriveUserManager& users);
    void SetChangeGuard(ChangeGuard guard) { m_change_guard = std::move(guard); }

    // The band from the board's RegenLow/RegenHigh scaled to the present AC
    // nominal; then UpdateParameters.
    void UpdateThresholds();
    // Resistor, power levels, filter gains, largest duty and ramp.
    void UpdateParameters();
    // REGEN.TEST.
    EStatus StartTest();

    // Volts of the full-scale count 32767 and the largest REGEN.WATTEXT.
    std::uint16_t FullScaleVolts() const;
    std::uint16_t MaxExternalWatts() const;
    std::uint16_t ToCounts(std::int16_t volts) const;
    std::uint16_t ToVolts(std::uint16_t counts) const;

    EStatus SetVoltsHigh(std::uint16_t volts);
    EStatus SetVoltsLow(std::uint16_t volts);
    EStatus SetExternalWatts(std::uint16_t watts);
    EStatus SetExternalResistance(std::uint16_t ohms);
    EStatus SetExternalHeatUpTime(std::uint32_t milliseconds);
    void SetType(RegenType type);

    RegenTestStatus GetTestStatus() const { return m_test_status; }
    bool IsOverPower() const { return m_over_power != 0; }
    bool IsEnergyCritical() const { return m_energy_critical != 0; }
    void SetShortCircuitLatched(bool on) { m_short_circuit_latched = on ? 1 : 0; }
    void SetOverPowerLatched(bool on) { m_over_power_latched = on ? 1 : 0; }
    std::int16_t GetTestVoltageThreshold() const { return m_test_voltage_threshold; }

    // Drive-wide values of the resistor control.
    static std::uint16_t m_u16_duty_cycle;
    static std::int16_t m_s16_dc_bus_voltage;
    static std::uint16_t m_u16_max_duty_cycle;
    static std::uint32_t m_u32_lowpass_alpha_gain;
    static std::uint32_t m_u32_lowpass_beta_gain;
    static std::uint16_t m_u16_watt_fault_level;
    static std::uint16_t m_u16_watt_warning_level;
    static std::uint16_t m_u16_75W_percent_fault_level;
    static std::uint16_t m_u16_watt_full_fan_speed_level;
    static std::uint32_t m_u64_power;
    static std::uint32_t m_u64_old_filtered_power;
    static std::uint32_t m_u64_filtered_power;
    static std::uint16_t m_u16_low_threshold;
    static std::uint16_t m_u16_high_threshold;
    static std::uint16_t m_u16_duty_cycle_a_coefficient;
    static std::int32_t m_s32_duty_cycle_b_coefficient;
    static RegenType s_regen_type;
    static std::uint8_t s_over_voltage_check;
    static std::uint8_t s_regen_active;

private:
    CHwInterface& m_hw;
    CInRush* m_inrush;
    std::uint16_t m_u16_resistor_resistance = 0;
    std::uint32_t m_u32_resistor_heat_up_time = 0;
    std::uint32_t m_u32_ext_resistor_heat_up_time = 100000;
    std::uint16_t m_u16_ext_resistor_resistance = 330;
    std::uint16_t m_u16_ext_watt_fault_level = 0;
    std::uint8_t m_over_power = 0;
    std::uint8_t m_energy_critical = 0;
    std::uint8_t m_short_circuit_latched = 0;
    std::uint8_t m_over_power_latched = 0;
    ChangeGuard m_change_guard = [] { return EStatus{STATUS_SUCCESS}; };
    std::uint8_t m_test_running = 0;
    std::int16_t m_test_voltage_threshold = 0;
    std::uint16_t m_test_timeout = 1000;
    std::uint8_t m_test_voltage_percentage = 80;
    RegenTestStatus m_test_status = RegenTestStatus::NotStarted;
    std::uint32_t m_test_deadline = 0;
    CCommand* m_volts_high_command = nullptr;
    CCommand* m_volts_low_command = nullptr;
    Supervision::CPrivilegedWriteAccess m_access;
};
