// The drive's supervision as the axes see it: the power-board temperature
// sensors (per sensor its axis, two readings, the fault and warning limits
// and whether it is monitored) and the emulated-encoder-output fault check.
// The sensor readout, the fans and the supervision keywords join with the
// supervision component.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CBusVoltage.h"
#include "EStatus.h"

class CCommand;
class CCommandList;
class CHwInterface;
namespace UserMgmt {
class CDriveUserManager;
}

class CSupervision
{
public:
    static constexpr std::uint16_t ID_VBUS_OVFTHRESH = 890;
    static constexpr std::uint16_t ID_VBUS_UVFTHRESH = 891;
    static constexpr std::uint16_t ID_VBUS_OVWTHRESH = 892;
    static constexpr std::uint16_t ID_VBUS_UVWTHRESH = 893;
    static constexpr std::uint16_t ID_VBUS_CALGAIN = 894;
    static constexpr std::uint16_t ID_VBUS_CALOFFSET = 895;
    static constexpr std::uint16_t ID_VBUS_UVMODE = 896;
    static constexpr std::uint16_t ID_VBUS_CAP = 899;
    static constexpr std::uint16_t ID_VBUS_IN_RANGE = 923;

    CBusVoltage& GetBusVoltage() { return m_bus_voltage; }

    // The VBUS keywords of the bus-voltage watch. VBUS.OVFTHRESH is read-only
    // while no role is logged in.
    void RegisterBusCommands(CCommandList& list, CHwInterface& hw, UserMgmt::CDriveUserManager& users);

    // The calibration of the power board's bus-voltage measurement: offset in
    // millivolts, gain in thousandths of a percent.
    EStatus WriteBusCalibrationOffset(std::int32_t millivolts);
    EStatus WriteBusCalibrationGain(std::uint32_t thousandths_percent);
    std::int32_t ReadBusCalibrationOffset();
    std::uint32_t ReadBusCalibrationGain();

    struct STemperatureSensor
    {
        std::uint16_t axis = 0;
        // The reading compared with the over-temperature limits, and the
        // second reading compared with the under-temperature limits.
        std::int32_t reading = 0;
        std::int32_t second_reading = 0;
        std::int32_t fault_limit = 0;
        std::int32_t warning_limit = 0;
        std::int32_t under_fault_limit = 0;
        std::int32_t under_warning_limit = 0;
        bool monitored = true;
    };

    std::vector<STemperatureSensor>& TemperatureSensors() { return m_sensors; }
    const std::vector<STemperatureSensor>& TemperatureSensors() const { return m_sensors; }

    // True when the emulated encoder output of the axis is faulted; without
    // a check installed it never is.
    using EeoFaultCheck = std::function<bool(std::uint16_t axis_id)>;
    void SetEeoFaultCheck(EeoFaultCheck check) { m_eeo_check = std::move(check); }
    bool IsEeoFaulted(std::uint16_t axis_id) const { return m_eeo_check ? m_eeo_check(axis_id) : false; }

private:
    // Under-voltage fault limits: while a role is logged in 0 to 1000,
    // else the power board's operational minimum (or VUnder) to VOver.
    std::uint16_t UnderVoltageMinimum() const;
    std::uint16_t UnderVoltageMaximum() const;
    std::uint16_t VBusScale() const;

    std::vector<STemperatureSensor> m_sensors;
    CBusVoltage m_bus_voltage;
    CHwInterface* m_hw = nullptr;
    UserMgmt::CDriveUserManager* m_users = nullptr;
    CCommand* m_ovfthresh_command = nullptr;
    EeoFaultCheck m_eeo_check;
};
