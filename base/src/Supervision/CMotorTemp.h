// The motor temperature of one axis: the motor's sensor is read as a
// resistance through a feedback channel (the temperature source), compared
// with the motor's fault and warning resistances, debounced and converted to
// degrees Celsius for display. Serves AXIS#.MOTOR.TEMP, TEMPC and TEMPSOURCE.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "EStatus.h"

class CCommandList;
class CHwInterface;
class CMotorParameters;
class IFeedbackManager;
class IPositionFeedback;

class CMotorTemp
{
public:
    static constexpr std::uint16_t ID_TEMP = 599;
    static constexpr std::uint16_t ID_TEMPC = 600;
    static constexpr std::uint16_t ID_TEMPSOURCE = 620;
    static constexpr std::uint8_t RTYPE_FALLING = 1;
    static constexpr std::uint8_t RTYPE_NO_SENSOR = 127;
    static constexpr std::uint32_t FAULT_OVER_TEMPERATURE = 0x1;
    static constexpr std::uint32_t FAULT_OPEN_CIRCUIT = 0x40;
    static constexpr std::uint32_t WARNING_OVER_TEMPERATURE = 0x1;
    static constexpr std::uint8_t DEBOUNCE_COUNT = 10;
    static constexpr std::int16_t NO_CONVERSION = static_cast<std::int16_t>(0x8000);

    CMotorTemp(std::uint16_t axis_id, CHwInterface& hw, CMotorParameters& motor);

    // Registers the keywords; from now on the temperature source is the
    // feedback channel of that number in the feedback manager.
    void RegisterCommands(CCommandList& list, IFeedbackManager* feedbacks);

    // The cyclic step with the feedback that holds the motor temperature;
    // none reads nothing.
    void Update(IPositionFeedback* source);
    // The drive core's measurement step: with a fresh reading the cyclic
    // Update, otherwise the steps without a reading are counted; while a
    // fault resistance is set, the 11th such step in a row and every one
    // after raises the over-temperature fault (a sensor that is never read
    // is not taken as a cool motor).
    void Step(IPositionFeedback* source, bool fresh);
    std::uint8_t GetMissingReadings() const { return m_missing_readings; }
    // Runs on the thread that changes the motor parameters (service thread).
    void OnMotorParametersChanged(std::uint64_t mask);
    // AXIS#.MOTOR.TEMPSOURCE: 9 outside the allowed sources, 60 when the new
    // source's feedback does not exist.
    EStatus SetTemperatureSource(std::uint8_t id);
    // AXIS#.MOTOR.TEMPC: degrees by the conversion set of the sensor type,
    // -32768 without one.
    std::int16_t GetTemperatureC() const;

    std::uint32_t GetResistance() const { return m_u32_mtemp; }
    std::uint32_t GetFaultWord() const { return m_fault_word; }
    std::uint32_t GetWarningWord() const { return m_warning_word; }
    std::uint8_t GetTemperatureSource() const { return m_temperature_source; }
    const std::vector<std::uint8_t>& GetAllowedSources() const { return m_allowed_sources; }
    bool IsMonitoringStarted() const { return m_monitoring_started; }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    // The motor-temperature limits in degrees the drive core derives from
    // the power stage's temperature at start.
    void SetTemperatureLimits(std::uint8_t first, std::uint8_t second)
    {
        m_first_limit = first;
        m_second_limit = second;
    }
    std::uint8_t GetFirstLimit() const { return m_first_limit; }
    std::uint8_t GetSecondLimit() const { return m_second_limit; }
    // The over-temperature fault word (the axis takes it each cycle) and the
    // warning word.
    std::uint32_t& FaultLatch() { return m_fault_word; }
    std::uint32_t& WarningWord() { return m_warning_word; }

private:
    struct SConversion
    {
        std::uint8_t rtype;
        double a;
        double b;
        double c;
    };
    static const std::array<SConversion, 5> CONVERSIONS;

    bool IsFeedbackMotorTemperature() const;
    IPositionFeedback* FindFeedback(std::uint8_t id) const;

    std::uint16_t m_axis_id;
    CHwInterface& m_hw;
    CMotorParameters* m_motor;
    IFeedbackManager* m_feedbacks = nullptr;
    std::uint32_t m_fault_resistance = 0;
    std::uint32_t m_warning_resistance = 0;
    std::uint32_t m_u32_mtemp = 0;
    std::uint8_t m_warning_count = 0;
    std::uint8_t m_fault_count = 0;
    // Steps without a reading, counted up to the debounce count.
    std::uint8_t m_missing_readings = 0;
    std::uint8_t m_falling_resistance = 0;
    std::uint32_t m_fault_word = 0;
    std::uint32_t m_warning_word = 0;
    std::uint8_t m_temperature_source = 1;
    std::vector<std::uint8_t> m_allowed_sources;
    bool m_monitoring_started = false;
    std::uint8_t m_first_limit = 0;
    std::uint8_t m_second_limit = 0;
};
