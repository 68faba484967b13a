#include "CPowerUpdateableParams.h"

#include <cstring>

#include "CCharBuf.h"
#include "CParameterFileWriter.h"
#include "Log.h"
#include "PrintTypedValue.h"

namespace {
constexpr const char* POWER_UPDATEABLE_PARAMS_LOG_PATH_OWN = "platform/zynq/zynq_lib/src/CPowerUpdateableParams";
}

CPowerUpdateableParams::CPowerUpdateableParams()
    : m_regen_pwm_frequency("RegenPwmFrequency", 0, 0, 1),
      m_bus_cap_rms_current_limit("BusCapRMSCurrentLimit", 50000, INT32_MIN, INT32_MAX),
      m_inrush_on("InRushOn", 100, 0, 65535),
      m_inrush_off("InRushOff", 85, 0, 65535),
      m_regen_low("RegenLow", 380, 0, 65535),
      m_regen_high("RegenHigh", 400, 0, 65535),
      m_v_over("VOver", 420, 0, 65535),
      m_v_under("VUnder", 0, 0, 65535),
      m_regen_time("RegenTime", 100, 0, 65535),
      m_fpga_operational_location("FpgaOperationalLocation", 2, 0, 3),
      m_fpga_operational_expected_version("FpgaOperationalExpectedVersion", 31, 0, 65535),
      m_fpga_stay_in_resident("FpgaStayInResident", 0, 0, 1),
      m_fan_full_speed("FanFullSpeed", 90, 0, 255),
      m_fan_low_speed("FanLowSpeed", 60, 0, 255)
{
    for (CEdsParameter* item : std::initializer_list<CEdsParameter*>{
             &m_regen_pwm_frequency, &m_bus_cap_rms_current_limit, &m_inrush_on, &m_inrush_off, &m_regen_low,
             &m_regen_high, &m_v_over, &m_v_under, &m_regen_time, &m_fpga_operational_location,
             &m_fpga_operational_expected_version, &m_fpga_stay_in_resident, &m_fan_full_speed, &m_fan_low_speed}) {
        AddItem(*item);
    }
    // One sensor with identifier 1 until the factory description gives the
    // board's sensors.
    m_temp_sensors.InitFromFactory(1, {1});
}

EStatus CPowerUpdateableParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                              const std::uint8_t* data)
{
    EStatus status = FindAndSetItem(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    status = m_current_loops.SetFromRecord(name, type, byte_count, data);
    if (status == 2) {
        status = m_fans.SetFromRecord(name, type, byte_count, data);
    }
    if (status != 2) {
        return status;
    }
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (SplitGroupName(name, group, parameter) && std::strncmp(group, "TempSensor", 10) == 0) {
        return m_temp_sensors.SetFromRecord(parameter, type, byte_count, data);
    }
    VRX_LOG(POWER_UPDATEABLE_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Debug, "Unknown Parameter %s, type = %d length = %d", name, type,
            byte_count);
    return STATUS_SUCCESS;
}

EStatus CPowerUpdateableParams::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    if (const CEdsParameter* item = FindItem(request.name.c_str())) {
        if (request.values.empty()) {
            PrintTypedValue(item->GetType(), item->GetValuePtr(), reply);
            return STATUS_SUCCESS;
        }
        return ApplyText(item->GetName(), static_cast<std::uint8_t>(item->GetType()), request);
    }
    EStatus status = m_current_loops.AccessByText(request, reply);
    if (status == 2) {
        status = m_temp_sensors.AccessByText(request, reply);
    }
    if (status == 2) {
        status = m_fans.AccessByText(request, reply);
    }
    return status;
}

EStatus CPowerUpdateableParams::WriteDescription(CParameterFileWriter& writer)
{
    EStatus status = STATUS_SUCCESS;
    // "VUnder" follows "VOver": a programmed description keeps it.
    for (const CEdsParameter* parameter : std::initializer_list<const CEdsParameter*>{
             &m_fpga_operational_location, &m_fpga_operational_expected_version, &m_fpga_stay_in_resident,
             &m_regen_pwm_frequency, &m_regen_low, &m_regen_high, &m_regen_time, &m_inrush_on, &m_inrush_off,
             &m_v_over, &m_v_under, &m_bus_cap_rms_current_limit, &m_fan_full_speed, &m_fan_low_speed}) {
        status = WriteItem(writer, *parameter);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    status = m_current_loops.WriteGroup(writer);
    if (status == STATUS_SUCCESS) {
        status = m_temp_sensors.WriteGroup(writer);
    }
    if (status == STATUS_SUCCESS) {
        status = m_fans.WriteGroup(writer);
    }
    return status;
}

void CPowerUpdateableParams::ApplyUpdateableDefaults()
{
    using Sensors = CTemperatureSensorCfgUpdateableGroup;
    const std::size_t sensors = m_temp_sensors.GetCount();
    const std::size_t loops = m_current_loops.GetCount();
    for (std::size_t i = 0; i < sensors; ++i) {
        auto& sensor = m_temp_sensors.GetRecord(i);
        if (!m_temp_sensors.IsSet(Sensors::FULL_FAN_SPEED)) {
            sensor.FullFanSpeedTemp = m_fan_full_speed.GetValue();
        }
        if (!m_temp_sensors.IsSet(Sensors::LOW_FAN_SPEED)) {
            sensor.LowFanSpeedTemp = m_fan_low_speed.GetValue();
        }
        // Without any current loop the sensor keeps its own defaults.
        if (loops == 0) {
            continue;
        }
        const auto& loop = m_current_loops.GetRecord(loops < sensors ? 0 : i);
        if (!m_temp_sensors.IsSet(Sensors::FAULT)) {
            sensor.FaultTemp = loop.TemperatureFault;
        }
        if (!m_temp_sensors.IsSet(Sensors::WARNING)) {
            sensor.WarningTemp = loop.TemperatureWarning;
        }
    }
}
