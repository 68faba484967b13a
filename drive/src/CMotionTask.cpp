#include "CMotionTask.h"

#include "AssertException.h"
#include "CActionCommand.h"
#include "CAxisCommandData.h"
#include "CCaptureChannel.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CInfoArrayCommand.h"
#include "CReadOnlyArrayCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayScaledCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CUnits.h"
#include "Log.h"
#include "NvParameterActivity.h"
#include "Utilities.h"
#include "ValueConversions.h"

namespace CW = MotionTaskControlWord;

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Setter;

// Bit 0 of "debug_inpos_flag": a pending start was taken over; bit 1: a task
// ended in position. One flag for the drive, as its diagnosis expects.
std::uint8_t debug_inpos_flag = 0;

// The type codes of the keyword view "AXIS#.MT.TYPE" 0..4.
constexpr std::uint8_t TYPE_CODES[] = {0, 1, 3, 5, 7};
// The transition codes of the keyword view "AXIS#.MT.TRANSITION" 0..3.
constexpr std::uint32_t TRANSITION_CODES[] = {0x000, 0x020, 0x200, 0x300};

constexpr std::uint32_t TRANSITION_WAIT = 0x020;
constexpr std::uint32_t TRANSITION_TRIGGER = 0x040;
constexpr std::uint32_t TRANSITION_WAIT_TRIGGER = 0x060;
constexpr std::uint32_t TRANSITION_WAIT_OR_TRIGGER = 0x0E0;
constexpr std::uint32_t TRANSITION_BLEND = 0x200;
constexpr std::uint32_t TRANSITION_BLEND_VELOCITY = 0x300;

constexpr std::uint32_t CYCLES_PER_MS = 4;

std::int64_t Abs64(std::int64_t value) { return value < 0 ? -value : value; }
std::int32_t Sign(std::int64_t value) { return value < 0 ? -1 : 1; }
// An acceleration of 0 would stop the switch-point divisions; it counts as 1.
std::uint32_t Rate(std::uint32_t rate) { return rate == 0 ? 1U : rate; }

}  // namespace

CMotionTask::CMotionTask(std::uint16_t axis, CTrajGenerator& generator) : m_generator(generator), m_axis(axis)
{
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        MotionTaskEntry& entry = m_tasks[i];
        entry.number = static_cast<std::uint8_t>(i);
        entry.acceleration = INITIAL_RATE;
        entry.deceleration = INITIAL_RATE;
    }
    const auto n = static_cast<std::uint8_t>(axis);
    using D = CDebugVariable;
    D::RegisterIndexed(DEBUG_CLASS, n, "curr_task_number", &m_current.number);
    D::RegisterIndexed(DEBUG_CLASS, n, "curr_target_position", &m_current.position);
    D::RegisterIndexed(DEBUG_CLASS, n, "curr_target_velocity", &m_current.velocity, D::TYPE_U32);
    D::RegisterIndexed(DEBUG_CLASS, n, "curr_control_word", &m_current.control);
    D::RegisterIndexed(DEBUG_CLASS, n, "motion_task_start", &m_motion_task_start);
    D::RegisterIndexed(DEBUG_CLASS, n, "traj_status", &m_status);
    D::RegisterIndexed(DEBUG_CLASS, n, "traj_gen_traj_status", &m_generator_state);
    D::RegisterIndexed(DEBUG_CLASS, n, "mt_active", &m_active);
    D::RegisterIndexed(DEBUG_CLASS, n, "trig_following_mt", &m_trigger_following);
    D::RegisterIndexed(DEBUG_CLASS, n, "stop_active", &m_stop_active);
    D::RegisterIndexed(DEBUG_CLASS, n, "debug_inpos_flag", &debug_inpos_flag);
}

void CMotionTask::SetCaptureChannels(CCaptureChannel* first, CCaptureChannel* second)
{
    m_capture_channels = {first, second};
}

CCaptureChannel* CMotionTask::Channel(std::uint8_t channel) const
{
    return channel == 1 || channel == 2 ? m_capture_channels[channel - 1U] : nullptr;
}

// ---- the table ----

void CMotionTask::ResetEntry(MotionTaskEntry& entry)
{
    (void)SetCaptureChannel(entry.number, 0);
    entry.position = 0;
    entry.velocity = 0;
    entry.control = 0;
    entry.acceleration = INITIAL_RATE;
    entry.deceleration = INITIAL_RATE;
    entry.next = NO_TASK;
    entry.wait_time = 0;
}

EStatus CMotionTask::ClearTask(std::uint8_t index)
{
    if (index >= TASK_COUNT) {
        return CmdStatus::AboveMaximum;
    }
    ResetEntry(m_tasks[index]);
    return STATUS_SUCCESS;
}

EStatus CMotionTask::ClearAllTasks()
{
    for (std::uint8_t i = 0; i <= USER_TASK_LAST; ++i) {
        ResetEntry(m_tasks[i]);
    }
    return STATUS_SUCCESS;
}

EStatus CMotionTask::SetCaptureChannel(std::uint8_t index, std::uint8_t channel)
{
    if (index >= TASK_COUNT || channel > 2) {
        return CmdStatus::InvalidData;
    }
    MotionTaskEntry& entry = m_tasks[index];
    if (channel == entry.capture) {
        return STATUS_SUCCESS;
    }
    if (channel == 0) {
        LetGoOfCapture(index);
        entry.capture = 0;
        return STATUS_SUCCESS;
    }
    CCaptureChannel* wanted = Channel(channel);
    if (wanted == nullptr) {
        return CmdStatus::InvalidData;
    }
    if (wanted->IsReserved()) {
        return CmdStatus::CaptureReserved;
    }
    (void)wanted->Reserve(m_axis);
    LetGoOfCapture(index);
    entry.capture = channel;
    m_capture_waiting[channel - 1U] = index;
    UpdateCaptureClaim(index);
    return STATUS_SUCCESS;
}

void CMotionTask::UpdateCaptureClaim(std::uint8_t index)
{
    VRX_ASSERT_AT(index < TASK_COUNT, SOURCE_PATH, __LINE__);
    const MotionTaskEntry& entry = m_tasks[index];
    CCaptureChannel* channel = Channel(entry.capture);
    if (channel == nullptr) {
        return;
    }
    std::uint8_t& holder = m_capture_waiting[entry.capture - 1U];
    // An empty task (velocity 0) cannot start, and the parameter file keeps
    // it as an empty task: it holds no claim.
    if ((entry.control & CW::TYPE_MASK) != 5 || IsTaskEmpty(index)) {
        LetGoOfCapture(index);
    } else if (holder != index && channel->Reserve(m_axis) == STATUS_SUCCESS) {
        // A channel another task or axis holds stays theirs.
        holder = index;
    }
}

void CMotionTask::LetGoOfCapture(std::uint8_t index)
{
    const std::uint8_t number = m_tasks[index].capture;
    CCaptureChannel* channel = Channel(number);
    if (channel == nullptr || m_capture_waiting[number - 1U] != index) {
        return;
    }
    channel->Release();
    m_capture_waiting[number - 1U] = NO_TASK;
    // Another registration task of the axis that names the channel takes the
    // claim over, so the channel stays claimed while one does, whichever
    // claimed it first (a parameter load gives it to the first in the table).
    for (std::uint8_t other = 0; other < TASK_COUNT; ++other) {
        const MotionTaskEntry& task = m_tasks[other];
        if (other != index && task.capture == number && (task.control & CW::TYPE_MASK) == 5 && !IsTaskEmpty(other) &&
            channel->Reserve(m_axis) == STATUS_SUCCESS) {
            m_capture_waiting[number - 1U] = other;
            return;
        }
    }
}

bool CMotionTask::IsTaskEmpty(std::uint16_t index) const
{
    return index < TASK_COUNT && m_tasks[index].velocity == 0;
}

std::int8_t CMotionTask::GetRunningTask() const
{
    return (m_status & STATUS_ACTIVE) != 0 ? static_cast<std::int8_t>(m_running_task) : -1;
}

bool CMotionTask::IsTaskRunning(std::uint16_t index) const
{
    return (m_status & STATUS_ACTIVE) != 0 && m_running_task == index;
}

// ---- control-word views ----

std::uint8_t CMotionTask::GetType(std::uint16_t index) const
{
    const std::uint32_t code = m_tasks[index].control & CW::TYPE_MASK;
    for (std::uint8_t view = 0; view < std::size(TYPE_CODES); ++view) {
        if (TYPE_CODES[view] == code) {
            return view;
        }
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_BAD_TYPE, static_cast<int>(code));
    return 0;
}

void CMotionTask::SetType(std::uint16_t index, std::uint8_t type)
{
    MotionTaskEntry& entry = m_tasks[index];
    entry.control &= ~CW::TYPE_MASK;
    if (type < std::size(TYPE_CODES)) {
        entry.control |= TYPE_CODES[type];
    }
    UpdateCaptureClaim(static_cast<std::uint8_t>(index));
}

std::uint8_t CMotionTask::GetTransition(std::uint16_t index) const
{
    const std::uint32_t code = m_tasks[index].control & CW::TRANSITION_MASK;
    for (std::uint8_t view = 0; view < std::size(TRANSITION_CODES); ++view) {
        if (TRANSITION_CODES[view] == code) {
            return view;
        }
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_BAD_TRANSITION, static_cast<int>(code));
    return 0;
}

void CMotionTask::SetTransition(std::uint16_t index, std::uint8_t transition)
{
    MotionTaskEntry& entry = m_tasks[index];
    entry.control &= ~CW::TRANSITION_MASK;
    if (transition < std::size(TRANSITION_CODES)) {
        entry.control |= TRANSITION_CODES[transition];
    }
}

std::uint8_t CMotionTask::GetControlBit(std::uint16_t index, std::uint32_t bit) const
{
    return (m_tasks[index].control & bit) != 0 ? 1 : 0;
}

void CMotionTask::SetControlBit(std::uint16_t index, std::uint32_t bit, std::uint8_t value)
{
    if (value == 1) {
        m_tasks[index].control |= bit;
    } else {
        m_tasks[index].control &= ~bit;
    }
}

std::int8_t CMotionTask::GetNext(std::uint16_t index) const
{
    const MotionTaskEntry& entry = m_tasks[index];
    return (entry.control & CW::NEXT_VALID) != 0 ? static_cast<std::int8_t>(entry.next) : -1;
}

void CMotionTask::SetNext(std::uint16_t index, std::int8_t next)
{
    MotionTaskEntry& entry = m_tasks[index];
    if (next < 0) {
        entry.next = NO_TASK;
        // A load restores the control word through its own keyword, the
        // next-valid bit with it: a word the drive took with that bit set but
        // no next task comes back as it was.
        if (NvParameters::IsNoLoadOrSaveRunning()) {
            entry.control &= ~CW::NEXT_VALID;
        }
    } else {
        entry.next = static_cast<std::uint8_t>(next);
        entry.control |= CW::NEXT_VALID;
    }
}

void CMotionTask::SetControlWord(std::uint16_t index, std::uint32_t word)
{
    m_tasks[index].control = word;
    UpdateCaptureClaim(static_cast<std::uint8_t>(index));
}

std::int32_t CMotionTask::GetVelocity(std::uint16_t index) const
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_tasks[index].velocity) >> 2);
}

void CMotionTask::SetVelocity(std::uint16_t index, std::int32_t velocity)
{
    m_tasks[index].velocity = static_cast<std::int32_t>(static_cast<std::uint32_t>(velocity) * 4U);
    UpdateCaptureClaim(static_cast<std::uint8_t>(index));
}

bool CMotionTask::IsFieldbusTaskRepeating() const
{
    const MotionTaskEntry& entry = m_tasks[FieldbusTaskNumber];
    return (entry.control & CW::NEXT_VALID) != 0 && entry.next == FieldbusTaskNumber;
}

void CMotionTask::SetFieldbusTaskRepeating(bool repeat)
{
    MotionTaskEntry& entry = m_tasks[FieldbusTaskNumber];
    if (repeat) {
        entry.next = FieldbusTaskNumber;
        entry.control |= CW::NEXT_VALID;
    } else {
        entry.next = NO_TASK;
        entry.control &= ~CW::NEXT_VALID;
    }
}

// ---- execution ----

EStatus CMotionTask::CheckTask(const MotionTaskEntry& entry) const
{
    if (entry.number >= TASK_COUNT) {
        return CmdStatus::AboveMaximum;
    }
    if (entry.velocity == 0) {
        return CmdStatus::InvalidMotionTaskVelocity;
    }
    if ((entry.control & CW::RESERVED_MASK) != 0) {
        return CmdStatus::InvalidMotionTaskParameter;
    }
    if ((entry.control & 0x5U) == 0x5U && entry.capture != 0) {
        const CCaptureChannel* channel = Channel(entry.capture);
        if (channel == nullptr || !channel->IsEnabled()) {
            return CmdStatus::InvalidMotionTaskParameter;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CMotionTask::StartTask(std::uint8_t number)
{
    EStatus result = 4;
    if (number < TASK_COUNT) {
        const MotionTaskEntry& entry = m_tasks[number];
        result = CheckTask(entry);
        if (result == STATUS_SUCCESS) {
            if ((m_current.control & CW::DISALLOW_INTERRUPT) != 0 && (m_status & STATUS_ACTIVE) != 0) {
                return STATUS_SUCCESS;
            }
            if ((entry.control & CW::NON_ZERO_START_VELOCITY) != 0 && (m_status & STATUS_ACTIVE) == 0) {
                return STATUS_SUCCESS;
            }
            const std::uint8_t capture = m_current.capture;
            m_current = entry;
            m_current.capture = capture;
            if ((entry.control & CW::VELOCITY_SOURCE) != 0) {
                m_current.velocity = m_external_velocity;
            }
            result = SetupMove();
            if (result == STATUS_SUCCESS) {
                m_pending_start = number;
                return STATUS_SUCCESS;
            }
        }
    }
    m_status |= STATUS_START_FAILED;
    m_task_error |= ERROR_ACTIVATION_FAILED;
    return result;
}

std::int64_t CMotionTask::RelativeTarget(std::int64_t base)
{
    if (m_resume != 0) {
        m_resume = 0;
        return m_generator.StoredMove().target;
    }
    return m_current.position + base;
}

EStatus CMotionTask::SetupMove()
{
    EStatus result = STATUS_SUCCESS;
    std::int64_t target = 0;
    switch (m_current.control & CW::TYPE_MASK) {
    case 0:
        if (m_modulo != 0) {
            if (!ComputeModuloTarget(m_current.position, m_generator.GetPositionCommand(), target)) {
                target = 0;
                m_task_error |= ERROR_MODULO_RANGE;
                result = CmdStatus::OutOfModulo;
            }
        } else {
            target = m_current.position;
        }
        if (m_check_limits != 0 && IsOutsideSoftwareLimits(target)) {
            m_task_error |= ERROR_SOFTWARE_LIMITS;
            result = CmdStatus::BeyondLimits;
        }
        break;
    case 1:
        if (m_resume == 0 && m_relative_to_previous != 0) {
            m_relative_to_previous = 0;
            target = m_current.position + m_previous_target;
        } else {
            target = RelativeTarget(m_generator.GetPositionCommand());
        }
        break;
    case 3: target = RelativeTarget(m_previous_target); break;
    case 5: target = RelativeTarget(m_captured_position); break;
    case 7: target = RelativeTarget(m_reference_position); break;
    default:
        m_task_error |= ERROR_INVALID_CONTROL;
        result = 1;
        break;
    }
    m_task_target = target;

    m_current.control = AdjustTransition(m_current.control);
    std::uint32_t blend = 0;
    switch (m_current.control & CW::TRANSITION_MASK) {
    case 0x000:
    case TRANSITION_WAIT:
    case TRANSITION_TRIGGER:
    case TRANSITION_WAIT_TRIGGER:
    case TRANSITION_WAIT_OR_TRIGGER: break;
    case TRANSITION_BLEND:
    case TRANSITION_BLEND_VELOCITY: blend = CTrajGenerator::BLEND_BIT; break;
    default:
        m_task_error |= ERROR_INVALID_CONTROL;
        result = 1;
        break;
    }
    if ((m_current.control & CW::RESERVED_MASK) != 0) {
        m_task_error |= ERROR_INVALID_CONTROL;
        return CmdStatus::UnknownFault;
    }
    if (result != STATUS_SUCCESS) {
        return result;
    }
    const std::int32_t velocity =
        (m_current.control & CW::VELOCITY_SOURCE) != 0 ? m_external_velocity : m_current.velocity;
    m_move = MoveCommand{target, static_cast<std::uint32_t>(velocity), blend, m_current.acceleration,
                         m_current.deceleration};
    return m_generator.Start(m_move) ? CmdStatus::UnknownFault : STATUS_SUCCESS;
}

bool CMotionTask::ComputeModuloTarget(std::int64_t p, std::int64_t c, std::int64_t& target) const
{
    target = 0;
    if (p < m_modulo_min || p >= m_modulo_max) {
        return false;
    }
    const std::int64_t range = m_modulo_max - m_modulo_min;
    std::int64_t turns = (c - m_modulo_min) / range;
    if (c < m_modulo_min && (c - m_modulo_min) % range != 0) {
        --turns;
    }
    const std::int64_t candidate = p + turns * range;
    const std::int64_t d = candidate - c;
    switch (m_modulo_mode) {
    case 1: target = d >= 0 ? candidate : candidate + range; break;
    case 2: target = d <= 0 ? candidate : candidate - range; break;
    case 3:
        if (Abs64(d) <= Abs64(range) / 2) {
            target = candidate;
        } else {
            target = d >= 0 ? candidate - range : candidate + range;
        }
        break;
    default: target = candidate; break;
    }
    return true;
}

bool CMotionTask::IsOutsideSoftwareLimits(std::int64_t position) const
{
    return position <= m_limit_min || position >= m_limit_max;
}

std::uint32_t CMotionTask::AdjustTransition(std::uint32_t word)
{
    if ((word & CW::BLEND_BITS) == 0 || m_current.next >= TASK_COUNT) {
        return word;
    }
    const std::int32_t s1 = Sign(m_task_target - m_previous_target);
    const MotionTaskEntry& next = m_tasks[m_current.next];
    std::int64_t t = next.position;
    switch (next.control & CW::TYPE_MASK) {
    case 0:
        if (m_modulo != 0) {
            std::int64_t placed = 0;
            if (ComputeModuloTarget(next.position, m_task_target, placed)) {
                t = placed;
            }
        }
        break;
    case 1:
    case 3:
    case 7: t = next.position + m_task_target; break;
    case 5: t = next.position + m_captured_position; break;
    default: break;
    }
    const std::int32_t s2 = Sign(t - m_task_target);
    if (s1 != s2) {
        // The following target lies behind: stop at this target first.
        word = (word & ~CW::BLEND_BITS) | TRANSITION_WAIT;
        m_current.wait_time = 0;
    }
    return word;
}

EStatus CMotionTask::ContinueTask()
{
    m_resume = 1;
    return StartTask(m_running_task);
}

bool CMotionTask::StopTask()
{
    m_previous_target = m_task_target;
    m_status &= ~(STATUS_ACTIVE | STATUS_FINAL | STATUS_AT_VELOCITY);
    m_stop_active = 1;
    m_pending_start = NO_TASK;
    m_active = 0;
    return m_generator.Stop();
}

EStatus CMotionTask::SetFieldbusControlWord(std::uint32_t word)
{
    m_current.next = FieldbusTaskNumber;
    m_pending_fieldbus_word = AdjustTransition(word);
    m_pending_fieldbus = 1;
    return STATUS_SUCCESS;
}

bool CMotionTask::SwitchPointReached(std::int32_t velocity)
{
    const std::int64_t v = velocity;
    const std::int64_t position = m_position_command;
    switch (m_current.control & CW::TRANSITION_MASK) {
    case TRANSITION_BLEND_VELOCITY: {
        if (m_current.next >= TASK_COUNT) {
            return false;
        }
        const MotionTaskEntry& next = m_tasks[m_current.next];
        std::int64_t vn = next.velocity;
        const std::uint32_t type = next.control & CW::TYPE_MASK;
        if ((type == 0 && next.position <= m_task_target) || (type != 0 && next.position < 0)) {
            vn = -vn;
        }
        const std::uint64_t an = Rate(next.acceleration);
        if ((v > 0 && vn < 0) || (v < 0 && vn >= 0)) {
            const std::int64_t s1 = (static_cast<std::int64_t>(static_cast<std::uint64_t>(Abs64(v)) / an) * v) >> 1;
            const std::int64_t s2 = (static_cast<std::int64_t>(static_cast<std::uint64_t>(Abs64(vn)) / an) * vn) >> 1;
            return Abs64(position) >= Abs64(m_task_target - s1 - s2);
        }
        const auto t = static_cast<std::int64_t>(static_cast<std::uint64_t>(Abs64(vn - v)) / an);
        const std::int64_t s = (((vn - v) * t) >> 1) + v * t;
        const std::int64_t d = m_task_target - position;
        return (v > 0 && d <= s) || (v < 0 && d >= s);
    }
    case TRANSITION_BLEND:
        return (v > 0 && position >= m_task_target) || (v < 0 && position <= m_task_target);
    default: return false;
    }
}

bool CMotionTask::StartConditionMet()
{
    const std::uint32_t wait_end = CYCLES_PER_MS * m_current.wait_time - 1U;
    const bool triggered = m_motion_task_start != 0;
    switch (m_current.control & CW::TRANSITION_MASK) {
    case 0x000:
    case TRANSITION_BLEND:
    case TRANSITION_BLEND_VELOCITY: return true;
    case TRANSITION_TRIGGER: return triggered;
    case TRANSITION_WAIT_OR_TRIGGER:
        if (m_current.wait_time == 0 || triggered) {
            return true;
        }
        [[fallthrough]];
    case TRANSITION_WAIT:
        if (m_current.wait_time == 0 || m_wait_counter == wait_end) {
            return true;
        }
        ++m_wait_counter;
        return false;
    case TRANSITION_WAIT_TRIGGER:
        if (m_current.wait_time == 0 || m_wait_counter == wait_end) {
            return triggered;
        }
        ++m_wait_counter;
        return false;
    default: return false;
    }
}

void CMotionTask::StartFollowingTask()
{
    m_trigger_following = 0;
    m_fieldbus_start = 1;
    if (StartTask(m_current.next) != STATUS_SUCCESS) {
        (void)m_generator.Halt();
        m_status |= STATUS_START_FAILED;
        m_task_error |= ERROR_FOLLOWING_FAILED;
        m_active = 0;
        m_stop_active = 1;
        return;
    }
    m_status &= ~STATUS_TARGET_PASSED;
    m_active = 1;
    m_start_next = 0;
    m_wait_counter = 0;
    if ((m_current.control & CW::VELOCITY_SOURCE) != 0) {
        m_current.velocity = m_external_velocity;
    }
}

void CMotionTask::UpdateCycle(std::int32_t& velocity, std::int64_t& position, std::uint32_t& status)
{
    debug_inpos_flag = 0;
    if (m_pending_start != NO_TASK) {
        if (m_generator.CanStart()) {
            m_status |= STATUS_START_FAILED;
            m_task_error |= ERROR_ACTIVATION_PENDING;
        } else {
            m_active = 1;
            m_wait_counter = 0;
            m_running_task = m_pending_start;
            m_stop_active = 0;
            m_trigger_following = 0;
            m_status = 0;
        }
        m_pending_start = NO_TASK;
        debug_inpos_flag |= 1;
    }
    if (m_pending_fieldbus != 0) {
        m_pending_fieldbus = 0;
        m_current.control = m_pending_fieldbus_word;
        const std::uint32_t transition = m_pending_fieldbus_word & CW::TRANSITION_MASK;
        if (transition == TRANSITION_BLEND || transition == TRANSITION_BLEND_VELOCITY) {
            m_generator.BlendFlags() = m_pending_fieldbus_word | CTrajGenerator::BLEND_BIT;
            m_generator.StoredMove().blend = m_pending_fieldbus_word | CTrajGenerator::BLEND_BIT;
        }
    }
    m_generator.SetFeedRate(m_feed_rate);
    if (m_enable_reset != 0) {
        m_status &= ~(STATUS_START_FAILED | STATUS_TARGET_PASSED);
        m_enable_reset = 0;
    }
    (void)m_generator.Step(m_velocity_command, m_position_command, m_generator_state);
    m_status = m_generator.ExceptionFlag() != 0 ? (m_status | STATUS_EXCEPTION) : (m_status & ~STATUS_EXCEPTION);

    const std::uint32_t state = m_generator_state;
    if (state != CTrajGenerator::STATE_IDLE) {
        if (m_stop_active != 0) {
            m_previous_target = m_task_target;
            if ((state & 1U) == 0) {
                m_status &= ~STATUS_ACTIVE;
            } else if ((m_velocity_command > 0 && m_position_command > m_task_target) ||
                       (m_velocity_command < 0 && m_position_command < m_task_target)) {
                m_task_error |= ERROR_TARGET_CROSSED;
                m_status |= STATUS_TARGET_PASSED;
            }
        }
        if (state == CTrajGenerator::STATE_AT_VELOCITY) {
            m_status |= STATUS_AT_VELOCITY;
        } else {
            m_status &= ~STATUS_AT_VELOCITY;
            if (state == CTrajGenerator::STATE_FINISHED && m_trigger_following == 0) {
                m_status = (m_status & ~(STATUS_ACTIVE | STATUS_FINAL | STATUS_AT_VELOCITY)) | STATUS_IN_POSITION;
                debug_inpos_flag |= 2;
                m_active = 0;
            }
        }
    } else {
        m_active = 0;
        if (m_trigger_following == 0 || m_stop_active != 0) {
            m_status &= ~STATUS_ACTIVE;
        }
    }

    if (m_active != 0) {
        m_status |= STATUS_ACTIVE;
        const std::uint32_t transition = m_current.control & CW::TRANSITION_MASK;
        if (transition == TRANSITION_BLEND_VELOCITY || transition == TRANSITION_BLEND) {
            if (SwitchPointReached(m_velocity_command)) {
                m_status |= STATUS_ACTIVE | STATUS_FINAL;
                m_previous_target = m_task_target;
                m_active = 0;
                m_trigger_following = 1;
                if (transition == TRANSITION_BLEND_VELOCITY) {
                    m_relative_to_previous = 1;
                }
            }
        } else if (state == CTrajGenerator::STATE_DECELERATING) {
            m_status |= STATUS_ACTIVE | STATUS_FINAL;
        } else if (state == CTrajGenerator::STATE_REACHED) {
            m_active = 0;
            m_trigger_following = 1;
            m_previous_target = m_task_target;
        }
    }

    if (m_trigger_following != 0 && m_stop_active == 0) {
        if ((m_current.control & CW::NEXT_VALID) == 0) {
            m_trigger_following = 0;
        } else {
            m_start_next = StartConditionMet() ? 1 : 0;
            if (m_start_next != 0) {
                StartFollowingTask();
            }
        }
    }
    velocity = m_velocity_command;
    position = m_position_command;
    status = m_status;
}

// ---- listing ----

namespace {

// The value of a scaled keyword's element in thousandths, with its unit text.
EStatus AppendScaled(CCommand* command, std::uint16_t index, bool is_signed, CCharBuf& output)
{
    std::uint64_t value = 0;
    const EStatus status = command != nullptr ? command->GetValue(value, index) : EStatus{1};
    if (status != STATUS_SUCCESS) {
        return status;
    }
    output << (is_signed ? FixedPoint3ToString(static_cast<std::int64_t>(value)) : UFixedPoint3ToString(value));
    output << command->GetElementLabel(index);
    return STATUS_SUCCESS;
}

}  // namespace

EStatus CMotionTask::PrintTaskLine(std::uint16_t index, CCharBuf& output)
{
    if (index >= TASK_COUNT) {
        return CmdStatus::InvalidIndex;
    }
    const MotionTaskEntry& entry = m_tasks[index];
    if (entry.velocity <= 3) {
        return STATUS_SUCCESS;
    }
    output.Printf("[%u]   ", static_cast<unsigned>(entry.number));
    EStatus status = AppendScaled(m_p_command, index, true, output);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    output << "   ";
    if ((status = AppendScaled(m_v_command, index, true, output)) != STATUS_SUCCESS) {
        return status;
    }
    output.Printf("   %u   ", static_cast<unsigned>(entry.control));
    if ((status = AppendScaled(m_acc_command, index, false, output)) != STATUS_SUCCESS) {
        return status;
    }
    output << "   ";
    if ((status = AppendScaled(m_dec_command, index, false, output)) != STATUS_SUCCESS) {
        return status;
    }
    output.Printf("   %d   %u [ms]", static_cast<int>(static_cast<std::int8_t>(entry.next)),
                  static_cast<unsigned>(entry.wait_time));
    return STATUS_SUCCESS;
}

// ---- keywords ----

namespace {


constexpr std::uint32_t MOTION_TASK_HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
constexpr std::uint32_t MOTION_TASK_HIGH_ROLE_REQUIRED = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr std::uint16_t FIRST = 0;
constexpr std::uint16_t LAST = CMotionTask::USER_TASK_LAST;
constexpr const char* MOTION_TASK_UNITS_MS = " [ms]";
constexpr const char* MOTION_TASK_UNITS_PERCENT = " [%]";

template <typename T>
std::shared_ptr<CGetCommandData> ElementGetter(CMotionTask* tasks, std::function<T(CMotionTask*, std::uint16_t)> function)
{
    return std::make_shared<CGetCmdArrayDataReturnType<CMotionTask, T>>(tasks, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCommandData> ElementSetter(CMotionTask* tasks, std::function<void(CMotionTask*, std::uint16_t, T)> function)
{
    return std::make_shared<CSetCmdArrayDataReturnVoid<CMotionTask, T>>(tasks, std::move(function));
}

// "AXIS#.MT.LIST": without an element the lines of every task, each task
// that printed something followed by CR LF.
class CTaskListCommand : public CInfoArrayCommand<CMotionTask>
{
public:
    CTaskListCommand(std::uint16_t instance, CMotionTask* tasks)
        : CInfoArrayCommand<CMotionTask>(639, "AXIS#.MT.LIST", instance, tasks,
                               [](CMotionTask* m, std::uint16_t i, CCharBuf* out) { return m->PrintTaskLine(i, *out); }, FIRST,
                               LAST),
          m_tasks(tasks)
    {
    }

    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation != CmdOperation::ArrayData) {
            return CInfoArrayCommand<CMotionTask>::Execute(request);
        }
        if (request.output == nullptr) {
            return CmdStatus::UnknownFault;
        }
        for (std::uint16_t index = FIRST; index <= LAST; ++index) {
            const std::uint32_t before = request.output->GetLength();
            const EStatus status = m_tasks->PrintTaskLine(index, *request.output);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            if (request.output->GetLength() != before) {
                *request.output << "\r\n";
            }
        }
        return STATUS_SUCCESS;
    }

private:
    CMotionTask* m_tasks;
};

}  // namespace

void CMotionTask::RegisterTaskKeywords(CCommandList& list, CAxisCommandData& data)
{
    const std::uint16_t n = m_axis;
    const CId axis(n);
    CAxisLimits& limits = data.GetLimits();
    CUnits& units = data.GetUnits();
    const auto empty = [this](std::uint16_t index) { return IsTaskEmpty(index); };
    const auto add = [&list, &empty](CCommand* command) {
        command->SetElementConditionFunction(empty);
        list.RegisterCommand(command);
        return command;
    };

    for (const bool deceleration : {false, true}) {
        auto* command = new CReadWriteArrayScaledCommand<std::uint64_t, std::uint32_t>(
            deceleration ? 628 : 621, deceleration ? "AXIS#.MT.DEC" : "AXIS#.MT.ACC", n, INITIAL_RATE, FIRST, LAST,
            ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Acceleration,
            deceleration ? ElementGetter<std::uint32_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->m_tasks[i].deceleration; })
                         : ElementGetter<std::uint32_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->m_tasks[i].acceleration; }),
            deceleration ? ElementSetter<std::uint32_t>(this, [](CMotionTask* m, std::uint16_t i, std::uint32_t v) { m->m_tasks[i].deceleration = v; })
                         : ElementSetter<std::uint32_t>(this, [](CMotionTask* m, std::uint16_t i, std::uint32_t v) { m->m_tasks[i].acceleration = v; }),
            limits.GetAccelerationLimits(), nullptr, CConvert::GetAccelerationConverter(axis));
        command->SetElementLabels(units.GetLabel(CUnits::LABEL_ACCELERATION));
        (deceleration ? m_dec_command : m_acc_command) = add(command);
        if (!deceleration) {
            add(new CReadWriteArrayCommand<std::uint32_t>(
                622, "AXIS#.MT.CNTL", n, 0, FIRST, LAST, ATT_NV, 0, FieldbusDataType::Integer,
                ElementGetter<std::uint32_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->m_tasks[i].control; }),
                ElementSetter<std::uint32_t>(this, [](CMotionTask* m, std::uint16_t i, std::uint32_t v) { m->SetControlWord(i, v); }),
                Limits<std::uint32_t>(0, 0xFFFFFFFFU)));
            add(new CReadWriteArrayCommand<std::uint8_t>(
                623, "AXIS#.MT.TYPE", n, 0, FIRST, LAST, 0, 0, FieldbusDataType::Integer,
                ElementGetter<std::uint8_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->GetType(i); }),
                ElementSetter<std::uint8_t>(this, [](CMotionTask* m, std::uint16_t i, std::uint8_t v) { m->SetType(i, v); }),
                Limits<std::uint8_t>(0, 4)));
            add(new CReadWriteArrayCommand<std::uint8_t>(
                624, "AXIS#.MT.TRANSITION", n, 0, FIRST, LAST, 0, 0, FieldbusDataType::Integer,
                ElementGetter<std::uint8_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->GetTransition(i); }),
                ElementSetter<std::uint8_t>(this, [](CMotionTask* m, std::uint16_t i, std::uint8_t v) { m->SetTransition(i, v); }),
                Limits<std::uint8_t>(0, 3)));
            struct SBit
            {
                std::uint16_t id;
                const char* name;
                std::uint32_t bit;
                std::uint64_t flags;
            };
            const SBit bits[] = {{625, "AXIS#.MT.DISALLOWINTERRUPT", CW::DISALLOW_INTERRUPT, 0},
                                 {626, "AXIS#.MT.DISALLOWZEROSTARTVEL", CW::NON_ZERO_START_VELOCITY, 0},
                                 {627, "AXIS#.MT.VELOCITYSOURCE", CW::VELOCITY_SOURCE, ATT_HIDDEN}};
            for (const SBit& b : bits) {
                const std::uint32_t bit = b.bit;
                add(new CReadWriteArrayCommand<std::uint8_t>(
                    b.id, b.name, n, 0, FIRST, LAST, b.flags, 0, FieldbusDataType::Integer,
                    ElementGetter<std::uint8_t>(this, [bit](CMotionTask* m, std::uint16_t i) { return m->GetControlBit(i, bit); }),
                    ElementSetter<std::uint8_t>(this, [bit](CMotionTask* m, std::uint16_t i, std::uint8_t v) { m->SetControlBit(i, bit, v); }),
                    Limits<std::uint8_t>(0, 1)));
            }
        }
    }

    auto* feed_rate = new CReadWriteScaledCommand<std::uint32_t, std::uint16_t>(
        629, "AXIS#.MT.FEEDRATE", n, 0xFFFF, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real,
        std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_feed_rate),
        std::make_shared<CSetCmdDataDirect<std::uint16_t>>(&m_feed_rate),
        std::make_shared<CConvertCommandDataReturnsValue<std::uint32_t, std::uint16_t>>(&FeedRateToInternal, &FeedRateToUser),
        Limits<std::uint16_t>(0, 0xFFFF));
    feed_rate->SetUnits(MOTION_TASK_UNITS_PERCENT);
    list.RegisterCommand(feed_rate);

    add(new CReadWriteArrayCommand<std::int8_t>(
        630, "AXIS#.MT.MTNEXT", n, -1, FIRST, LAST, ATT_NV, 0, FieldbusDataType::Integer,
        ElementGetter<std::int8_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->GetNext(i); }),
        ElementSetter<std::int8_t>(this, [](CMotionTask* m, std::uint16_t i, std::int8_t v) { m->SetNext(i, v); }),
        Limits<std::int8_t>(-1, USER_TASK_LAST)));

    auto* position = new CReadWriteArrayScaledCommand<std::int64_t, std::int64_t>(
        631, "AXIS#.MT.P", n, 0, FIRST, LAST, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Position,
        ElementGetter<std::int64_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->m_tasks[i].position; }),
        ElementSetter<std::int64_t>(this, [](CMotionTask* m, std::uint16_t i, std::int64_t v) { m->m_tasks[i].position = v; }),
        limits.GetPositionLimits(), nullptr, CConvert::GetPositionConverter(axis));
    position->SetElementLabels(units.GetLabel(CUnits::LABEL_POSITION));
    m_p_command = add(position);

    auto* wait = new CReadWriteArrayCommand<std::uint16_t>(
        632, "AXIS#.MT.TNEXT", n, 0, FIRST, LAST, ATT_NV, 0, FieldbusDataType::Integer,
        ElementGetter<std::uint16_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->m_tasks[i].wait_time; }),
        ElementSetter<std::uint16_t>(this, [](CMotionTask* m, std::uint16_t i, std::uint16_t v) { m->m_tasks[i].wait_time = v; }),
        Limits<std::uint16_t>(0, 0xFFFF));
    wait->SetElementLabels(MOTION_TASK_UNITS_MS);
    add(wait);

    auto* velocity = new CReadWriteArrayScaledCommand<std::int64_t, std::int32_t>(
        633, "AXIS#.MT.V", n, 0, FIRST, LAST, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        ElementGetter<std::int32_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->GetVelocity(i); }),
        ElementSetter<std::int32_t>(this, [](CMotionTask* m, std::uint16_t i, std::int32_t v) { m->SetVelocity(i, v); }),
        limits.GetNonNegativeVelocityLimits(), nullptr, CConvert::GetVelocityConverter(axis));
    velocity->SetElementLabels(units.GetLabel(CUnits::LABEL_VELOCITY));
    m_v_command = add(velocity);

    add(new CActionArrayCommand(634, "AXIS#.MT.CLEAR", n, FIRST, LAST, 0,
                                std::make_shared<CArrayActionCommandData<CMotionTask>>(
                                    this, [](CMotionTask* m, std::uint16_t i) { return m->ClearTask(static_cast<std::uint8_t>(i)); })));
    list.RegisterCommand(new CActionCommand(
        635, "AXIS#.MT.CLEARALL", n, 0, std::make_shared<CSimpleActionCommandData<CMotionTask>>(this, [](CMotionTask* m) { return m->ClearAllTasks(); })));
    list.RegisterCommand(new CActionCommand(
        636, "AXIS#.MT.CONTINUE", n, 0, std::make_shared<CSimpleActionCommandData<CMotionTask>>(this, [](CMotionTask* m) { return m->ContinueTask(); })));
    add(new CTaskListCommand(n, this));
    add(new CReadOnlyArrayCommand<bool>(
        640, "AXIS#.MT.RUNNING", n, FIRST, LAST, 0, MOTION_TASK_HIGH_NOLIST, FieldbusDataType::Integer,
        ElementGetter<bool>(this, [](CMotionTask* m, std::uint16_t i) { return m->IsTaskRunning(i); })));
    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        641, "AXIS#.MT.ACTIONSELECTED", n, 0, 0, 0, FieldbusDataType::Integer, std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_action_selected)));
    list.RegisterCommand(new CReadOnlyCommand<std::int8_t>(
        642, "AXIS#.MT.RUNNINGTASK", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        Getter<std::int8_t>(this, [](CMotionTask* m) { return m->GetRunningTask(); })));
    add(new CReadWriteArrayCommand<std::uint8_t>(
        643, "AXIS#.MT.CAP", n, 0, FIRST, LAST, ATT_NV, 0, FieldbusDataType::Integer,
        ElementGetter<std::uint8_t>(this, [](CMotionTask* m, std::uint16_t i) { return m->m_tasks[i].capture; }),
        std::make_shared<CSetCmdArrayDataReturnEStatus<CMotionTask, std::uint8_t>>(
            this, [](CMotionTask* m, std::uint16_t i, std::uint8_t v) { return m->SetCaptureChannel(static_cast<std::uint8_t>(i), v); }),
        Limits<std::uint8_t>(0, 2)));
    add(new CReadOnlyArrayCommand<bool>(
        644, nullptr, n, FIRST, LAST, 0, MOTION_TASK_HIGH_NOLIST, FieldbusDataType::Integer,
        ElementGetter<bool>(this, [](CMotionTask* m, std::uint16_t i) {
            return i == m->m_running_task ? m->m_action_selected_running != 0 : false;
        })));
    list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
        645, nullptr, n, 0, 0, 0, FieldbusDataType::Integer, true,
        Getter<std::uint32_t>(this, [](CMotionTask* m) { return m->m_current.control; }),
        Setter<std::uint32_t>(this, [](CMotionTask* m, std::uint32_t w) { return m->SetFieldbusControlWord(w); }),
        Limits<std::uint32_t>(0, 0xFFFFFFFFU)));
    list.RegisterCommand(new CReadWriteCommand<bool>(
        646, nullptr, n, false, 0, 0, FieldbusDataType::Integer, true, Getter<bool>(this, [](CMotionTask* m) { return m->m_fieldbus_start != 0; }),
        Setter<bool>(this, [](CMotionTask* m, bool v) {
            m->m_fieldbus_start = v ? 1 : 0;
            return EStatus{STATUS_SUCCESS};
        }),
        Limits<bool>(false, true)));
}

void CMotionTask::RegisterCommands(CCommandList& list, CAxisCommandData& data) { RegisterTaskKeywords(list, data); }

void CMotionTask::RegisterFieldbusCommands(CCommandList& list, CAxisCommandData& data)
{
    const std::uint16_t n = m_axis;
    const CId axis(n);
    CAxisLimits& limits = data.GetLimits();
    CUnits& units = data.GetUnits();
    MotionTaskEntry* task = &m_tasks[FieldbusTaskNumber];

    auto* position = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
        663, "AXIS#.FBUS.P", n, 0, ATT_NV | ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Position,
        Getter<std::int64_t>(this, [](CMotionTask* m) { return m->m_tasks[FieldbusTaskNumber].position; }),
        std::make_shared<CSetCmdDataDirect<std::int64_t>>(&task->position), CConvert::GetPositionConverter(axis),
        limits.GetPositionLimits());
    position->SetUnits(units.GetLabel(CUnits::LABEL_POSITION));
    list.RegisterCommand(position);

    auto* velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        664, "AXIS#.FBUS.V", n, 0, ATT_NV | ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Getter<std::int32_t>(this, [](CMotionTask* m) { return m->GetVelocity(FieldbusTaskNumber); }),
        Setter<std::int32_t>(this, [](CMotionTask* m, std::int32_t v) {
            m->SetVelocity(FieldbusTaskNumber, v);
            return EStatus{STATUS_SUCCESS};
        }),
        CConvert::GetVelocityConverter(axis), limits.GetNonNegativeVelocityLimits());
    velocity->SetUnits(units.GetLabel(CUnits::LABEL_VELOCITY));
    list.RegisterCommand(velocity);

    for (const bool deceleration : {false, true}) {
        std::uint32_t* rate = deceleration ? &task->deceleration : &task->acceleration;
        auto* command = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
            deceleration ? 666 : 665, deceleration ? "AXIS#.FBUS.DEC" : "AXIS#.FBUS.ACC", n, INITIAL_RATE,
            ATT_NV | ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Acceleration,
            Getter<std::uint32_t>(this, [rate](CMotionTask*) { return *rate; }),
            std::make_shared<CSetCmdDataDirect<std::uint32_t>>(rate), CConvert::GetAccelerationConverter(axis),
            limits.GetAccelerationLimits());
        command->SetUnits(units.GetLabel(CUnits::LABEL_ACCELERATION));
        list.RegisterCommand(command);
    }

    list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
        667, "AXIS#.FBUS.CNTL", n, 0, 0, MOTION_TASK_HIGH_ROLE_REQUIRED, FieldbusDataType::Integer, true,
        Getter<std::uint32_t>(this, [](CMotionTask* m) { return m->m_tasks[FieldbusTaskNumber].control; }),
        Setter<std::uint32_t>(this, [](CMotionTask* m, std::uint32_t w) {
            m->SetControlWord(FieldbusTaskNumber, w);
            return EStatus{STATUS_SUCCESS};
        }),
        Limits<std::uint32_t>(0, 0xFFFFFFFFU)));
    list.RegisterCommand(new CReadWriteCommand<bool>(
        668, nullptr, n, false, ATT_NV, MOTION_TASK_HIGH_ROLE_REQUIRED, FieldbusDataType::Integer, true,
        Getter<bool>(this, [](CMotionTask* m) { return m->IsFieldbusTaskRepeating(); }),
        Setter<bool>(this, [](CMotionTask* m, bool v) {
            m->SetFieldbusTaskRepeating(v);
            return EStatus{STATUS_SUCCESS};
        }),
        Limits<bool>(false, true)));
}
