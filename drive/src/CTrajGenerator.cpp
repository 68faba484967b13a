#include "CTrajGenerator.h"

#include "CDebugVariable.h"

namespace {

std::int64_t TrajGeneratorAbs64(std::int64_t value) { return value < 0 ? -value : value; }

// A rate of 0 would stop every division of the profile; it counts as 1.
std::uint64_t TrajGeneratorRate(std::uint32_t rate) { return rate == 0 ? 1U : rate; }

// Steps needed to change the velocity by `delta` at `rate` per step, at least 1.
std::int64_t Steps(std::int64_t delta, std::uint32_t rate)
{
    const auto steps = static_cast<std::int64_t>(static_cast<std::uint64_t>(TrajGeneratorAbs64(delta)) / TrajGeneratorRate(rate));
    return steps < 1 ? 1 : steps;
}

bool OppositeSigns(std::int64_t a, std::int64_t b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

}  // namespace

CTrajGenerator::CTrajGenerator(std::uint16_t axis) : m_axis(axis)
{
    const auto n = static_cast<std::uint8_t>(axis);
    CDebugVariable::RegisterIndexed(DEBUG_CLASS, n, "m_traj_position_cmd", &m_position_command);
    CDebugVariable::RegisterIndexed(DEBUG_CLASS, n, "m_mt_exception_case", &m_exception_case);
}

CTrajGenerator::~CTrajGenerator() = default;

bool CTrajGenerator::Start(MoveCommand move)
{
    m_stored = move;
    m_move = &m_stored;
    m_new_move = 1;
    return false;
}

void CTrajGenerator::SetFeedRate(std::uint16_t rate) { m_feed_rate = rate; }

void CTrajGenerator::SetPosition(std::int64_t position) { m_position_command = position; }

bool CTrajGenerator::CanStart()
{
    if (m_new_move != 0) {
        m_start = 1;
        return false;
    }
    return true;
}

bool CTrajGenerator::Stop()
{
    if (m_mode != MODE_RUNNING && m_mode != MODE_STOPPING) {
        return true;
    }
    m_velocity = 0;
    m_state = STATE_IDLE;
    m_mode = MODE_IDLE;
    return false;
}

bool CTrajGenerator::Halt()
{
    if (m_mode == MODE_IDLE || m_mode == MODE_STOPPING || m_mode == MODE_FINISHED) {
        m_start = 0;
        return true;
    }
    const std::int64_t brake_point = m_target - m_brake;
    const bool braking = (m_position_command >= brake_point && m_target_velocity >= 0) ||
                         (m_position_command <= brake_point && m_target_velocity <= 0);
    if (braking && (m_blend & BLEND_BIT) == 0) {
        // Already on the ramp to the target: the move ends there.
        return false;
    }
    m_mode = MODE_STOPPING;
    m_start = 0;
    return false;
}

std::int32_t CTrajGenerator::TakeStoredMove(std::int64_t& distance, std::int32_t& direction)
{
    m_replan = 0;
    m_exception = 0;
    m_reverse_pending = 0;
    m_velocity_reached = 0;
    m_target = m_move->target;
    m_acceleration = m_move->acceleration;
    m_deceleration = m_move->deceleration;
    m_blend = m_move->blend;
    std::uint32_t velocity = m_move->velocity;

    distance = m_target - m_position_command;
    const std::int32_t limit = distance >= 0 ? m_positive_limit : m_negative_limit;
    if (velocity > static_cast<std::uint32_t>(limit)) {
        velocity = static_cast<std::uint32_t>(limit);
        m_error |= ERROR_VELOCITY_LIMITED;
    }
    direction = distance >= 0 ? 1 : -1;
    return direction * static_cast<std::int32_t>(velocity);
}

void CTrajGenerator::Load()
{
    m_start = 0;
    const std::int32_t previous = m_target_velocity;
    std::int64_t distance = 0;
    std::int32_t direction = 1;
    std::int64_t v = TakeStoredMove(distance, direction);

    const std::int64_t c = m_velocity;
    const std::int64_t dv = v - c;
    const std::int64_t na = Steps(dv, m_acceleration);
    const std::int64_t nd = Steps(v, m_deceleration);
    const std::int64_t remaining = TrajGeneratorAbs64(distance);
    // The brake distance from the previous target velocity.
    const std::int64_t from_previous = nd == 1 ? previous : (previous * nd) >> 1;

    if (c == 0) {
        m_brake = 0;
    } else if ((m_blend & BLEND_BIT) != 0) {
        // A blended move keeps its brake distance.
    } else if (OppositeSigns(v, previous)) {
        const std::int64_t needed = TrajGeneratorAbs64((dv * na) >> 1) + TrajGeneratorAbs64((v * na) >> 1);
        if (needed > remaining) {
            // Too little room to turn round: ramp to 0 first, then replan.
            m_brake = (c * nd) >> 1;
            m_replan = 1;
            m_exception = 1;
            m_exception_case = EXCEPTION_REVERSAL;
            m_velocity_reached = 1;
        } else {
            m_brake = from_previous;
        }
    } else {
        const bool speeding_up = (c > 0 && dv > 0) || (c < 0 && dv < 0);
        const std::int64_t vmin = speeding_up ? c : v;
        const std::int64_t needed = TrajGeneratorAbs64((v * nd) >> 1) + TrajGeneratorAbs64((dv * na) >> 1) + TrajGeneratorAbs64(vmin * na);
        if (needed <= remaining) {
            m_brake = from_previous;
        } else {
            // Too short for the full profile: brake halfway into what is
            // left after stopping from the current velocity.
            const std::int64_t decel = static_cast<std::int64_t>(TrajGeneratorRate(m_deceleration));
            const std::int64_t q = c / decel;
            const std::int64_t stop = direction * ((q * q * decel) >> 1);
            const std::int64_t half = (distance - stop) >> 1;
            if (direction * half < 0) {
                // Even stopping at once passes the target.
                m_reverse_pending = 1;
                m_brake = distance;
                v = 0;
            } else {
                m_brake = distance - half;
            }
        }
        if (dv == 0) {
            const auto steps = static_cast<std::uint32_t>(static_cast<std::uint64_t>(TrajGeneratorAbs64(c)) / TrajGeneratorRate(m_deceleration) + 1U);
            m_counter = steps < 2 ? 2 : steps;
        }
    }
    m_commanded_velocity = static_cast<std::int32_t>(v);
    m_target_velocity = static_cast<std::int32_t>(v);
    m_new_move = 0;
    m_state = STATE_IDLE;
    m_mode = MODE_RUNNING;
}

void CTrajGenerator::Replan()
{
    if ((m_replan == 0 && m_reverse_pending == 0) || m_velocity != 0 || m_phase != PHASE_REST) {
        return;
    }
    std::int64_t distance = 0;
    std::int32_t direction = 1;
    const std::int32_t v = TakeStoredMove(distance, direction);
    m_target_velocity = v;
    m_commanded_velocity = v;
    m_brake = 0;
    m_replan = 0;
    m_reverse_pending = 0;
}

bool CTrajGenerator::Step(std::int32_t& velocity, std::int64_t& position, std::uint32_t& state)
{
    if (m_start != 0) {
        Load();
    }
    Replan();
    switch (m_mode) {
    case MODE_RUNNING: StepRunning(); break;
    case MODE_STOPPING:
        if (m_velocity == 0) {
            m_state = STATE_IDLE;
        } else {
            m_state = STATE_CHANGING;
            m_phase = PHASE_BRAKING;
            RampDown();
        }
        break;
    default:
        m_state = STATE_IDLE;
        m_velocity = 0;
        if (m_mode == MODE_FINISHED) {
            m_phase = PHASE_REST;
        }
        break;
    }
    velocity = m_velocity;
    position = m_position_command;
    state = m_state;
    return false;
}

bool CTrajGenerator::BrakingPointReached(std::int64_t rest) const
{
    return rest == 0 || (rest > 0 && m_target_velocity >= 0) || (rest < 0 && m_target_velocity <= 0);
}

void CTrajGenerator::StepRunning()
{
    m_state |= 1U;
    m_exception_case = 0;
    m_target_velocity =
        static_cast<std::int32_t>((static_cast<std::int64_t>(m_feed_rate + 1U) * m_commanded_velocity) >> 16);
    const bool flagged = m_replan != 0 || m_reverse_pending != 0;
    const std::int64_t rest = m_position_command + m_brake - m_target;

    if (BrakingPointReached(rest) && (m_blend & BLEND_BIT) == 0) {
        if (m_state == STATE_FINISHED || m_state == STATE_REACHED) {
            m_state = STATE_FINISHED;
            m_velocity = 0;
            m_mode = MODE_FINISHED;
            return;
        }
        if (!flagged) {
            m_state = STATE_DECELERATING;
        }
        if (m_velocity != 0 && TrajGeneratorAbs64(m_velocity) < TrajGeneratorAbs64(m_target_velocity) && m_velocity_reached == 0) {
            m_exception = 1;
            m_exception_case = EXCEPTION_EARLY_BRAKE;
        }
        m_phase = PHASE_BRAKING;
        if (flagged) {
            RampDown();
            return;
        }
        // The ramp fitted to the distance left: the average velocity over
        // the remaining steps lands exactly on the target.
        if (m_counter != 0) {
            m_velocity = static_cast<std::int32_t>((2 * (m_target - m_position_command)) /
                                                   static_cast<std::int64_t>(m_counter));
            m_position_command += m_velocity;
            --m_counter;
        }
        if (m_counter == 0) {
            m_velocity = 0;
            m_phase = PHASE_REST;
            m_state = STATE_REACHED;
        }
        return;
    }

    if (flagged) {
        RampDown();
        return;
    }
    if (m_velocity == m_target_velocity) {
        m_state = STATE_AT_VELOCITY;
        m_velocity_reached = 1;
        m_phase = PHASE_AT_VELOCITY;
        m_position_command += m_velocity;
        return;
    }
    m_state = STATE_CHANGING;
    m_phase = PHASE_CHANGING;
    const auto acceleration = static_cast<std::int64_t>(m_acceleration);
    std::int64_t next = m_velocity;
    if (next < m_target_velocity) {
        next += acceleration;
        if (next >= m_target_velocity) {
            next = m_target_velocity;
        }
    } else {
        next -= acceleration;
        if (next <= m_target_velocity) {
            next = m_target_velocity;
        }
    }
    m_velocity = static_cast<std::int32_t>(next);
    if (m_velocity == m_target_velocity) {
        m_velocity_reached = 1;
        m_phase = PHASE_AT_VELOCITY;
    }
    const auto steps = static_cast<std::uint32_t>(static_cast<std::uint64_t>(TrajGeneratorAbs64(m_velocity)) / TrajGeneratorRate(m_deceleration) + 1U);
    m_counter = steps < 2 ? 2 : steps;
    m_position_command += m_velocity;
    m_brake = static_cast<std::int64_t>(m_velocity >> 1) * static_cast<std::int64_t>(m_counter);
}

void CTrajGenerator::RampDown()
{
    const std::int64_t deceleration = static_cast<std::int64_t>(m_deceleration);
    const std::int64_t velocity = m_velocity;
    const std::int64_t next = velocity > 0 ? velocity - deceleration : velocity + deceleration;
    if (velocity != 0 && ((velocity > 0 && next > 0) || (velocity < 0 && next < 0))) {
        m_velocity = static_cast<std::int32_t>(next);
        m_position_command += m_velocity;
        return;
    }
    m_velocity = 0;
    m_phase = PHASE_REST;
    const bool behind = (velocity > 0 && m_target < m_position_command) || (velocity < 0 && m_target > m_position_command);
    if (m_reverse_pending != 0 && behind) {
        Overshoot();
    }
    m_position_command += m_velocity;
}

void CTrajGenerator::Overshoot()
{
    switch (m_overshoot_selector) {
    case 1: break;
    case 4: m_error |= ERROR_OVERSHOOT; break;
    default:
        m_fault |= FAULT_OVERSHOOT;
        m_mode = MODE_IDLE;
        break;
    }
}
