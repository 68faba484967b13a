// The board temperature sensors by location (0 control board, 1 and 2 the
// power stages, 3 the regeneration resistor, 4 and 5 further power-board
// positions): builds the sensors from the board descriptions, keeps per
// location the latest temperature, flags and peak, and serves the
// temperature keywords.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "CTemperatureSensor.h"
#include "EStatus.h"

class CCommandList;
class CHwInterface;
struct STemperatureSensorConfig;

class CTemperatureSensorManager
{
public:
    static constexpr std::uint8_t LOCATION_CONTROL = 0;
    static constexpr std::uint8_t LOCATION_POWER1 = 1;
    static constexpr std::uint8_t LOCATION_POWER2 = 2;
    static constexpr std::uint8_t LOCATION_REGEN = 3;
    static constexpr std::size_t LOCATION_COUNT = 8;
    static constexpr std::size_t NAME_SIZE = 20;
    static constexpr std::int32_t NO_SENSOR_TEMPERATURE = -128;
    static constexpr std::int32_t UNDER_FAULT_LEVEL = -20000;
    static constexpr std::int32_t UNDER_WARNING_LEVEL = 0;

    struct TemperatureSensorRecord
    {
        std::int8_t degrees = -128;
        std::int32_t thousandths = 0;
        bool over_fault = false;
        bool over_warning = false;
        bool under_fault = false;
        bool under_warning = false;
        std::int8_t peak = -128;
        char name[NAME_SIZE + 1] = "Sensor not exist";
    };

    CTemperatureSensorManager();
    virtual ~CTemperatureSensorManager() = default;

    // Builds the sensors from the control-board and power-board
    // descriptions; 0 on success, 1 on failure (logged).
    EStatus CreateSensors(CHwInterface& hw);

    // DRV.TEMP*, AXIS#.TEMP* and REGEN.TEMP*; then, separately, HW.TEMP1-3
    // and the two AXIS1.TEMP# keywords of a second power-stage sensor.
    void RegisterCommands(CCommandList& list);
    void RegisterHardwareCommands(CCommandList& list);
    void RegisterSecondPowerSensorCommands(CCommandList& list);

    CTemperatureSensor* GetSensor(std::uint8_t location);
    const std::map<std::uint8_t, std::unique_ptr<CTemperatureSensor>>& GetSensors() const { return m_sensors; }
    TemperatureSensorRecord& GetRecord(std::uint8_t location) { return m_records.at(location); }
    const TemperatureSensorRecord& GetRecord(std::uint8_t location) const { return m_records.at(location); }

    std::int32_t GetTemperature(std::uint8_t location) const;
    bool IsOverTemperatureFault(std::uint8_t location) const;
    bool IsOverTemperatureWarning(std::uint8_t location) const;
    bool IsUnderTemperatureFault(std::uint8_t location) const;
    bool IsUnderTemperatureWarning(std::uint8_t location) const;
    // Levels in thousandths of a degree (0 without a sensor).
    std::int32_t GetOverTemperatureFaultLevel(std::uint8_t location) const;
    std::int32_t GetOverTemperatureWarningLevel(std::uint8_t location) const;
    std::int32_t GetUnderTemperatureFaultLevel(std::uint8_t location) const;
    std::int32_t GetUnderTemperatureWarningLevel(std::uint8_t location) const;
    // AXIS#.TEMP: instance 1 the larger of both power stages when axis 1
    // has two sensors, else its own location.
    std::int32_t GetAxisTemperature(std::uint8_t instance) const;

    // Whether a sensor was created at the location.
    bool Exists(std::uint8_t location) const { return m_sensors.count(location) != 0; }
    // The power-stage sensor of an axis: location 2 for axis 2 when a sensor
    // is there, else location 1.
    std::uint8_t GetPowerStageLocation(std::uint8_t axis) const;

    bool HasTwoPowerSensors() const { return m_two_power_sensors != 0; }
    bool HasRegenSensor() const { return m_regen_sensor != 0; }
    std::uint8_t GetAxisCount() const { return m_axis_count; }
    void SetSimultaneousOverUnder(bool on) { m_simultaneous_over_under_temp = on ? 1 : 0; }
    bool IsSimultaneousOverUnder() const { return m_simultaneous_over_under_temp != 0; }

private:
    std::unique_ptr<CTemperatureSensor> CreateSensor(CHwInterface& hw, const STemperatureSensorConfig& config);

    std::map<std::uint8_t, std::unique_ptr<CTemperatureSensor>> m_sensors;
    std::array<TemperatureSensorRecord, LOCATION_COUNT> m_records{};
    std::uint8_t m_axis_count = 1;
    std::uint8_t m_two_power_sensors = 0;
    std::uint8_t m_regen_sensor = 0;
    std::uint8_t m_simultaneous_over_under_temp = 0;
    [[maybe_unused]] std::uint16_t m_status_word = 0;
};
