#include "CSupervision.h"

#include <functional>
#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDriveUserManager.h"
#include "CFpgaFaults.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "CPowerFactoryParams.h"
#include "CPowerUpdateableParams.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "CDebugVariable.h"

#include <algorithm>
#include "CFaultHandler.h"
#include "CmdStatus.h"
#include "HwInterfaceBits.h"
#include "Log.h"

namespace {

constexpr const char* SUPERVISION_LOG_PATH = "base/src/Supervision/CSupervision";
constexpr double SQRT2 = 1.4142135623730951;
constexpr std::uint32_t SUPPLY_FAULT_MASK_ALWAYS = 0x200 | 0x4000 | 0x20000;
constexpr std::uint16_t ENABLED_MASK = 0xFFF5;
constexpr std::uint16_t COMMON_DISABLE_SOURCES = 0x0ABF;

}  // namespace

CSupervision::CSupervision() = default;

CSupervision::CSupervision(CHwInterface& hw, ISupervisedAxes& axes, UserMgmt::CDriveUserManager& users)
{
    Build(hw, axes, users);
}

CSupervision::~CSupervision()
{
    ReleaseSpecialists();
}

// In reverse order of construction.
void CSupervision::ReleaseSpecialists()
{
    m_fans.reset();
    m_capacitors.reset();
    m_supply.reset();
    m_regen.reset();
    m_inrush.reset();
    m_bus_voltage.reset();
    m_sensor_manager.reset();
}

void CSupervision::Build(CHwInterface& hw, ISupervisedAxes& axes, UserMgmt::CDriveUserManager& users)
{
    ReleaseSpecialists();
    m_hw = &hw;
    m_axes = &axes;
    m_fault_bits = 0;
    m_power_fpga_not_configured = 0;
    m_sensor_manager = std::make_unique<CTemperatureSensorManager>();
    m_bus_voltage = std::make_unique<CBusVoltage>(hw, users);
    m_inrush = std::make_unique<CInRush>(hw);
    m_regen = std::make_unique<CRegenControl>(hw, *m_inrush);
    m_supply = std::make_unique<CSupplyMonitor>(hw.GetPowerBoard(), hw.GetSystemInfo(), *m_inrush);
    m_capacitors = std::make_unique<CBusCapacitorOverload>(hw);
    m_fans = std::make_unique<CFans>(hw, *m_sensor_manager, *m_regen);

    CDebugVariable::Register("CSupervision", "m_fault_bits", &m_fault_bits, CDebugVariable::TYPE_U32);
    m_regen->SetChangeGuard([this] { return RegenChangeGuard(); });
    m_regen->SetKeywordAccessRolesObserver(users);
    m_inrush->SetKeywordAccessRolesObserver(users);
    m_capacitors->SetKeywordAccessRolesObserver(users);
}

EStatus CSupervision::RegenChangeGuard() const
{
    return m_axes != nullptr && m_axes->IsAnyAxisEnabled() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
}

void CSupervision::RegisterCommands(CCommandList& list)
{
    if (!IsBuilt()) {
        return;
    }
    m_bus_voltage->RegisterCommands(list);
    m_inrush->RegisterCommands(list);
    m_regen->RegisterCommands(list);
    m_supply->RegisterCommands(list);
    m_capacitors->RegisterCommands(list);
    m_sensor_manager->RegisterCommands(list);
    if (m_sensor_manager->HasTwoPowerSensors()) {
        m_sensor_manager->RegisterSecondPowerSensorCommands(list);
    }
    m_sensor_manager->RegisterHardwareCommands(list);
    for (const std::unique_ptr<CFanControl>& fan : m_fans->GetFanControls()) {
        fan->RegisterCommands(list);
    }
    if (m_hw->GetSystemInfo().GetPowerFactoryParams().GetVBusAcNominal() != CPowerFactoryParams::NOT_SET) {
        RegisterNominalCommands(list);
    }
}

void CSupervision::RegisterNominalCommands(CCommandList& list)
{
    const CPowerFactoryParams& factory = m_hw->GetSystemInfo().GetPowerFactoryParams();
    const std::uint16_t ac_nominal = factory.GetVBusAcNominal();
    const std::uint16_t operational_min = factory.GetVBusOperationalMin();
    const bool has_min = operational_min != CPowerFactoryParams::NOT_SET;
    const auto ac_min = has_min ? static_cast<std::uint16_t>(operational_min * 1.2 / SQRT2) : std::uint16_t{0};
    const auto dc_min = has_min ? static_cast<std::uint16_t>(Supervision::RoundHalfAway(ac_min * SQRT2))
                                : std::uint16_t{0};
    const auto dc_max = static_cast<std::uint16_t>(Supervision::RoundHalfAway(ac_nominal * SQRT2));

    using Self = CSupervision;
    auto* ac = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_ACNOMINAL, "VBUS.ACNOMINAL", 1, ac_nominal, ATT_NV, 0, FieldbusDataType::Integer, true,
        Supervision::Getter<std::uint16_t, Self>(this, [](Self* s) { return s->GetAcNominal(); }),
        Supervision::Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetAcNominal(v); }),
        Supervision::Limits<std::uint16_t>(std::min(ac_min, ac_nominal), ac_nominal));
    ac->SetUnits(" [Vrms]");
    ac->SetInUseCallback([this] { return !m_supply->IsDcOperation(); });
    list.RegisterCommand(ac);

    auto* dc = new CReadWriteCommand<std::uint16_t>(
        ID_VBUS_DCNOMINAL, "VBUS.DCNOMINAL", 1, dc_max, ATT_NV, 0, FieldbusDataType::Integer, true,
        Supervision::Getter<std::uint16_t, Self>(this, [](Self* s) { return s->GetDcNominal(); }),
        Supervision::Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetDcNominal(v); }),
        Supervision::Limits<std::uint16_t>(std::min(dc_min, dc_max), dc_max));
    dc->SetUnits(" [V]");
    dc->SetInUseCallback([this] { return m_supply->IsDcOperation(); });
    list.RegisterCommand(dc);
}

std::uint16_t CSupervision::GetAcNominal() const
{
    return m_hw != nullptr ? m_hw->GetSystemInfo().GetMainsVoltage() : 0;
}

std::uint16_t CSupervision::GetDcNominal() const
{
    return static_cast<std::uint16_t>(Supervision::RoundHalfAway(GetAcNominal() * SQRT2));
}

EStatus CSupervision::SetAcNominal(std::uint16_t volts)
{
    if (!IsBuilt()) {
        return CmdStatus::InvalidData;
    }
    if (m_axes->IsAnyAxisEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    m_hw->GetSystemInfo().SetMainsVoltage(volts);
    m_inrush->RescaleToAcNominal(volts);
    m_regen->UpdateThresholds();
    m_supply->UpdateDetectionEnables(volts);
    for (std::uint8_t axis = 1; axis <= m_axes->GetAxisCount(); ++axis) {
        m_axes->SetFieldWeakeningBusVoltage(axis, static_cast<float>(volts));
    }
    return STATUS_SUCCESS;
}

EStatus CSupervision::SetDcNominal(std::uint16_t volts)
{
    return SetAcNominal(static_cast<std::uint16_t>(Supervision::RoundHalfAway(volts * (1.0 / SQRT2))));
}

void CSupervision::ApplyPowerBoardParameters()
{
    if (!IsBuilt()) {
        return;
    }
    CSystemInfo& info = m_hw->GetSystemInfo();
    const CPowerFactoryParams& factory = info.GetPowerFactoryParams();
    const CPowerUpdateableParams& updateable = info.GetPowerUpdateableParams();

    m_bus_voltage->SetOverVoltageFaultThreshold(updateable.GetVOver());
    (void)m_bus_voltage->WriteCalibrationOffset(
        static_cast<std::int32_t>(factory.GetVBusCalibrationOffsetVolts() * 1000.0));
    (void)m_bus_voltage->WriteCalibrationGain(static_cast<std::uint32_t>(factory.GetVBusCalibrationGainPct() * 1000.0));

    const std::uint8_t pwm_frequency = updateable.GetRegenPwmFrequency();
    if (pwm_frequency <= 1) {
        if (pwm_frequency != CHwInterface::s_regeneration_flag) {
            CHwInterface::s_regeneration_flag = pwm_frequency;
            (void)m_hw->SetStatusControlRegister();
        }
    } else {
        VRX_LOG(SUPERVISION_LOG_PATH, Log::Thread, Log::Error, "pwm_frequency unknown: value = %d", static_cast<int>(pwm_frequency));
    }

    m_regen->UpdateThresholds();
    m_inrush->SetNominalThresholds(updateable.GetInRushOn(), updateable.GetInRushOff());
    m_inrush->RescaleToAcNominal(GetAcNominal());

    const std::int32_t limit = CBusCapacitorOverload::ToQ10(updateable.GetBusCapRmsCurrentLimit());
    m_capacitors->SetLimit(limit);
    m_capacitors->SetCapacitanceFactor(
        static_cast<std::uint32_t>((std::uint64_t{factory.GetVBusCap()} * 68718U) >> 16));

    (void)m_hw->GetPowerBoard().WriteRegisterLanes(POWER_BOARD_STATUS_REGISTER, 1, 0x3);
}

void CSupervision::UpdateMeasurements()
{
    if (!IsBuilt()) {
        return;
    }
    CTemperatureSensor* first = nullptr;
    CTemperatureSensor* second = nullptr;
    for (const auto& [location, sensor] : m_sensor_manager->GetSensors()) {
        (void)sensor->Update();
        if (location >= CTemperatureSensorManager::LOCATION_COUNT) {
            continue;
        }
        CTemperatureSensorManager::TemperatureSensorRecord& record = m_sensor_manager->GetRecord(location);
        const auto degrees = static_cast<std::int8_t>(sensor->GetTemperature() >> 7);
        record.degrees = degrees;
        record.thousandths = static_cast<std::int32_t>((std::int64_t{sensor->GetTemperature()} * 1000) / 128);
        record.peak = std::max(record.peak, degrees);
        record.over_fault = sensor->IsOverTemperatureFault();
        record.over_warning = sensor->IsOverTemperatureWarning();
        record.under_fault = sensor->IsUnderTemperatureFault();
        record.under_warning = sensor->IsUnderTemperatureWarning();
        if (location == CTemperatureSensorManager::LOCATION_POWER1) {
            first = sensor.get();
        } else if (location == CTemperatureSensorManager::LOCATION_POWER2 ||
                   location == CTemperatureSensorManager::LOCATION_REGEN) {
            second = sensor.get();
        }
    }
    if (first != nullptr && second != nullptr) {
        m_sensor_manager->SetSimultaneousOverUnder(
            (first->IsOverTemperatureDetected() && second->IsUnderTemperatureDetected()) ||
            (second->IsOverTemperatureDetected() && first->IsUnderTemperatureDetected()));
    }

    std::uint16_t common = COMMON_DISABLE_SOURCES;
    for (std::uint8_t axis = 1; axis <= m_axes->GetAxisCount(); ++axis) {
        common &= m_axes->GetDisableSources(axis);
    }
    m_bus_voltage->SetCommonDisableSources(common);

    const std::int32_t millivolts = m_hw->ReadBusVoltage();
    const auto reading = static_cast<std::uint16_t>(millivolts <= 0 ? 0 : millivolts / 1000);
    m_inrush->Step(reading);

    if ((!m_axes->IsAnyAxisEnabled() || m_inrush->IsForcedOpen()) &&
        m_inrush->GetRelayState() != CHwInterface::s_inrush_relay_flag) {
        CHwInterface::s_inrush_relay_flag = m_inrush->GetRelayState();
        (void)m_hw->SetStatusControlRegister();
        m_inrush->SetReportedRelayState(m_inrush->GetRelayState());
    }
    for (std::uint8_t axis = 1; axis <= m_axes->GetAxisCount(); ++axis) {
        m_axes->SetInrushActive(axis, m_inrush->GetInrushActive());
    }
}

void CSupervision::ReportFaults(std::uint8_t source, std::uint8_t axis, std::uint32_t word)
{
    const std::uint8_t reaction = m_axes->GetFaultHandler(axis).SetFaultBits(source, word);
    if (reaction != 0) {
        m_axes->React(axis, reaction);
    }
}

std::uint32_t CSupervision::ExternalFaultWord(std::uint8_t axis, std::uint8_t source) const
{
    const CFpgaFaults* faults = m_hw->GetFpgaFaults();
    if (faults == nullptr || axis == 0 || axis > faults->GetRecords().size() || source >= CFpgaFaults::RECORD_WORDS) {
        return 0;
    }
    return faults->GetRecords()[axis - 1U][source];
}

std::uint32_t CSupervision::CollectFaults()
{
    if (!IsBuilt()) {
        return 0;
    }
    std::uint32_t warning = 0;
    const std::uint8_t axis_count = m_axes->GetAxisCount();

    std::uint16_t smallest = 0xFFFF;
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        smallest = std::min(smallest, m_axes->GetMotorVoltMax(axis));
    }
    m_bus_voltage->SetMotorVoltageLimit(static_cast<std::uint16_t>(2 * std::min<std::uint16_t>(MOTOR_VOLTAGE_CAP, smallest)));

    bool short_circuit = false;
    bool over_power = false;
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        const std::uint32_t latched = m_axes->GetFaultHandler(axis).GetLatchedWord(6);
        short_circuit = short_circuit || (latched & FAULT_REGEN_SHORT_CIRCUIT) != 0;
        over_power = over_power || (latched & FAULT_REGEN_OVER_POWER) != 0;
    }
    m_regen->SetShortCircuitLatched(short_circuit);
    m_regen->SetOverPowerLatched(over_power);

    const std::int32_t millivolts = m_hw->ReadBusVoltage();
    const auto reading = static_cast<std::int16_t>(millivolts / 1000);
    std::uint32_t bus_fault = 0;
    m_bus_voltage->Step(reading, CHwInterface::s_inrush_relay_flag != 0, bus_fault, warning,
                       CRegenControl::s_over_voltage_check != 0);
    m_fault_bits |= bus_fault;

    constexpr std::uint8_t CONTROL = CTemperatureSensorManager::LOCATION_CONTROL;
    constexpr std::uint8_t REGEN = CTemperatureSensorManager::LOCATION_REGEN;
    const CTemperatureSensorManager& sensors = *m_sensor_manager;
    m_fault_bits |= sensors.IsOverTemperatureFault(CONTROL) ? FAULT_CONTROL_OVER_TEMP : 0U;
    m_fault_bits |= sensors.IsUnderTemperatureFault(CONTROL) ? FAULT_CONTROL_UNDER_TEMP : 0U;
    warning |= sensors.IsOverTemperatureWarning(CONTROL) ? WARNING_CONTROL_OVER_TEMP : 0U;
    warning |= sensors.IsUnderTemperatureWarning(CONTROL) ? WARNING_CONTROL_UNDER_TEMP : 0U;
    if (sensors.GetSensors().count(REGEN) != 0) {
        m_fault_bits |= sensors.IsOverTemperatureFault(REGEN) ? FAULT_REGEN_OVER_TEMP : 0U;
        m_fault_bits |= sensors.IsUnderTemperatureFault(REGEN) ? FAULT_REGEN_UNDER_TEMP : 0U;
        warning |= sensors.IsOverTemperatureWarning(REGEN) ? WARNING_REGEN_OVER_TEMP : 0U;
        warning |= sensors.IsUnderTemperatureWarning(REGEN) ? WARNING_REGEN_UNDER_TEMP : 0U;
    }
    warning |= m_regen->IsEnergyCritical() ? WARNING_REGEN_ENERGY : 0U;
    m_fault_bits |= m_regen->IsOverPower() ? FAULT_REGEN_OVER_POWER : 0U;
    m_fault_bits |= m_capacitors->IsOverloaded() ? FAULT_CAPACITOR_OVERLOAD : 0U;
    warning |= m_fans->AnyStalled() ? WARNING_FAN_STALLED : 0U;

    bool any_enabled = false;
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        any_enabled = any_enabled || (m_axes->GetDisableSources(axis) & ENABLED_MASK) == 0;
    }
    if (!m_supply->IsDcOperation()) {
        if (m_supply->IsPhaseLossDetected()) {
            if (any_enabled) {
                m_fault_bits |= FAULT_PHASE_LOSS;
            } else {
                warning |= WARNING_PHASE_LOSS;
            }
        }
        if (m_supply->IsPowerLossDetected()) {
            if (any_enabled) {
                m_fault_bits |= FAULT_POWER_LOSS;
                m_inrush->SetPowerLossOpenRequest(true);
            } else {
                warning |= WARNING_POWER_LOSS;
            }
        }
    }
    if (m_inrush->IsInitialBusAboveRegen()) {
        if (any_enabled) {
            m_fault_bits |= FAULT_INITIAL_BUS_HIGH;
        } else {
            warning |= WARNING_INITIAL_BUS_HIGH;
        }
    }

    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        std::uint32_t word = ExternalFaultWord(axis, 6) | m_fault_bits;
        if (m_axes->IsSupplyFaultMasked(axis)) {
            word &= ~SUPPLY_FAULT_MASK_ALWAYS;
            if (m_bus_voltage->GetUnderVoltageMode() != CBusVoltage::UnderVoltageMode::Always) {
                word &= ~CBusVoltage::FAULT_UNDER_VOLTAGE;
            }
        }
        ReportFaults(6, axis, word);
    }
    m_fault_bits = 0;

    // The power board's own status word, the validity flags of its FPGA
    // images, the board descriptions' check word and the board fault word.
    CPowerBoard& board = m_hw->GetPowerBoard();
    std::uint32_t power_board = board.m_status_flags | board.GetFlash().GetStatusFlags() |
                                m_hw->GetSystemInfo().GetStatus() | m_hw->m_board_fault_word;
    power_board |= m_power_fpga_not_configured != 0 ? FAULT_POWER_FPGA_NOT_CONFIGURED : 0U;
    if ((m_hw->m_simulated_hardware_bits & SimulatedHardware::POWER_FPGA) != 0) {
        power_board &= ~(FAULT_POWER_FPGA_NOT_CONFIGURED | FAULT_POWER_FPGA_VALIDITY);
    }
    for (std::uint8_t axis = 1; axis <= axis_count; ++axis) {
        ReportFaults(7, axis, ExternalFaultWord(axis, 7) | power_board);
    }
    return warning;
}

void CSupervision::StepSupplyMonitor()
{
    if (IsBuilt()) {
        (void)m_supply->Step((m_hw->m_simulated_hardware_bits & SimulatedHardware::ANY_SUPPLY) != 0);
    }
}
