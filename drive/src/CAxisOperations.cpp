// The axis's command operations: service, d-axis, phase and fieldbus
// commands, jogs, the starts of service motion, motion tasks, gearing and
// homing, the automatic homing and the stop. Each runs its fixed ladder of
// checks and answers the first refusal; a refusal changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AxisCommandClasses.h"
#include "CAxis.h"
#include "CCommandList.h"
#include "CHwInterface.h"
#include "CmdStatus.h"
#include "ConstantTables.h"
#include "CTessaformDrive.h"
#include "HwInterfaceBits.h"
#include "IPositionFeedback.h"

namespace {


constexpr std::uint32_t FAULT_HOMING_PEAK_CURRENT = 0x4000;
constexpr std::uint16_t STOP_KEYWORD = 1222;
constexpr std::uint16_t SAFETY_STOP_SOURCE = 8;
constexpr std::uint16_t AUTO_HOMING_SOURCE = 4;
constexpr std::uint16_t PROTECT_AUTO_HOMING = 0x4;
constexpr std::uint16_t PROTECT_GANTRY = 0x10;

}  // namespace

// ---- the common checks ----

bool CAxis::IsSpecialStop() const { return special_mode == 2 || special_mode == 3; }

EStatus CAxis::CheckJogLadder(std::uint16_t source) const
{
    (void)source;
    if (special_mode == 0) {
        if (!IsEnabled()) {
            return CmdStatus::AxisDisabled;
        }
        return m_command_state.GetCommandSource() == CCommandState::Service ? STATUS_SUCCESS
                                                                            : CmdStatus::WrongCommandSource;
    }
    return IsSpecialStop() ? CmdStatus::ControlledStop : CmdStatus::InternalProcedureActive;
}

// P, S, E, D, I.
EStatus CAxis::CheckServiceLadder(std::uint16_t source) const
{
    EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (IsSpecialStop()) {
        return CmdStatus::ControlledStop;
    }
    if (!IsEnabled()) {
        return CmdStatus::AxisDisabled;
    }
    if (m_enable.m_u8_active_disable_state != 6) {
        return CmdStatus::ActiveDisableInProcess;
    }
    return special_mode != 0 ? CmdStatus::InternalProcedureActive : STATUS_SUCCESS;
}

// S, E, I.
EStatus CAxis::CheckStopEnableIdle() const
{
    if (IsSpecialStop()) {
        return CmdStatus::ControlledStop;
    }
    if (!IsEnabled()) {
        return CmdStatus::AxisDisabled;
    }
    return special_mode != 0 ? CmdStatus::InternalProcedureActive : STATUS_SUCCESS;
}

bool CAxis::IsMotionBusy() const { return (m_motion->GetMotionStatus() & CMotion::STATUS_RUNNING_MASK) != 0; }

bool CAxis::IsWakeAndShakeRunning() const { return m_wake_and_shake->IsPending(); }

// ---- service, d-axis, phase and fieldbus commands ----

EStatus CAxis::SetServiceVelocityCommand(std::uint16_t source, std::int32_t velocity)
{
    const EStatus status = CheckServiceLadder(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_command_state.GetOpMode() != CCommandState::Velocity ||
        m_command_state.GetCommandSource() != CCommandState::Service) {
        return CmdStatus::WrongOperationMode;
    }
    if (IsMotionBusy() || m_motion->GetServiceMotion().Running() != 0) {
        return CmdStatus::InMotion;
    }
    if (IsWakeAndShakeRunning()) {
        return CmdStatus::WakeAndShakeActive;
    }
    m_control.SetServiceVelocityCommand(velocity);
    return STATUS_SUCCESS;
}

EStatus CAxis::SetServiceCurrentCommand(std::uint16_t source, std::int16_t current)
{
    const EStatus status = CheckServiceLadder(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_command_state.GetOpMode() != CCommandState::Torque) {
        return CmdStatus::WrongOperationMode;
    }
    if (m_command_state.GetCommandSource() != CCommandState::Service) {
        return CmdStatus::WrongCommandSource;
    }
    if (IsMotionBusy()) {
        return CmdStatus::InMotion;
    }
    if (IsWakeAndShakeRunning()) {
        return CmdStatus::WakeAndShakeActive;
    }
    if (m_command_state.GetCommandWord() != 0x101) {
        return CmdStatus::WrongOperationMode;
    }
    const std::int32_t limit = m_control.GetCurrentRegulator().GetPeakCurrent();
    if (current > limit) {
        return CmdStatus::AboveMaximum;
    }
    if (current < -limit) {
        return CmdStatus::BelowMinimum;
    }
    m_control.SetServiceCurrentCommand(current);
    return STATUS_SUCCESS;
}

EStatus CAxis::SetDCurrentCommand(std::int32_t current)
{
    const std::uint8_t strategy = m_motor_control.GetActiveStrategy();
    if (strategy == 2 || strategy == 3) {
        return CmdStatus::WrongMotorType;
    }
    if (!IsEnabled()) {
        return CmdStatus::AxisDisabled;
    }
    if (IsWakeAndShakeRunning()) {
        return CmdStatus::WakeAndShakeActive;
    }
    // The d-axis limits the current loop keeps (the peak and the stored d
    // limits scaled by the d-limit factor), not the peak current itself.
    CCurrentRegulator& regulator = m_control.GetCurrentRegulator();
    if (current > regulator.GetScaledPositiveDLimit()) {
        return CmdStatus::AboveMaximum;
    }
    if (current < regulator.GetScaledNegativeDLimit()) {
        return CmdStatus::BelowMinimum;
    }
    regulator.SetDCurrentCommand(current);
    return STATUS_SUCCESS;
}

EStatus CAxis::SetFieldbusCurrent(std::int32_t current)
{
    if (!IsEnabled()) {
        return CmdStatus::AxisDisabled;
    }
    if (m_enable.m_u8_active_disable_state != 6) {
        return CmdStatus::ActiveDisableInProcess;
    }
    if (special_mode != 0) {
        return CmdStatus::InternalProcedureActive;
    }
    return m_control.SetFieldbusCurrentCommand(current);
}

EStatus CAxis::SetPhaseCurrentCommand(std::uint16_t source)
{
    const EStatus mode = CheckTorqueCurrentMode();
    if (mode != STATUS_SUCCESS) {
        return mode;
    }
    // The phase currents and factors in single precision; the alpha part is
    // summed and scaled in double precision, the beta part in single.
    const float k1 = 0.47140452F;
    const float k2 = 0.40824829F;
    const float u = static_cast<float>(m_phase_u_command);
    const float v = static_cast<float>(m_phase_v_command);
    const float w = -(u + v);
    const double alpha_sum = static_cast<double>(u) - 0.5 * static_cast<double>(v) - 0.5 * static_cast<double>(w);
    const double a = std::round(alpha_sum * static_cast<double>(k1));
    const float beta_sum = v - w;
    const float beta_scaled = beta_sum * k2;
    const float b = std::roundf(beta_scaled);

    std::uint16_t angle = 0;
    if (a == 0.0) {
        angle = b > 0.0F ? 0x4000 : (b < 0.0F ? 0xC000 : 0);
    } else {
        const float quotient = b / static_cast<float>(a);
        float ratio = quotient * 1024.0F;
        ratio = std::fmax(-4095.0F, std::fmin(4095.0F, ratio));
        const auto r = static_cast<std::int16_t>(ratio);
        const std::int32_t sign = r < 0 ? -1 : 1;
        const std::int32_t d = std::min<std::int32_t>(std::abs(static_cast<std::int32_t>(r)), 4095);
        const std::int32_t i = d >> 7;
        const std::int32_t f = d - 128 * i;
        const auto& table = ArctangentTable();
        std::int32_t value = sign * (table[static_cast<std::size_t>(i)] +
                                     ((f * (table[static_cast<std::size_t>(i) + 1] - table[static_cast<std::size_t>(i)])) >> 7));
        if (a < 0.0) {
            value += 0x8000;
        }
        angle = static_cast<std::uint16_t>(value);
    }
    m_command_angle = angle;
    const EStatus status =
        SetServiceCurrentCommand(source, static_cast<std::int16_t>(static_cast<std::int32_t>(static_cast<std::int64_t>(a))));
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return SetDCurrentCommand(static_cast<std::int32_t>(b));
}

// ---- stop ----

CCommand* CAxis::FindSafetyStopKeyword() const
{
    return m_command_list != nullptr ? m_command_list->GetCommandInstance(STOP_KEYWORD, m_axis_id.Get()) : nullptr;
}

EStatus CAxis::StopAxisMotion(std::uint16_t source)
{
    // With the safety option the safety card takes over the stop first. An
    // axis without the card's stop keyword (no card fitted) goes on with its
    // own stop instead of ending the keyword thread.
    if ((m_hw.m_safety_option_word & SafetyOption::MODULE) != 0) {
        CCommand* stop = FindSafetyStopKeyword();
        if (stop != nullptr && stop->RunAction(SAFETY_STOP_SOURCE, 0, 0) == STATUS_SUCCESS) {
            return STATUS_SUCCESS;
        }
    }
    const EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    (void)m_motion->HaltMotion();
    switch (m_command_state.GetCommandWord()) {
    case 0x101:
        if (auto* command = static_cast<IlCmdUCommand*>(m_control.GetIlCmdUCommand())) {
            command->Reset();
        }
        break;
    case 0x102:
        m_control.SetServiceVelocityCommand(0);
        (void)m_control.ResetServiceVelocityCommand();
        break;
    case 0x201: m_control.ClearFieldbusCurrentCommand(); break;
    case 0x202: (void)m_control.ResetFieldbusVelocityCommand(); break;
    default: break;
    }
    return STATUS_SUCCESS;
}

EStatus CAxis::CheckStopBlocked(std::uint16_t source) const
{
    if ((m_hw.m_safety_option_word & SafetyOption::MODULE) != 0) {
        const CCommand* stop = FindSafetyStopKeyword();
        if (stop != nullptr && !stop->IsBlocked(source)) {
            return STATUS_SUCCESS;
        }
    }
    return m_motion_protection.Check(source);
}

// ---- jogs ----

EStatus CAxis::JogAtVelocity(std::uint16_t source, std::int32_t velocity)
{
    const EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (!IsEnabled()) {
        return CmdStatus::AxisDisabled;
    }
    // Floor division keeps the jog speed a multiple of four.
    const std::int64_t quarter = velocity >= 0 ? velocity / 4 : -((-static_cast<std::int64_t>(velocity) + 3) / 4);
    m_motion->GetServiceMotion().JogSpeed() = static_cast<std::int32_t>(4 * std::llabs(quarter));
    return m_motion->StartJog(static_cast<std::uint8_t>(m_command_state.GetCommandWord() & CCommandState::OP_MASK),
                             velocity >= 0 ? 1 : -1);
}

EStatus CAxis::Jog(std::uint16_t source, std::int8_t direction)
{
    const EStatus status = CheckJogLadder(source);
    const bool fieldbus_override = status == CmdStatus::WrongCommandSource && source == 2 &&
                                   m_command_state.GetCommandSource() == CCommandState::Fieldbus;
    if (status != STATUS_SUCCESS && !fieldbus_override) {
        return status;
    }
    return m_motion->StartJog(static_cast<std::uint8_t>(m_command_state.GetCommandWord() & CCommandState::OP_MASK),
                             direction);
}

EStatus CAxis::JogPositive(std::uint16_t source) { return Jog(source, 1); }
EStatus CAxis::JogNegative(std::uint16_t source) { return Jog(source, -1); }

// ---- service motion ----

EStatus CAxis::StartServiceMotion(std::uint16_t source)
{
    EStatus status = CheckJogLadder(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CServiceMotion& service = m_motion->GetServiceMotion();
    const std::uint16_t mode = service.Mode();
    const std::uint8_t op_mode = m_command_state.GetOpMode();
    const bool alternating = mode == 1;
    std::uint8_t type = 0;
    switch (op_mode) {
    case CCommandState::Torque: type = alternating ? 4 : 3; break;
    case CCommandState::Velocity:
        type = alternating ? 6 : 5;
        m_control.SetServiceVelocityCommand(0);
        (void)m_control.ResetServiceVelocityCommand();
        break;
    case CCommandState::Position: type = alternating ? 8 : 7; break;
    default: return CmdStatus::UnknownFault;
    }
    status = m_motion->SetMotionType(type);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::uint8_t current = m_motion->GetMotionType();
    if (current != CMotion::TYPE_MOTION_TASK && m_motion->BusyFlag() != 0) {
        return CmdStatus::InMotion;
    }
    if (!((current >= 3 && current <= 8) || current == CMotion::TYPE_JOG)) {
        return CmdStatus::UnknownFault;
    }
    service.ClampFlags() = 0;
    if (service.Running() != 0) {
        return CmdStatus::InMotion;
    }
    if (mode <= 2) {
        static constexpr std::uint8_t KINDS[3][3] = {{0, 1, 0}, {2, 3, 2}, {4, 5, 4}};
        service.Type() = KINDS[op_mode][mode];
    }
    service.Prepare();
    service.Start();
    return STATUS_SUCCESS;
}

// ---- motion task ----

EStatus CAxis::StartMotionTask(std::uint16_t source, std::uint8_t task)
{
    EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CMotionTask& tasks = m_motion->GetMotionTask();
    tasks.ResumeFlag() = 0;
    if (m_command_state.GetOpMode() != CCommandState::Position) {
        return CmdStatus::WrongOperationMode;
    }
    const std::uint8_t command_source = m_command_state.GetCommandSource();
    if ((command_source != CCommandState::Service && command_source != CCommandState::Fieldbus) ||
        (command_source == CCommandState::Service && source != 1) ||
        (command_source == CCommandState::Fieldbus && source != 2)) {
        return CmdStatus::WrongCommandSource;
    }
    if (const EStatus sei = CheckStopEnableIdle(); sei != STATUS_SUCCESS) {
        return sei;
    }
    if (m_motion->GetMotionType() != CMotion::TYPE_MOTION_TASK) {
        if (IsMotionBusy()) {
            return CmdStatus::InMotion;
        }
        status = m_motion->SetMotionType(CMotion::TYPE_MOTION_TASK);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    if (m_motion->GetMotionType() != CMotion::TYPE_MOTION_TASK && m_motion->BusyFlag() != 0) {
        return CmdStatus::InMotion;
    }
    if ((m_motion->GetMotionStatus() & CMotion::STATUS_HOMED_BITS) != CMotion::STATUS_HOMED_BITS &&
        m_motion->GetHomingRequired() == 1) {
        m_warning_bits |= WARNING_HOMING_NEEDED;
        return CmdStatus::NotHomed;
    }
    if (m_motion->GetMotionType() != CMotion::TYPE_MOTION_TASK) {
        return CmdStatus::UnknownFault;
    }
    tasks.TaskErrorWord() = 0;
    m_motion->GetTrajGenerator().ErrorWord() = 0;
    m_motion->ClearTaskException();
    status = tasks.StartTask(task);
    if (status == CmdStatus::NotHomed) {
        m_warning_bits |= WARNING_HOMING_NEEDED;
    }
    return status;
}

// ---- gearing ----

EStatus CAxis::StartGearing()
{
    if (m_gearing_start != 0) {
        return STATUS_SUCCESS;
    }
    m_gearing_start = 1;
    const EStatus status = StartGearingLadder();
    m_gearing_start = 0;
    return status;
}

EStatus CAxis::StartGearingLadder()
{
    if (m_command_state.GetOpMode() != CCommandState::Position) {
        return CmdStatus::WrongOperationMode;
    }
    if (m_command_state.GetCommandSource() != CCommandState::ElectronicGearing) {
        return CmdStatus::WrongCommandSource;
    }
    if (const EStatus sei = CheckStopEnableIdle(); sei != STATUS_SUCCESS) {
        return sei;
    }
    if (IsMotionBusy()) {
        return CmdStatus::InMotion;
    }
    if (IsGearFeedbackIl() || IsGearFeedbackVl() || IsGearFeedbackPl()) {
        return CmdStatus::InvalidData;
    }
    if (m_motion->GetMotionType() != CMotion::TYPE_GEARING) {
        const EStatus status = m_motion->SetMotionType(CMotion::TYPE_GEARING);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    const std::uint8_t type = m_motion->GetMotionType();
    if (type == CMotion::TYPE_MOTION_TASK) {
        return CmdStatus::UnknownFault;
    }
    if (m_motion->BusyFlag() != 0) {
        return CmdStatus::InMotion;
    }
    if (type != CMotion::TYPE_GEARING) {
        return CmdStatus::UnknownFault;
    }
    CElectronicGearing& gearing = m_motion->GetGearing();
    if (gearing.GetStatus() == CElectronicGearing::STATUS_NOT_SYNCHRONIZED ||
        gearing.GetStatus() == CElectronicGearing::STATUS_SYNCHRONIZED) {
        return CmdStatus::UnknownFault;
    }
    gearing.Arm();
    return STATUS_SUCCESS;
}

// ---- homing ----

bool CAxis::GetLimitSwitchState(bool positive) const
{
    const auto state = [&](std::size_t index) {
        const CTessaformDrive::SAxisValues& values = m_tessaform.GetAxisValues(index);
        return (positive ? values.positive_limit : values.negative_limit) != 0;
    };
    if (GantryLimitsCombined()) {
        return state(0) || state(1);
    }
    return state(m_axis_id.Get() - 1U);
}

EStatus CAxis::StartAxisHoming(std::uint16_t source)
{
    EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const bool gantry = m_command_state.IsGantrySource();
    if (m_command_state.GetOpMode() != CCommandState::Position && !gantry) {
        return CmdStatus::WrongOperationMode;
    }
    const std::uint8_t command_source = m_command_state.GetCommandSource();
    if ((command_source != CCommandState::Service && command_source != CCommandState::Fieldbus && !gantry) ||
        (command_source == CCommandState::Service && source == 2) ||
        (command_source == CCommandState::Fieldbus && source != 2)) {
        return CmdStatus::WrongCommandSource;
    }
    if (const EStatus sei = CheckStopEnableIdle(); sei != STATUS_SUCCESS) {
        return sei;
    }
    if (IsMotionBusy()) {
        return CmdStatus::InMotion;
    }
    CHoming& homing = m_motion->GetHoming();
    CHoming::SParameters& active = homing.GetActiveParameters();
    if (active.mode == CHoming::MODE_FROM_SOURCE_AXIS && !gantry) {
        return CmdStatus::HomingNeedsGantry;
    }
    if (active.peak_current == 0 && CHoming::NeedsPeakCurrent(active.mode)) {
        m_fault_bits |= FAULT_HOMING_PEAK_CURRENT;
        return STATUS_SUCCESS;
    }
    CHoming* master = gantry && m_gantry_master != nullptr ? &m_gantry_master->GetMotion().GetHoming() : &homing;
    CHoming::SStartInputs inputs;
    // The position loop's error signal (command minus actual).
    inputs.position_error = m_control.GetControlLoops().GetSignals().position_error;
    const std::int64_t* feedback_position = m_pl_feedback != nullptr ? m_pl_feedback->GetPositionAddress() : nullptr;
    inputs.single_turn_angle = feedback_position != nullptr ? static_cast<std::uint32_t>(*feedback_position) : 0;
    inputs.positive_limit = GetLimitSwitchState(true) ? 1 : 0;
    inputs.negative_limit = GetLimitSwitchState(false) ? 1 : 0;
    if (gantry) {
        inputs = master->GetStartInputs();
    }
    homing.TakeStartInputs(inputs);
    if (m_motion->GetMotionType() != CMotion::TYPE_MOTION_TASK && m_motion->BusyFlag() != 0) {
        return CmdStatus::InMotion;
    }
    // A new homing: neither the motion part nor the homing counts as homed.
    m_motion->SetMotionStatus(m_motion->GetMotionStatus() & ~CMotion::STATUS_HOMED_BITS);
    homing.Status() &= ~(CHoming::STATUS_HOME_SET | CHoming::STATUS_DONE);
    if (gantry) {
        m_motion->Notify(MotionNotification::GantryHomingStart, m_axis_id);
    }
    status = m_motion->SetMotionType(CMotion::TYPE_HOMING);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_motion->GetTrajGenerator().ErrorWord() = 0;
    homing.WarningLatch() = 0;
    homing.SetMaxDistanceWindow(m_axis_position);
    if ((homing.Status() & CHoming::STATUS_RUNNING) != 0) {
        return CmdStatus::NotFinished;
    }
    MoveCommand& move = homing.Move();
    if (gantry) {
        const MoveCommand& prepared = master->Move();
        move.velocity = prepared.velocity;
        move.acceleration = prepared.acceleration;
        move.deceleration = prepared.deceleration;
    } else {
        const CHoming::SParameters& own = homing.GetOwnParameters();
        move.velocity = 4U * own.velocity;
        move.acceleration = own.acceleration;
        move.deceleration = own.deceleration;
    }
    const bool positive = homing.GetOwnParameters().direction == 1;
    move.target = m_motion->GetTrajGenerator().GetPositionCommand() +
                  (positive ? CHoming::SEARCH_DISTANCE : -CHoming::SEARCH_DISTANCE);
    homing.SetSearchDirection(positive);
    return homing.StartHoming();
}

void CAxis::CheckAutoHoming()
{
    CHoming& homing = m_motion->GetHoming();
    if (homing.AtHome() != 0) {
        homing.AtHome() = 0;
        m_homed_once = 1;
    }
    const std::uint32_t motion_status = m_motion->GetMotionStatus();
    if ((motion_status & 0x10U) != 0 || !IsEnabled() || m_hw_enable_state == 0 || m_control.PowerStageBlocked()) {
        m_started_once = 0;
    }
    if (m_homed_once != 0 || m_started_once != 0 || !IsEnabled() || (motion_status & 0x80024DU) != 0) {
        return;
    }
    const bool gantry = m_command_state.IsGantrySource();
    std::uint16_t mask = m_motion_protection.GetMask();
    if (gantry) {
        mask &= static_cast<std::uint16_t>(~PROTECT_GANTRY);
    }
    m_motion_protection.SetMask(static_cast<std::uint16_t>(mask | PROTECT_AUTO_HOMING));
    if (StartAxisHoming(AUTO_HOMING_SOURCE) == STATUS_SUCCESS) {
        m_started_once = 1;
    }
    mask = static_cast<std::uint16_t>(m_motion_protection.GetMask() & ~PROTECT_AUTO_HOMING);
    if (gantry) {
        mask |= PROTECT_GANTRY;
    }
    m_motion_protection.SetMask(mask);
}
