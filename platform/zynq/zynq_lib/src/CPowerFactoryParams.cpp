#include "CPowerFactoryParams.h"

#include <cstring>

#include "CCharBuf.h"
#include "CParameterFileWriter.h"
#include "Log.h"
#include "ParameterFileTypes.h"
#include "PrintTypedValue.h"

namespace {
constexpr const char* POWER_FACTORY_PARAMS_LOG_PATH_OWN = "platform/zynq/zynq_lib/src/CPowerFactoryParams";
constexpr const char* CALIBRATION_OFFSET = "VBusCalibrationOffsetVolts";
constexpr std::size_t GATE_DRIVE_DELAY_COMPARED = 16;
constexpr double CALIBRATION_OFFSET_PER_SCALE = 32.0;
constexpr std::uint16_t TEXT_CAPACITY = 32;
}  // namespace

CPowerFactoryParams::CPowerFactoryParams()
    : m_board_id("BoardID", 1, 1, 1),
      m_board_part_number("BoardPartNumber", "1234-1122", TEXT_CAPACITY),
      m_board_rev_number("BoardRevNumber", "r0A", TEXT_CAPACITY),
      m_board_serial_number("BoardSerialNumber", "123-1122", TEXT_CAPACITY),
      m_vbus_calibration_gain_pct("VBusCalibrationGainPct", 100.0, 93.549, 106.401),
      m_features("Features", 0, 0, 15),
      m_type("Type", 2, 1, 3),
      m_vbus_scale("VBusScale", 1, 1, 2),
      m_regen_fitted("RegenFitted", 0, 0, 255),
      m_regen_resistance("RegenResistance", 15, 0, 255),
      m_regen_power("RegenPower", 0, 0, 65535),
      m_ext_regen_power("ExtRegenPower", 0, 0, 65535),
      m_vbus_cap("VBusCap", 0, 0, 0xFFFFFFFFU),
      m_vbus_operational_min("VBusOperationalMin", NOT_SET, 0, 65535),
      m_vbus_ac_nominal("VBusAcNominal", NOT_SET, 0, 65535)
{
    for (CEdsParameter* item : std::initializer_list<CEdsParameter*>{
             &m_board_id, &m_board_part_number, &m_board_rev_number, &m_board_serial_number,
             &m_vbus_calibration_gain_pct, &m_features, &m_type, &m_vbus_scale, &m_regen_fitted,
             &m_regen_resistance, &m_regen_power, &m_ext_regen_power, &m_vbus_cap, &m_vbus_operational_min,
             &m_vbus_ac_nominal}) {
        AddItem(*item);
    }
}

int CPowerFactoryParams::FindGateDriveDelay(const char* name, bool whole_name)
{
    for (std::size_t i = 0; i < GATE_DRIVE_DELAY_COUNT; ++i) {
        const bool match = whole_name ? std::strcmp(name, GATE_DRIVE_DELAY_NAMES[i]) == 0
                                      : std::strncmp(name, GATE_DRIVE_DELAY_NAMES[i], GATE_DRIVE_DELAY_COMPARED) == 0;
        if (match) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

EStatus CPowerFactoryParams::SetCalibrationOffset(std::uint8_t type, std::uint16_t byte_count,
                                                  const std::uint8_t* data)
{
    if (type != ParamType::Double || byte_count != sizeof(double) || data == nullptr) {
        VRX_LOG(POWER_FACTORY_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Error, "Invalid VBusCalibrationOffsetVolts, type = %d length = %d",
                type, byte_count);
        return CmdStatus::UnknownFault;
    }
    double value = 0.0;
    std::memcpy(&value, data, sizeof(value));
    const double maximum = CALIBRATION_OFFSET_PER_SCALE * m_vbus_scale.GetValue();
    const double minimum = -maximum;
    // A NaN passes neither comparison and is refused with the range.
    if (!(value >= minimum && value <= maximum)) {
        VRX_LOG(POWER_FACTORY_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Error,
                "VBusCalibrationOffsetVolts Invalid  max value = %f, min value = %f value is %f", maximum, minimum,
                value);
        return CmdStatus::UnknownFault;
    }
    m_vbus_calibration_offset_volts = value;
    return STATUS_SUCCESS;
}

EStatus CPowerFactoryParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                           const std::uint8_t* data)
{
    EStatus status = FindAndSetItem(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    if (std::strcmp(name, "SerialNumber") == 0) {
        return m_board_serial_number.SetFromRecord(type, byte_count, data);
    }
    if (std::strcmp(name, CALIBRATION_OFFSET) == 0) {
        return SetCalibrationOffset(type, byte_count, data);
    }
    const int delay = FindGateDriveDelay(name, false);
    if (delay >= 0) {
        if (type != ParamType::S8 || byte_count != 1 || data == nullptr) {
            VRX_LOG(POWER_FACTORY_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Error, "Invalid %s, type = %d length = %d",
                    GATE_DRIVE_DELAY_NAMES[static_cast<std::size_t>(delay)], type, byte_count);
            return CmdStatus::UnknownFault;
        }
        m_gate_drive_delays[static_cast<std::size_t>(delay)] = static_cast<std::int8_t>(data[0]);
        return STATUS_SUCCESS;
    }
    status = m_current_loops.SetFromRecord(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    status = m_fans.SetFromRecord(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (SplitGroupName(name, group, parameter) && std::strncmp(group, "TempSensor", 10) == 0) {
        status = m_temp_sensors.SetFromRecord(parameter, type, byte_count, data);
        if (status != 2) {
            return status;
        }
    }
    VRX_LOG(POWER_FACTORY_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Debug, "Unknown Parameter, name=%s, type = %d length = %d", name, type,
            byte_count);
    return STATUS_SUCCESS;
}

EStatus CPowerFactoryParams::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    const CEdsParameter* item = FindItem(request.name.c_str());
    const int delay = FindGateDriveDelay(request.name.c_str(), true);
    const bool offset = request.name == CALIBRATION_OFFSET;
    if (item == nullptr && delay < 0 && !offset) {
        EStatus status = m_current_loops.AccessByText(request, reply);
        if (status == 2) {
            status = m_temp_sensors.AccessByText(request, reply);
        }
        if (status != 2 || request.name != "Fan") {
            return status;
        }
        if (request.values.empty()) {
            reply << static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_fans.GetFanCount()));
            return STATUS_SUCCESS;
        }
        std::uint16_t byte_count = 0;
        std::vector<std::uint8_t> data;
        status = ParseValues(request, ParamType::U8, byte_count, data);
        return status != STATUS_SUCCESS ? status : m_fans.SetFromRecord("Fan", ParamType::U8, byte_count, data.data());
    }
    const std::uint8_t type = item != nullptr ? static_cast<std::uint8_t>(item->GetType())
                              : offset        ? ParamType::Double
                                              : ParamType::S8;
    if (!request.values.empty()) {
        return ApplyText(request.name.c_str(), type, request);
    }
    if (item != nullptr) {
        PrintTypedValue(type, item->GetValuePtr(), reply);
    } else if (offset) {
        PrintTypedValue(type, &m_vbus_calibration_offset_volts, reply);
    } else {
        PrintTypedValue(type, &m_gate_drive_delays[static_cast<std::size_t>(delay)], reply);
    }
    return STATUS_SUCCESS;
}

EStatus CPowerFactoryParams::WriteDescription(CParameterFileWriter& writer)
{
    EStatus status = STATUS_SUCCESS;
    for (const CEdsParameter* parameter : std::initializer_list<const CEdsParameter*>{
             &m_board_id, &m_board_serial_number, &m_board_part_number, &m_board_rev_number, &m_type, &m_features,
             &m_regen_fitted, &m_regen_resistance, &m_regen_power, &m_ext_regen_power, &m_vbus_cap,
             &m_vbus_operational_min, &m_vbus_ac_nominal, &m_vbus_scale, &m_vbus_calibration_gain_pct}) {
        status = WriteItem(writer, *parameter);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    status = writer.WriteData(CALIBRATION_OFFSET, ParamType::Double, &m_vbus_calibration_offset_volts,
                              sizeof(m_vbus_calibration_offset_volts));
    for (std::size_t i = 0; status == STATUS_SUCCESS && i < GATE_DRIVE_DELAY_COUNT; ++i) {
        status = writer.WriteData(GATE_DRIVE_DELAY_NAMES[i], ParamType::S8, &m_gate_drive_delays[i], 1);
    }
    if (status == STATUS_SUCCESS) {
        status = m_current_loops.WriteGroup(writer);
    }
    if (status == STATUS_SUCCESS) {
        status = m_temp_sensors.WriteGroup(writer);
    }
    if (status == STATUS_SUCCESS) {
        const auto fans = static_cast<std::uint8_t>(m_fans.GetFanCount());
        status = writer.WriteData("Fan", ParamType::U8, &fans, 1);
    }
    return status;
}
