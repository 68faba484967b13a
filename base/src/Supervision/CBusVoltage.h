// The DC bus watch of the power stage: over- and under-voltage thresholds
// with their fault and warning bits, the motor-voltage check against the
// voltage rating of the motors, the VBUS keywords of these thresholds and the
// power board's bus-voltage calibration (offset in the low byte, gain in the
// high byte of its calibration register).
#pragma once

#include <cstdint>

#include "CMovingAverage.h"
#include "EStatus.h"
#include "SupervisionKeywords.h"

class CCommand;
class CCommandList;
class CHwInterface;

class CBusVoltage
{
public:
    enum class UnderVoltageMode : std::uint8_t
    {
        Always = 0,
        WhileEnabled = 1,
    };

    static constexpr std::uint32_t FAULT_READING_OUT_OF_RANGE = 0x1;  // 2000
    static constexpr std::uint32_t FAULT_UNDER_VOLTAGE = 0x8;         // 2007
    static constexpr std::uint32_t FAULT_OVER_VOLTAGE = 0x20;         // 2009
    static constexpr std::uint32_t FAULT_MOTOR_VOLTAGE = 0x80;        // 2011
    static constexpr std::uint32_t WARNING_OVER_VOLTAGE = 0x100;      // 2006
    static constexpr std::uint32_t WARNING_UNDER_VOLTAGE = 0x200;     // 2007
    static constexpr std::uint16_t UNDER_VOLTAGE_WARNING_STEPS = 25;
    static constexpr std::uint16_t MOTOR_VOLTAGE_STEPS = 10;
    static constexpr std::uint16_t STARTUP_WINDOW_STEPS = 1000;
    static constexpr std::uint16_t UNDER_VOLTAGE_HYSTERESIS = 5;
    static constexpr std::uint16_t CALIBRATION_REGISTER = 0x1014;
    static constexpr std::uint16_t ID_VBUS_OVFTHRESH = 890;
    static constexpr std::uint16_t ID_VBUS_UVFTHRESH = 891;
    static constexpr std::uint16_t ID_VBUS_OVWTHRESH = 892;
    static constexpr std::uint16_t ID_VBUS_UVWTHRESH = 893;
    static constexpr std::uint16_t ID_VBUS_CALGAIN = 894;
    static constexpr std::uint16_t ID_VBUS_CALOFFSET = 895;
    static constexpr std::uint16_t ID_VBUS_UVMODE = 896;
    static constexpr std::uint16_t ID_VBUS_CAP = 899;
    static constexpr std::uint16_t ID_VBUS_IN_RANGE = 923;

    // users: whose present role level the limits of the under-voltage fault
    // threshold read and whose role changes open VBUS.OVFTHRESH.
    CBusVoltage(CHwInterface& hw, UserMgmt::CDriveUserManager& users);
    CBusVoltage(const CBusVoltage&) = delete;
    CBusVoltage& operator=(const CBusVoltage&) = delete;

    // The VBUS keywords of the thresholds and the calibration, then the
    // access-role observer that makes VBUS.OVFTHRESH writable while a role
    // is logged in.
    void RegisterCommands(CCommandList& list);
    // The drive's bus-voltage value (volts), which bounds VBUS.OVFTHRESH;
    // without one the bound is 0.
    void SetBusVoltageSource(const std::uint16_t* volts) { m_bus_voltage_source = volts; }

    // One cyclic check of the reading v (volts). relay_closed: the inrush
    // relay selection is closed. Sets bits in fault and warning.
    void Step(std::int16_t v, bool relay_closed, std::uint32_t& fault, std::uint32_t& warning,
              bool over_voltage_check);

    void SetOverVoltageFaultThreshold(std::uint16_t volts);
    std::uint16_t GetOverVoltageFaultThreshold() const { return m_ov_fault; }
    std::uint16_t GetOverVoltageFaultCounts() const { return m_ov_fault_counts; }
    void SetOverVoltageWarningThreshold(std::uint16_t volts) { m_ov_warning = volts; }
    std::uint16_t GetOverVoltageWarningThreshold() const { return m_ov_warning; }
    void SetUnderVoltageFaultThreshold(std::uint16_t volts) { m_uv_fault = volts; }
    std::uint16_t GetUnderVoltageFaultThreshold() const { return m_uv_fault; }
    void SetUnderVoltageWarningThreshold(std::uint16_t volts) { m_uv_warning = volts; }
    std::uint16_t GetUnderVoltageWarningThreshold() const { return m_uv_warning; }
    void SetUnderVoltageMode(UnderVoltageMode mode) { m_uv_mode = mode; }
    UnderVoltageMode GetUnderVoltageMode() const { return m_uv_mode; }
    void SetReadingOutOfRange(bool out_of_range) { m_reading_out_of_range = out_of_range; }
    bool IsReadingOutOfRange() const { return m_reading_out_of_range; }
    // The start-up check of a bus reading (volts): beyond 465 V per unit of
    // the board's VBusScale the measurement cannot be right.
    static bool IsReadingBeyondRange(std::uint16_t reading, std::uint16_t vbus_scale)
    {
        return (reading & 0x3FFFU) > (vbus_scale == 2 ? 930U : 465U);
    }
    void SetCommonDisableSources(std::uint16_t sources) { m_common_disable_sources = sources; }
    void SetMotorVoltageLimit(std::uint16_t volts) { m_motor_voltage_limit = volts; }
    std::uint16_t GetMotorVoltageLimit() const { return m_motor_voltage_limit; }

    std::int16_t GetPresentVoltage() const { return m_present; }
    std::uint16_t GetFilteredVoltage() const { return m_filtered; }
    bool IsStartupWindowOpen() const { return m_startup_window; }
    // True when the present voltage lies between the under- and the
    // over-voltage fault thresholds.
    bool IsInOperatingRange() const;

    // The power board's bus-voltage calibration: offset in millivolts, gain
    // in thousandths of a percent.
    EStatus WriteCalibrationOffset(std::int32_t millivolts);
    EStatus WriteCalibrationGain(std::uint32_t thousandths_percent);
    std::int32_t ReadCalibrationOffset();
    std::uint32_t ReadCalibrationGain();

    // Calibration byte codec; vbus_scale is the power board's "VBusScale".
    static std::uint8_t EncodeOffset(std::int32_t millivolts, std::uint16_t vbus_scale);
    static std::int32_t DecodeOffset(std::uint8_t byte, std::uint16_t vbus_scale);
    static std::uint8_t EncodeGain(std::uint32_t thousandths_percent);
    static std::uint32_t DecodeGain(std::uint8_t byte);

private:
    // Under-voltage fault limits: while a role is logged in 0 to 1000,
    // else the power board's operational minimum (or VUnder) to VOver.
    std::uint16_t UnderVoltageMinimum() const;
    std::uint16_t UnderVoltageMaximum() const;
    std::uint16_t VBusScale() const;

    CHwInterface& m_hw;
    UserMgmt::CDriveUserManager& m_users;
    bool m_startup_window = true;
    bool m_reading_out_of_range = false;
    std::int16_t m_present = 0;
    std::uint16_t m_filtered = 0;
    std::uint16_t m_ov_fault = 840;
    std::uint16_t m_ov_fault_counts = 0;
    std::uint16_t m_ov_warning = 800;
    bool m_ov_warning_active = false;
    std::uint16_t m_uv_fault = 150;
    std::uint16_t m_uv_warning = 0;
    std::uint16_t m_uv_warning_count = 0;
    std::uint16_t m_startup_count = 0;
    bool m_uv_fault_active = false;
    UnderVoltageMode m_uv_mode = UnderVoltageMode::Always;
    CMovingAverage m_average{8};
    std::uint16_t m_common_disable_sources = 0x0ABF;
    std::uint16_t m_motor_voltage_limit = 4000;
    std::uint16_t m_motor_voltage_count = 0;
    CCommand* m_ovfthresh_command = nullptr;
    const std::uint16_t* m_bus_voltage_source = nullptr;
    Supervision::CPrivilegedWriteAccess m_access;
};
