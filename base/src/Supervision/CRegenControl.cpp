#include "CRegenControl.h"

#include <algorithm>
#include <cmath>

#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CPowerFactoryParams.h"
#include "CInRush.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CmdStatus.h"

namespace {

constexpr std::uint32_t Q31_ONE = 0x80000000U;
constexpr std::uint16_t FULL_DUTY = 8192;
constexpr std::uint16_t REGEN_FLOOR_MARGIN = 55;
constexpr const char* REGEN_CONTROL_DEBUG_CLASS = "CRegenControl";
constexpr const char* REGEN_CONTROL_UNITS_VDC = " [Vdc]";
constexpr const char* UNITS_W = " [W]";

}  // namespace

const EnumDescription CRegenControl::TEST_STATUS_DESCRIPTION{"Regen Test Status Description",
                                                             {{0, "Not Started"},
                                                              {1, "Running"},
                                                              {2, "Success"},
                                                              {3, "Open Circuit Test Timed Out"},
                                                              {4, "Short Circuit Detected"}}};

std::uint16_t CRegenControl::m_u16_duty_cycle = 0;
std::int16_t CRegenControl::m_s16_dc_bus_voltage = 0;
std::uint16_t CRegenControl::m_u16_max_duty_cycle = 0;
std::uint32_t CRegenControl::m_u32_lowpass_alpha_gain = 0;
std::uint32_t CRegenControl::m_u32_lowpass_beta_gain = 0;
std::uint16_t CRegenControl::m_u16_watt_fault_level = 0;
std::uint16_t CRegenControl::m_u16_watt_warning_level = 0;
std::uint16_t CRegenControl::m_u16_75W_percent_fault_level = 0;
std::uint16_t CRegenControl::m_u16_watt_full_fan_speed_level = 0;
std::uint32_t CRegenControl::m_u64_power = 0;
std::uint32_t CRegenControl::m_u64_old_filtered_power = 0;
std::uint32_t CRegenControl::m_u64_filtered_power = 0;
std::uint16_t CRegenControl::m_u16_low_threshold = 0;
std::uint16_t CRegenControl::m_u16_high_threshold = 0;
std::uint16_t CRegenControl::m_u16_duty_cycle_a_coefficient = 0;
std::int32_t CRegenControl::m_s32_duty_cycle_b_coefficient = 0;
CRegenControl::RegenType CRegenControl::s_regen_type = CRegenControl::RegenType::Internal;
std::uint8_t CRegenControl::s_over_voltage_check = 0;
std::uint8_t CRegenControl::s_regen_active = 0;

CRegenControl::CRegenControl(CHwInterface& hw, CInRush& inrush) : m_hw(hw), m_inrush(&inrush)
{
    m_u16_duty_cycle = 0;
    m_s16_dc_bus_voltage = 0;
    m_u16_max_duty_cycle = 0;
    m_u32_lowpass_alpha_gain = 0;
    m_u32_lowpass_beta_gain = 0;
    m_u16_watt_fault_level = 0;
    m_u16_watt_warning_level = 0;
    m_u16_75W_percent_fault_level = 0;
    m_u16_watt_full_fan_speed_level = 0;
    m_u64_power = 0;
    m_u64_old_filtered_power = 0;
    m_u64_filtered_power = 0;
    m_u16_low_threshold = 0;
    m_u16_high_threshold = 0;
    m_u16_duty_cycle_a_coefficient = 0;
    m_s32_duty_cycle_b_coefficient = 0;
    s_regen_type = RegenType::Internal;
    s_over_voltage_check = 0;
    s_regen_active = 0;

    using D = CDebugVariable;
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_resistor_resistance", &m_u16_resistor_resistance, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u32_resistor_heat_up_time", &m_u32_resistor_heat_up_time, D::TYPE_U32);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u32_ext_resistor_heat_up_time", &m_u32_ext_resistor_heat_up_time, D::TYPE_U32);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_ext_resistor_resistance", &m_u16_ext_resistor_resistance, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_ext_watt_fault_level", &m_u16_ext_watt_fault_level, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_duty_cycle", &m_u16_duty_cycle, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_s16_dc_bus_voltage", &m_s16_dc_bus_voltage, D::TYPE_S16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_max_duty_cycle", &m_u16_max_duty_cycle, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u32_lowpass_alpha_gain", &m_u32_lowpass_alpha_gain, D::TYPE_U32);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u32_lowpass_beta_gain", &m_u32_lowpass_beta_gain, D::TYPE_U32);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_watt_fault_level", &m_u16_watt_fault_level, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_watt_warning_level", &m_u16_watt_warning_level, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_75W_percent_fault_level", &m_u16_75W_percent_fault_level, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_watt_full_fan_speed_level", &m_u16_watt_full_fan_speed_level, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u64_power", &m_u64_power, D::TYPE_U32);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u64_old_filtered_power", &m_u64_old_filtered_power, D::TYPE_U32);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u64_filtered_power", &m_u64_filtered_power, D::TYPE_U32);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_low_threshold", &m_u16_low_threshold, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_high_threshold", &m_u16_high_threshold, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_u16_duty_cycle_a_coefficient", &m_u16_duty_cycle_a_coefficient, D::TYPE_U16);
    D::Register(REGEN_CONTROL_DEBUG_CLASS, "m_s32_duty_cycle_b_coefficient", &m_s32_duty_cycle_b_coefficient, D::TYPE_S32);
}

std::uint16_t CRegenControl::ToCounts(std::int16_t volts) const
{
    return static_cast<std::uint16_t>(CHwInterface::BusVoltsToCounts(volts));
}

std::uint16_t CRegenControl::ToVolts(std::uint16_t counts) const
{
    return static_cast<std::uint16_t>(CHwInterface::BusCountsToVolts(counts));
}

std::uint16_t CRegenControl::FullScaleVolts() const
{
    return ToVolts(32767);
}

std::uint16_t CRegenControl::MaxExternalWatts() const
{
    const CPowerFactoryParams& factory = m_hw.GetSystemInfo().GetPowerFactoryParams();
    if (factory.GetExtRegenPower() != 0) {
        return factory.GetExtRegenPower();
    }
    switch (factory.GetType()) {
    case 1: return 5000;
    case 3:
    case 4: return 0;
    default: return 2500;
    }
}

void CRegenControl::UpdateThresholds()
{
    CSystemInfo& info = m_hw.GetSystemInfo();
    const std::uint16_t board_nominal = info.GetPowerFactoryParams().GetVBusAcNominal();
    const double ratio =
        board_nominal != CPowerFactoryParams::NOT_SET ? static_cast<double>(info.GetMainsVoltage()) / board_nominal : 1.0;
    const std::uint16_t regen_low = info.GetPowerUpdateableParams().GetRegenLow();
    const std::uint16_t regen_high = info.GetPowerUpdateableParams().GetRegenHigh();
    const auto floor = static_cast<std::uint16_t>(regen_low - regen_high + REGEN_FLOOR_MARGIN);
    auto low = static_cast<std::uint16_t>(regen_low * ratio);
    if (low < floor) {
        low = floor;
    }
    const auto high = static_cast<std::uint16_t>(low - regen_low + regen_high);
    m_u16_low_threshold = ToCounts(static_cast<std::int16_t>(low));
    m_u16_high_threshold = ToCounts(static_cast<std::int16_t>(high));
    UpdateParameters();
}

void CRegenControl::UpdateParameters()
{
    CSystemInfo& info = m_hw.GetSystemInfo();
    const CPowerFactoryParams& factory = info.GetPowerFactoryParams();
    std::uint16_t power = 0;
    if (s_regen_type == RegenType::External) {
        m_u16_resistor_resistance = m_u16_ext_resistor_resistance;
        m_u32_resistor_heat_up_time = m_u32_ext_resistor_heat_up_time;
        power = m_u16_ext_watt_fault_level;
    } else {
        m_u16_resistor_resistance = factory.GetRegenResistance();
        m_u32_resistor_heat_up_time = std::uint32_t{info.GetPowerUpdateableParams().GetRegenTime()} * 100U;
        power = factory.GetRegenPower();
    }
    m_u16_watt_fault_level = power;
    m_u16_watt_full_fan_speed_level = static_cast<std::uint16_t>(power >> 1);
    m_u16_75W_percent_fault_level = static_cast<std::uint16_t>((3U * power) >> 2);
    m_u16_watt_warning_level = static_cast<std::uint16_t>((7U * power) >> 3);

    // A heat-up time of 0 saturates the gain at 1.0 (Q31).
    const double alpha = static_cast<double>(1.1F / static_cast<float>(m_u32_resistor_heat_up_time)) * Q31_ONE;
    m_u32_lowpass_alpha_gain = alpha >= Q31_ONE ? Q31_ONE : static_cast<std::uint32_t>(alpha);
    m_u32_lowpass_beta_gain = Q31_ONE - m_u32_lowpass_alpha_gain;

    const auto middle_counts =
        static_cast<std::int16_t>((std::int32_t{m_u16_high_threshold} + std::int32_t{m_u16_low_threshold}) / 2);
    const auto middle_volts = static_cast<std::int32_t>(CHwInterface::BusCountsToVolts(middle_counts));
    std::uint32_t current_sum = 0;
    for (const auto& loop : factory.CurrentLoops()) {
        current_sum += loop.IPeak;
    }
    std::uint16_t duty = 0;
    if (middle_volts != 0) {
        const float value = static_cast<float>(m_u16_resistor_resistance) * static_cast<float>(current_sum) / 1000.0F /
                            static_cast<float>(middle_volts) * 8192.0F;
        const double rounded = std::round(static_cast<double>(value));
        duty = rounded >= FULL_DUTY ? FULL_DUTY : (rounded <= 0 ? 0 : static_cast<std::uint16_t>(rounded));
    }
    m_u16_max_duty_cycle = duty;
    // An empty band has no ramp: the slope stays 0 rather than dividing by 0.
    const std::int32_t band = std::int32_t{m_u16_high_threshold} - std::int32_t{m_u16_low_threshold};
    const std::int32_t a = band == 0 ? 0 : static_cast<std::int32_t>(std::round(duty * 512.0 / band));
    m_u16_duty_cycle_a_coefficient = static_cast<std::uint16_t>(a);
    m_s32_duty_cycle_b_coefficient =
        std::int32_t{duty} * 512 - std::int32_t{m_u16_duty_cycle_a_coefficient} * m_u16_high_threshold;
}

EStatus CRegenControl::StartTest()
{
    m_test_status = RegenTestStatus::NotStarted;
    const EStatus guard = m_change_guard();
    if (guard != STATUS_SUCCESS) {
        return guard;
    }
    if (m_short_circuit_latched != 0) {
        return CmdStatus::ShortCircuitPresent;
    }
    if (!m_inrush->IsRelayClosed()) {
        return CmdStatus::RelayOpen;
    }
    m_inrush->SetTestOpenRequest(true);
    if (m_inrush->IsRelayClosed()) {
        m_inrush->SetTestOpenRequest(false);
        return CmdStatus::RelayNotOpened;
    }
    // Unreachable while the relay opens only in the inrush step; kept for
    // a relay that opens at once.
    const std::int32_t reference = m_hw.ReadBusVoltage() / 1000;
    m_test_deadline = m_test_timeout;
    m_test_running = 1;
    m_test_status = RegenTestStatus::Running;
    m_test_voltage_threshold = static_cast<std::int16_t>(m_test_voltage_percentage / 100.0 * reference);
    return STATUS_SUCCESS;
}

EStatus CRegenControl::SetVoltsHigh(std::uint16_t volts)
{
    const std::uint16_t counts = ToCounts(static_cast<std::int16_t>(volts));
    if (counts <= m_u16_low_threshold) {
        return CmdStatus::BelowMinimum;
    }
    m_u16_high_threshold = counts;
    UpdateParameters();
    return STATUS_SUCCESS;
}

EStatus CRegenControl::SetVoltsLow(std::uint16_t volts)
{
    const std::uint16_t counts = ToCounts(static_cast<std::int16_t>(volts));
    if (counts >= m_u16_high_threshold) {
        return CmdStatus::AboveMaximum;
    }
    m_u16_low_threshold = counts;
    UpdateParameters();
    return STATUS_SUCCESS;
}

EStatus CRegenControl::SetExternalWatts(std::uint16_t watts)
{
    if (watts > MaxExternalWatts()) {
        return CmdStatus::AboveMaximum;
    }
    m_u16_ext_watt_fault_level = watts;
    UpdateParameters();
    return STATUS_SUCCESS;
}

EStatus CRegenControl::SetExternalResistance(std::uint16_t ohms)
{
    if (ohms > 330) {
        return CmdStatus::AboveMaximum;
    }
    m_u16_ext_resistor_resistance = ohms;
    UpdateParameters();
    return STATUS_SUCCESS;
}

EStatus CRegenControl::SetExternalHeatUpTime(std::uint32_t milliseconds)
{
    if (milliseconds > 1200000) {
        return CmdStatus::AboveMaximum;
    }
    if (milliseconds < 100) {
        return CmdStatus::BelowMinimum;
    }
    m_u32_ext_resistor_heat_up_time = milliseconds;
    UpdateParameters();
    return STATUS_SUCCESS;
}

void CRegenControl::SetType(RegenType type)
{
    s_regen_type = type;
    UpdateParameters();
}

void CRegenControl::RegisterCommands(CCommandList& list)
{
    using FieldbusDataType::Integer;
    using Supervision::Getter;
    using Supervision::Limits;
    using Supervision::Setter;
    using Self = CRegenControl;

    auto* power = new CReadOnlyCommand<std::uint32_t>(ID_REGEN_POWER, "REGEN.POWER", 1, 0, ATT_RECORDABLE, 0,
                                                      FieldbusDataType::Integer,
                                                      std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_u64_power));
    power->SetUnits(UNITS_W);
    list.RegisterCommand(power);
    auto* filtered = new CReadOnlyCommand<std::uint32_t>(
        ID_REGEN_POWERFILTERED, "REGEN.POWERFILTERED", 1, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_u64_filtered_power));
    filtered->SetUnits(UNITS_W);
    list.RegisterCommand(filtered);

    auto* rext = new CReadWriteCommand<std::uint16_t>(
        ID_REGEN_REXT, "REGEN.REXT", 1, 330, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t, Self>(this, [](Self* s) { return s->m_u16_ext_resistor_resistance; }),
        Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetExternalResistance(v); }),
        Limits<std::uint16_t>(0, 330));
    rext->SetUnits(" [Ohm]");
    list.RegisterCommand(rext);

    auto* text = new CReadWriteCommand<std::uint32_t>(
        ID_REGEN_TEXT, "REGEN.TEXT", 1, 100000, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t, Self>(this, [](Self* s) { return s->m_u32_ext_resistor_heat_up_time; }),
        Setter<std::uint32_t, Self>(this, [](Self* s, std::uint32_t v) { return s->SetExternalHeatUpTime(v); }),
        Limits<std::uint32_t>(100, 1200000));
    text->SetUnits(" [s]");
    list.RegisterCommand(text);

    list.RegisterCommand(new CReadWriteCommand<std::int8_t>(
        ID_REGEN_TYPE, "REGEN.TYPE", 1, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::int8_t, Self>(this, [](Self*) { return static_cast<std::int8_t>(s_regen_type); }),
        Setter<std::int8_t, Self>(this,
                                  [](Self* s, std::int8_t v) {
                                      s->SetType(static_cast<RegenType>(v));
                                      return EStatus{STATUS_SUCCESS};
                                  }),
        Limits<std::int8_t>(-1, 0)));

    const std::uint16_t full_scale = FullScaleVolts();
    const CPowerUpdateableParams& updateable = m_hw.GetSystemInfo().GetPowerUpdateableParams();
    auto* high = new CReadWriteCommand<std::uint16_t>(
        ID_REGEN_VOLTSHIGH, "REGEN.VOLTSHIGH", 1, updateable.GetRegenHigh(), 0, 0, FieldbusDataType::Integer, false,
        Getter<std::uint16_t, Self>(this, [](Self* s) { return s->ToVolts(m_u16_high_threshold); }),
        Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetVoltsHigh(v); }),
        Limits<std::uint16_t>(1, full_scale));
    high->SetUnits(REGEN_CONTROL_UNITS_VDC);
    Supervision::MakeReadOnlyUnsaved(*high);
    list.RegisterCommand(high);
    m_volts_high_command = high;

    auto* low = new CReadWriteCommand<std::uint16_t>(
        ID_REGEN_VOLTSLOW, "REGEN.VOLTSLOW", 1, updateable.GetRegenLow(), 0, 0, FieldbusDataType::Integer, false,
        Getter<std::uint16_t, Self>(this, [](Self* s) { return s->ToVolts(m_u16_low_threshold); }),
        Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetVoltsLow(v); }),
        Limits<std::uint16_t>(0, static_cast<std::uint16_t>(full_scale - 1)));
    low->SetUnits(REGEN_CONTROL_UNITS_VDC);
    Supervision::MakeReadOnlyUnsaved(*low);
    list.RegisterCommand(low);
    m_volts_low_command = low;

    // A board whose external limit is below the usual default starts at
    // its limit, so the default always lies within the limits.
    const std::uint16_t max_watts = MaxExternalWatts();
    auto* watts = new CReadWriteCommand<std::uint16_t>(
        ID_REGEN_WATTEXT, "REGEN.WATTEXT", 1, std::min(WATTEXT_DEFAULT, max_watts), ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t, Self>(this, [](Self* s) { return s->m_u16_ext_watt_fault_level; }),
        Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetExternalWatts(v); }),
        Limits<std::uint16_t>(0, max_watts));
    watts->SetUnits(UNITS_W);
    list.RegisterCommand(watts);

    list.RegisterCommand(new CActionCommand(ID_REGEN_TEST, "REGEN.TEST", 1, 0,
                                            std::make_shared<CSimpleActionCommandData<Self>>(
                                                this, [](Self* s) { return s->StartTest(); })));
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        ID_REGEN_TESTTO, "REGEN.TESTTO", 1, 1000, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_test_timeout),
        std::make_shared<CSetCmdDataDirect<std::uint16_t>>(&m_test_timeout), Limits<std::uint16_t>(1, 4000)));
    auto* vthresh = new CReadWriteCommand<std::uint8_t>(
        ID_REGEN_TESTVTHRESH, "REGEN.TESTVTHRESH", 1, 80, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_test_voltage_percentage),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_test_voltage_percentage), Limits<std::uint8_t>(60, 99));
    vthresh->SetUnits(" [%]");
    list.RegisterCommand(vthresh);
    auto* status = new CReadOnlyCommand<std::uint8_t>(
        ID_REGEN_TESTSTATUS, "REGEN.TESTSTATUS", 1, 0, ATT_ENUM | ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        Getter<std::uint8_t, Self>(this, [](Self* s) { return static_cast<std::uint8_t>(s->m_test_status); }));
    status->SetEnumDescriptions(&TEST_STATUS_DESCRIPTION);
    list.RegisterCommand(status);
}

void CRegenControl::SetKeywordAccessRolesObserver(UserMgmt::CDriveUserManager& users)
{
    m_access.Subscribe(users, {&m_volts_high_command, &m_volts_low_command});
}
