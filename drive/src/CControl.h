// The control loops of one axis (embedded in the axis); they contain the
// current regulator. The loops, their commands and their keywords join with
// the control-loop component.
#pragma once

#include <algorithm>
#include <cstdint>

#include "CCommandState.h"
#include "CCurrentRegulator.h"
#include "EStatus.h"

class CCommand;
class CCommandList;
class CCommandState;
class CUnits;
class CHwInterface;
class CTessaformDrive;
class IPositionFeedback;

class CControl
{
public:
    // What the axis hands the loops to notify it (its notification record).
    struct SNotification
    {
        std::uint16_t axis_id = 0;
    };

    CControl(std::uint16_t axis_id, CHwInterface& hw, CCommandState& command_state, CTessaformDrive& tessaform,
             SNotification& notification)
        : m_axis_id(axis_id), m_hw(hw), m_command_state(command_state), m_tessaform(tessaform),
          m_notification(notification), m_current_regulator(hw, axis_id, command_state)
    {
    }

    CCurrentRegulator& GetCurrentRegulator() { return m_current_regulator; }
    const CCurrentRegulator& GetCurrentRegulator() const { return m_current_regulator; }
    void SetFeedback(IPositionFeedback* feedback) { m_feedback = feedback; }
    void SetVelocityFeedback(IPositionFeedback* feedback) { m_velocity_feedback = feedback; }
    // The axis's floating-point value of its enable state block.
    void SetStateValue(double* value) { m_state_value = value; }
    // The object the axis adds to its observer vector.
    void* GetNotificationTarget() { return this; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // The loops' keywords: the current regulator's first (the loops' own
    // join with the control loops). Runs at start-up on main.
    void RegisterCommands(CCommandList& list, CUnits& units) { m_current_regulator.RegisterCommands(list, units); }

    // ---- commands and settings the axis keywords reach ----
    std::int16_t GetServiceCurrentCommand() const { return m_service_current_command; }
    void SetServiceCurrentCommand(std::int16_t value) { m_service_current_command = value; }
    std::int16_t* GetServiceCurrentCommandAddress() { return &m_service_current_command; }
    std::int32_t GetServiceVelocityCommand() const { return m_service_velocity_command; }
    std::int32_t GetFieldbusVelocityCommand() const { return m_fieldbus_velocity_command; }
    // The flag tells whether the command came with a valid-data mark.
    void SetFieldbusVelocityCommand(std::int32_t value, std::uint8_t flag)
    {
        m_fieldbus_velocity_command = value;
        m_fieldbus_velocity_flag = flag;
    }
    std::int32_t GetFieldbusCurrentCommand() const { return m_fieldbus_current_command; }
    void SetServiceVelocityCommand(std::int32_t value) { m_service_velocity_command = value; }
    // Restarts the service velocity path (its ramp starts again from zero).
    void ResetServiceVelocity() { ++m_service_velocity_resets; }
    std::uint32_t GetServiceVelocityResetCount() const { return m_service_velocity_resets; }
    // Restarts the fieldbus velocity path.
    void ResetFieldbusVelocity()
    {
        m_fieldbus_velocity_command = 0;
        ++m_fieldbus_velocity_resets;
    }
    std::uint32_t GetFieldbusVelocityResetCount() const { return m_fieldbus_velocity_resets; }
    // The fieldbus current command: 10 unless the axis runs torque from the
    // fieldbus, 4 / 6 outside the current limits (+- the peak current).
    EStatus SetFieldbusCurrentCommand(std::int32_t current)
    {
        if ((m_command_state.GetCommandWord() & CCommandState::APPLIED_MASK) != 0x201) {
            return 10;
        }
        const std::int32_t limit = m_current_regulator.GetPeakCurrent();
        if (current > limit) {
            return 4;
        }
        if (current < -limit) {
            return 6;
        }
        m_fieldbus_current_command = current;
        return 0;
    }
    void ClearFieldbusCurrentCommand() { m_fieldbus_current_command = 0; }
    // A blocking condition of the power stage (it keeps the automatic homing
    // from starting).
    bool PowerStageBlocked() const { return m_power_stage_blocked != 0; }
    std::uint8_t& PowerStageBlockedFlag() { return m_power_stage_blocked; }
    // The position-loop error (command minus actual) of the last cycle.
    std::int64_t& PositionError() { return m_position_error; }
    // 1 selects the phase-current command.
    std::uint8_t GetCurrentCommandMode() const { return m_current_regulator.GetCommandMode(); }
    void SetCurrentCommandMode(std::uint8_t mode) { m_current_regulator.ChangeCommandMode(mode); }
    // Standstill time in 16 kHz cycles (16 per millisecond).
    std::uint32_t GetStandstillTime() const { return m_standstill_time; }
    void SetStandstillTime(std::uint32_t cycles) { m_standstill_time = cycles; }
    std::int32_t& StandstillVelocity() { return m_standstill_velocity; }
    std::uint32_t& StandstillAcceleration() { return m_standstill_acceleration; }
    std::uint8_t& Flag816() { return m_flag_816; }
    void SetModeBytes(std::uint8_t first, std::uint8_t second)
    {
        m_mode_byte_1 = first;
        m_mode_byte_2 = second;
    }
    std::uint8_t GetModeByte1() const { return m_mode_byte_1; }
    std::uint8_t GetModeByte2() const { return m_mode_byte_2; }
    std::uint8_t& Fault7015Action() { return m_fault_7015_action; }
    std::uint8_t& Fault7016Action() { return m_fault_7016_action; }
    std::int8_t GetDirection() const { return m_direction; }
    void SetDirection(std::int8_t direction) { m_direction = direction; }
    // The axis's "AXIS#.IL.CMDU" keyword, through which the service current
    // command is reset.
    void SetIlCmdUCommand(CCommand* command) { m_il_cmdu_command = command; }
    CCommand* GetIlCmdUCommand() const { return m_il_cmdu_command; }

    // ---- what the enable, fault and stop logic of the axis asks ----
    // The Iu / Iv current-offset calibration; nothing runs it here, so the
    // loops report it finished.
    bool IsCurrentOffsetCalibrationDone() const { return m_offsets_done; }
    void SetCurrentOffsetCalibrationDone(bool done) { m_offsets_done = done; }
    std::uint32_t GetWarningBits() const { return m_warning_bits; }
    void SetWarningBits(std::uint32_t bits) { m_warning_bits = bits; }
    void ClearWarningBits(std::uint32_t bits) { m_warning_bits &= ~bits; }
    // A restart of the loops left pending by a fault.
    std::uint8_t& RestartPending() { return m_restart_pending; }
    // The stop-bypass flag and the third word the stop record takes.
    std::uint8_t& StopBypass() { return m_stop_bypass; }
    std::uint32_t GetStopThirdWord() const { return m_stop_bypass != 0 ? 0 : m_stop_third_word; }
    void SetStopThirdWord(std::uint32_t word) { m_stop_third_word = word; }
    // Counts of the loops' reactions to a disable-mode change.
    std::uint32_t GetDynamicBrakeArmCount() const { return m_dynamic_brake_arms; }
    void ArmDynamicBrake() { ++m_dynamic_brake_arms; }

    // ---- what the axis's fault and warning collection reads ----
    // The latched fault words of the current regulator and of the foldback,
    // and the autotune latch; the axis clears each when it takes it.
    std::uint32_t& RegulatorFaultLatch() { return m_regulator_fault_latch; }
    std::uint32_t& FoldbackFaultLatch() { return m_foldback_fault_latch; }
    std::uint32_t& AutotuneFaultLatch() { return m_autotune_fault_latch; }
    // An open-loop mode skips the axis's feedback checks.
    std::uint8_t& OpenLoop() { return m_open_loop; }
    // Safe-torque-off: the loops may suppress the warning; the monitoring
    // flag and the power stage's input.
    std::uint8_t& SuppressSafeTorqueOff() { return m_suppress_sto; }
    std::uint8_t& SafeTorqueOffMonitoring() { return m_sto_monitoring; }
    std::uint8_t& SafeTorqueOffInput() { return m_sto_input; }
    // Sensorless control also refuses torque mode while this flag is set.
    std::uint8_t& SensorlessPositionFlag() { return m_sensorless_position; }
    std::uint8_t GetSensorlessPositionFlag() const { return m_sensorless_position; }
    // The current-loop offset (a non-zero one rules out wake and shake).
    double& CurrentLoopOffset() { return m_current_loop_offset; }
    // The two position-command scale values and the position-command mode.
    void SetPositionCommandScales(double scale)
    {
        m_position_command_scale[0] = scale;
        m_position_command_scale[1] = scale;
    }
    double GetPositionCommandScale(std::size_t index) const { return m_position_command_scale[index & 1U]; }
    std::uint8_t& PositionCommandMode() { return m_position_command_mode; }
    // Filters reset by the axis's start-up step.
    void ResetStartupFilters() { ++m_filter_resets; }
    std::uint32_t GetFilterResetCount() const { return m_filter_resets; }
    // The pole-dependent limits written to their keywords.
    void WritePoleLimits() { ++m_pole_limit_writes; }
    std::uint32_t GetPoleLimitWriteCount() const { return m_pole_limit_writes; }
    // The overspeed threshold the user configures (AXIS#.VL.THRESH) and the
    // speed limit in effect: the smaller of it and the motor's overspeed
    // limit, compared unsigned.
    std::int32_t GetVelocityThreshold() const { return m_velocity_threshold; }
    void SetVelocityThreshold(std::int32_t velocity) { m_velocity_threshold = velocity; }
    void UpdateSpeedLimit(std::uint32_t motor_limit)
    {
        const std::uint32_t threshold = static_cast<std::uint32_t>(m_velocity_threshold);
        m_speed_limit = static_cast<std::int32_t>(std::min(motor_limit, threshold));
    }
    std::int32_t GetSpeedLimit() const { return m_speed_limit; }

    // The loops' injection generator (the wake-and-shake sine search drives
    // it): amplitude in current counts, a frequency increment added to a
    // 32-bit phase at every 16 kHz sample, waveform 2 sine or 0 off.
    struct SInjection
    {
        std::int32_t amplitude = 0;
        std::uint32_t frequency_increment = 0;
        std::uint8_t waveform = 0;
        std::uint8_t enable_1 = 0;
        std::uint8_t enable_2 = 0;
        std::uint32_t phase_1 = 0;
        std::uint32_t phase_2 = 0;
    };
    SInjection& Injection() { return m_injection; }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    CCommandState& m_command_state;
    [[maybe_unused]] CTessaformDrive& m_tessaform;
    [[maybe_unused]] SNotification& m_notification;
    CCurrentRegulator m_current_regulator;
    IPositionFeedback* m_feedback = nullptr;
    IPositionFeedback* m_velocity_feedback = nullptr;
    double* m_state_value = nullptr;
    std::int16_t m_service_current_command = 0;
    std::int32_t m_service_velocity_command = 0;
    std::int32_t m_fieldbus_velocity_command = 0;
    std::uint8_t m_fieldbus_velocity_flag = 0;
    std::int32_t m_fieldbus_current_command = 0;
    std::uint32_t m_service_velocity_resets = 0;
    std::uint32_t m_fieldbus_velocity_resets = 0;
    std::int64_t m_position_error = 0;
    std::uint8_t m_power_stage_blocked = 0;
    std::uint32_t m_standstill_time = 6 * 16;
    std::int32_t m_standstill_velocity = 22370;
    std::uint32_t m_standstill_acceleration = 0;
    std::uint8_t m_flag_816 = 0;
    std::uint8_t m_mode_byte_1 = 0;
    std::uint8_t m_mode_byte_2 = 0;
    std::uint8_t m_fault_7015_action = 1;
    std::uint8_t m_fault_7016_action = 1;
    std::int8_t m_direction = 1;
    CCommand* m_il_cmdu_command = nullptr;
    bool m_offsets_done = true;
    std::uint32_t m_warning_bits = 0;
    std::uint8_t m_restart_pending = 0;
    std::uint8_t m_stop_bypass = 0;
    std::uint32_t m_stop_third_word = 0;
    std::uint32_t m_dynamic_brake_arms = 0;
    std::uint32_t m_regulator_fault_latch = 0;
    std::uint32_t m_foldback_fault_latch = 0;
    std::uint32_t m_autotune_fault_latch = 0;
    std::uint8_t m_open_loop = 0;
    std::uint8_t m_suppress_sto = 0;
    std::uint8_t m_sto_monitoring = 0;
    std::uint8_t m_sto_input = 0;
    std::uint8_t m_sensorless_position = 0;
    double m_current_loop_offset = 0.0;
    double m_position_command_scale[2] = {1.0, 1.0};
    std::uint8_t m_position_command_mode = 0;
    std::uint32_t m_filter_resets = 0;
    std::uint32_t m_pole_limit_writes = 0;
    // 3600 rpm each at construction.
    std::int32_t m_velocity_threshold = 0xF5C28F;
    std::int32_t m_speed_limit = 0xF5C28F;
    SInjection m_injection;
};
