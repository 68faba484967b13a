// The current regulator of one axis: the set-up side of the current loop that
// runs in the FPGA. It owns the parts around the loop (phase-current offsets,
// foldback, field weakening, PWM frequency control, phase-loss state, the
// sensorless observer's flag) and registers the current-loop keywords. Its
// loop state carries the axis's enabled flag, which the axis reads for every
// enabled test; the flag is atomic because the cyclic side sets it while
// keywords read it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "EStatus.h"

#include "CCommutation.h"
#include "CFoldbackManager.h"
#include "CHwInterface.h"
#include "CReadWriteCommand.h"

class CCommandList;
class CCommandState;
class CCurrentFeedback;
class CFieldWeakening;
class CFpgaCurrentLoop;
class CMotorParameters;
class CMotorPhaseLoss;
class CPwmFrequencyControl;
class CSensorlessObserver;
class CConvertCommandData;
class CUnits;
class IPositionFeedback;

// The loop state the regulator shares with its axis: the first loop, the
// loop's enabled flag (flag_1, "AXIS#.IL.ENABLED"), a second flag (flag_2)
// and the axis-enabled flag ("enabled"; while set the command mode cannot be
// written). The regulator only reads the flags.
struct CurrentLoopState
{
    CFpgaCurrentLoop* loop = nullptr;
    std::uint8_t flag_1 = 0;
    std::uint8_t flag_2 = 0;
    std::atomic<bool> enabled{false};
};

// "AXIS#.IL.BW": the current-loop bandwidth in Hz, bound to its regulator.
// Reads, writes (0..5000 Hz, then the gains are rewritten), maximum, minimum
// and default are answered; any other operation is refused with status 3.
class CCurrentLoopBandWidthCommand : public CReadWriteCommand<std::int16_t>
{
public:
    CCurrentLoopBandWidthCommand(class CCurrentRegulator& regulator, std::uint16_t instance);
    EStatus Execute(CCommandRequest& request) override;
};

class CCurrentRegulator
{
public:
    // Axis 1 or 2; any other id is a broken invariant.
    CCurrentRegulator(CHwInterface& hw, std::uint16_t axis_id, CCommandState& command_state);
    ~CCurrentRegulator();
    CCurrentRegulator(const CCurrentRegulator&) = delete;
    CCurrentRegulator& operator=(const CCurrentRegulator&) = delete;

    // Registers the offset switch, the foldback, PWM-quiet, field-weakening and
    // observer keywords, then the current-loop keywords. Runs at start-up on main.
    void RegisterCommands(CCommandList& list, CUnits& units);
    // The axis's motor parameters, attached before the first change notification.
    void AttachMotorParameters(CMotorParameters* parameters);

    CCommutation& GetCommutation() { return m_commutation; }
    const CCommutation& GetCommutation() const { return m_commutation; }
    // The channel the axis selects as its current-loop feedback.
    void SetCurrentLoopFeedback(const IPositionFeedback* feedback) { m_current_loop_feedback = feedback; }
    // "AXIS#.IL.CMDMODE": 0 "DQ Mode", 1 "UVW Mode". Status 11 while the axis
    // is enabled; a changed mode re-applies the commutation.
    EStatus SetCommandMode(std::uint8_t mode);
    // Stores the mode without the enabled test; a changed mode re-applies the commutation.
    void ChangeCommandMode(std::uint8_t mode);
    std::uint8_t GetCommandMode() const { return m_command_mode; }
    // The phase-command views of a UVW command (q command a, d command b
    // with the drive direction): sqrt2 a, -sqrt0.5 a +- sqrt1.5 b, rounded.
    std::int32_t GetPhaseUCommand() const;
    std::int32_t GetPhaseVCommand() const;
    std::int32_t GetPhaseWCommand() const;
    void SetQCommand(std::int32_t counts) { m_q_command = counts; }
    // The measured q, d and phase U, V currents of the first stage.
    // The q and d current commands the cyclic side passes to the loop.
    void SetCommandValues(std::int32_t iq, std::int32_t id)
    {
        m_s16_current_iq_cmd_val = iq;
        m_s16_current_id_cmd_val = id;
    }
    void SetFeedbacks(std::int32_t q, std::int32_t d, std::int32_t u, std::int32_t v)
    {
        m_q_feedback = q;
        m_d_feedback = d;
        m_phase_u_feedback = u;
        m_phase_v_feedback = v;
    }
    // Torque mode with the UVW command mode.
    bool IsUvwCommandActive() const;
    // Set by the commutation search while it moves the motor (firmware
    // commutation is then forced); a change recomputes the motor-dependent
    // values. The search writes the commutation settings afterwards.
    void SetCommutationBlock(bool on)
    {
        m_commutation_block = on ? 1 : 0;
        OnMotorParametersChanged(0, 0);
    }
    bool IsCommutationBlocked() const { return m_commutation_block != 0; }
    // Firmware commutation is required for a UVW command, a blocked
    // commutation, an active observer, motor type 2 or a block-model feedback.
    bool IsFirmwareCommutationRequired() const;
    // CCommutation::ApplyToFpga with this regulator's decision.
    void ApplyCommutation();
    void SelectCommutationEntry(std::uint32_t index);

    CFoldbackManager& GetFoldbackManager() { return m_foldback; }
    const CFoldbackManager& GetFoldbackManager() const { return m_foldback; }
    CFieldWeakening& GetFieldWeakening() { return *m_field_weakening; }
    CPwmFrequencyControl& GetPwmFrequencyControl() { return *m_pwm_frequency_control; }
    CCurrentFeedback& GetCurrentFeedback() { return *m_current_feedback; }
    const CCurrentFeedback& GetCurrentFeedback() const { return *m_current_feedback; }
    CSensorlessObserver& GetSensorlessObserver() { return *m_sensorless_observer; }
    const CSensorlessObserver& GetSensorlessObserver() const { return *m_sensorless_observer; }
    CMotorPhaseLoss& GetMotorPhaseLoss() { return *m_motor_phase_loss; }
    CFpgaCurrentLoop* GetFirstLoop() const { return m_first_loop; }
    // The second paralleled stage's loop of axis 1 (null with one stage).
    CFpgaCurrentLoop* GetSecondLoop() const { return m_second_loop; }
    // Feedback currents of the second stage (counts), filled by the cyclic
    // side.
    struct SStageFeedback
    {
        std::int32_t q = 0;
        std::int32_t d = 0;
        std::int32_t phase_u = 0;
        std::int32_t phase_v = 0;
    };
    void SetSecondStageFeedbacks(const SStageFeedback& feedback) { m_second_stage_feedback = feedback; }
    const std::shared_ptr<CurrentLoopState>& GetCurrentLoopState() const { return m_current_loop_state; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // The PWM frequency in Hz of a period in 20 ns ticks (low six bits
    // cleared); 0 for a period of 0 (a stage without a description record).
    static std::uint32_t PeriodToFrequency(std::uint32_t period);
    // "AXIS#.IL.PWMFREQ": the first loop's period, doubled while the loop runs
    // with the doubled period.
    std::uint32_t GetPwmFrequency() const;

    using SPowerStageState = CurrentLoopState;
    struct SHardwareEnable
    {
        bool input_active = false;
        std::uint8_t mode = 0;
        bool first_condition = false;
        bool second_condition = false;
        bool third_condition = false;
    };

    SPowerStageState& GetPowerStageState() { return *m_current_loop_state; }
    const SPowerStageState& GetPowerStageState() const { return *m_current_loop_state; }
    SHardwareEnable& GetHardwareEnable() { return m_hardware_enable; }

    // The d-axis current command and the sign of the axis direction it is
    // shown with.
    std::int32_t GetDCurrentCommand() const { return m_d_current_command; }
    void SetDCurrentCommand(std::int32_t current) { m_d_current_command = current; }
    // Where the d-axis command lives, for direct readers (recorder, block models).
    const std::int32_t* GetDCurrentCommandAddress() const { return &m_d_current_command; }
    // The control loops' copy of the axis direction (+1 or -1, AXIS#.DIR):
    // the feedback and command views are multiplied by it.
    std::int8_t GetDirectionSign() const { return m_DrvDir; }
    void SetDirectionSign(std::int8_t sign) { m_DrvDir = sign; }
    // The sensorless observer's estimated angle is used while it is active.
    bool IsSensorlessObserverActive() const;
    std::uint16_t GetSensorlessAngle() const;

    // ---- what the axis's current scaling and fault handling set and read ----
    // The peak current limited to the drive's entry, the peak and continuous
    // currents and the dynamic-brake stage's limit, all in counts.
    // Keeps the axis's drive peak and limits the peak current to the stage's
    // IPeakPercent of full scale (truncated).
    void UpdateDriveCurrentLimit(std::int32_t drive_peak_counts);
    std::int32_t GetDrivePeakCounts() const { return m_drive_peak_counts; }

    // ---- current limits (counts) ----
    // Unchecked keyword setters of "AXIS#.IL.LIMITP" and "AXIS#.IL.LIMITN".
    void ApplyPositiveCurrentLimit(std::uint32_t counts);
    void ApplyNegativeCurrentLimit(std::int32_t counts);
    // Checked against IPeakPercent of full scale rounded to nearest: 4 above,
    // 6 below.
    EStatus SetPositiveCurrentLimit(std::int16_t counts);
    EStatus SetNegativeCurrentLimit(std::int16_t counts);
    void SetPositiveDCurrentLimit(std::int32_t counts);
    void SetNegativeDCurrentLimit(std::int32_t counts);
    void SetFieldbusCurrentLimit(std::uint32_t counts);
    std::int32_t GetFieldbusCurrentLimit() const;
    // v in thousandths of the drive's continuous current, turned into counts
    // with the per-mille factor (mantissa and shift) and applied as the
    // fieldbus limit.
    void SetFieldbusCurrentLimitPermille(std::uint16_t permille);
    void SetFieldbusPermilleFactor(std::int16_t mantissa, std::uint16_t shift)
    {
        m_permille_mantissa = mantissa;
        m_permille_shift = shift;
    }
    // The axis's current feed-forward cell of its model-signal record, shown
    // by "AXIS#.IL.FF"; set by the control loops before registration.
    void SetCurrentFeedForwardCell(const std::int32_t* cell) { m_feedforward_cell = cell; }
    CCommand* GetCurrentFeedForwardCommand() const { return m_feedforward_command; }
    std::int16_t GetFieldbusPermilleMantissa() const { return m_permille_mantissa; }
    std::uint16_t GetFieldbusPermilleShift() const { return m_permille_shift; }
    // Back to the reset values of the command and limit block: peak, limits,
    // d copies, feedbacks, per-mille factor and drive direction. The q and d
    // commands keep their values.
    void ResetCommandBlock();
    std::int16_t GetDriveLimitedPeak() const { return m_drive_limited_peak; }
    std::int16_t GetEffectivePositiveLimit() const { return m_pos_limit_eff; }
    std::int16_t GetEffectiveNegativeLimit() const { return m_neg_limit_eff; }
    std::int16_t GetScaledPositiveDLimit() const { return m_s16_copy_of_max_pos_id_current; }
    std::int16_t GetScaledNegativeDLimit() const { return m_s16_copy_of_max_neg_id_current; }
    std::int32_t GetOvercurrentLevel() const { return m_overcurrent_level; }
    // Also hands the peak to the motor foldback and recomputes the fold
    // thresholds: F = min(smaller peak, peak, user threshold).
    void SetPeakCurrent(std::int32_t counts);
    std::int32_t GetPeakCurrent() const { return m_peak_current; }
    // The active continuous current; the motor foldback takes it and
    // recomputes, and the boost flag clears.
    void SetActiveContinuousCurrent(std::int32_t counts);
    // The motor-temperature boost of the continuous current, from the motor
    // temperature sensor's resistance (ohms), MOTOR.HCCONT (percent),
    // MOTOR.HCTEMPTHRESH (ohms) and the drive-operational flag: a cool motor
    // (reading at or below the threshold - 20) gets min(c + c x HCCONT / 100,
    // peak); a reading above the threshold restores c. Nothing changes while
    // HCCONT is 0 or the drive is not operational. Runs in the periodic axis
    // update.
    void UpdateTemperatureBoost(std::uint32_t reading_ohms, std::uint8_t boost_percent, std::uint32_t threshold_ohms,
                                bool operational);
    bool IsBoostActive() const { return m_boost_active != 0; }
    std::int32_t GetContinuousCurrentLimit() const { return m_continuous_limit; }
    std::uint8_t& ContinuousLimitChanged() { return m_continuous_changed; }
    void SetDynamicBrakeLimit(std::int32_t counts) { m_dynamic_brake_limit = counts; }
    std::int32_t GetDynamicBrakeLimit() const { return m_dynamic_brake_limit; }
    // The c / 1000 pair (c the drive's continuous current in counts) in the
    // packed mantissa-and-shift form, shift high, mantissa low: the
    // per-mille factor of the fieldbus limit.
    void SetScalePair(std::uint32_t counts_per_ma)
    {
        SetFieldbusPermilleFactor(static_cast<std::int16_t>(counts_per_ma & 0xFFFFU),
                                  static_cast<std::uint16_t>(counts_per_ma >> 16U));
    }
    // The sensorless observer's active flag.
    void SetSensorless(bool on);
    bool IsSensorless() const { return IsSensorlessObserverActive(); }
    // The regulator's own reaction to a motor-parameter change: field
    // weakening's d limits, flux linkage and Ld, its enable, the observer's
    // speed limit and scale, and the change bits to the observer. Runs on the
    // thread that changed the motor parameter.
    void OnMotorParametersChanged(std::uint32_t low, std::uint32_t high);
    // The current-loop gains and the gain lookup table written to the FPGA.
    // Kq and Kd from MOTOR.LQLL/LDLL and the bandwidth, as register gains of
    // the first loop with the reciprocal of the q gain (0x8000 for gain 0).
    void WriteCurrentLoopGains();
    // 255 x (LISAT / c)^2 rounded, c running from LISAT up by 32767 over the
    // table; written only while the hardware layer's flag is set.
    void WriteKpLookupTable();
    // "AXIS#.IL.FB": the q feedback with the drive direction.
    std::int32_t GetCurrentFeedbackValue() const;
    // "AXIS#.IL.KP" in mV/A and "AXIS#.IL.KPDRATIO" in thousandths.
    std::uint32_t GetKp();
    std::uint32_t GetKpDRatio();
    std::uint32_t GetBandwidth() const { return m_bandwidth; }
    void SetBandwidth(std::uint32_t hz);
    std::uint16_t GetKpLookupEntry(std::uint8_t index) const { return m_kp_lookup[index]; }
    // The register gain of a gain in mV/A: Ipk x K / C / 1473156.4587 rounded;
    // 0 for a scale code of 0.
    static std::uint16_t RegisterGain(std::uint32_t ipeak, std::uint64_t gain, std::uint32_t scale_code);
    // The regulator's warning word.
    std::uint32_t& WarningWord() { return m_warning_word; }
    // The wake-and-shake search's d- and q-current overrides (counts, 0 =
    // none).
    std::int32_t GetDOverride() const { return m_ws_d_override; }
    std::int32_t GetQOverride() const { return m_ws_q_override; }
    void SetDOverride(std::int32_t counts) { m_ws_d_override = counts; }
    void SetQOverride(std::int32_t counts) { m_ws_q_override = counts; }
    // The cells of the stored limits (the limit sits in the low 16 bits) and
    // of the effective limits, which the control loops register as their
    // debug variables.
    void* StoredPositiveLimitCell() { return &m_stored_pos_limit; }
    void* StoredNegativeLimitCell() { return &m_stored_neg_limit; }
    std::int16_t* EffectivePositiveLimitCell() { return &m_pos_limit_eff; }
    std::int16_t* EffectiveNegativeLimitCell() { return &m_neg_limit_eff; }
    // The stored (configured) positive and negative current limits.
    std::int16_t GetStoredPositiveLimit() const { return static_cast<std::int16_t>(m_stored_pos_limit); }
    std::int16_t GetStoredNegativeLimit() const { return static_cast<std::int16_t>(m_stored_neg_limit); }
    // The axis update's cold-motor boost sets the peak current in force
    // (raised, then back to the saved value) without the set-up SetPeakCurrent does.
    void SetActivePeakCurrent(std::int16_t counts) { m_peak_current = counts; }
    // The maximum current: the drive's peak in counts.
    std::int16_t GetMaximumCurrent() const { return static_cast<std::int16_t>(m_drive_peak_counts); }
    // The axis update's peak-current boost: the saved peak and its flag.
    std::int32_t& SavedPeakCurrent() { return m_saved_peak_current; }
    std::uint8_t& PeakBoostFlag() { return m_peak_boost; }

    // The current loop's fault word and its latched fault state bits.
    static constexpr std::uint32_t LATCHED_FAULT_STATE = 0x3000;
    std::uint32_t& CurrentLoopFaultWord() { return m_current_loop_faults; }
    std::uint32_t& FaultState() { return m_fault_state; }
    // Bits 0x3000 and the fault registers of the axis's FPGA current loops.
    void ClearLatchedFaultState();

private:
    void RegisterLoopCommands(CCommandList& list);
    void RegisterLimitCommands(CCommandList& list);
    void RegisterFeedbackCommands(CCommandList& list);

    std::uint16_t m_axis_id;
    CHwInterface& m_hw;
    CCommandState& m_command_state;
    CFpgaCurrentLoop* m_first_loop = nullptr;
    CFpgaCurrentLoop* m_second_loop = nullptr;
    SStageFeedback m_second_stage_feedback;
    void RegisterSecondStageCommands(CCommandList& list);
    struct SKeywordName
    {
        std::uint16_t id;
        const char* name;
    };
    void RegisterPhaseOffsetCommands(CCommandList& list, CFpgaCurrentLoop* loop, SKeywordName phase_u,
                                     SKeywordName phase_v, const std::shared_ptr<CConvertCommandData>& phase);
    CMotorParameters* m_motor_parameters = nullptr;
    CFoldbackManager m_foldback;
    CCommutation m_commutation;
    const IPositionFeedback* m_current_loop_feedback = nullptr;
    std::uint8_t m_command_mode = 0;
    std::uint8_t m_commutation_block = 0;
    std::unique_ptr<CCurrentFeedback> m_current_feedback;
    std::unique_ptr<CFieldWeakening> m_field_weakening;
    std::unique_ptr<CSensorlessObserver> m_sensorless_observer;
    std::shared_ptr<CurrentLoopState> m_current_loop_state;
    std::unique_ptr<CPwmFrequencyControl> m_pwm_frequency_control;
    std::unique_ptr<CMotorPhaseLoss> m_motor_phase_loss;
    std::uint8_t m_boost_active = 0;
    std::int32_t m_saved_continuous_limit = 0;
    void ApplyContinuousCurrent(std::int32_t counts);
    std::int32_t m_q_command = 0;
    std::int32_t m_q_feedback = 0;
    std::int32_t m_d_feedback = 0;
    std::int32_t m_phase_u_feedback = 0;
    std::int32_t m_phase_v_feedback = 0;
    double m_saturation = 0.0;
    // The stage's IPeakPercent (100 without a record).
    std::uint32_t GetIPeakPercent() const;
    void UpdateOvercurrentLevel();
    std::int16_t ScaledDLimit(std::int64_t limited) const;
    std::int32_t m_stored_pos_limit = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_stored_neg_limit = -CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_stored_pos_d_limit = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_stored_neg_d_limit = -CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int16_t m_s16_copy_of_max_pos_id_current = 16084;
    std::int16_t m_s16_copy_of_max_neg_id_current = -16084;
    std::int16_t m_pos_limit_eff = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int16_t m_neg_limit_eff = -CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int16_t m_pos_q_limit = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int16_t m_neg_q_limit = -CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int16_t m_drive_limited_peak = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_overcurrent_level = CHwInterface::CURRENT_COMMAND_FULL_SCALE * 78643;
    double m_d_limit_factor = 0.95;
    std::int16_t m_permille_mantissa = 0;
    std::uint16_t m_permille_shift = 0;
    std::uint32_t m_bandwidth = 1500;
    std::array<std::uint16_t, 256> m_kp_lookup{};
    std::int32_t m_d_current_command = 0;
    std::int8_t m_DrvDir = 1;
    SHardwareEnable m_hardware_enable;
    std::int32_t m_drive_peak_counts = 0;
    std::int32_t m_peak_current = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_continuous_limit = 0;
    std::uint8_t m_continuous_changed = 0;
    std::int32_t m_dynamic_brake_limit = 0;
    std::uint32_t m_warning_word = 0;
    std::uint32_t m_current_loop_faults = 0;
    std::uint32_t m_fault_state = 0;
    std::int32_t m_ws_d_override = 0;
    std::int32_t m_ws_q_override = 0;
    std::int32_t m_saved_peak_current = 0;
    std::uint8_t m_peak_boost = 0;
    const std::int32_t* m_feedforward_cell = nullptr;
    CCommand* m_feedforward_command = nullptr;
    // Signals of the cyclic current-loop work (not run in this build).
    std::int32_t m_s16_current_iq_cmd_val = 0;
    std::int32_t m_s16_current_id_cmd_val = 0;
    std::int32_t m_s16_pos_iq_lim_eff = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_s16_neg_iq_lim_eff = -CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_freq_command_vf = 0;
    std::int16_t m_s16_iq_vector_limit = 0;
    void RegisterDebugVariables();
};
