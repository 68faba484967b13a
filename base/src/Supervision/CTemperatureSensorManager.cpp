#include "CTemperatureSensorManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "CReadOnlyCommand.h"
#include "CTemperatureSensorCfgGroup.h"
#include "CTemperatureSensorCfgUpdateableGroup.h"
#include "HwInterfaceBits.h"
#include "Log.h"
#include "SupervisionKeywords.h"

namespace {

constexpr const char* TEMPERATURE_SENSOR_MANAGER_LOG_PATH = "base/src/Supervision/CTemperatureSensorManager";
constexpr const char* TEMPERATURE_SENSOR_MANAGER_UNITS = " [degC]";
constexpr std::uint16_t FPGA_TYPE_TWO_STAGES = 40;
constexpr std::int32_t DEFAULT_FAULT_LEVEL = 100;
constexpr std::int32_t DEFAULT_WARNING_LEVEL = 90;
constexpr std::uint8_t POWER_CHANNEL_A = 4;
constexpr std::uint8_t POWER_CHANNEL_B = 5;

constexpr std::uint16_t ID_DRV_TEMP = 328;
constexpr std::uint16_t ID_DRV_TEMPFTHRESH = 329;
constexpr std::uint16_t ID_DRV_TEMPWTHRESH = 330;
constexpr std::uint16_t ID_AXIS_TEMPFTHRESH = 817;
constexpr std::uint16_t ID_AXIS_UTFTHRESH = 818;
constexpr std::uint16_t ID_AXIS_TEMPWTHRESH = 819;
constexpr std::uint16_t ID_AXIS_UTWTHRESH = 820;
constexpr std::uint16_t ID_AXIS_TEMP = 821;
constexpr std::uint16_t ID_REGEN_TEMP = 867;
constexpr std::uint16_t ID_REGEN_TEMPFTHRESH = 868;
constexpr std::uint16_t ID_REGEN_TEMPWTHRESH = 869;
constexpr std::uint16_t ID_REGEN_UTFTHRESH = 870;
constexpr std::uint16_t ID_REGEN_UTWTHRESH = 871;

using Self = CTemperatureSensorManager;
using Reader = std::int32_t (*)(const Self*, std::uint8_t);

CCommand* MakeTemperatureCommand(Self* owner, std::uint16_t id, const char* name, std::uint16_t instance,
                                 std::uint8_t location, Reader reader, bool recordable,
                                 std::uint32_t flags_high = 0)
{
    auto* command = new CReadOnlyCommand<std::int32_t>(
        id, name, instance, 0, ATT_FLOAT | (recordable ? ATT_RECORDABLE : 0), flags_high,
        FieldbusDataType::Real,
        Supervision::Getter<std::int32_t, Self>(owner, [reader, location](Self* s) { return reader(s, location); }));
    command->SetUnits(TEMPERATURE_SENSOR_MANAGER_UNITS);
    return command;
}

std::int32_t ReadTemperature(const Self* s, std::uint8_t location) { return s->GetTemperature(location); }
std::int32_t ReadFaultLevel(const Self* s, std::uint8_t location) { return s->GetOverTemperatureFaultLevel(location); }
std::int32_t ReadWarningLevel(const Self* s, std::uint8_t location)
{
    return s->GetOverTemperatureWarningLevel(location);
}
std::int32_t ReadUnderFaultLevel(const Self* s, std::uint8_t location)
{
    return s->GetUnderTemperatureFaultLevel(location);
}
std::int32_t ReadUnderWarningLevel(const Self* s, std::uint8_t location)
{
    return s->GetUnderTemperatureWarningLevel(location);
}
std::int32_t ReadAxisTemperature(const Self* s, std::uint8_t instance) { return s->GetAxisTemperature(instance); }

}  // namespace

CTemperatureSensorManager::CTemperatureSensorManager()
{
    CDebugVariable::Register("CTemperatureSensorManager", "m_simultaneous_over_under_temp",
                             &m_simultaneous_over_under_temp, CDebugVariable::TYPE_U8);
    CDebugVariable::Register("CTemperatureSensorManager", "m_temperature_sensor_control_max", &m_records[0].peak,
                             CDebugVariable::TYPE_S8);
    CDebugVariable::Register("CTemperatureSensorManager", "m_temperature_sensor_power1_max", &m_records[1].peak,
                             CDebugVariable::TYPE_S8);
    CDebugVariable::Register("CTemperatureSensorManager", "m_temperature_sensor_power2_max", &m_records[2].peak,
                             CDebugVariable::TYPE_S8);
}

std::unique_ptr<CTemperatureSensor> CTemperatureSensorManager::CreateSensor(CHwInterface& hw,
                                                                           const STemperatureSensorConfig& config)
{
    CSystemInfo& info = hw.GetSystemInfo();
    CADCInterface* adc = nullptr;
    CADCOctalModule& power_adc = hw.GetPowerBoard().GetAdc(0);
    std::uint8_t channel = 0;
    double a1 = config.a1;
    double a2 = config.a2;
    double a3 = config.a3;
    if (config.Id == LOCATION_CONTROL) {
        adc = &hw.GetAdc();
    } else {
        // The power board's first ADC block carries the sensor channels; its
        // channel offset is fixed in this board family.
        adc = &power_adc;
        switch (config.Id) {
        case 1:
        case 4: channel = POWER_CHANNEL_A; break;
        case 2:
        case 5: channel = POWER_CHANNEL_B; break;
        case 3:
            channel = POWER_CHANNEL_B;
            m_regen_sensor = 1;
            break;
        default:
            VRX_LOG(TEMPERATURE_SENSOR_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unsupported/unknown TemperatureSensorLocation %d",
                    static_cast<int>(config.Id));
            return nullptr;
        }
        if (config.Type == 3) {
            const double k = std::ldexp(1.0, power_adc.GetResolutionBits()) / power_adc.GetReferenceMillivolts();
            a1 *= k;
            a2 *= k * k;
            a3 *= k * k * k;
        }
    }

    const std::uint8_t largest_power_location =
        info.GetControlFactoryParams().GetFpgaType() == FPGA_TYPE_TWO_STAGES ? 2 : info.GetAxisCount();
    const std::uint8_t level_location = config.Id > largest_power_location ? 1 : config.Id;
    std::int32_t fault = 0;
    std::int32_t warning = 0;
    if (level_location == 0) {
        fault = info.GetControlFactoryParams().GetTemperatureFault();
        warning = info.GetControlFactoryParams().GetTemperatureWarning();
    } else if (level_location < LOCATION_COUNT) {
        const auto& table = info.GetPowerUpdateableParams().TempSensors();
        const auto it = std::find_if(table.begin(), table.end(),
                                     [level_location](const auto& r) { return r.Id == level_location; });
        if (it == table.end()) {
            VRX_LOG(TEMPERATURE_SENSOR_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Invalid location = %d", static_cast<int>(level_location));
            fault = DEFAULT_FAULT_LEVEL;
            warning = DEFAULT_WARNING_LEVEL;
        } else {
            fault = it->FaultTemp;
            warning = it->WarningTemp;
        }
    }

    // A type beyond the known conversions is a description error: the
    // sensor is not made and the caller reports it.
    if (config.Type > CTemperatureSensor::TYPE_MAX) {
        return nullptr;
    }
    auto sensor = std::make_unique<CTemperatureSensor>(config.Type, fault, warning, config.Id, adc, channel, a3, a2,
                                                       a1, config.a0);
    if (config.Id < LOCATION_COUNT) {
        char* name = m_records[config.Id].name;
        std::memset(name, 0, NAME_SIZE + 1);
        std::strncpy(name, config.Name, NAME_SIZE);
    }
    return sensor;
}

EStatus CTemperatureSensorManager::CreateSensors(CHwInterface& hw)
{
    CSystemInfo& info = hw.GetSystemInfo();
    m_axis_count = info.GetAxisCount();
    m_sensors.clear();
    m_regen_sensor = 0;

    for (const STemperatureSensorConfig& config : info.GetControlFactoryParams().TempSensors()) {
        STemperatureSensorConfig control = config;
        control.Id = LOCATION_CONTROL;
        std::unique_ptr<CTemperatureSensor> sensor = CreateSensor(hw, control);
        if (!sensor) {
            VRX_LOG(TEMPERATURE_SENSOR_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Failed creating control board temperature sensor object");
            return CmdStatus::UnknownFault;
        }
        m_sensors[LOCATION_CONTROL] = std::move(sensor);
    }
    if ((hw.m_simulated_hardware_bits & SimulatedHardware::ANY_POWER_BOARD) == 0) {
        const CTemperatureSensorCfgGroup& power = info.GetPowerFactoryParams().TempSensors();
        if (power.GetCount() == 0) {
            VRX_LOG(TEMPERATURE_SENSOR_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Power board temperature sensor configuration not created");
            return CmdStatus::UnknownFault;
        }
        for (const STemperatureSensorConfig& config : power) {
            std::unique_ptr<CTemperatureSensor> sensor = CreateSensor(hw, config);
            if (!sensor) {
                VRX_LOG(TEMPERATURE_SENSOR_MANAGER_LOG_PATH, Log::Thread, Log::Error,
                        "Failed creating power board temperature sensor object for id %d", static_cast<int>(config.Id));
                return CmdStatus::UnknownFault;
            }
            m_sensors[config.Id] = std::move(sensor);
        }
    }
    // Axis 1 has a second power-stage sensor when the built table holds one
    // at location 2 on a single-axis drive.
    m_two_power_sensors = (m_axis_count == 1 && Exists(LOCATION_POWER2)) ? 1 : 0;
    return STATUS_SUCCESS;
}

CTemperatureSensor* CTemperatureSensorManager::GetSensor(std::uint8_t location)
{
    const auto it = m_sensors.find(location);
    return it == m_sensors.end() ? nullptr : it->second.get();
}

std::uint8_t CTemperatureSensorManager::GetPowerStageLocation(std::uint8_t axis) const
{
    return axis == 2 && Exists(LOCATION_POWER2) ? LOCATION_POWER2 : LOCATION_POWER1;
}

std::int32_t CTemperatureSensorManager::GetTemperature(std::uint8_t location) const
{
    return Exists(location) && location < LOCATION_COUNT ? m_records[location].thousandths : NO_SENSOR_TEMPERATURE;
}

bool CTemperatureSensorManager::IsOverTemperatureFault(std::uint8_t location) const
{
    return !Exists(location) || location >= LOCATION_COUNT || m_records[location].over_fault;
}

bool CTemperatureSensorManager::IsOverTemperatureWarning(std::uint8_t location) const
{
    return !Exists(location) || location >= LOCATION_COUNT || m_records[location].over_warning;
}

bool CTemperatureSensorManager::IsUnderTemperatureFault(std::uint8_t location) const
{
    return !Exists(location) || location >= LOCATION_COUNT || m_records[location].under_fault;
}

bool CTemperatureSensorManager::IsUnderTemperatureWarning(std::uint8_t location) const
{
    return !Exists(location) || location >= LOCATION_COUNT || m_records[location].under_warning;
}

std::int32_t CTemperatureSensorManager::GetOverTemperatureFaultLevel(std::uint8_t location) const
{
    const auto it = m_sensors.find(location);
    return it == m_sensors.end() ? 0 : (std::int32_t{it->second->GetFaultLevel()} * 1000) >> 7;
}

std::int32_t CTemperatureSensorManager::GetOverTemperatureWarningLevel(std::uint8_t location) const
{
    const auto it = m_sensors.find(location);
    return it == m_sensors.end() ? 0 : (std::int32_t{it->second->GetWarningLevel()} * 1000) >> 7;
}

std::int32_t CTemperatureSensorManager::GetUnderTemperatureFaultLevel(std::uint8_t location) const
{
    return Exists(location) ? UNDER_FAULT_LEVEL : 0;
}

std::int32_t CTemperatureSensorManager::GetUnderTemperatureWarningLevel(std::uint8_t location) const
{
    return Exists(location) ? UNDER_WARNING_LEVEL : 0;
}

std::int32_t CTemperatureSensorManager::GetAxisTemperature(std::uint8_t instance) const
{
    if (instance == 1 && m_two_power_sensors != 0) {
        return std::max(GetTemperature(LOCATION_POWER1), GetTemperature(LOCATION_POWER2));
    }
    return GetTemperature(instance);
}

void CTemperatureSensorManager::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(MakeTemperatureCommand(this, ID_DRV_TEMP, "DRV.TEMP", 1, 0, ReadTemperature, true));
    list.RegisterCommand(MakeTemperatureCommand(this, ID_DRV_TEMPFTHRESH, "DRV.TEMPFTHRESH", 1, 0, ReadFaultLevel, false));
    list.RegisterCommand(
        MakeTemperatureCommand(this, ID_DRV_TEMPWTHRESH, "DRV.TEMPWTHRESH", 1, 0, ReadWarningLevel, false));
    for (std::uint8_t instance = 1; instance <= 2; ++instance) {
        if (instance == 2 && m_axis_count != 2) {
            break;
        }
        list.RegisterCommand(MakeTemperatureCommand(this, ID_AXIS_TEMPFTHRESH, "AXIS#.TEMPFTHRESH", instance, instance,
                                                    ReadFaultLevel, false));
        list.RegisterCommand(MakeTemperatureCommand(this, ID_AXIS_UTFTHRESH, "AXIS#.UTFTHRESH", instance, instance,
                                                    ReadUnderFaultLevel, false));
        list.RegisterCommand(MakeTemperatureCommand(this, ID_AXIS_TEMPWTHRESH, "AXIS#.TEMPWTHRESH", instance, instance,
                                                    ReadWarningLevel, false));
        list.RegisterCommand(MakeTemperatureCommand(this, ID_AXIS_UTWTHRESH, "AXIS#.UTWTHRESH", instance, instance,
                                                    ReadUnderWarningLevel, false));
        list.RegisterCommand(
            MakeTemperatureCommand(this, ID_AXIS_TEMP, "AXIS#.TEMP", instance, instance, ReadAxisTemperature, true));
    }
    struct SRegen
    {
        std::uint16_t id;
        const char* name;
        Reader reader;
        bool recordable;
    };
    const SRegen regen[] = {{ID_REGEN_TEMP, "REGEN.TEMP", ReadTemperature, true},
                            {ID_REGEN_TEMPFTHRESH, "REGEN.TEMPFTHRESH", ReadFaultLevel, false},
                            {ID_REGEN_TEMPWTHRESH, "REGEN.TEMPWTHRESH", ReadWarningLevel, false},
                            {ID_REGEN_UTFTHRESH, "REGEN.UTFTHRESH", ReadUnderFaultLevel, false},
                            {ID_REGEN_UTWTHRESH, "REGEN.UTWTHRESH", ReadUnderWarningLevel, false}};
    for (const SRegen& r : regen) {
        CCommand* command = MakeTemperatureCommand(this, r.id, r.name, 1, LOCATION_REGEN, r.reader, r.recordable);
        command->SetNotPresent(m_regen_sensor == 0);
        list.RegisterCommand(command);
    }
}

void CTemperatureSensorManager::RegisterSecondPowerSensorCommands(CCommandList& list)
{
    for (std::uint8_t instance = 1; instance <= 2; ++instance) {
        list.RegisterCommand(MakeTemperatureCommand(this, CCommandList::AUTOMATIC_ID, "AXIS1.TEMP#", instance,
                                                    instance, ReadTemperature, true, ATT_HIGH_NOLIST));
    }
}

void CTemperatureSensorManager::RegisterHardwareCommands(CCommandList& list)
{
    list.RegisterCommand(MakeTemperatureCommand(this, CCommandList::AUTOMATIC_ID, "HW.TEMP1", 1, LOCATION_CONTROL,
                                                ReadTemperature, true, ATT_HIGH_PRODUCTION));
    list.RegisterCommand(MakeTemperatureCommand(this, CCommandList::AUTOMATIC_ID, "HW.TEMP2", 1, LOCATION_POWER1,
                                                ReadTemperature, true, ATT_HIGH_PRODUCTION));
    list.RegisterCommand(MakeTemperatureCommand(this, CCommandList::AUTOMATIC_ID, "HW.TEMP3", 1,
                                                m_regen_sensor != 0 ? LOCATION_REGEN : LOCATION_POWER2,
                                                ReadTemperature, true, ATT_HIGH_PRODUCTION));
}
