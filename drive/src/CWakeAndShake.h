// The wake-and-shake commutation search of one axis: it drives small currents
// into a motor whose feedback gives no absolute electrical angle, watches how
// the motor moves and writes the angle it finds into AXIS#.MOTOR.PHASE. The
// search is a state machine stepped once per control cycle; its keywords are
// AXIS#.WS.*.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "EStatus.h"
#include "CCommandState.h"

class CAxis;
class CAxisCommandData;
class CCommandList;
class CControl;
class CFpgaCurrentLoop;
class CHwInterface;
class CMotorParameters;
class CUnits;

class CWakeAndShake
{
public:
    enum State : std::uint8_t
    {
        Done = 0,     // an angle was found
        Armed = 1,    // waiting for the axis to be enabled
        Running = 2,  // searching; the substate selects the step
        Failed = 10,
        Idle = 11
    };
    enum Mode : std::uint8_t
    {
        PulseMode = 0,
        RampMode = 1,
        SineMode = 2
    };

    // Substates shared by every mode.
    static constexpr std::int8_t SUB_PREPARE_VALIDATION = 8;
    static constexpr std::int8_t SUB_VALIDATE_POSITIVE = 9;
    static constexpr std::int8_t SUB_SETTLE_POSITIVE = 10;
    static constexpr std::int8_t SUB_VALIDATE_NEGATIVE = 11;
    static constexpr std::int8_t SUB_SETTLE_NEGATIVE = 12;
    static constexpr std::int8_t SUB_SUCCESS = 13;
    static constexpr std::int8_t SUB_FAILURE = 14;

    // Fault word bits (the axis reports them as fault source 2).
    static constexpr std::uint32_t FAULT_LIMIT_SWITCH = 0x00000002;
    // The command word a search runs under: service source, torque mode.
    static constexpr std::uint16_t WORD_TORQUE_SERVICE = CCommandState::SOURCE_SERVICE | CCommandState::OP_TORQUE;
    static constexpr std::uint32_t FAULT_INSUFFICIENT_MOVEMENT = 0x00004000;
    static constexpr std::uint32_t FAULT_EXCESS_MOVEMENT = 0x00008000;
    static constexpr std::uint32_t FAULT_FINE_COARSE_DELTA = 0x00010000;
    static constexpr std::uint32_t FAULT_OVER_SPEED = 0x00020000;
    static constexpr std::uint32_t FAULT_LOOP_ANGLE_DELTA = 0x00040000;
    static constexpr std::uint32_t FAULT_NOT_INITIALIZED = 0x00200000;
    static constexpr std::uint32_t FAULT_POSITIVE_MOVE = 0x04000000;
    static constexpr std::uint32_t FAULT_NEGATIVE_MOVE = 0x08000000;
    static constexpr std::uint32_t FAULT_VALIDATION_TIMEOUT = 0x10000000;
    static constexpr std::uint32_t FAULT_MOVED_TOO_FAR = 0x20000000;
    static constexpr std::uint32_t FAULT_ABOVE_ICONT = 0x40000000;

    static constexpr std::size_t BIN_COUNT = 18;
    static constexpr std::size_t FILTER_COUNT = 8;
    // The velocity-loop filter keywords mode 2 saves, replaces and restores.
    static constexpr std::array<std::uint16_t, FILTER_COUNT> FILTER_IDS = {763, 764, 761, 762, 768, 769, 766, 767};
    static constexpr std::array<double, FILTER_COUNT> FILTER_VALUES = {5000, 0.707, 200, 0.707, 500, 0.5, 500, 0.5};

    // Movement and timer bookkeeping of the validation and of mode 2.
    struct SValidation
    {
        std::uint32_t steps = 0;
        std::int64_t start_position = 0;
        std::int64_t last_position = 0;
        // Filled by the sample-rate side.
        std::int32_t smallest_displacement = 0;
        std::int32_t largest_displacement = 0;
        std::int32_t currentIvalidate = 0;
        std::uint16_t timer_count = 0;
        std::uint32_t timer_start = 0;
        bool positive_moved = false;
        bool negative_moved = false;
    };

    // Mode 2's bins with the tables of the phase fit.
    struct SBinBlock
    {
        std::array<std::int32_t, BIN_COUNT> bins{};
        std::int32_t mean = 0;
        std::array<float, BIN_COUNT> sin{};
        std::array<float, BIN_COUNT> cos{};
        std::array<float, BIN_COUNT> sin2{};
        std::array<float, BIN_COUNT> sincos{};
    };

    // The record mode 0's phase dither keeps between its steps.
    struct SDither
    {
        std::uint16_t count = 0;
        std::int8_t sign = -1;
        std::uint16_t start_phase = 0;
        std::uint16_t best_phase = 0;
        std::int16_t smallest = 0;
        bool start_positive = false;
        bool active = false;
    };

    CWakeAndShake(std::uint16_t axis_id, CHwInterface& hw, CCommandState& command_state);
    virtual ~CWakeAndShake();
    CWakeAndShake(const CWakeAndShake&) = delete;
    CWakeAndShake& operator=(const CWakeAndShake&) = delete;

    // The axis's position-loop feedback position times its direction factor.
    virtual std::int64_t GetAxisPosition();

    // The axis, its control loops (with the current regulator) and its motor
    // parameters; set when the axis wires its parts.
    void SetLinks(CAxis* axis, CControl* control, CMotorParameters* motor);
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // AXIS#.WS.* (ids 933 and 937 to 952). Runs at start-up on main.
    void RegisterCommands(CCommandList& list, CAxisCommandData& data, CUnits& units);

    // The keyword actions (run on service_thread) and the axis's re-arm.
    EStatus Arm();
    EStatus Disarm();
    // The search is required and has not found an angle yet: current and
    // velocity commands are refused meanwhile.
    bool IsPending() const { return ws_required && ws.state != Done; }
    // Armed or searching (the axis's warning 0x10).
    bool IsConfiguredOrActive() const { return ws.state == Armed || ws.state == Running; }
    bool IsRunning() const { return ws.state == Running; }
    // An angle has been found since the last arming.
    bool IsCommutated() const { return ws.state == Done; }

    // The cyclic step (runs in the control cycle).
    void Step();
    void RunPulseMode();
    void RunRampMode();
    void RunSineMode();
    void BeginSearch();
    void EndSearch(bool restore);

    // State and substate, written together.
    std::uint8_t GetState() const { return ws.state; }
    std::int8_t GetSubstate() const { return ws.substate; }
    void SetState(std::uint8_t state, std::int8_t substate) { ws = SStateWord{state, substate}; }
    std::uint16_t GetStateWord() const
    {
        return static_cast<std::uint16_t>(ws.state | (static_cast<std::uint8_t>(ws.substate) << 8U));
    }

    // The fault word; the axis's fault update takes and clears it.
    std::uint32_t& FaultWord() { return fault_bits; }
    bool IsRequired() const { return ws_required; }
    // "AXIS#.WS.CHECKMODE" (served by the control loops) sets and clears it.
    void SetActiveChecks(bool on) { ActiveChecks = on ? 1 : 0; }
    bool GetActiveChecks() const { return ActiveChecks != 0; }
    // The sample-rate side holds the search while it is not ready.
    void SetReady(bool ready) { m_ready = ready; }

    // What the search computed, for the axis and for diagnosis.
    std::int16_t GetIqCommand() const { return ws_iq_cmd; }
    std::int16_t GetIdCommand() const { return ws_id; }
    std::uint16_t GetPhase() const { return ws_phase; }
    std::uint16_t GetValidateIpeak() const { return validateIpeak; }
    std::int16_t GetValidationCurrent() const { return ValidationCurrent; }
    std::int64_t GetValidationDelta() const { return ValidationDelta; }
    const SValidation& GetValidation() const { return m_validation; }
    std::uint32_t GetSamplesToHold() const { return samplesToHold; }
    std::uint16_t GetTIRampStep() const { return tIRampStep; }
    std::int32_t GetMoveThreshold() const { return moveThreshold; }
    std::uint8_t GetRtTimer() const { return ws_rt_timer; }
    std::uint16_t GetElectricalAngle() const { return ws_electricalAngle; }
    SBinBlock& GetBins() { return *m_bins; }

    // What the sample-rate side reports (its part of the search).
    void SetActualQCurrent(std::int32_t current) { ws_iq_act = current; }
    void SetMovementSeen() { m_movement_missing = false; }
    std::array<std::int32_t, 40>& PulseSums() { return m_pulse_sums; }
    void SetDisplacementWindow(std::int32_t smallest, std::int32_t largest)
    {
        m_validation.smallest_displacement = smallest;
        m_validation.largest_displacement = largest;
    }
    void SetTotalMovement(std::int64_t movement) { totalMovement = movement; }
    void SetRtTimer(std::uint8_t value) { ws_rt_timer = value; }

    // The pieces of the search modes.
    // Mode 0: one call per step while the d current is held; true when done.
    bool DitherPhase();
    // Mode 0: folds the loop's angle into the running mean of the loops.
    void AverageLoopAngle();
    // Mode 0's loop counter (from 1) and the loop angles in degrees.
    std::int8_t& LoopCounter() { return m_loop_counter; }
    std::int16_t GetLoopAngleMean() const { return m_loop_mean; }
    void SetPhaseRaw(std::uint16_t phase) { ws_phase = phase; }
    // Mode 2: the phase of the 18 bins whose sweep started at the given angle
    // (degrees), as a 16-bit electrical angle.
    static std::uint16_t PhaseFromBins(const std::array<std::int32_t, BIN_COUNT>& bins, std::uint32_t start,
                                       SBinBlock* tables = nullptr);

    // The one-shot timer of the validation record: the first call starts it;
    // later calls answer true (and rearm) once more than limit ms passed.
    bool HasElapsed(std::uint32_t limit, std::uint32_t now);

private:
    struct SStateWord
    {
        std::uint8_t state;
        std::int8_t substate;
    };

    bool IsAxisEnabled() const;
    std::uint32_t Now();
    bool IsPendingWord() const;
    bool IsTorqueWord() const;
    bool IsVelocityWord() const;
    void SetMotorPhase(std::uint16_t phase);
    std::uint16_t GetMotorPhase() const;
    CFpgaCurrentLoop* GetCurrentLoop();
    void Fail(std::uint32_t fault);
    // Sets or clears the current regulator's commutation-block flag and
    // writes the commutation settings to the FPGA.
    void SetCommutationBlock(bool on);
    void SetDOverride(std::int32_t value);
    // The search holds the axis's service velocity command at 0.
    void ClearVelocityCommand();
    void ClearOverrides();
    // The common substates 8 to 14; the result is the step's q current.
    void RunCommonSubstate();
    void PrepareValidation(std::int8_t next);
    void ValidateMove(bool positive);
    void SettlePositive();
    void SettleNegative();
    bool CheckValidationMove(bool positive);
    void ResetValidation();
    void RestartMovementWindow();
    void RaiseOnTimer(std::int32_t cap, bool positive);
    // State 1 of modes 0 and 1: once the axis is enabled, begin with phase 0.
    bool StartWithPhaseZero();
    void Succeed();
    void FailSubstate();
    // Mode 2.
    std::int8_t CheckExcessMovement();
    std::int8_t RampSineAmplitude();
    std::int8_t MeasureSineBin();
    void CheckSineDirection();
    void StopInjection();
    void SaveFilterSettings();
    void ApplyFilterSettings();
    void RestoreFilterSettings();
    void SetInjectionAmplitude(std::int32_t amplitude);

    std::uint16_t m_axis_id;
    CHwInterface& m_hw;
    CCommandState& m_command_state;
    CAxis* m_axis = nullptr;
    CControl* m_control = nullptr;
    CMotorParameters* m_motor = nullptr;
    CCommandList* m_list = nullptr;
    std::uint32_t m_now = 0;

    // Configuration (one member per keyword).
    std::uint8_t mode = PulseMode;
    std::uint8_t numLoops = 5;
    std::int64_t distMax = 178956970;
    std::int64_t distMin = 11930464;
    std::uint32_t freq = 10000;
    std::int32_t ws_imax = 0;
    std::uint8_t pulseTime = 2;
    std::uint8_t tDelay1 = 5;
    std::uint8_t tDelay2 = 50;
    std::uint16_t tDelay3 = 100;
    std::uint16_t tDelay4 = 2000;
    std::uint16_t tIRamp = 512;
    std::uint16_t tIRampStep = 512 / 16;
    std::uint16_t tStandstill = 5000;
    std::int32_t ws_over = 447393;

    // Run state.
    SStateWord ws{Idle, -1};
    bool ws_required = false;
    std::uint32_t fault_bits = 0;
    std::uint16_t ws_phase = 0;
    std::uint16_t m_saved_phase = 0;
    std::uint16_t m_saved_command_word = 0;
    std::uint16_t validateIpeak = 0;
    std::int16_t ws_iq_cmd = 0;
    std::int16_t ws_id = 0;
    std::int64_t ws_currentPosition = 0;
    std::uint32_t m_wake_time = 0;
    std::uint8_t ActiveChecks = 1;
    std::uint8_t CheckMult = 1;
    std::uint8_t enableValidation = 0;
    bool m_ready = true;
    SValidation m_validation;
    std::int16_t ValidationCurrent = 0;
    std::int64_t ValidationDelta = 0;

    // Mode 0.
    std::array<std::int32_t, 40> m_pulse_sums{};
    std::uint8_t ws_rt_timer = 0;
    std::array<std::uint8_t, 2> m_pulse_timing{};
    std::int16_t m_d_target = 0;
    std::uint16_t ws_coarse = 0;
    std::int8_t m_loop_counter = 1;
    bool m_movement_missing = true;
    bool m_first_wait = false;
    std::int16_t m_loop_min = 360;
    std::int16_t m_loop_max = 0;
    std::int16_t m_loop_mean = 0;
    std::int32_t m_loop_sum = 0;
    SDither m_dither;
    std::int32_t ws_iq_act = 0;
    std::int32_t ws_start = 0;
    std::int16_t ws_u_curr = 0;
    std::int16_t ws_v_curr = 0;

    // Mode 1.
    std::uint16_t ws_electricalAngle = 0;

    // Mode 2.
    std::unique_ptr<SBinBlock> m_bins;
    std::uint16_t startPhase = 0;
    std::uint32_t volatilePhase = 0;
    std::int16_t m_bin_angle = 0;
    std::uint16_t m_bin_index = 0;
    std::int32_t moveThreshold = 120000;
    std::uint16_t reductionFactor = 25;
    std::uint16_t reductionPoints = 0;
    std::uint16_t m_previous_reduction_points = 0;
    std::uint32_t samplesToHold = 800000 / 10000;
    bool m_retry = false;
    std::int32_t m_first_limit_movement = 0;
    std::int32_t m_measured_movement = 0;
    std::int64_t startPosition = 0;
    std::int64_t totalMovement = 0;
    std::array<double, FILTER_COUNT> m_saved_filters{};
    bool m_filters_saved = false;
};
