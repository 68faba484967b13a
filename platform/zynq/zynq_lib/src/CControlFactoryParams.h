// The factory description of the control board ("ParamCtrlFactory"): its
// identity (MAC address, serial, part and model numbers), its fitted features
// and the configuration groups of its I/O, temperature sensors, feedback
// channels, encoder outputs, fieldbus MAC addresses and fans.
#pragma once

#include <cstdint>
#include <memory>

#include "CAnalogIoCfgGroup.h"
#include "CDigitalIoCfgGroup.h"
#include "CEEOCfgGroup.h"
#include "CEdsParameters.h"
#include "CEdsParamsBase.h"
#include "CFanCfgUpdateableGroup.h"
#include "CFeedbackCfgGroup.h"
#include "CFieldbusMacGroup.h"
#include "CTemperatureSensorCfgGroup.h"

class CCharBuf;
class CParameterFileWriter;

class CControlFactoryParams : public CEdsParamsBase
{
public:
    // Locally administered 02-56-52-FF-FF-FF: tells that a description gave no address.
    static constexpr std::uint64_t DEFAULT_MAC_ADDRESS = 0x025652FFFFFFULL;
    static constexpr const char* DEFAULT_MODEL_NUMBER = "VRX7T-SPE-2V03S-A100-0000";
    static constexpr const char* DEFAULT_SHORT_MODEL_NUMBER = "VRX7T-S-E-A";
    // Values of "BoardType": the standard drive, the slice drive of a central
    // power supply's line-up, the Orvane drive and the central power supply.
    static constexpr std::uint8_t BOARD_TYPE_STANDARD = 2;
    static constexpr std::uint8_t BOARD_TYPE_LINE_UP = 3;
    static constexpr std::uint8_t BOARD_TYPE_ORVANE = 4;
    static constexpr std::uint8_t BOARD_TYPE_CENTRAL_POWER_SUPPLY = 40;
    // The drive board types: the standard, the line-up slice and the Orvane drive.
    static constexpr bool IsDriveBoardType(std::uint8_t type)
    {
        return type >= BOARD_TYPE_STANDARD && type <= BOARD_TYPE_ORVANE;
    }

    CControlFactoryParams();

    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;
    // Text access of the description keyword (file 0); 2 for an unknown name.
    EStatus AccessByText(const SEdsTextRequest& request, CCharBuf& reply);
    // The whole description as records, in file order; the first failure ends it.
    EStatus WriteFactoryDescription(CParameterFileWriter& writer);
    // Removes the former name "MAC" from the items: no longer found, listed or written.
    void ForgetFormerMacItem();
    // Standard connectors for the I/Os and encoder outputs that have none.
    void FillDefaultConnectors();

    // The former MAC name still counts as an item.
    bool HasFormerMacItem() const;

    CEdsParameterMacAddress& MacAddress() { return m_mac_address; }
    CEdsParameterMacAddress& FormerMac() { return m_mac; }
    const CEdsParameterMacAddress& MacAddress() const { return m_mac_address; }
    const CEdsParameterString& SerialNumber() const { return m_serial_number; }
    const CEdsParameterString& ModelNumber() const { return m_model_number; }
    const CEdsParameterString& ShortModelNumber() const { return m_short_model_number; }
    const CEdsParameterString& BoardSerialNumber() const { return m_board_serial_number; }
    const CEdsParameterString& BoardPartNumber() const { return m_board_part_number; }
    const CEdsParameterString& BoardRevNumber() const { return m_board_rev_number; }
    const CEdsParameterString& HardwareRevision() const { return m_hardware_revision; }
    std::uint32_t GetFeatureSelection() const { return m_feature_selection.GetValue(); }
    std::uint8_t GetCustomerCode() const { return m_customer_code.GetValue(); }
    std::uint8_t GetBoardType() const { return m_board_type.GetValue(); }
    std::uint32_t GetSimulatedHwBits() const { return m_simulated_hw_bits.GetValue(); }
    std::uint16_t GetSafetyType() const { return m_safety_type.GetValue(); }
    std::uint8_t GetBrakeType() const { return m_brake_type.GetValue(); }
    std::uint8_t GetBrakeInvertPwm() const { return m_brake_invert_pwm.GetValue(); }
    std::uint8_t GetBrakeCount() const { return m_brake_count.GetValue(); }
    std::uint8_t GetAxisCount() const { return m_axis_count.GetValue(); }
    std::uint8_t GetFanFullSpeed() const { return m_fan_full_speed.GetValue(); }
    std::uint8_t GetFanLowSpeed() const { return m_fan_low_speed.GetValue(); }
    std::uint8_t GetTemperatureWarning() const { return m_temperature_warning.GetValue(); }
    std::uint8_t GetTemperatureFault() const { return m_temperature_fault.GetValue(); }
    std::uint16_t GetFpgaType() const { return m_fpga_type.GetValue(); }
    std::uint8_t GetWriteLock() const { return m_write_lock.GetValue(); }
    std::uint8_t GetDisplayType() const { return m_display_type.GetValue(); }
    std::uint8_t GetDisplayColorOrderOverride() const { return m_display_color_order_override.GetValue(); }
    std::uint8_t GetPushbuttonCount() const { return m_pushbutton_count.GetValue(); }
    std::uint8_t GetProductionMode() const { return m_production_mode.GetValue(); }
    std::uint64_t GetIoPowerPin() const { return m_io_power_pin.GetValue(); }
    std::uint8_t GetSafetyHardwareCertified() const { return m_safety_hardware_certified.GetValue(); }
    std::uint32_t GetDevBits() const { return m_dev_bits.GetValue(); }
    std::uint8_t GetComplianceRating() const { return m_compliance_rating.GetValue(); }

    CDigitalIoCfgGroup& DigitalIo() { return m_digital_io; }
    CAnalogIoCfgGroup& AnalogInputs() { return m_analog_inputs; }
    CAnalogIoCfgGroup& AnalogOutputs() { return m_analog_outputs; }
    CTemperatureSensorCfgGroup& TempSensors() { return m_temp_sensors; }
    CFeedbackCfgGroup& Feedback() { return *m_feedback; }
    CEEOCfgGroup& Eeo() { return *m_eeo; }
    CFieldbusMacGroup& FieldbusMac() { return m_fieldbus_mac; }
    CFanCfgUpdateableGroup& Fans() { return m_fans; }
    const CDigitalIoCfgGroup& DigitalIo() const { return m_digital_io; }
    const CAnalogIoCfgGroup& AnalogInputs() const { return m_analog_inputs; }
    const CAnalogIoCfgGroup& AnalogOutputs() const { return m_analog_outputs; }
    const CFeedbackCfgGroup& Feedback() const { return *m_feedback; }
    const CEEOCfgGroup& Eeo() const { return *m_eeo; }
    const CFanCfgUpdateableGroup& Fans() const { return m_fans; }

private:
    CEdsParameterMacAddress m_mac_address;
    CEdsParameterMacAddress m_mac;
    CEdsParameterString m_serial_number;
    CEdsParameterString m_board_serial_number;
    CEdsParameterString m_board_part_number;
    CEdsParameterString m_board_rev_number;
    CEdsParameterString m_model_number;
    CEdsParameterString m_short_model_number;
    CEdsParameterU32 m_feature_selection;
    CEdsParameterString m_hardware_revision;
    CEdsParameterU8 m_customer_code;
    CEdsParameterU8 m_board_type;
    CEdsParameterU32 m_simulated_hw_bits;
    CEdsParameterU16 m_safety_type;
    CEdsParameterU8 m_brake_type;
    CEdsParameterU8 m_brake_invert_pwm;
    CEdsParameterU8 m_brake_count;
    CEdsParameterU8 m_axis_count;
    CEdsParameterU8 m_fan_full_speed;
    CEdsParameterU8 m_fan_low_speed;
    CEdsParameterU8 m_temperature_warning;
    CEdsParameterU8 m_temperature_fault;
    CEdsParameterU16 m_fpga_type;
    CEdsParameterU8 m_write_lock;
    CEdsParameterU8 m_display_type;
    CEdsParameterU8 m_display_color_order_override;
    CEdsParameterU8 m_pushbutton_count;
    CEdsParameterU8UpdateOnlyToZero m_production_mode;
    CEdsParameterU64 m_io_power_pin;
    CEdsParameterU8 m_safety_hardware_certified;
    CEdsParameterU32 m_dev_bits;
    CEdsParameterU8 m_compliance_rating;

    CDigitalIoCfgGroup m_digital_io;
    CAnalogIoCfgGroup m_analog_inputs;
    CAnalogIoCfgGroup m_analog_outputs;
    CTemperatureSensorCfgGroup m_temp_sensors;
    std::unique_ptr<CFeedbackCfgGroup> m_feedback;
    std::unique_ptr<CEEOCfgGroup> m_eeo;
    CFieldbusMacGroup m_fieldbus_mac;
    CFanCfgUpdateableGroup m_fans;
};
