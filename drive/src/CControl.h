// The control loops of one axis (embedded in the axis): what surrounds the
// position and velocity loops that run in the axis's block model - the
// velocity limits, the service and fieldbus commands with their acceptance
// rules, the analog-input scaling and sources, the overspeed threshold and
// velocity-filter mode, the commutation-check settings, the dynamic-brake
// current limit and the keywords over the loop signals - together with the
// loops' sub-objects (frequency-response excitation, integrator resets,
// velocity feedback generator, current regulator) and the axis's limits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "CAxisLimits.h"
#include "CBodePlot.h"
#include "CCommandState.h"
#include "CControlLoops.h"
#include "CCurrentRegulator.h"
#include "CMotorControl.h"
#include "CVelFeedbackGenerator.h"
#include "EStatus.h"

class CAnalogInput;
class CAxis;
class CCommand;
class CCommandList;
class CCommandState;
class CMotion;
class CMotorControlManager;
class CUnits;
class CHwInterface;
class CTessaformDrive;
class CWakeAndShake;
class IPositionFeedback;

class CControl
{
public:
    // Fault bits (read and cleared by the axis every cycle) and warning bits.
    static constexpr std::uint32_t FAULT_FIELDBUS_VELOCITY_BELOW = 0x80000;
    static constexpr std::uint32_t FAULT_FIELDBUS_VELOCITY_ABOVE = 0x100000;
    static constexpr std::uint32_t WARNING_VELOCITY_LIMIT_REDUCED = 0x200;
    static constexpr std::uint32_t WARNING_FIELDBUS_VELOCITY_BELOW = 0x800;
    static constexpr std::uint32_t WARNING_FIELDBUS_VELOCITY_ABOVE = 0x1000;

    // The stop command record: the axis writes it whenever its controlled
    // stop changes, and the loops' cyclic stop reads it.
    struct SStopRecord
    {
        std::int64_t position = 0;
        std::uint32_t third = 0;
        std::uint32_t deceleration = 0;
    };

    // Values of AXIS#.WS.CHECKMODE.
    enum CommutationCheck : std::uint8_t
    {
        CommutationCheckOff = 0,
        CommutationCheckWakeAndShake = 1,
        CommutationCheckLoops = 2,
    };

    CControl(std::uint16_t axis_id, CHwInterface& hw, CCommandState& command_state, CTessaformDrive& tessaform,
             const SStopRecord& stop_record);
    virtual ~CControl();
    CControl(const CControl&) = delete;
    CControl& operator=(const CControl&) = delete;

    CCurrentRegulator& GetCurrentRegulator() { return m_current_regulator; }
    const CCurrentRegulator& GetCurrentRegulator() const { return m_current_regulator; }
    CBodePlot& GetBodePlot() { return m_bode_plot; }
    CControlLoops& GetControlLoops() { return m_control_loops; }
    CVelFeedbackGenerator& GetVelFeedbackGenerator() { return m_vel_feedback_generator; }
    CAxisLimits& GetAxisLimits() { return *m_axis_limits; }
    void SetVelocityFeedback(IPositionFeedback* feedback) { m_velocity_feedback = feedback; }
    // The object the axis adds to its observer vector.
    void* GetNotificationTarget() { return this; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // ---- references the axis sets after construction ----
    void SetAxis(CAxis* axis) { m_axis = axis; }
    void SetMotion(CMotion* motion) { m_motion = motion; }
    void SetWakeAndShake(CWakeAndShake* wake_and_shake) { m_wake_and_shake = wake_and_shake; }
    // The axis's motor-control manager, whose active strategy limits the
    // velocities.
    void SetMotorControlManager(CMotorControlManager* manager) { m_motor_control = manager; }
    // The drive's analog inputs (empty without analog I/O); read when the
    // keywords are registered and by the analog velocity command.
    void SetAnalogInputs(const std::vector<CAnalogInput*>* inputs) { m_analog_inputs = inputs; }

    // The loops' keywords: the current regulator's, the excitation's, then
    // the loops' own. Runs at start-up on main.
    void RegisterCommands(CCommandList& list, CUnits& units);

    // ---- commands and settings the axis keywords reach ----
    std::int16_t GetServiceCurrentCommand() const { return m_user_current_command; }
    void SetServiceCurrentCommand(std::int16_t value) { m_user_current_command = value; }
    std::int16_t* GetServiceCurrentCommandAddress() { return &m_user_current_command; }
    std::int32_t GetServiceVelocityCommand() const { return m_user_velocity_command; }
    std::int32_t GetFieldbusVelocityCommand() const { return fbus_velocity_command; }
    std::uint8_t GetFieldbusVelocityValid() const { return m_fbus_velocity_valid; }
    // Checks the value against the velocity limits (the configured limit
    // action decides between a fault bit, a warning bit or nothing), then
    // stores it unclamped with its valid flag.
    void SetFieldbusVelocityCommand(std::int32_t value, std::uint8_t valid);
    std::int32_t GetFieldbusCurrentCommand() const { return m_fbus_current_command; }
    void SetServiceVelocityCommand(std::int32_t value) { m_user_velocity_command = value; }
    // 55 while wake and shake is active and running; 10 unless the axis runs
    // velocity from the service channel; 4 / 6 when 0 lies outside the
    // velocity limits. Puts the in-limit velocity nearest 0 into the service
    // velocity command.
    EStatus ResetServiceVelocityCommand();
    // 10 unless the axis runs velocity from the fieldbus; 4 / 6 when 0 lies
    // outside the velocity limits; else the fieldbus command becomes 0.
    EStatus ResetFieldbusVelocityCommand();
    // The fieldbus current command: 10 unless the axis runs torque from the
    // fieldbus, 4 / 6 outside the regulator's effective current limits.
    EStatus SetFieldbusCurrentCommand(std::int32_t current);
    void ClearFieldbusCurrentCommand() { m_fbus_current_command = 0; }
    // A blocking condition of the power stage (it keeps the automatic homing
    // from starting).
    bool PowerStageBlocked() const { return m_power_stage_blocked != 0; }
    std::uint8_t& PowerStageBlockedFlag() { return m_power_stage_blocked; }
    // 1 selects the phase-current command.
    std::uint8_t GetCurrentCommandMode() const { return m_current_regulator.GetCommandMode(); }
    void SetCurrentCommandMode(std::uint8_t mode) { m_current_regulator.ChangeCommandMode(mode); }
    // The analog-command suppression flag (keyword 816): while set the
    // analog velocity command reads 0.
    std::uint8_t& Flag816() { return m_analog_command_suppressed; }
    // The two mode bytes that the axis's brake-test torque mode sets (ramp
    // state 0 and special mode 4) and clears; both are debug variables.
    void SetModeBytes(std::uint8_t ramp_state, std::uint8_t special_mode)
    {
        rampState = ramp_state;
        specialMode = special_mode;
    }
    // The actions (FaultAction values) of a fieldbus velocity command below
    // the negative (7015) and above the positive (7016) velocity limit.
    std::uint8_t& Fault7015Action() { return m_fbus_velocity_negative_action; }
    std::uint8_t& Fault7016Action() { return m_fbus_velocity_positive_action; }
    // The axis's "AXIS#.IL.CMDU" keyword, through which the service current
    // command is reset.
    void SetIlCmdUCommand(CCommand* command) { m_il_cmdu_command = command; }
    CCommand* GetIlCmdUCommand() const { return m_il_cmdu_command; }

    // ---- limits and thresholds ----
    // Stores the overspeed threshold (AXIS#.VL.THRESH) and makes the smaller
    // of it and the active strategy's overspeed limit, compared unsigned, the
    // effective threshold.
    void SetVelocityThreshold(std::int32_t velocity);
    std::int32_t GetVelocityThreshold() const { return m_overspeed_threshold; }
    // Whether the threshold is still the one the axis was built with: no
    // write of AXIS#.VL.THRESH, and no load or reset through it, has set it.
    bool IsVelocityThresholdUnset() const { return !m_overspeed_threshold_set; }
    // The effective threshold again from a given overspeed limit.
    void UpdateSpeedLimit(std::uint32_t motor_limit)
    {
        const auto threshold = static_cast<std::uint32_t>(m_overspeed_threshold);
        m_effective_overspeed_threshold = static_cast<std::int32_t>(std::min(motor_limit, threshold));
    }
    std::int32_t GetSpeedLimit() const { return m_effective_overspeed_threshold; }
    // AXIS#.VL.LIMITP / LIMITN: the active strategy may reduce the value
    // (status 4 / 6 and warning 0x200); values beyond +-0x8000000 or of the
    // wrong sign are clamped (4 / 6). The motion object and its trajectory
    // generator take four times the stored limit.
    EStatus SetVelocityLimitPositive(std::int32_t velocity);
    EStatus SetVelocityLimitNegative(std::int32_t velocity);
    std::int32_t GetVelocityLimitPositive() const { return m_velocity_limit_positive; }
    std::int32_t GetVelocityLimitNegative() const { return m_velocity_limit_negative; }
    // The bound of both limits' ranges: the active strategy's maximum
    // velocity, at most 0x8000000.
    std::int32_t GetVelocityLimitMaximum() const;
    std::int32_t GetVelocityLimitMinimum() const { return -GetVelocityLimitMaximum(); }
    // The axis's velocity range in user units, for both rates, and the
    // analog velocity-scale range (four times the velocity range).
    void SetVelocityRange(std::int64_t minimum, std::int64_t maximum)
    {
        m_s64_velocityMinimum = minimum;
        m_s64_velocityMaximum = maximum;
        m_s64_velocityMinimum4Khz = minimum;
        m_s64_velocityMaximum4khz = maximum;
    }
    void SetAnalogVelocityScaleRange(std::int64_t minimum, std::int64_t maximum)
    {
        m_analog_velocity_scale_minimum = minimum;
        m_analog_velocity_scale_maximum = maximum;
    }
    std::int64_t GetAnalogVelocityScaleMinimum() const { return m_analog_velocity_scale_minimum; }
    std::int64_t GetAnalogVelocityScaleMaximum() const { return m_analog_velocity_scale_maximum; }

    // ---- analog inputs ----
    // 0 while suppressed, without a velocity-loop source or when no input has
    // its id; else the input after its deadband times the per-count factor.
    std::int32_t GetAnalogVelocityCommand() const;
    // Scales in internal units per volt; each also sets its per-count factor.
    void SetCurrentAnalogScale(double scale);
    void SetVelocityAnalogScale(double scale);
    void SetPositionAnalogScale(double scale);
    double GetVelocityAnalogScale() const { return m_velocity_analog_scale; }
    double GetVelocityAnalogFactor() const { return m_velocity_analog_factor; }
    std::uint8_t GetVelocityLoopSource() const { return m_velocity_loop_source; }
    const std::vector<std::uint8_t>& GetAllowedSources() const { return m_allowed_sources; }

    // ---- velocity filter, commutation check, dynamic brake ----
    // The overspeed mode; mode 2 (a Hall-only velocity feedback) derives the
    // auto-filter coefficients from the feedback's resolution and seeds the
    // filter, once per change of mode.
    void SetVelocityFilterMode(std::uint16_t mode);
    // The axis's direct reset of both mode members (any other feedback type).
    void ClearVelocityFilterMode()
    {
        overspeed_mode = 0;
        m_previous_overspeed_mode = 0;
    }
    std::uint16_t GetVelocityFilterMode() const { return overspeed_mode; }
    void SetCommutationCheckMode(std::uint8_t mode);
    std::uint8_t GetCommutationCheckMode() const;
    // AXIS#.WS.CHECKT in 4 kHz samples and AXIS#.WS.CHECKV.
    std::uint16_t GetCommutationCheckWindow() const { return tComWin; }
    std::int32_t GetCommutationCheckVelocity() const { return vComThresh; }
    // The axis's dynamic-brake current limit (AXIS#.DBILIMIT in counts, at
    // most the fold current) into the first FPGA current loop, with the
    // loop's enable bits (the dynamic brake engages).
    void WriteFpgaCurrentLimit();
    // The axis's dynamic-brake current limit in mA (AXIS#.DBILIMIT, at most
    // 65535), handed to the first FPGA current loop's deadband current limit.
    void SetDynamicBrakeCurrentLimit(std::uint32_t milliamps);
    // Both enable bits of every FPGA current loop of the axis off (the
    // dynamic brake is released).
    void DisableFpgaCurrentLoops();

    // ---- fieldbus per-mille current limit (nameless keyword 102) ----
    // The axis's 1000 / c pair (c the drive's continuous current in counts)
    // in the packed mantissa-and-shift form, shift high, mantissa low, with
    // its 16-bit reciprocal; set by the axis when the current scaling
    // changes. A read turns the limit's counts into per mille with it.
    void SetFieldbusPermillePair(std::uint32_t packed, std::uint16_t reciprocal)
    {
        m_permille_mantissa = static_cast<std::int16_t>(packed & 0xFFFFU);
        m_permille_shift = static_cast<std::uint16_t>(packed >> 16U);
        m_permille_reciprocal = reciprocal;
    }
    std::int16_t GetFieldbusPermilleMantissa() const { return m_permille_mantissa; }
    std::uint16_t GetFieldbusPermilleShift() const { return m_permille_shift; }
    std::uint16_t GetFieldbusPermilleReciprocal() const { return m_permille_reciprocal; }
    std::uint16_t GetFieldbusCurrentLimitPermille() const;
    std::uint16_t GetFieldbusCurrentLimitPermilleMaximum() const;

    // ---- what the enable, fault and stop logic of the axis asks ----
    // The Iu / Iv current-offset calibration: the adjusted flags of the
    // current regulator's phase-current offsets.
    bool IsCurrentOffsetCalibrationDone() const;
    std::uint32_t GetWarningBits() const { return m_warning_bits; }
    void SetWarningBits(std::uint32_t bits) { m_warning_bits = bits; }
    void ClearWarningBits(std::uint32_t bits) { m_warning_bits &= ~bits; }
    // Fault bits 0x80000 and 0x100000: a fieldbus velocity command below or
    // above its limit; the axis's fault collection takes and clears them.
    std::uint32_t GetFaultBits() const { return m_fault_bits; }
    void ClearFaultBits(std::uint32_t bits) { m_fault_bits &= ~bits; }
    // A restart of the loops left pending by a fault.
    std::uint8_t& RestartPending() { return m_restart_pending; }
    // The stop-bypass flag and the third word the stop record takes.
    std::uint8_t& StopBypass() { return m_stop_bypass; }
    // The axis's stop command record, as the loops see it.
    const SStopRecord& GetStopRecord() const { return m_stop_record; }
    std::uint32_t GetStopThirdWord() const { return m_stop_bypass != 0 ? 0 : m_stop_third_word; }
    void SetStopThirdWord(std::uint32_t word) { m_stop_third_word = word; }

    // ---- what the axis's fault and warning collection reads ----
    // The latched fault word of the foldback and the autotune latch; the
    // axis clears each when it takes it.
    std::uint32_t& FoldbackFaultLatch() { return m_foldback_fault_latch; }
    std::uint32_t& AutotuneFaultLatch() { return m_autotune_fault_latch; }
    // An open-loop mode skips the axis's feedback checks.
    std::uint8_t& OpenLoop() { return m_open_loop; }
    // Sensorless control also refuses torque mode while this flag is set.
    std::uint8_t& SensorlessPositionFlag() { return m_sensorless_position; }
    std::uint8_t GetSensorlessPositionFlag() const { return m_sensorless_position; }
    // The two position-command scale values and the position-command mode.
    void SetPositionCommandScales(double scale)
    {
        m_position_command_scale[0] = scale;
        m_position_command_scale[1] = scale;
    }
    double GetPositionCommandScale(std::size_t index) const { return m_position_command_scale[index & 1U]; }
    std::uint8_t& PositionCommandMode() { return m_position_command_mode; }
    // Called when the pole count changes. Nothing to do: no keyword of the
    // loops takes its limits from the pole count in this drive.
    void WritePoleLimits() {}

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
    // The active strategy's reduction of a velocity limit; none while a
    // parameter load runs (true when the value was reduced).
    bool LimitsVelocityCommand(std::int32_t& velocity) const;
    class VLAinScaleCommand;
    class IsIOffsetsAdjustedCommand;

    void RegisterDebugVariables();
    void RegisterAnalogCommands(CCommandList& list, CUnits& units);
    void RegisterSignalCommands(CCommandList& list, CUnits& units);
    void RegisterSettingCommands(CCommandList& list, CUnits& units);
    // Hands a changed velocity limit (4 kHz units) to the motion object.
    void ApplyMotionVelocityLimit(bool positive, std::int32_t velocity);
    // The axis's command word with the mode and source bits only.
    std::uint16_t MaskedCommandWord() const;
    // The full-scale current of the axis in amperes (0 when not set up).
    double DriveCurrentScale() const;

    // 1. Sub-objects.
    CBodePlot m_bode_plot;
    CControlLoops m_control_loops;
    CVelFeedbackGenerator m_vel_feedback_generator;
    CTessaformDrive* m_tessaform;
    CHwInterface* m_hw;
    CCurrentRegulator m_current_regulator;
    // 2. References set by the axis.
    CAxis* m_axis = nullptr;
    CMotion* m_motion = nullptr;
    CWakeAndShake* m_wake_and_shake = nullptr;
    IPositionFeedback* m_velocity_feedback = nullptr;
    CMotorControlManager* m_motor_control = nullptr;
    const std::vector<CAnalogInput*>* m_analog_inputs = nullptr;
    CCommand* m_il_cmdu_command = nullptr;
    // 3. Limits.
    std::int32_t m_velocity_limit_positive = CMotorControl::MAXIMUM_VELOCITY;
    std::int32_t m_velocity_limit_negative = -CMotorControl::MAXIMUM_VELOCITY;
    std::int64_t m_s64_positionMinimum = 0;
    std::int64_t m_s64_positionMaximum = 0;
    std::int64_t m_analog_velocity_scale_minimum = 0;
    std::int64_t m_analog_velocity_scale_maximum = 0;
    std::int64_t m_s64_velocityMinimum = -0x2222222;
    std::int64_t m_s64_velocityMaximum = 0x2222222;
    std::int64_t m_s64_velocityMinimum4Khz = 0;
    std::int64_t m_s64_velocityMaximum4khz = 0;
    std::uint64_t m_u64_accelMinimum = 0;
    std::uint64_t m_u64_accelMaximum = 0;
    double dbl_accelMaximum = 0.0;
    // 4. Commands.
    std::int16_t m_user_current_command = 0;
    std::int16_t m_permille_mantissa = 0;
    std::uint16_t m_permille_shift = 0;
    std::uint16_t m_permille_reciprocal = 0;
    std::uint8_t rampState = 0;
    bool m_hold_latched_position = false;
    std::int64_t vcmd_intermediate = 0;
    std::int32_t m_user_velocity_command = 0;
    // The in-limit velocity nearest 0, from the last service-velocity reset.
    std::int32_t m_service_velocity_reset_value = 0;
    std::int32_t fbus_velocity_command = 0;
    std::uint8_t m_fbus_velocity_valid = 1;
    std::int16_t m_wake_and_shake_current_command = 0;
    std::int16_t m_local_current_cmd = 0;
    const SStopRecord& m_stop_record;
    // The data cell of the placeholder keyword, the keyword itself, and the
    // loop-signal keywords (the velocity-feedback one points at the
    // placeholder until registration).
    std::int32_t m_placeholder_value = 0;
    std::unique_ptr<CCommand> m_placeholder;
    CCommand* m_vl_cmd_command = nullptr;
    CCommand* m_vl_fb_command = nullptr;
    CCommand* m_vl_err_command = nullptr;
    CCommand* m_pl_loopfb_command = nullptr;
    CCommand* m_pl_err_command = nullptr;
    // 5. Loop values.
    std::int64_t position_requested = 0;
    std::int64_t pcmd = 0;
    std::int64_t position_latch = 0;
    std::int8_t m_limit_direction = 0;
    std::int64_t pact = 0;
    std::int32_t vcmd = 0;
    std::int32_t vcmdff = 0;
    std::int32_t velfb = 0;
    std::int32_t vact = 0;
    std::int32_t overspeed_velocity = 0;
    std::uint16_t overspeed_mode = 0;
    std::uint16_t m_previous_overspeed_mode = 0;
    std::int64_t m_position_error_fault_threshold = std::int64_t{1} << 32;
    std::int64_t m_position_error_warning_threshold = 0;
    std::int32_t m_s32_vel_delta = 0;
    std::int64_t m_s64_pos_err_nom = 0;
    // 6. Analog inputs.
    std::uint8_t m_current_loop_source = 0;
    std::uint8_t m_velocity_loop_source = 0;
    std::uint8_t m_position_loop_source = 0;
    double m_analog_acceleration = 2796.2026666666666;
    double m_analog_deceleration = 2796.2026666666666;
    std::vector<std::uint8_t> m_allowed_sources{0};
    double m_current_analog_scale = 0.0;
    double m_current_analog_factor = 0.0;
    double m_velocity_analog_scale = 0.0;
    double m_velocity_analog_factor = 0.0;
    double m_position_analog_scale = 0.0;
    double m_position_analog_factor = 0.0;
    CCommand* m_vl_limitp_command = nullptr;
    CCommand* m_vl_limitn_command = nullptr;
    std::uint8_t m_analog_command_suppressed = 0;
    // 7. Axis id and index.
    std::uint16_t m_axis_id;
    std::uint16_t m_axis_index;
    // 8. The axis's shared limits.
    std::unique_ptr<CAxisLimits> m_axis_limits;
    // 9. Further loop state.
    std::uint8_t m_limit_switch_state = 0;
    std::int16_t ms16icmd = 0;
    std::int16_t smm_command = 0;
    std::int16_t m_fbus_current_command = 0;
    std::int16_t bodeIAMP = 0;
    std::int32_t m_effective_overspeed_threshold = 0xF5C28F;
    std::int32_t m_overspeed_threshold = 0xF5C28F;
    bool m_overspeed_threshold_set = false;
    std::int32_t vComThresh = 447390;
    std::uint16_t tComWin = 40;
    std::uint32_t m_fault_bits = 0;
    std::uint32_t m_warning_bits = 0;
    std::uint8_t specialMode = 0;
    std::int32_t m_prelimits_current_or_velocity = 0;
    std::uint16_t ComFailedTimer = 0;
    std::int32_t ComCurrent = 0;
    std::int32_t ComVelocity = 0;
    std::int32_t ComAcceleration = 0;
    std::uint8_t m_commutation_check = 0;
    std::int64_t PosAfterDrvEn = 0;
    double m_pl_integrator_threshold = 134217728.0;
    bool m_flag_779 = false;
    std::uint8_t m_fbus_velocity_negative_action = 1;
    std::uint8_t m_fbus_velocity_positive_action = 1;
    std::uint32_t m_load_inertia_ratio = 0;

    // ---- what the axis's other parts keep in the loops ----
    CCommandState& m_command_state;
    std::uint8_t m_power_stage_blocked = 0;
    std::uint8_t m_restart_pending = 0;
    std::uint8_t m_stop_bypass = 0;
    std::uint32_t m_stop_third_word = 0;
    std::uint32_t m_foldback_fault_latch = 0;
    std::uint32_t m_autotune_fault_latch = 0;
    std::uint8_t m_open_loop = 0;
    std::uint8_t m_sensorless_position = 0;
    double m_position_command_scale[2] = {1.0, 1.0};
    std::uint8_t m_position_command_mode = 0;
    SInjection m_injection;
};
