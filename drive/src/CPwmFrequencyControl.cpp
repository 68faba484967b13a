#include "CDebugVariable.h"
#include "CPwmFrequencyControl.h"

#include <memory>

#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"

namespace
{
constexpr std::uint8_t LIMITING_BASE_TEMPERATURE = 60;
constexpr std::uint8_t LIMITING_HYSTERESIS = 5;
} // namespace

CPwmFrequencyControl::CPwmFrequencyControl(std::uint16_t axis_id)
    : m_axis_id(axis_id)
{
    m_temperature_filter.Setup(84);
    const auto n = static_cast<std::uint8_t>(axis_id);
    constexpr const char* CLASS = "CPwmFrequencyControl";
    CDebugVariable::RegisterIndexed(CLASS, n, "m_electrical_position", &m_electrical_position);
    CDebugVariable::RegisterIndexed(CLASS, n, "pwm_limiting_on_temperature", &pwm_limiting_on_temperature);
    CDebugVariable::RegisterIndexed(CLASS, n, "pwm_limiting_off_temperature", &pwm_limiting_off_temperature);
}

CPwmFrequencyControl::SLimitingTemperatures CPwmFrequencyControl::ComputeLimitingTemperatures(
    std::int32_t stage_temperature)
{
    std::uint8_t on = LIMITING_BASE_TEMPERATURE;
    if (stage_temperature >= LIMITING_BASE_TEMPERATURE) {
        const auto low_byte = static_cast<std::uint8_t>(stage_temperature);
        on = static_cast<std::uint8_t>(3 * low_byte / 4 + 15);
    }
    return {on, static_cast<std::uint8_t>(on - LIMITING_HYSTERESIS)};
}

void CPwmFrequencyControl::SetLimitingTemperatures(std::int32_t stage_temperature)
{
    const SLimitingTemperatures limits = ComputeLimitingTemperatures(stage_temperature);
    pwm_limiting_on_temperature = limits.on;
    pwm_limiting_off_temperature = limits.off;
}

void CPwmFrequencyControl::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(new CReadWriteCommand<bool>(
        126, "AXIS#.IL.PWMQUIET", m_axis_id, true, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<CPwmFrequencyControl, bool>>(
            this, [](CPwmFrequencyControl* control) { return control->m_quiet_mode != 0; }),
        std::make_shared<CSetCmdDataReturnVoid<CPwmFrequencyControl, bool>>(
            this, [](CPwmFrequencyControl* control, bool on) { control->m_quiet_mode = on ? 1 : 0; }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));
}
