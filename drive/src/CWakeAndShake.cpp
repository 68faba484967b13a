#include "CWakeAndShake.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AssertException.h"
#include "CAxis.h"
#include "CCommandList.h"
#include "CCommandState.h"
#include "CControl.h"
#include "CDebugVariable.h"
#include "CFpgaCurrentLoop.h"
#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "IPositionFeedback.h"

namespace {

constexpr const char* WAKE_AND_SHAKE_DEBUG_CLASS = "CWakeAndShake";

constexpr std::uint16_t WORD_VELOCITY_SERVICE = 0x0102;

constexpr std::uint32_t VALIDATION_STEP_MS = 400;
constexpr std::uint32_t SETTLE_MS = 800;
constexpr std::uint32_t MAX_VALIDATION_STEPS = 6500;
constexpr std::int32_t DOUBLING_LIMIT = 338;
constexpr std::int64_t WAKE_AND_SHAKE_POSITIVE_MOVE = std::int64_t{1} << 24;
constexpr std::int64_t NEGATIVE_MOVE = -(std::int64_t{1} << 25);
constexpr std::int64_t POSITIVE_BOUND = 178956970;
constexpr std::int64_t NEGATIVE_BOUND = 357913940;

constexpr std::array<const char*, CWakeAndShake::BIN_COUNT> BIN_NAMES = {
    "mode2DFT00", "mode2DFT01", "mode2DFT02", "mode2DFT03", "mode2DFT04", "mode2DFT05",
    "mode2DFT06", "mode2DFT07", "mode2DFT08", "mode2DFT09", "mode2DFT10", "mode2DFT11",
    "mode2DFT12", "mode2DFT13", "mode2DFT14", "mode2DFT15", "mode2DFT16", "mode2DFT17"};

}  // namespace

CWakeAndShake::CWakeAndShake(std::uint16_t axis_id, CHwInterface& hw, CCommandState& command_state)
    : m_axis_id(axis_id), m_hw(hw), m_command_state(command_state), m_bins(std::make_unique<SBinBlock>())
{
    const auto n = static_cast<std::uint8_t>(axis_id);
    const auto reg = [n](const char* name, auto* address) { CDebugVariable::RegisterIndexed(WAKE_AND_SHAKE_DEBUG_CLASS, n, name, address); };
    reg("moveThreshold", &moveThreshold);
    reg("samplesToHold", &samplesToHold);
    reg("startPhase", &startPhase);
    reg("volatilePhase", &volatilePhase);
    reg("reductionFactor", &reductionFactor);
    reg("reductionPoints", &reductionPoints);
    reg("startPosition", &startPosition);
    reg("totalMovement", &totalMovement);
    for (std::size_t i = 0; i < BIN_COUNT; ++i) {
        reg(BIN_NAMES[i], &m_bins->bins[i]);
    }
    reg("ws_state", &ws.state);
    reg("ws_substate", &ws.substate);
    reg("ws_phase", &ws_phase);
    reg("ws_electricalAngle", &ws_electricalAngle);
    reg("ws_currentPosition", &ws_currentPosition);
    reg("ws_coarse", &ws_coarse);
    reg("ws_id", &ws_id);
    reg("ws_iq_cmd", &ws_iq_cmd);
    reg("ws_iq_act", &ws_iq_act);
    reg("ws_over", &ws_over);
    reg("ws_start", &ws_start);
    reg("ws_rt_timer", &ws_rt_timer);
    reg("ws_imax", &ws_imax);
    reg("ws_u_curr", &ws_u_curr);
    reg("ws_v_curr", &ws_v_curr);
    reg("ValidationCurrent", &ValidationCurrent);
    reg("ValidationDelta", &ValidationDelta);
    reg("ActiveChecks", &ActiveChecks);
    reg("CheckMult", &CheckMult);
    reg("enableValidation", &enableValidation);
    reg("validateIpeak", &validateIpeak);
    reg("currentIvalidate", &m_validation.currentIvalidate);
    reg("fault_bits", &fault_bits);
}

CWakeAndShake::~CWakeAndShake() = default;

std::int64_t CWakeAndShake::GetAxisPosition()
{
    if (m_axis == nullptr) {
        return 0;
    }
    const SAxisPosition& position = m_axis->GetPosition();
    if (position.pl_feedback_position == nullptr) {
        return 0;
    }
    // Wraps like the 64-bit product would on the drive.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(*position.pl_feedback_position) *
                                      static_cast<std::uint64_t>(static_cast<std::int64_t>(position.direction)));
}

void CWakeAndShake::SetLinks(CAxis* axis, CControl* control, CMotorParameters* motor)
{
    m_axis = axis;
    m_control = control;
    m_motor = motor;
}

// ---- small helpers ----

bool CWakeAndShake::IsAxisEnabled() const { return m_axis != nullptr && m_axis->IsEnabled(); }

std::uint32_t CWakeAndShake::Now()
{
    m_now = m_hw.NextMillisecondTick();
    return m_now;
}

bool CWakeAndShake::IsPendingWord() const { return m_command_state.HasPending(); }
bool CWakeAndShake::IsTorqueWord() const { return (m_command_state.GetRawWord() & CCommandState::OP_TORQUE) != 0; }
bool CWakeAndShake::IsVelocityWord() const
{
    return (m_command_state.GetRawWord() & CCommandState::OP_VELOCITY) != 0;
}

void CWakeAndShake::SetMotorPhase(std::uint16_t phase)
{
    if (m_motor != nullptr && phase <= CMotorParameters::PHASE_MAXIMUM) {
        (void)m_motor->SetPhase(phase);
    }
}

std::uint16_t CWakeAndShake::GetMotorPhase() const { return m_motor != nullptr ? m_motor->GetPhase() : 0; }

CFpgaCurrentLoop* CWakeAndShake::GetCurrentLoop()
{
    if (m_control != nullptr) {
        return m_control->GetCurrentRegulator().GetFirstLoop();
    }
    if (m_axis_id == 0) {
        return nullptr;
    }
    return &m_hw.GetCurrentLoop(static_cast<std::uint16_t>(m_axis_id - 1U));
}

void CWakeAndShake::Fail(std::uint32_t fault)
{
    fault_bits |= fault;
    SetState(Running, SUB_FAILURE);
}

void CWakeAndShake::SetCommutationBlock(bool on)
{
    if (m_control == nullptr) {
        return;
    }
    // The FPGA must not commutate from the feedback angle while the search
    // moves the motor at angles of its own: the regulator's flag forces
    // firmware commutation, and the settings go to the FPGA at once.
    CCurrentRegulator& regulator = m_control->GetCurrentRegulator();
    regulator.SetCommutationBlock(on);
    regulator.ApplyCommutation();
}

void CWakeAndShake::SetDOverride(std::int32_t value)
{
    if (m_control != nullptr) {
        m_control->GetCurrentRegulator().SetDOverride(value);
    }
}

void CWakeAndShake::ClearVelocityCommand()
{
    if (m_control != nullptr) {
        m_control->SetServiceVelocityCommand(0);
    }
}

void CWakeAndShake::ClearOverrides()
{
    if (m_control != nullptr) {
        m_control->GetCurrentRegulator().SetDOverride(0);
        m_control->GetCurrentRegulator().SetQOverride(0);
    }
}

bool CWakeAndShake::HasElapsed(std::uint32_t limit, std::uint32_t now)
{
    SValidation& v = m_validation;
    if (v.timer_count == 0) {
        v.timer_start = now;
        v.timer_count = 1;
        return false;
    }
    if (now - v.timer_start > limit) {
        v.timer_count = 0;
        return true;
    }
    ++v.timer_count;
    return false;
}

// ---- arming ----

EStatus CWakeAndShake::Arm()
{
    ws_required = true;
    if (ws.state == Armed) {
        return STATUS_SUCCESS;
    }
    if (IsAxisEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    if (ws.state == Running) {
        return CmdStatus::WakeAndShakeActive;
    }
    SetState(Armed, 0);
    return STATUS_SUCCESS;
}

EStatus CWakeAndShake::Disarm()
{
    ws_required = m_axis != nullptr && m_axis->NeedsCommutationSearch();
    if (IsAxisEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    SetState(Idle, 0);
    return STATUS_SUCCESS;
}

// ---- the cyclic step ----

void CWakeAndShake::Step()
{
    if (IsAxisEnabled()) {
        if (ws_required && (ws.state == Idle || ws.state == Failed)) {
            fault_bits |= FAULT_NOT_INITIALIZED;
        }
    } else if (ws.state == Running) {
        fault_bits |= FAULT_NOT_INITIALIZED;
        EndSearch(true);
    }
    if (fault_bits != 0) {
        SetState(Running, SUB_FAILURE);
    }
    switch (mode) {
    case PulseMode: RunPulseMode(); break;
    case RampMode: RunRampMode(); break;
    case SineMode: RunSineMode(); break;
    default: break;
    }
}

void CWakeAndShake::BeginSearch()
{
    ws_iq_cmd = 0;
    ws_id = 0;
    ClearVelocityCommand();
    m_saved_command_word = static_cast<std::uint16_t>(m_command_state.GetRawWord() & CCommandState::APPLIED_MASK);
    (void)m_command_state.RequestCommandWord(WORD_TORQUE_SERVICE);
    m_saved_phase = GetMotorPhase();
    // The ceiling is the motor's continuous current in counts, at most the
    // full scale; an unset current scale leaves the full scale.
    const double scale = m_hw.GetCurrentScale(m_axis_id);
    const double icont = m_motor != nullptr ? static_cast<double>(m_motor->GetContinuousCurrent()) : 0.0;
    constexpr std::int16_t full_scale = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    const double counts = static_cast<double>(full_scale) / (scale * 1000.0) * icont;
    validateIpeak = counts >= 0.0 && counts < full_scale ? static_cast<std::uint16_t>(std::lround(counts))
                                                         : static_cast<std::uint16_t>(full_scale);
}

void CWakeAndShake::EndSearch(bool restore)
{
    (void)m_command_state.RequestCommandWord(m_saved_command_word);
    if (m_saved_command_word == WORD_TORQUE_SERVICE) {
        ws_iq_cmd = 0;
    } else if (m_saved_command_word == WORD_VELOCITY_SERVICE) {
        ClearVelocityCommand();
    }
    ClearOverrides();
    ws_id = 0;
    if (restore && m_saved_phase <= CMotorParameters::PHASE_MAXIMUM) {
        SetMotorPhase(m_saved_phase);
    }
}

// ---- validation, success and failure ----

void CWakeAndShake::ResetValidation()
{
    const std::int32_t current = m_validation.currentIvalidate;
    m_validation = SValidation{};
    m_validation.currentIvalidate = current;
}

void CWakeAndShake::RestartMovementWindow()
{
    m_validation.start_position = ws_currentPosition;
    m_validation.last_position = ws_currentPosition;
    m_validation.smallest_displacement = 0;
    m_validation.largest_displacement = 0;
}

void CWakeAndShake::PrepareValidation(std::int8_t next)
{
    m_validation = SValidation{};
    RestartMovementWindow();
    m_validation.currentIvalidate = 1;
    SetState(Running, next);
    ws_iq_cmd = 1;
}

// The validation's current grows on the 400 ms timer: doubling while below
// 338 in magnitude, then in steps of 338. Upwards a growth that would cross
// the cap from below stops at it; downwards nothing stops it.
void CWakeAndShake::RaiseOnTimer(std::int32_t cap, bool positive)
{
    SValidation& v = m_validation;
    if (v.timer_count == 0) {
        v.timer_start = m_now;
        v.timer_count = 1;
    } else if (m_now - v.timer_start <= VALIDATION_STEP_MS) {
        ++v.timer_count;
    } else {
        v.timer_count = 0;
        const std::int32_t c = v.currentIvalidate;
        std::int32_t next = 0;
        if (positive) {
            next = c < DOUBLING_LIMIT ? c * 2 : c + DOUBLING_LIMIT;
            if (c < cap && next > cap) {
                next = cap;
            }
        } else {
            next = c > -DOUBLING_LIMIT ? c * 2 : c - DOUBLING_LIMIT;
        }
        v.currentIvalidate = next;
    }
    v.currentIvalidate = static_cast<std::int16_t>(v.currentIvalidate);
}

bool CWakeAndShake::CheckValidationMove(bool positive)
{
    SValidation& v = m_validation;
    const auto d = static_cast<std::int64_t>(static_cast<std::uint64_t>(v.last_position) -
                                             static_cast<std::uint64_t>(v.start_position));
    ValidationCurrent = static_cast<std::int16_t>(v.currentIvalidate);
    ValidationDelta = d;
    if (v.steps > MAX_VALIDATION_STEPS) {
        Fail(FAULT_VALIDATION_TIMEOUT);
        return false;
    }
    if (std::abs(v.currentIvalidate) > validateIpeak) {
        v.currentIvalidate = 0;
        Fail(FAULT_ABOVE_ICONT);
        return false;
    }
    std::int64_t bound = 0;
    if (positive) {
        if (d <= -WAKE_AND_SHAKE_POSITIVE_MOVE) {
            Fail(FAULT_POSITIVE_MOVE);
            return false;
        }
        bound = POSITIVE_BOUND;
    } else {
        if (d >= WAKE_AND_SHAKE_POSITIVE_MOVE) {
            Fail(FAULT_NEGATIVE_MOVE);
            return false;
        }
        bound = NEGATIVE_BOUND;
    }
    if (d >= bound || d <= -bound) {
        Fail(FAULT_MOVED_TOO_FAR);
        return false;
    }
    return true;
}

// Substates 9 and 11: one step of the current towards a movement of 2^24
// counts (positive) or -2^25 counts (negative).
void CWakeAndShake::ValidateMove(bool positive)
{
    SValidation& v = m_validation;
    ++v.steps;
    RaiseOnTimer(CHwInterface::CURRENT_COMMAND_FULL_SCALE, positive);
    v.last_position = ws_currentPosition;
    if (!CheckValidationMove(positive)) {
        ws_iq_cmd = 0;
        return;
    }
    bool& moved = positive ? v.positive_moved : v.negative_moved;
    moved = positive ? ValidationDelta >= WAKE_AND_SHAKE_POSITIVE_MOVE : ValidationDelta <= NEGATIVE_MOVE;
    if (moved) {
        v.currentIvalidate = 0;
        v.timer_count = 0;
        v.timer_start = 0;
        v.steps = 0;
        SetState(Running, positive ? SUB_SETTLE_POSITIVE : SUB_SETTLE_NEGATIVE);
        ws_iq_cmd = 0;
        return;
    }
    ws_iq_cmd = static_cast<std::int16_t>(v.currentIvalidate);
}

void CWakeAndShake::SettlePositive()
{
    SValidation& v = m_validation;
    ++v.steps;
    if (v.positive_moved && HasElapsed(SETTLE_MS, m_now)) {
        v = SValidation{};
        RestartMovementWindow();
        v.positive_moved = true;
        v.currentIvalidate = -1;
        SetState(Running, SUB_VALIDATE_NEGATIVE);
    }
    ws_iq_cmd = static_cast<std::int16_t>(v.currentIvalidate);
}

void CWakeAndShake::SettleNegative()
{
    SValidation& v = m_validation;
    ++v.steps;
    if (v.negative_moved && HasElapsed(SETTLE_MS, m_now)) {
        v.steps = 0;
        SetState(Running, SUB_SUCCESS);
    }
    ws_iq_cmd = 0;
}

void CWakeAndShake::Succeed()
{
    SetState(Done, 0);
    ws_iq_cmd = 0;
    EndSearch(false);
}

void CWakeAndShake::FailSubstate()
{
    if (CFpgaCurrentLoop* loop = GetCurrentLoop()) {
        loop->ClearControlEnable();
    }
    ws_iq_cmd = 0;
    ws_id = 0;
    SetDOverride(0);
    // A search that fails while it holds the FPGA's commutation (modes 0
    // and 1 hold it from their start) gives it back.
    if (m_control != nullptr && m_control->GetCurrentRegulator().IsCommutationBlocked()) {
        SetCommutationBlock(false);
    }
    EndSearch(true);
    SetState(Failed, 0);
}

void CWakeAndShake::RunCommonSubstate()
{
    switch (ws.substate) {
    case SUB_PREPARE_VALIDATION: PrepareValidation(SUB_VALIDATE_POSITIVE); break;
    case SUB_VALIDATE_POSITIVE: ValidateMove(true); break;
    case SUB_SETTLE_POSITIVE: SettlePositive(); break;
    case SUB_VALIDATE_NEGATIVE: ValidateMove(false); break;
    case SUB_SETTLE_NEGATIVE: SettleNegative(); break;
    case SUB_SUCCESS: Succeed(); break;
    case SUB_FAILURE: FailSubstate(); break;
    default: break;
    }
}
