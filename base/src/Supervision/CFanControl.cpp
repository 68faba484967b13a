#include "CFanControl.h"

#include <cmath>
#include <iterator>

#include "AssertException.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CHwInterface.h"
#include "CPowerBoard.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CTemperatureSensorManager.h"
#include "HwInterfaceBits.h"
#include "Log.h"
#include "SupervisionKeywords.h"

namespace {

constexpr const char* FAN_CONTROL_LOG_PATH = "base/src/Supervision/CFanControl";
constexpr std::uint8_t DEFAULT_HIGH_TEMPERATURE = 90;
constexpr std::uint8_t DEFAULT_LOW_TEMPERATURE = 60;
constexpr double RPM_PER_COUNT = 25000000.0 * 4.470348358154297e-7;
// The fan register has a PWM field for fans 1 and 2 only.
constexpr std::size_t DUTY_SLOTS = std::size(CHwInterface::s_fan_duty);

const SFanConfig& FanItem(CHwInterface& hw, std::uint8_t location, std::uint16_t index)
{
    CSystemInfo& info = hw.GetSystemInfo();
    const CFanCfgUpdateableGroup& group =
        location == CFanControl::LOCATION_CONTROL ? info.GetControlFactoryParams().Fans()
                                                  : info.GetPowerUpdateableParams().Fans();
    VRX_ASSERT_AT(index < group.GetCount(), FAN_CONTROL_LOG_PATH, 40);
    return group.GetRecord(index);
}

}  // namespace

CFanControl::CFanControl(CHwInterface& hw, CTemperatureSensorManager& sensors, std::uint16_t index,
                         std::uint8_t fan_location)
    : m_index(index), m_hw(hw), m_sensors(sensors), location(fan_location)
{
    VRX_ASSERT_AT(fan_location == LOCATION_CONTROL || fan_location == LOCATION_POWER, FAN_CONTROL_LOG_PATH, 50);
    const SFanConfig& item = FanItem(hw, fan_location, index);
    m_sensor_mask = item.FanTempSensors;
    m_duty_over_speed_ratio = item.FanDutyOverSpeedRatio;
    m_min_duty = item.FanMinDutyCycle * 8192.0 / 100.0;

    CSystemInfo& info = hw.GetSystemInfo();
    if ((m_sensor_mask & 0x1U) != 0) {
        const CControlFactoryParams& control = info.GetControlFactoryParams();
        m_ramps[0] = std::make_unique<CLinearRamp>(FULL_DUTY, control.GetFanLowSpeed() * 1000.0,
                                                   control.GetFanFullSpeed() * 1000.0, m_min_duty);
    }
    const CTemperatureSensorCfgUpdateableGroup& levels = info.GetPowerUpdateableParams().TempSensors();
    for (const std::uint8_t sensor : info.GetPowerFactoryParams().TempSensors().GetIds()) {
        if (sensor >= 16 || (m_sensor_mask & (1U << sensor)) == 0) {
            continue;
        }
        const STemperatureSensorUpdateableConfig* level = nullptr;
        for (const STemperatureSensorUpdateableConfig& record : levels) {
            if (record.Id == sensor) {
                level = &record;
                break;
            }
        }
        std::uint8_t high = DEFAULT_HIGH_TEMPERATURE;
        std::uint8_t low = DEFAULT_LOW_TEMPERATURE;
        if (level != nullptr) {
            high = level->FullFanSpeedTemp;
            low = level->LowFanSpeedTemp;
        } else {
            VRX_LOG(FAN_CONTROL_LOG_PATH, Log::Thread, Log::Error, "Invalid location = %d", static_cast<int>(sensor));
            VRX_LOG(FAN_CONTROL_LOG_PATH, Log::Thread, Log::Error, "Invalid location = %d", static_cast<int>(sensor));
        }
        m_ramps[sensor] = std::make_unique<CLinearRamp>(FULL_DUTY, low * 1000.0, high * 1000.0, m_min_duty);
    }
    // Without a deceleration time the duty may fall at once.
    m_decel_step = item.FanDecelTime == 0
                       ? FULL_DUTY
                       : static_cast<std::uint16_t>(std::trunc((FULL_DUTY - m_min_duty) / (2.0 * item.FanDecelTime)));

    // The control board's fan flag byte: bit 0 starts the fan at half
    // duty, bit 1 inverts its PWM.
    const std::uint8_t fan_flags = info.GetControlFactoryParams().GetComplianceRating();
    m_fan_pwm_duty_cycle = (fan_flags & 0x1U) != 0 ? HALF_DUTY : FULL_DUTY;
    invert_fan_pwm = (fan_flags & 0x2U) != 0 ? 1 : 0;
    // The first fan control of an index sets up the fan's PWM.
    (void)m_hw.ConfigureFanPwm(location, m_index, OutputOf(m_fan_pwm_duty_cycle));

    const std::uint8_t number = static_cast<std::uint8_t>(index + 1);
    CDebugVariable::RegisterIndexed("CFanControl", number, "m_fan_pwm_duty_cycle", &m_fan_pwm_duty_cycle);
    CDebugVariable::RegisterIndexed("CFanControl", number, "disable_fan_test_mode", &disable_fan_test_mode);
    CDebugVariable::RegisterIndexed("CFanControl", number, "invert_fan_pwm", &invert_fan_pwm);
    CDebugVariable::RegisterIndexed("CFanControl", number, "location", &location);
}

EStatus CFanControl::SetTestDuty(std::uint16_t duty)
{
    if (CHwInterface::s_test_mode == 0) {
        return CmdStatus::TestModeOff;
    }
    m_test_duty = duty;
    return STATUS_SUCCESS;
}

std::int32_t CFanControl::GetSpeed() const
{
    return static_cast<std::int32_t>(std::trunc(m_speed_word * RPM_PER_COUNT * 1000.0));
}

std::uint16_t CFanControl::ComputeTemperatureDuty() const
{
    std::uint16_t duty = 0;
    for (const auto& [sensor, ramp] : m_ramps) {
        const double t = m_sensors.GetTemperature(sensor);
        double value = ramp->GetStartOutput();
        if (t > ramp->GetEndInput()) {
            value = ramp->GetEndOutput();
        } else if (t >= ramp->GetStartInput()) {
            value = ramp->GetStartOutput() + (t - ramp->GetStartInput()) * ramp->GetSlope();
        }
        const auto candidate = static_cast<std::uint16_t>(static_cast<std::int32_t>(value));
        if (candidate > duty) {
            duty = candidate;
        }
    }
    return duty;
}

void CFanControl::UpdateDuty(std::uint8_t regeneration)
{
    std::uint16_t duty = 0;
    if (CHwInterface::s_test_mode != 0 && disable_fan_test_mode == 0) {
        duty = m_test_duty;
    } else {
        duty = regeneration != 0 ? FULL_DUTY : ComputeTemperatureDuty();
        if (m_fan_pwm_duty_cycle >= m_decel_step && duty < m_fan_pwm_duty_cycle - m_decel_step) {
            duty = static_cast<std::uint16_t>(m_fan_pwm_duty_cycle - m_decel_step);
        }
        m_fan_pwm_duty_cycle = duty;
    }
    const std::uint16_t pwm = OutputOf(duty);
    if (location == LOCATION_POWER && (m_hw.m_simulated_hardware_bits & SimulatedHardware::POWER_BOARD) != 0) {
        return;
    }
    Write(pwm);
}

std::uint16_t CFanControl::OutputOf(std::uint16_t duty) const
{
    return static_cast<std::uint16_t>(invert_fan_pwm != 0 ? FULL_DUTY - duty : duty);
}

void CFanControl::Write(std::uint16_t pwm)
{
    // Only fans 1 and 2 have a PWM field in the fan register: a further
    // fan takes no duty but 0, and 0 has nowhere to go.
    const unsigned maximum = m_index < DUTY_SLOTS ? MAX_PWM : 0;
    if (m_index < DUTY_SLOTS && pwm == CHwInterface::s_fan_duty[m_index]) {
        return;
    }
    if (pwm > maximum) {
        VRX_LOG(FAN_CONTROL_LOG_PATH, Log::Thread, Log::Error, "Fan PWM duty cycle [%u] larger than allowed [%u]",
                static_cast<unsigned>(pwm), maximum);
        return;
    }
    if (m_index >= DUTY_SLOTS) {
        return;
    }
    CHwInterface::s_fan_duty[m_index] = pwm;
    (void)m_hw.SetFanCommand(location);
}

void CFanControl::ReadSpeed()
{
    if ((m_hw.m_simulated_hardware_bits & SimulatedHardware::ANY_POWER_BOARD) != 0) {
        m_stalled = 0;
        return;
    }
    std::uint32_t word = 0;
    if (location == LOCATION_CONTROL) {
        word = m_hw.GetGeneralPurposeFake().Read32(CB_FAN_SPEED_REGISTER);
    } else if (m_hw.GetPowerBoard().m_comm_up != 0) {
        const EStatus status = m_hw.GetPowerBoard().ReadRegister(PB_FAN_SPEED_REGISTER, word);
        if (status != STATUS_SUCCESS) {
            word = 0;
            if (!m_read_error_logged) {
                VRX_LOG(FAN_CONTROL_LOG_PATH, Log::Thread, Log::Debug, "Fan data read error: %d", static_cast<int>(status));
                m_read_error_logged = true;
            }
        } else {
            m_read_error_logged = false;
        }
    }
    const std::uint16_t raw = m_index < DUTY_SLOTS ? static_cast<std::uint16_t>(word >> (16U * m_index)) : 0;
    m_speed_word = raw;
    const std::uint32_t threshold = ((std::uint32_t{m_duty_over_speed_ratio} * 5U) >> 2) * raw;
    if (m_fan_pwm_duty_cycle > threshold) {
        if (m_stall_counter == STALL_STEPS) {
            m_stalled = 1;
        } else {
            ++m_stall_counter;
            m_stalled = 0;
        }
    } else {
        m_stall_counter = 0;
        m_stalled = 0;
    }
}

void CFanControl::RegisterCommands(CCommandList& list)
{
    using Self = CFanControl;
    const std::uint16_t number = static_cast<std::uint16_t>(m_index + 1);
    // Fan 1 answers to the plain name; further fans carry their number.
    static const char* const DUTY_NAMES[] = {"TEST.FANDUTYCYCLE", "TEST.FANDUTYCYCLE2"};
    const char* duty_name = number <= 2 ? DUTY_NAMES[number - 1] : "TEST.FANDUTYCYCLE#";
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        ID_TEST_FANDUTYCYCLE, duty_name, number, 0, ATT_GROUPED, 0x80, FieldbusDataType::Integer, true,
        Supervision::Getter<std::uint16_t, Self>(this, [](Self* s) { return s->m_test_duty; }),
        Supervision::Setter<std::uint16_t, Self>(this, [](Self* s, std::uint16_t v) { return s->SetTestDuty(v); }),
        Supervision::Limits<std::uint16_t>(0, MAX_PWM)));
    auto* speed = new CReadOnlyCommand<std::int32_t>(
        ID_HW_FANSPEED, "HW.FANSPEED#", number, 0, ATT_FLOAT | ATT_GROUPED | ATT_RECORDABLE, 0,
        FieldbusDataType::Real, Supervision::Getter<std::int32_t, Self>(this, [](Self* s) { return s->GetSpeed(); }));
    speed->SetUnits(" [rpm]");
    list.RegisterCommand(speed);
}
