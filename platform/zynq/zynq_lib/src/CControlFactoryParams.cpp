#include "CControlFactoryParams.h"

#include <algorithm>
#include <cstring>

#include "CCharBuf.h"
#include "CParameterFileWriter.h"
#include "FillDefaultConnectors.h"
#include "Log.h"
#include "ParameterFileTypes.h"
#include "PrintTypedValue.h"

namespace {

constexpr const char* CONTROL_FACTORY_PARAMS_LOG_PATH_OWN = "base/src/CControlFactoryParams";
constexpr std::uint64_t ALL_BITS = ~0ULL;
constexpr std::uint32_t CONTROL_FACTORY_PARAMS_U32_MAX = 0xFFFFFFFFU;
constexpr std::uint16_t TEXT_CAPACITY = 32;
constexpr std::uint16_t REVISION_CAPACITY = 3;

// The control board's feedback channels before a description is read.
std::vector<SFeedbackConfig> InitialFeedback()
{
    return {
        SFeedbackConfig(CId(1), 1, 0xBE00600000000002ULL, 1, 100.0, 0.0),
        SFeedbackConfig(CId(2), 1, 0xBE00600000000002ULL, 2, 100.0, 0.0),
        SFeedbackConfig(CId(3), 2, 0xBE000717C0307C02ULL, 23, 100.0, 0.0),
        SFeedbackConfig(CId(4), 4, 0xBE00000000006802ULL, 21, 100.0, 0.0),
        SFeedbackConfig(CId(5), 3, 0xBE00001480006802ULL, 22, 100.0, 0.0),
    };
}

// The groups of two-part names, in the order the names are compared.
enum class EGroup { DigitalIo, AnalogInput, AnalogOutput, TempSensor, Feedback, Eeo, FieldbusMac, None };

EGroup SelectGroup(const char* group)
{
    if (std::strncmp(group, "DigitalIo", 9) == 0) return EGroup::DigitalIo;
    if (std::strcmp(group, "AnalogInput") == 0) return EGroup::AnalogInput;
    if (std::strcmp(group, "AnalogOutput") == 0) return EGroup::AnalogOutput;
    if (std::strncmp(group, "TempSensor", 10) == 0) return EGroup::TempSensor;
    if (std::strncmp(group, "Feedback", 8) == 0) return EGroup::Feedback;
    if (std::strncmp(group, "EEO", 3) == 0) return EGroup::Eeo;
    if (std::strncmp(group, "FieldbusMAC", 11) == 0) return EGroup::FieldbusMac;
    return EGroup::None;
}

}  // namespace

CControlFactoryParams::CControlFactoryParams()
    : m_mac_address("MACAddress", DEFAULT_MAC_ADDRESS),
      m_mac("MAC", DEFAULT_MAC_ADDRESS),
      m_serial_number("SerialNumber", "123-1122", TEXT_CAPACITY),
      m_board_serial_number("BoardSerialNumber", "000000000", TEXT_CAPACITY),
      m_board_part_number("BoardPartNumber", "0000-0000000", TEXT_CAPACITY),
      m_board_rev_number("BoardRevNumber", "r0A", TEXT_CAPACITY),
      m_model_number("ModelNumber", DEFAULT_MODEL_NUMBER, TEXT_CAPACITY),
      m_short_model_number("ShortModelNumber", DEFAULT_SHORT_MODEL_NUMBER, TEXT_CAPACITY),
      m_feature_selection("FeatureSelection", 0, 0, CONTROL_FACTORY_PARAMS_U32_MAX),
      m_hardware_revision("HardwareRevision", "A", REVISION_CAPACITY),
      m_customer_code("CustomerCode", 255, 0, 255),
      m_board_type("BoardType", BOARD_TYPE_STANDARD, 0, 255),
      m_simulated_hw_bits("SimulatedHwBits", 0, 0, CONTROL_FACTORY_PARAMS_U32_MAX),
      m_safety_type("SafetyType", 0, 0, 65535),
      m_brake_type("BrakeType", 0, 0, 2),
      m_brake_invert_pwm("BrakeInvertPwm", 1, 0, 2),
      m_brake_count("BrakeCount", 1, 0, 255),
      m_axis_count("AxisCount", 1, 0, 2),
      m_fan_full_speed("FanFullSpeed", 80, 0, 255),
      m_fan_low_speed("FanLowSpeed", 60, 0, 255),
      m_temperature_warning("TemperatureWarning", 127, 0, 255),
      m_temperature_fault("TemperatureFault", 100, 0, 255),
      m_fpga_type("FpgaType", 40, 0, 65535),
      m_write_lock("WriteLock", 0, 0, 1),
      m_display_type("DisplayType", 1, 0, 1),
      m_display_color_order_override("DisplayColorOrderOverride", 0, 0, 2),
      m_pushbutton_count("PushbuttonCount", 1, 1, 2),
      m_production_mode("ProductionMode", 0, 0, 1),
      m_io_power_pin("IoPowerPin", ALL_BITS, 0, ALL_BITS),
      m_safety_hardware_certified("SafetyHardwareCertified", 0, 0, 1),
      m_dev_bits("DevBits", 0, 0, CONTROL_FACTORY_PARAMS_U32_MAX),
      m_compliance_rating("ComplianceRating", 0, 0, 255),
      m_digital_io(9),
      m_analog_inputs(CAnalogIoCfgGroup::INPUTS),
      m_analog_outputs(CAnalogIoCfgGroup::OUTPUTS),
      m_feedback(std::make_unique<CFeedbackCfgGroup>(InitialFeedback())),
      m_eeo(std::make_unique<CEEOCfgGroup>())
{
    for (CEdsParameter* item : std::initializer_list<CEdsParameter*>{
             &m_mac_address, &m_mac, &m_serial_number, &m_board_serial_number, &m_board_part_number,
             &m_board_rev_number, &m_model_number, &m_short_model_number, &m_feature_selection,
             &m_hardware_revision, &m_customer_code, &m_board_type, &m_simulated_hw_bits, &m_safety_type,
             &m_brake_type, &m_brake_invert_pwm, &m_brake_count, &m_axis_count, &m_fan_full_speed,
             &m_fan_low_speed, &m_temperature_warning, &m_temperature_fault, &m_fpga_type, &m_write_lock,
             &m_display_type, &m_display_color_order_override, &m_pushbutton_count, &m_production_mode,
             &m_io_power_pin, &m_safety_hardware_certified, &m_dev_bits, &m_compliance_rating}) {
        AddItem(*item);
    }
}

EStatus CControlFactoryParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                             const std::uint8_t* data)
{
    EStatus status = FindAndSetItem(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    if (std::strcmp(name, "Fan") == 0) {
        if (type != ParamType::U8 || byte_count != 1 || data == nullptr) {
            VRX_LOG(CONTROL_FACTORY_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Error, "Invalid Fan count: type = %d, byte_count = %d", type,
                    byte_count);
            return CmdStatus::UnknownFault;
        }
        m_fans.SetFanCount(data[0]);
        return STATUS_SUCCESS;
    }
    char group[NAME_PART_SIZE + 1];
    char parameter[NAME_PART_SIZE + 1];
    if (SplitGroupName(name, group, parameter)) {
        switch (SelectGroup(group)) {
        case EGroup::DigitalIo: return m_digital_io.SetFromRecord(parameter, type, byte_count, data);
        case EGroup::AnalogInput: return m_analog_inputs.SetFromRecord(parameter, type, byte_count, data);
        case EGroup::AnalogOutput: return m_analog_outputs.SetFromRecord(parameter, type, byte_count, data);
        case EGroup::TempSensor: return m_temp_sensors.SetFromRecord(parameter, type, byte_count, data);
        case EGroup::Feedback: return m_feedback->SetFromRecord(parameter, type, byte_count, data);
        case EGroup::Eeo: return m_eeo->SetFromRecord(parameter, type, byte_count, data);
        case EGroup::FieldbusMac: return m_fieldbus_mac.SetFromRecord(parameter, type, byte_count, data);
        case EGroup::None: break;
        }
    }
    status = m_fans.SetFromRecord(name, type, byte_count, data);
    if (status != 2) {
        return status;
    }
    VRX_LOG(CONTROL_FACTORY_PARAMS_LOG_PATH_OWN, Log::Thread, Log::Debug, "Unknown Parameter %s, type = %d length = %d", name, type,
            byte_count);
    return STATUS_SUCCESS;
}

EStatus CControlFactoryParams::AccessByText(const SEdsTextRequest& request, CCharBuf& reply)
{
    const CEdsParameter* found = FindItem(request.name.c_str());
    if (found == nullptr) {
        EStatus status = m_digital_io.AccessByText(request, reply);
        if (status == 2) status = m_analog_inputs.AccessByText(request, reply);
        if (status == 2) status = m_analog_outputs.AccessByText(request, reply);
        if (status == 2) status = m_feedback->AccessByText(request, reply);
        if (status == 2) status = m_eeo->AccessByText(request, reply);
        if (status == 2) status = m_temp_sensors.AccessByText(request, reply);
        if (status == 2) status = m_fieldbus_mac.AccessByText(request, reply);
        return status;
    }
    if (request.values.empty()) {
        PrintTypedValue(found->GetType(), found->GetValuePtr(), reply);
        return STATUS_SUCCESS;
    }
    return ApplyText(found->GetName(), static_cast<std::uint8_t>(found->GetType()), request);
}

EStatus CControlFactoryParams::WriteFactoryDescription(CParameterFileWriter& writer)
{
    EStatus status = STATUS_SUCCESS;
    auto write = [&](const CEdsParameter& parameter) {
        if (status == STATUS_SUCCESS) {
            status = WriteItem(writer, parameter);
        }
    };
    for (const CEdsParameter* parameter : std::initializer_list<const CEdsParameter*>{
             &m_mac_address, &m_serial_number, &m_board_serial_number, &m_board_part_number, &m_board_rev_number,
             &m_model_number, &m_short_model_number, &m_write_lock, &m_fpga_type, &m_feature_selection,
             &m_hardware_revision}) {
        write(*parameter);
    }
    // The customer code follows the revision: a programmed description keeps it.
    write(m_customer_code);
    for (const CEdsParameter* parameter :
         std::initializer_list<const CEdsParameter*>{&m_board_type, &m_axis_count, &m_brake_count}) {
        write(*parameter);
    }
    if (m_brake_count.GetValue() != 0) {
        write(m_brake_type);
        write(m_brake_invert_pwm);
    }
    for (const CEdsParameter* parameter : std::initializer_list<const CEdsParameter*>{
             &m_fan_full_speed, &m_fan_low_speed, &m_temperature_fault, &m_temperature_warning, &m_display_type,
             &m_display_color_order_override, &m_pushbutton_count, &m_simulated_hw_bits, &m_safety_type, &m_dev_bits,
             &m_compliance_rating}) {
        write(*parameter);
    }
    if (status == STATUS_SUCCESS) status = m_digital_io.WriteGroup(writer);
    if (status == STATUS_SUCCESS) status = m_analog_inputs.WriteGroup(writer);
    if (status == STATUS_SUCCESS) status = m_analog_outputs.WriteGroup(writer);
    if (status == STATUS_SUCCESS) status = m_feedback->WriteGroup(writer);
    if (status == STATUS_SUCCESS) status = m_eeo->WriteGroup(writer);
    if (status == STATUS_SUCCESS) status = m_temp_sensors.WriteGroup(writer);
    if (status == STATUS_SUCCESS) {
        const CEdsParameterU8& count = m_fieldbus_mac.GetCountParameter();
        status = writer.WriteData("FieldbusMAC.Count", static_cast<std::uint8_t>(count.GetType()),
                                  count.GetValuePtr(), count.GetSize());
    }
    const std::vector<std::uint64_t>& addresses = m_fieldbus_mac.GetAddresses();
    if (status == STATUS_SUCCESS && !addresses.empty()) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const CEdsParameterMacAddress& address = m_fieldbus_mac.GetAddressParameter(i);
            bytes.insert(bytes.end(), address.GetValuePtr(), address.GetValuePtr() + address.GetSize());
        }
        status = writer.WriteData("FieldbusMAC.Address", ParamType::MacAddress, bytes.data(),
                                  static_cast<std::uint16_t>(bytes.size()));
    }
    write(m_production_mode);
    write(m_io_power_pin);
    write(m_safety_hardware_certified);
    if (status == STATUS_SUCCESS && m_fans.GetCount() != 0) {
        const auto fans = static_cast<std::uint8_t>(m_fans.GetCount());
        status = writer.WriteData("Fan", ParamType::U8, &fans, 1);
        if (status == STATUS_SUCCESS) {
            status = m_fans.WriteGroup(writer);
        }
    }
    return status;
}

void CControlFactoryParams::ForgetFormerMacItem()
{
    std::vector<CEdsParameter*>& items = Items();
    items.erase(std::remove(items.begin(), items.end(), &m_mac), items.end());
}

bool CControlFactoryParams::HasFormerMacItem() const
{
    const std::vector<CEdsParameter*>& items = GetItems();
    return std::find(items.begin(), items.end(), &m_mac) != items.end();
}

void CControlFactoryParams::FillDefaultConnectors()
{
    ::FillDefaultConnectors(m_digital_io, *m_eeo);
}
