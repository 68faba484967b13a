#include "CMotorTemp.h"

#include <cmath>
#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CmdStatus.h"
#include "DriveOperational.h"
#include "IFeedbackManager.h"
#include "IPositionFeedback.h"

namespace {

constexpr const char* MOTOR_TEMP_DEBUG_CLASS = "CMotorTemp";
constexpr const char* MOTOR_TEMP_UNITS_OHM = " [Ohm]";
constexpr const char* UNITS_DEGC = " [degC]";
constexpr std::uint32_t OPEN_CIRCUIT_READING = 0xFFFFFFFFU;
// Feedback circuit types that can carry a motor temperature sensor.
constexpr std::uint8_t SENSOR_CIRCUIT_TYPES[] = {1, 2, 6, 7};

// Counts consecutive steps with a condition, saturating: a lasting condition
// stays raised. True once the count is above the debounce count.
bool MotorTempDebounce(bool condition, std::uint8_t& count)
{
    if (!condition) {
        count = 0;
        return false;
    }
    if (count < UINT8_MAX) {
        ++count;
    }
    return count > CMotorTemp::DEBOUNCE_COUNT;
}

}  // namespace

const std::array<CMotorTemp::SConversion, 5> CMotorTemp::CONVERSIONS = {{
    {2, -3e-05, 0.1894, -139.21},
    {3, -7e-05, 0.3165, -140.48},
    {4, -4e-05, 0.2261, -172.67},
    {6, -8.2725e-05, 0.49527, -438.8399963378906},
    {8, 2e-05, 0.2112, -226.75},
}};

CMotorTemp::CMotorTemp(std::uint16_t axis_id, CHwInterface& hw, CMotorParameters& motor)
    : m_axis_id(axis_id), m_hw(hw), m_motor(&motor)
{
    m_fault_resistance = m_motor->GetTempFault();
    m_warning_resistance = m_motor->GetTempWarn();
    m_falling_resistance = m_motor->GetRType() == RTYPE_FALLING ? 1 : 0;
    for (const SFeedbackConfig& feedback : m_hw.GetSystemInfo().GetControlFactoryParams().Feedback().GetRecords()) {
        for (std::uint8_t type : SENSOR_CIRCUIT_TYPES) {
            if (feedback.CircuitType == type) {
                m_allowed_sources.push_back(static_cast<std::uint8_t>(feedback.Id.Get()));
                break;
            }
        }
    }
    CDebugVariable::RegisterIndexed(MOTOR_TEMP_DEBUG_CLASS, static_cast<std::uint8_t>(axis_id), "m_u32_mtemp", &m_u32_mtemp);
    (void)m_motor->AttachChangeObserver(
        std::make_unique<CMotorParameters::ChangeNotifier::CCustomisedObserver<CMotorTemp>>(*this, &CMotorTemp::OnMotorParametersChanged));
}

bool CMotorTemp::IsFeedbackMotorTemperature() const
{
    const std::uint8_t type = m_motor->GetMotorType();
    return type == CMotorParameters::MOTOR_TYPE_INDUCTION_OPEN_LOOP || type == CMotorParameters::MOTOR_TYPE_SENSORLESS;
}

IPositionFeedback* CMotorTemp::FindFeedback(std::uint8_t id) const
{
    // A source of 0 names no feedback.
    return id != 0 && m_feedbacks != nullptr ? m_feedbacks->FindFeedback(id) : nullptr;
}

void CMotorTemp::RegisterCommands(CCommandList& list, IFeedbackManager* feedbacks)
{
    m_feedbacks = feedbacks;
    using Self = CMotorTemp;
    auto* resistance = new CReadOnlyCommand<std::uint32_t>(
        ID_TEMP, "AXIS#.MOTOR.TEMP", m_axis_id, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint32_t>>(this, [](Self* s) { return s->m_u32_mtemp; }));
    resistance->SetUnits(MOTOR_TEMP_UNITS_OHM);
    list.RegisterCommand(resistance);
    auto* degrees = new CReadOnlyCommand<std::int16_t>(
        ID_TEMPC, "AXIS#.MOTOR.TEMPC", m_axis_id, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<Self, std::int16_t>>(this,
                                                                    [](Self* s) { return s->GetTemperatureC(); }));
    degrees->SetUnits(UNITS_DEGC);
    list.RegisterCommand(degrees);
    if (m_allowed_sources.empty()) {
        return;
    }
    m_temperature_source = m_allowed_sources.front();
    auto* source = new CReadWriteCommand<std::uint8_t>(
        ID_TEMPSOURCE, "AXIS#.MOTOR.TEMPSOURCE", m_axis_id, m_temperature_source, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint8_t>>(this,
                                                                    [](Self* s) { return s->m_temperature_source; }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint8_t>>(
            this, [](Self* s, std::uint8_t id) { return s->SetTemperatureSource(id); }),
        std::make_shared<CCommandLimitsRange<std::uint8_t>>(m_allowed_sources));
    source->SetInUseCallback([this] { return IsFeedbackMotorTemperature(); });
    list.RegisterCommand(source);
}

EStatus CMotorTemp::SetTemperatureSource(std::uint8_t id)
{
    bool allowed = false;
    for (std::uint8_t candidate : m_allowed_sources) {
        allowed = allowed || candidate == id;
    }
    if (!allowed) {
        return CmdStatus::OutOfDataRange;
    }
    const std::uint8_t previous = m_temperature_source;
    m_temperature_source = id;
    if (!IsFeedbackMotorTemperature() || id == previous) {
        return STATUS_SUCCESS;
    }
    if (IPositionFeedback* old_source = FindFeedback(previous); old_source != nullptr && m_monitoring_started) {
        old_source->ReleaseSfa();
        m_monitoring_started = false;
    }
    IPositionFeedback* new_source = FindFeedback(id);
    if (new_source == nullptr) {
        return CmdStatus::InvalidIndex;
    }
    (void)new_source->AcquireSfa();
    m_monitoring_started = true;
    return STATUS_SUCCESS;
}

void CMotorTemp::OnMotorParametersChanged(std::uint64_t mask)
{
    if ((mask & CMotorParameters::Bit(CMotorParameters::BIT_RTYPE)) != 0) {
        m_falling_resistance = m_motor->GetRType() == RTYPE_FALLING ? 1 : 0;
    }
    if ((mask & CMotorParameters::Bit(CMotorParameters::BIT_TEMPFAULT)) != 0) {
        m_fault_resistance = m_motor->GetTempFault();
    }
    if ((mask & CMotorParameters::Bit(CMotorParameters::BIT_TEMPWARN)) != 0) {
        m_warning_resistance = m_motor->GetTempWarn();
    }
    if ((mask & CMotorParameters::CHANGE_MOTOR_TYPE) != 0 && m_feedbacks != nullptr) {
        IPositionFeedback* source = FindFeedback(m_temperature_source);
        if (source == nullptr) {
            return;
        }
        if (!m_monitoring_started && IsFeedbackMotorTemperature()) {
            (void)source->AcquireSfa();
            m_monitoring_started = true;
        } else if (m_monitoring_started && !IsFeedbackMotorTemperature()) {
            source->ReleaseSfa();
            m_monitoring_started = false;
        }
    }
}

void CMotorTemp::Update(IPositionFeedback* source)
{
    if (m_motor->GetRType() == RTYPE_NO_SENSOR) {
        m_u32_mtemp = 0;
        return;
    }
    bool valid = false;
    bool not_ready = true;
    if (source != nullptr) {
        // The channel's third output: a reading the encoder reports itself
        // is not taken as an open sensor circuit.
        auto value = static_cast<std::int32_t>(m_u32_mtemp);
        not_ready = false;
        source->GetMotorTemperature(value, valid, not_ready);
        m_u32_mtemp = static_cast<std::uint32_t>(value);
    }
    const std::uint32_t r = m_u32_mtemp;
    const bool falling = m_falling_resistance != 0;
    const auto beyond = [falling, r](std::uint32_t threshold) { return falling ? r <= threshold : r > threshold; };
    const bool fault_condition = m_fault_resistance != 0 && valid && beyond(m_fault_resistance);
    const bool warning_condition = m_warning_resistance != 0 && valid && beyond(m_warning_resistance);
    const bool open_circuit = !valid && !not_ready && r == OPEN_CIRCUIT_READING && IsDriveOperational();
    const bool over_temperature = MotorTempDebounce(fault_condition, m_fault_count);
    const bool warning = MotorTempDebounce(warning_condition, m_warning_count);
    if (open_circuit) {
        m_fault_word |= FAULT_OPEN_CIRCUIT;
    }
    if (over_temperature) {
        m_fault_word |= FAULT_OVER_TEMPERATURE;
    }
    m_warning_word = warning ? (m_warning_word | WARNING_OVER_TEMPERATURE) : (m_warning_word & ~WARNING_OVER_TEMPERATURE);
}

void CMotorTemp::Step(IPositionFeedback* source, bool fresh)
{
    if (fresh || m_fault_resistance == 0) {
        m_missing_readings = 0;
    }
    if (fresh) {
        Update(source);
        return;
    }
    if (m_fault_resistance == 0) {
        return;
    }
    ++m_missing_readings;
    if (m_missing_readings > DEBOUNCE_COUNT) {
        m_fault_word |= FAULT_OVER_TEMPERATURE;
        m_missing_readings = DEBOUNCE_COUNT;
    }
}

std::int16_t CMotorTemp::GetTemperatureC() const
{
    const std::uint8_t rtype = m_motor->GetRType();
    for (const SConversion& set : CONVERSIONS) {
        if (set.rtype == rtype) {
            const double r = static_cast<double>(m_u32_mtemp);
            const double t = set.a * r * r + set.b * r + set.c;
            // |t| stays far below 2^63 for any 32-bit resistance.
            return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int64_t>(std::trunc(t))));
        }
    }
    return NO_CONVERSION;
}
