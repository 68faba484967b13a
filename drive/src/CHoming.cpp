#include "CHoming.h"

#include <cmath>

#include "AxisPosition.h"
#include "CAxisCommandData.h"
#include "CCaptureChannel.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSmartFeedbackAdapter.h"
#include "CReadWriteScaledCommand.h"
#include "CUnits.h"
#include "CmdStatus.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Setter;

using H = CHoming;
constexpr const char* HOMING_DEBUG_CLASS = "CHoming";
constexpr std::uint16_t FULL_SPEED = 65535;
constexpr std::int64_t TURN = std::int64_t{1} << 32;

}  // namespace

CHoming::CHoming(std::uint16_t axis_id, CTrajGenerator& generator, SAxisPosition& position)
    : m_axis_id(axis_id), m_generator(generator), m_position(position)
{
    m_position.homing_status = &m_own.status;
    for (std::uint16_t mode = 0; mode <= 13; ++mode) {
        m_allowed_modes.push_back(mode);
    }
    m_allowed_modes.push_back(15);
    m_allowed_modes.push_back(16);
    const auto n = static_cast<std::uint8_t>(axis_id);
    CDebugVariable::RegisterIndexed(HOMING_DEBUG_CLASS, n, "s64_dif_pos", &m_own.window_upper);
    CDebugVariable::RegisterIndexed(HOMING_DEBUG_CLASS, n, "s64_dif_neg", &m_own.window_lower);
    CDebugVariable::RegisterIndexed(HOMING_DEBUG_CLASS, n, "status", &m_own.status);
    CDebugVariable::RegisterIndexed(HOMING_DEBUG_CLASS, n, "m_position_command", &m_position_command);
    CDebugVariable::RegisterIndexed(HOMING_DEBUG_CLASS, n, "m_signal_exec", &m_signal_exec);
}

// ---- start, stop and abort ----

void CHoming::TakeStartInputs(const SStartInputs& inputs)
{
    m_position_error = inputs.position_error;
    m_positive_limit = inputs.positive_limit;
    m_negative_limit = inputs.negative_limit;
    P().home_switch_active = P().home_switch_input;
    P().single_turn_angle = inputs.single_turn_angle;
}

CHoming::SStartInputs CHoming::GetStartInputs() const
{
    SStartInputs inputs;
    inputs.position_error = m_position_error;
    inputs.single_turn_angle = m_active->single_turn_angle;
    inputs.positive_limit = m_positive_limit;
    inputs.negative_limit = m_negative_limit;
    return inputs;
}

void CHoming::SetMaxDistanceWindow(std::int64_t start)
{
    if (P().max_distance == 0) {
        m_max_distance_armed = 0;
        return;
    }
    P().window_upper = start + P().max_distance;
    P().window_lower = start - P().max_distance;
    m_max_distance_armed = 1;
}

EStatus CHoming::StartHoming()
{
    m_generator.SetFeedRate(FULL_SPEED);
    const EStatus status = SelectFirstState();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::uint16_t mode = P().mode;
    if (mode != 0 && mode != 7 && mode != 13 && mode != 15) {
        (void)m_generator.Start(m_move);
        (void)m_generator.CanStart();
    }
    m_stop_done = 0;
    m_stopping = 0;
    m_start_pending = 1;
    m_signal_exec = 1;
    return STATUS_SUCCESS;
}

EStatus CHoming::SelectFirstState()
{
    // First-state indices of the state table.
    enum : std::uint8_t
    {
        MOVE_FROM_HERE = 0,
        FINAL_OFFSET_MOVE = 1,
        BACK_OFF_LIMIT = 2,
        SEARCH_LIMIT = 3,
        LEAVE_HOME_SWITCH = 4,
        LEAVE_LIMIT = 5,
        SEARCH_HOME_SWITCH = 6,
        SEARCH_HARD_STOP = 7,
        SEARCH_INDEX = 8,
        SEARCH_SWITCH_OR_HARD_STOP = 9,
        MARK_HOMED = 10
    };
    const std::uint16_t mode = P().mode;
    const auto limit_modes = [&] {
        m_move.blend = 1;
        if (LimitAhead()) {
            ReverseSearch();
            Creep();
            m_first_state = BACK_OFF_LIMIT;
        } else {
            m_first_state = SEARCH_LIMIT;
        }
    };
    const auto switch_modes = [&] {
        m_move.blend = 1;
        if (P().home_switch_active != 0) {
            ReverseSearch();
            m_first_state = LEAVE_HOME_SWITCH;
        } else if (LimitAhead()) {
            ReverseSearch();
            m_first_state = LEAVE_LIMIT;
        } else {
            m_first_state = SEARCH_HOME_SWITCH;
        }
    };
    EStatus status = STATUS_SUCCESS;
    switch (mode) {
    case 0: m_first_state = MOVE_FROM_HERE; break;
    case 3:
        status = ArmIndexCapture();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        [[fallthrough]];
    case 1:
    case 2: limit_modes(); break;
    case 6:
        status = ArmIndexCapture();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        [[fallthrough]];
    case 4:
    case 5:
    case 16: switch_modes(); break;
    case 7:
    case 15: m_first_state = FINAL_OFFSET_MOVE; break;
    case 10:
        status = ArmIndexCapture();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        [[fallthrough]];
    case 8:
    case 9:
        m_move.blend = 1;
        m_first_state = SEARCH_HARD_STOP;
        break;
    case 11:
        status = ArmIndexCapture();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        m_move.blend = 1;
        Creep();
        m_first_state = SEARCH_INDEX;
        break;
    case 12:
        m_move.blend = 1;
        if (P().home_switch_active != 0) {
            ReverseSearch();
            m_first_state = LEAVE_HOME_SWITCH;
        } else {
            m_first_state = SEARCH_SWITCH_OR_HARD_STOP;
        }
        break;
    case 13: m_first_state = MARK_HOMED; break;
    case MODE_FROM_SOURCE_AXIS: {
        if (m_source_axis == m_axis_id) {
            return CmdStatus::SourceIsItself;
        }
        // The source axis's own block decides whether its mode suits a
        // gantry homing.
        const SParameters* source = m_block_of_axis ? m_block_of_axis(m_source_axis) : nullptr;
        if (source != nullptr && (source->mode == 9 || source->mode == 10 || source->mode == 12)) {
            return CmdStatus::SourceModeIncompatible;
        }
        return STATUS_SUCCESS;
    }
    default: break;
    }
    return STATUS_SUCCESS;
}

EStatus CHoming::ArmIndexCapture()
{
    // The index pulse of axis 1 or 2 triggers the capture.
    if (m_axis_id != 1 && m_axis_id != 2) {
        return CmdStatus::UnknownFault;
    }
    if (m_use_adapter != 0) {
        if (m_adapter == nullptr) {
            return CmdStatus::UnknownFault;
        }
        return m_adapter->SetCaptureArmed(true);
    }
    if (m_capture == nullptr) {
        // No capture channel handed over: the index can never be captured.
        return CmdStatus::UnknownFault;
    }
    CCaptureChannel& channel = *m_capture;
    EStatus status = channel.SetArm(false);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    channel.SetRearmMode(1);
    status = channel.SetEdge(1);
    if (status == STATUS_SUCCESS) {
        status = channel.SetPreMode(0);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = channel.SetTrigger(m_axis_id == 1 ? CCaptureChannel::TRIGGER_AXIS1_ZPULSE
                                               : CCaptureChannel::TRIGGER_AXIS2_ZPULSE);
    if (status == STATUS_SUCCESS) {
        status = channel.SetSource(static_cast<std::uint8_t>(m_axis_id + 10));
    }
    if (status == STATUS_SUCCESS) {
        status = channel.SetArm(true);
    }
    return status;
}

void CHoming::DisarmIndexCapture()
{
    if (m_capture != nullptr) {
        (void)m_capture->SetArm(false);
    }
    if (m_use_adapter != 0 && m_adapter != nullptr) {
        (void)m_adapter->DisarmHomingCapture();
    }
}

EStatus CHoming::StopHoming()
{
    if ((P().status & STATUS_RUNNING) == 0 || m_stop_done != 0) {
        return CmdStatus::UnknownFault;
    }
    if (m_stopping == 0) {
        if (m_generator.Halt()) {
            m_step_result = 1;
        }
    }
    m_signal_exec = 2;
    return STATUS_SUCCESS;
}

EStatus CHoming::AbortHoming()
{
    const bool running = (P().status & STATUS_RUNNING) != 0;
    P().status &= ~STATUS_RUNNING;
    m_state = nullptr;
    m_signal_exec = 0;
    const bool idle = m_generator.Stop();
    return !running || idle ? CmdStatus::UnknownFault : STATUS_SUCCESS;
}

// ---- the cycle ----

bool CHoming::UpdateCycle(std::int32_t& velocity, std::int64_t& position, std::uint32_t& status)
{
    SParameters& p = P();
    const std::uint16_t capture =
        m_use_adapter != 0 ? (m_adapter != nullptr ? m_adapter->GetCaptureState() : 0)
                           : (m_capture != nullptr ? m_capture->GetState() : 0);
    p.capture_changed = capture != m_previous_capture ? 1 : 0;
    m_previous_capture = capture;
    p.capture_state = capture;
    if ((p.status & STATUS_FAULT_ABORT) != 0) {
        DisarmIndexCapture();
        p.status = STATUS_FAILED;
        m_step_result = 1;
        status = STATUS_FAILED;
        m_warning_word |= WARNING_FAILED;
        return true;
    }
    if ((p.status & STATUS_RUNNING) != 0 && p.mode != 0 && m_positive_limit != 0 && m_negative_limit != 0) {
        p.status |= STATUS_FAILED;
        Halt();
        m_state = &CHoming::FailStop;
    }
    switch (m_signal_exec) {
    case 0:
        m_velocity_command = 0;
        DoStep();
        if (p.clear_request != 0) {
            p.status &= ~0x3FE8U;
            p.clear_request = 0;
        }
        break;
    case 2:
        DoStep();
        if (m_velocity_command == 0) {
            p.status &= ~STATUS_RUNNING;
            m_state = nullptr;
            m_signal_exec = 0;
        } else if (m_generator_state == 3) {
            m_stop_done = 1;
        }
        break;
    case 1:
        if (m_start_pending != 0) {
            static constexpr State FIRST[] = {&CHoming::MoveFromHere,   &CHoming::FinalOffsetMove,
                                              &CHoming::BackOffLimit,   &CHoming::SearchLimit,
                                              &CHoming::LeaveHomeSwitch, &CHoming::LeaveLimit,
                                              &CHoming::SearchHomeSwitch, &CHoming::SearchHardStop,
                                              &CHoming::SearchIndex,    &CHoming::SearchSwitchOrHardStop,
                                              &CHoming::MarkHomed};
            p.status = STATUS_RUNNING;
            m_state = m_first_state < std::size(FIRST) ? FIRST[m_first_state] : nullptr;
            m_start_pending = 0;
        } else if (m_state != nullptr) {
            p.status |= STATUS_RUNNING;
            (this->*m_state)();
        } else {
            p.status |= STATUS_FAILED | STATUS_NO_STATE;
            m_step_result = 1;
        }
        break;
    default: break;
    }
    velocity = m_velocity_command;
    position = m_position_command;
    status = p.status;
    if ((p.status & STATUS_FAILED) != 0) {
        m_warning_word |= WARNING_FAILED;
        return true;
    }
    if ((p.status & STATUS_DONE) != 0) {
        DisarmIndexCapture();
    }
    return false;
}

void CHoming::DoStep()
{
    std::uint32_t state = 0;
    m_step_result = m_generator.Step(m_velocity_command, m_position_command, state) ? 1 : 0;
    m_generator_state = state;
}

// ---- tests and actions ----

bool CHoming::WrongWaySearch() const
{
    const std::uint16_t dir = m_active->direction;
    return (dir == 1 && m_velocity_command < 0) || (dir == 0 && m_velocity_command > 0) || dir > 1;
}
bool CHoming::WrongWayBackOff() const
{
    const std::uint16_t dir = m_active->direction;
    return (dir == 1 && m_velocity_command > 0) || (dir == 0 && m_velocity_command < 0) || dir > 1;
}
bool CHoming::LimitAhead() const
{
    return (m_positive_limit != 0 && m_active->direction == 1) || (m_negative_limit != 0 && m_active->direction == 0);
}
bool CHoming::LimitReleased() const
{
    return (m_positive_limit == 0 && m_active->direction == 1) || (m_negative_limit == 0 && m_active->direction == 0);
}
bool CHoming::LimitBehind() const
{
    return (m_positive_limit != 0 && m_active->direction == 0) || (m_negative_limit != 0 && m_active->direction == 1);
}
bool CHoming::LimitInTravel() const
{
    return (m_negative_limit != 0 && m_velocity_command < 0) || (m_positive_limit != 0 && m_velocity_command > 0);
}
bool CHoming::HardStop() const
{
    const std::int64_t error = m_position_error < 0 ? -m_position_error : m_position_error;
    return error > m_active->error_threshold;
}
bool CHoming::HardStopInTravel() const
{
    const std::int64_t threshold = m_active->error_threshold;
    return (m_velocity_command > 0 && m_position_error > threshold) ||
           (m_velocity_command < 0 && m_position_error < -threshold);
}

void CHoming::StartMoveTo(std::int64_t target)
{
    m_move.target = target;
    m_move.blend = 0;
    (void)m_generator.Start(m_move);
    (void)m_generator.CanStart();
    m_stopping = 0;
}

void CHoming::SetPosition(std::int64_t position)
{
    m_generator.SetPosition(position);
    m_position_command = position;
}

void CHoming::ReverseSearch()
{
    m_move.target = m_generator.GetPositionCommand() + (m_search_positive != 0 ? -SEARCH_DISTANCE : SEARCH_DISTANCE);
    m_search_positive = m_search_positive != 0 ? 0 : 1;
}

void CHoming::ReverseAndRestart()
{
    ReverseSearch();
    (void)m_generator.Start(m_move);
    (void)m_generator.CanStart();
    m_stopping = 0;
}

void CHoming::FinishOk()
{
    P().status = (P().status & ~STATUS_RUNNING) | STATUS_DONE;
    m_state = nullptr;
    m_signal_exec = 0;
}

void CHoming::FinishFailed()
{
    P().status = (P().status & ~STATUS_RUNNING) | STATUS_FAILED;
    m_state = nullptr;
    m_signal_exec = 0;
}

void CHoming::Fail(std::uint32_t bits, State next)
{
    P().status |= bits;
    Halt();
    m_state = next;
}

// A homing in mode 19 runs on the source axis's block, where its start put
// the single-turn angle; any other mode keeps the angle in the own block.
const CHoming::SParameters& CHoming::AngleBlock() const
{
    return m_own.mode == MODE_FROM_SOURCE_AXIS ? *m_active : m_own;
}

std::int64_t CHoming::ZeroAngleOffset(bool ahead)
{
    const SParameters& block = AngleBlock();
    const std::int64_t sign = m_position.direction < 0 ? -1 : 1;
    std::int64_t offset = static_cast<std::int64_t>(block.single_turn_angle) * sign;
    const std::uint16_t dir = P().direction;
    if (ahead) {
        if (sign > 0 && dir == 1) {
            offset -= TURN;
        } else if (sign < 0 && dir == 0) {
            offset += TURN;
        }
    } else {
        if (sign > 0 && dir == 0) {
            offset -= TURN;
        } else if (sign < 0 && dir == 1) {
            offset += TURN;
        }
    }
    P().angle_offset = offset;
    return P().position + offset;
}

std::int64_t CHoming::Mode15Offset()
{
    const SParameters& block = AngleBlock();
    const std::int64_t sign = m_position.direction < 0 ? -1 : 1;
    const std::int64_t period = TURN / m_angle_divisor;
    std::int64_t offset = (static_cast<std::int64_t>(block.single_turn_angle) * sign) % period;
    if (sign > 0 && P().direction == 1) {
        offset -= period;
    } else if (sign < 0 && P().direction != 1) {
        offset += period;
    }
    P().angle_offset = offset;
    return P().position + offset;
}

// ---- states ----

void CHoming::MoveFromHere()
{
    m_move.target = P().position + P().distance;
    SetPosition(P().position);
    StartMoveTo(m_move.target);
    P().status = STATUS_RUNNING | STATUS_HOME_SET;
    m_state = &CHoming::FinalMove;
    DoStep();
}

void CHoming::SearchLimit()
{
    if (WrongWaySearch()) {
        Fail(0x48, &CHoming::FailStop);
    } else if (LimitAhead()) {
        Halt();
        m_stopping = 1;
        m_state = &CHoming::StopAtLimit;
    }
    DoStep();
}

void CHoming::StopAtLimit()
{
    DoStep();
    if (m_velocity_command == 0) {
        ReverseAndRestart();
        Creep();
        m_state = &CHoming::BackOffLimit;
    } else if (LimitReleased()) {
        P().status |= 0x88;
        m_state = &CHoming::FailStop;
    }
}

void CHoming::BackOffLimit()
{
    if (WrongWayBackOff()) {
        Fail(0x108, &CHoming::FailStop);
        return;
    }
    if (LimitReleased()) {
        if (P().mode == 3) {
            Creep();
            m_state = &CHoming::SearchIndex;
        } else {
            SetPosition(P().mode == 2 ? ZeroAngleOffset(false) : P().position);
            P().status |= STATUS_HOME_SET;
            Halt();
            m_stopping = 1;
            m_state = P().mode == 2 ? &CHoming::StopThenMoveHome : &CHoming::FinalOffsetMove;
        }
    }
    DoStep();
}

void CHoming::SearchIndex()
{
    const std::uint16_t mode = P().mode;
    if (P().capture_changed != 0) {
        if ((m_generator_state & 1U) != 0) {
            SetPosition(P().position);
            P().status |= STATUS_HOME_SET;
            Halt();
            m_stopping = 1;
            m_state = &CHoming::StopThenMoveHome;
        } else {
            P().status &= ~STATUS_HOME_SET;
        }
    } else if (mode == 11) {
        if (LimitInTravel()) {
            Halt();
            m_stopping = 1;
            m_state = &CHoming::WaitStopThenReverse;
        }
    } else if (mode == 3 || mode == 6 || mode == 10) {
        if (LimitInTravel()) {
            Fail(0x208, &CHoming::FailStop);
            m_warning_word |= WARNING_INDEX_NOT_FOUND;
        } else if (mode == 10 && HardStopInTravel()) {
            P().status |= 0x408;
            StopGenerator();
            SetPosition(m_position_command - m_position_error);
            P().hard_stop_hit = 1;
            m_state = &CHoming::FailStop;
        }
    }
    DoStep();
}

void CHoming::WaitStopThenReverse()
{
    DoStep();
    if (m_velocity_command == 0) {
        if (P().mode == 16) {
            P().switch_latch = P().home_switch_active;
            Creep();
            m_state = &CHoming::CreepToSwitchRelease;
        } else {
            m_state = &CHoming::SearchIndexReversed;
        }
        ReverseAndRestart();
    }
}

void CHoming::SearchIndexReversed()
{
    if (P().capture_changed != 0) {
        SetPosition(P().position);
        P().status |= STATUS_HOME_SET;
        Halt();
        m_stopping = 1;
        m_state = &CHoming::StopThenMoveHome;
    } else if (LimitInTravel()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
        m_warning_word |= WARNING_INDEX_NOT_FOUND;
    }
    DoStep();
}

void CHoming::SearchHomeSwitch()
{
    if (WrongWaySearch()) {
        Fail(0x808, &CHoming::FailStop);
        m_stop_done = 1;
        return;
    }
    if (LimitAhead()) {
        Halt();
        m_stopping = 1;
        m_state = &CHoming::LeaveLimit;
    } else if (P().home_switch_active != 0) {
        m_state = &CHoming::ApproachSwitchEdge;
    }
    DoStep();
}

void CHoming::LeaveLimit()
{
    DoStep();
    if (LimitAhead()) {
        if (m_velocity_command == 0) {
            ReverseAndRestart();
        }
    } else if (P().home_switch_active != 0) {
        if (LimitBehind()) {
            Fail(0x1008, &CHoming::FailStop);
            m_stop_done = 1;
        } else {
            m_state = &CHoming::LeaveHomeSwitch;
        }
    } else if (LimitBehind()) {
        Halt();
        m_stop_done = 1;
        m_warning_word |= WARNING_SWITCH_NOT_FOUND;
        m_state = &CHoming::FailStop;
    }
}

void CHoming::LeaveHomeSwitch()
{
    if (P().home_switch_active != 0 && LimitBehind()) {
        Fail(0x2008, &CHoming::FailStop);
        m_stop_done = 1;
    } else if (P().home_switch_active == 0) {
        Halt();
        m_stopping = 1;
        m_state = &CHoming::ApproachSwitchEdge;
    }
    DoStep();
}

void CHoming::ApproachSwitchEdge()
{
    const std::uint16_t mode = P().mode;
    if (P().home_switch_active != 0) {
        if (LimitBehind()) {
            Fail(0x2008, &CHoming::FailStop);
            m_stop_done = 1;
        } else if (mode == 6) {
            Creep();
            m_state = &CHoming::SearchIndex;
        } else if (mode == 16) {
            Halt();
            m_stopping = 1;
            m_state = &CHoming::WaitStopThenReverse;
        } else {
            SetPosition(mode == 5 ? ZeroAngleOffset(true) : P().position);
            P().status |= STATUS_HOME_SET;
            Halt();
            m_stopping = 1;
            m_state = mode == 5 ? &CHoming::StopThenMoveHome : &CHoming::FinalOffsetMove;
        }
    } else if (LimitAhead()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
        m_stop_done = 1;
        m_warning_word |= WARNING_SWITCH_NOT_FOUND;
    }
    if (m_velocity_command == 0) {
        ReverseAndRestart();
    }
    DoStep();
}

void CHoming::CreepToSwitchRelease()
{
    if (P().switch_latch != 0 && P().home_switch_active == 0) {
        SetPosition(P().position);
        P().status |= STATUS_HOME_SET;
        Halt();
        m_stopping = 1;
        m_state = &CHoming::FinalOffsetMove;
    } else if (P().switch_latch == 0 && P().home_switch_active != 0) {
        P().switch_latch = 1;
    }
    if (LimitAhead()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
        m_stop_done = 1;
        m_warning_word |= WARNING_SWITCH_NOT_FOUND;
    }
    DoStep();
}

void CHoming::SearchHardStop()
{
    if (WrongWaySearch()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
        return;
    }
    if (LimitAhead()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
    } else if (HardStop()) {
        StopGenerator();
        if (P().mode == 9) {
            P().zero_angle_home = ZeroAngleOffset(false);
            SetPosition(P().zero_angle_home);
            P().status |= STATUS_HOME_SET;
        } else if (P().mode == 8) {
            SetPosition(P().position);
            P().status |= STATUS_HOME_SET;
        }
        m_state = &CHoming::AfterHardStop;
    }
    DoStep();
}

void CHoming::AfterHardStop()
{
    const SParameters& p = P();
    if (p.mode == 8) {
        if ((p.direction == 1 && p.distance > 0) || (p.direction == 0 && p.distance < 0)) {
            Fail(STATUS_FAILED, &CHoming::FailStop);
        } else if (p.distance == 0) {
            FinishOk();
        } else {
            StartMoveTo(p.position + p.distance);
            m_state = &CHoming::FinalMove;
        }
    } else if (p.mode == 9) {
        StartMoveTo(p.position);
        m_state = &CHoming::FinalOffsetMove;
    } else if (p.mode == 10) {
        ReverseAndRestart();
        Creep();
        m_state = &CHoming::SearchIndex;
    }
    DoStep();
}

void CHoming::SearchSwitchOrHardStop()
{
    if (WrongWaySearch()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
        return;
    }
    if (LimitInTravel()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
    } else if (HardStop()) {
        StopGenerator();
        m_state = &CHoming::ReverseFromHardStop;
    } else if (P().home_switch_active != 0) {
        m_state = &CHoming::ApproachSwitchEdge;
    }
    DoStep();
}

void CHoming::ReverseFromHardStop()
{
    ReverseAndRestart();
    m_state = &CHoming::SearchSwitchReversed;
    DoStep();
}

void CHoming::SearchSwitchReversed()
{
    if (LimitInTravel()) {
        Fail(STATUS_FAILED, &CHoming::FailStop);
        m_stop_done = 1;
    } else if (P().home_switch_active != 0) {
        m_state = &CHoming::LeaveHomeSwitch;
    } else if (HardStopInTravel()) {
        P().status |= STATUS_FAILED;
        StopGenerator();
        SetPosition(m_position_command - m_position_error);
        P().hard_stop_hit = 1;
        m_state = &CHoming::FailStop;
    }
    DoStep();
}

void CHoming::StopThenMoveHome()
{
    DoStep();
    if (LimitInTravel()) {
        Halt();
        m_stop_done = 1;
        m_state = &CHoming::FinalLimitStop;
    } else if (m_velocity_command == 0) {
        StartMoveTo(P().position);
        m_state = &CHoming::FinalOffsetMove;
    }
}

void CHoming::FinalOffsetMove()
{
    SParameters& p = P();
    if ((p.mode == 7 || p.mode == 15) && m_state == &CHoming::FinalOffsetMove && (p.status & STATUS_HOME_SET) == 0) {
        p.zero_angle_home = p.mode == 7 ? ZeroAngleOffset(true) : Mode15Offset();
        SetPosition(p.zero_angle_home);
        m_move.acceleration = p.acceleration;
        m_move.deceleration = p.deceleration;
        StartMoveTo(p.position + p.distance);
        p.status = STATUS_RUNNING | STATUS_HOME_SET;
        if (LimitAhead()) {
            p.status = 0xB;
            Halt();
            m_state = &CHoming::FailStop;
        } else {
            m_state = &CHoming::FinalMove;
        }
        return;
    }
    DoStep();
    if (m_generator_state == 3) {
        if (p.distance == 0) {
            m_stop_done = 1;
        } else {
            m_stopping = 0;
        }
    }
    if (LimitInTravel()) {
        if (m_stop_done == 0) {
            Halt();
        }
        m_stop_done = 1;
        m_state = &CHoming::FinalLimitStop;
    } else if (m_velocity_command == 0) {
        if (p.mode == 9) {
            if ((p.direction == 1 && p.distance > 0) || (p.direction == 0 && p.distance < 0)) {
                Fail(STATUS_FAILED, &CHoming::FailStop);
            } else {
                StartMoveTo(p.position + p.distance);
                m_state = &CHoming::FinalMove;
            }
        } else if (p.mode != 7 && p.mode != 15) {
            StartMoveTo(p.position + p.distance);
            m_state = &CHoming::FinalMove;
        }
    }
}

void CHoming::FinalMove()
{
    DoStep();
    if (m_generator_state == 3) {
        m_stop_done = 1;
    }
    if (LimitInTravel()) {
        Halt();
        m_stop_done = 1;
        m_state = &CHoming::FinalLimitStop;
    } else if (m_velocity_command == 0) {
        FinishOk();
        if (m_position_command == P().position + P().distance) {
            m_at_home = 1;
        }
    }
}

void CHoming::FinalLimitStop()
{
    DoStep();
    m_stop_done = 1;
    if (m_velocity_command == 0) {
        FinishOk();
    }
}

void CHoming::FailStop()
{
    DoStep();
    m_stop_done = 1;
    if (m_velocity_command == 0) {
        FinishFailed();
    }
}

void CHoming::MarkHomed()
{
    P().status = STATUS_HOME_SET | STATUS_DONE;
    m_state = nullptr;
    m_signal_exec = 0;
}

// ---- keywords ----

void CHoming::RegisterCommands(CCommandList& list, CAxisCommandData& data)
{
    const std::uint16_t n = m_axis_id;
    const CId axis(n);
    CAxisLimits& limits = data.GetLimits();
    CUnits& units = data.GetUnits();
    const char* position_label = units.GetLabel(CUnits::LABEL_POSITION);
    const char* acceleration_label = units.GetLabel(CUnits::LABEL_ACCELERATION);

    auto* creep = new CReadWriteCommand<std::uint32_t>(
        546, "AXIS#.HOME.CREEPFACTOR", n, 50, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint32_t>(this,
                              [](H* h) {
                                  const auto percent = static_cast<std::uint32_t>(
                                      std::lround(static_cast<double>(h->m_active->creep_factor) * 100000.0 / 65535.0));
                                  return (percent + 1U) / 1000U;
                              }),
        Setter<std::uint32_t>(this,
                              [](H* h, std::uint32_t value) -> EStatus {
                                  if (value == 0) {
                                      return CmdStatus::BelowMinimum;
                                  }
                                  h->m_own.creep_factor = static_cast<std::uint16_t>(
                                      std::lround(static_cast<double>(value) * 1000.0 * 65535.0 / 100000.0));
                                  return STATUS_SUCCESS;
                              }),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1, 100));
    creep->SetUnits(" [%]");
    list.RegisterCommand(creep);

    const auto position_keyword = [&](std::uint16_t id, const char* name, std::int64_t SParameters::*field,
                                      std::int64_t initial, bool non_negative) {
        auto* command = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
            id, name, n, initial, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Position,
            Getter<std::int64_t>(this, [field](H* h) { return (*h->m_active).*field; }),
            Setter<std::int64_t>(this,
                                 [field](H* h, std::int64_t value) -> EStatus {
                                     h->m_own.*field = value;
                                     return STATUS_SUCCESS;
                                 }),
            CConvert::GetPositionConverter(axis),
            non_negative ? limits.GetNonNegativePositionLimits() : limits.GetPositionLimits());
        command->SetUnits(position_label);
        list.RegisterCommand(command);
    };
    position_keyword(542, "AXIS#.HOME.P", &SParameters::position, 0, false);

    list.RegisterCommand(new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
        555, nullptr, n, 44740, ATT_FLOAT, 0, FieldbusDataType::Acceleration,
        Getter<std::uint32_t>(this,
                              [](H* h) { return std::max(h->m_active->acceleration, h->m_active->deceleration); }),
        Setter<std::uint32_t>(this,
                              [](H* h, std::uint32_t value) -> EStatus {
                                  h->m_own.acceleration = value;
                                  h->m_own.deceleration = value;
                                  return STATUS_SUCCESS;
                              }),
        CConvert::GetAccelerationConverter(axis), limits.GetAccelerationLimits()));

    auto* velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        545, "AXIS#.HOME.V", n, 268436, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Getter<std::int32_t>(this, [](H* h) { return static_cast<std::int32_t>(h->m_own.velocity); }),
        Setter<std::int32_t>(this,
                             [](H* h, std::int32_t value) -> EStatus {
                                 h->m_own.velocity = static_cast<std::uint32_t>(value);
                                 return STATUS_SUCCESS;
                             }),
        CConvert::GetVelocityConverter(axis), limits.GetNonNegativeVelocityLimits());
    velocity->SetUnits(units.GetLabel(CUnits::LABEL_VELOCITY));
    list.RegisterCommand(velocity);

    for (const bool deceleration : {false, true}) {
        std::uint32_t SParameters::*field = deceleration ? &SParameters::deceleration : &SParameters::acceleration;
        auto* command = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
            deceleration ? 535 : 532, deceleration ? "AXIS#.HOME.DEC" : "AXIS#.HOME.ACC", n, 44740, ATT_NV | ATT_FLOAT,
            0, FieldbusDataType::Acceleration, Getter<std::uint32_t>(this, [field](H* h) { return (*h->m_active).*field; }),
            Setter<std::uint32_t>(this,
                                  [field](H* h, std::uint32_t value) -> EStatus {
                                      h->m_own.*field = value;
                                      return STATUS_SUCCESS;
                                  }),
            CConvert::GetAccelerationConverter(axis), limits.GetAccelerationLimits());
        command->SetUnits(acceleration_label);
        list.RegisterCommand(command);
    }

    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        536, "AXIS#.HOME.DIR", n, 1, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, [](H* h) { return h->m_own.direction; }),
        Setter<std::uint16_t>(this,
                              [](H* h, std::uint16_t value) -> EStatus {
                                  h->m_own.direction = value;
                                  h->DisarmMaxDistanceWindow();
                                  return STATUS_SUCCESS;
                              }),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 1)));
    position_keyword(537, "AXIS#.HOME.DIST", &SParameters::distance, 0, false);
    position_keyword(539, "AXIS#.HOME.MAXDIST", &SParameters::max_distance, 0, true);
    position_keyword(543, "AXIS#.HOME.PERRTHRESH", &SParameters::error_threshold, 536870912, true);
    list.RegisterCommand(new CReadOnlyCommand<bool>(
        548, "AXIS#.HOME.SWITCHSTATE", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        Getter<bool>(this, [](H* h) { return h->m_active->home_switch_input != 0; })));
}
