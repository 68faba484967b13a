#include "CInterpolation.h"

#include <array>
#include <bit>
#include <memory>

#include "CCommandList.h"
#include "ConstantTables.h"
#include "CDebugVariable.h"
#include "CReadWriteCommand.h"

namespace {

constexpr std::uint16_t ID_INTERPOLATE_MODE = 466;

// Products of the cubic wrap like the 64-bit registers they stand for
// instead of overflowing.
std::int64_t Mul(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

bool AtMostOneLowBit(std::uint32_t value) { return std::popcount(value & 0xFFFFU) <= 1; }

}  // namespace

CInterpolation::SReciprocal CInterpolation::Reciprocal(std::uint32_t time_base)
{
    // The program-wide writable copy of the divisor reciprocals.
    static_assert(RECIPROCAL_COUNT == kReciprocalCount);
    if (time_base < 1 || time_base > RECIPROCAL_COUNT) {
        return SReciprocal{0, 1};
    }
    const SDivisorReciprocal& entry = DivisorReciprocalTable()[time_base - 1];
    return SReciprocal{entry.shift, entry.multiplier};
}

CInterpolation::CInterpolation(std::uint16_t axis) : m_axis(axis)
{
    const auto n = static_cast<std::uint8_t>(axis);
    using D = CDebugVariable;
    D::RegisterIndexed(DEBUG_CLASS, n, "m_u16_interpolation_method", &m_method, D::TYPE_U16);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_s64_prv_pos_cmd", &m_previous);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_s32_prv_vel_cmd", &m_previous_velocity);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_s64_current_pos_cmd", &m_current);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_s32_current_vel_cmd", &m_current_velocity);
    D::RegisterIndexed(DEBUG_CLASS, n, "acc", &m_pvt_acceleration);
    D::RegisterIndexed(DEBUG_CLASS, n, "pvt_current_acc", &m_pvt_current_acceleration);
    D::RegisterIndexed(DEBUG_CLASS, n, "jerk", &m_jerk);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_u32_timebase64", &m_time_base);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_new_command", &m_new_command);
    D::RegisterIndexed(DEBUG_CLASS, n, "prv_pos", &m_last_position);
}

void CInterpolation::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(new CReadWriteCommand<InterpolationMode>(
        ID_INTERPOLATE_MODE, "AXIS#.CANOPEN.INTERPOLATEMODE", m_axis, METHOD_SECOND_ORDER, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataDirect<InterpolationMode>>(&m_method),
        std::make_shared<CSetCmdDataReturnEStatus<CInterpolation, InterpolationMode>>(
            this, [](CInterpolation* i, InterpolationMode mode) { return i->SetInterpolationMode(mode); }),
        std::make_shared<CCommandLimitsMinMax<InterpolationMode>>(METHOD_LINEAR, METHOD_SECOND_ORDER)));
}

EStatus CInterpolation::SetInterpolationMode(InterpolationMode mode)
{
    switch (mode) {
    case METHOD_LINEAR: m_method = METHOD_LINEAR; return STATUS_SUCCESS;
    case METHOD_SECOND_ORDER:
        if (!AtMostOneLowBit(m_time_base)) {
            return CmdStatus::InvalidData;
        }
        m_method = METHOD_SECOND_ORDER;
        return STATUS_SUCCESS;
    case METHOD_PVT:
        m_method = METHOD_PVT;
        m_time_base = 0;
        return STATUS_SUCCESS;
    default: return CmdStatus::InvalidData;
    }
}

void CInterpolation::SetPosition(std::int64_t position)
{
    m_current = position;
    m_previous = position;
    m_position = position;
    m_new_command = 1;
    m_jerk = 0;
    m_pvt_acceleration = 0;
    m_pvt_current_acceleration = 0;
    m_previous_velocity = 0;
    m_current_velocity = 0;
}

EStatus CInterpolation::Interpolate(std::int64_t position, std::int32_t velocity, std::uint32_t step,
                                    SInterpolationOutput& out)
{
    if (m_method == METHOD_PVT) {
        InterpolatePvt(position, velocity, step, out);
    } else {
        if (step >= m_time_base) {
            return CmdStatus::InvalidData;
        }
        const auto t = static_cast<std::int64_t>(m_time_base);
        const auto f = static_cast<std::int64_t>(step) + 1;
        if (m_method == METHOD_LINEAR) {
            if (step == 0) {
                if (m_new_command != 0) {
                    m_previous = m_current;
                    m_current = position;
                    m_new_command = 0;
                    m_current_velocity = static_cast<std::int32_t>(position - m_previous);
                    m_saved_acceleration = out.acceleration;
                    out.acceleration = static_cast<std::int32_t>(
                        (static_cast<std::int64_t>(m_current_velocity) - m_previous_velocity) / (64 * t));
                    m_previous_velocity = m_current_velocity;
                } else {
                    Extrapolate();
                }
            }
            out.position = m_previous + Mul(m_current - m_previous, f) / t;
        } else {
            if (step == 0) {
                m_previous_delta = m_delta;
                m_current_velocity = static_cast<std::int32_t>(m_delta);
                if (m_new_command != 0) {
                    m_delta = position - m_current;
                    m_previous = m_current;
                    m_current = position;
                    m_new_command = 0;
                    out.acceleration = static_cast<std::int32_t>((m_delta - m_previous_delta) / (64 * t));
                } else {
                    Extrapolate();
                }
            }
            out.position = m_previous + (Mul(f * f, (m_delta - m_previous_delta) >> 1) >> (2 * m_shift)) +
                           (Mul((m_previous_delta + m_delta) >> 1, f) >> m_shift);
        }
        out.velocity = static_cast<std::int32_t>(out.position - m_last_position);
    }
    m_last_position = out.position;
    return STATUS_SUCCESS;
}

void CInterpolation::InterpolatePvt(std::int64_t position, std::int32_t velocity, std::uint32_t step,
                                    SInterpolationOutput& out)
{
    if (m_time_base != 0 && step == 1) {
        m_pvt_ended = 0;
        m_saved_time_base = m_time_base;
        const auto t = static_cast<std::int64_t>(m_time_base);
        if (m_new_command == 0) {
            if (m_missing > 2) {
                // The set-points stopped: end the period sequence.
                m_time_base = 0;
                m_missing = 1;
                m_new_command = 1;
                m_pvt_ended = 1;
            } else {
                ++m_missing;
                m_previous_velocity = m_current_velocity;
                m_normalise = 0;
                m_pvt_acceleration = 0;
                m_jerk = 0;
                m_previous = m_current;
                m_current = m_current + Mul(m_current_velocity, t);
            }
        } else {
            const std::int64_t ps = m_current;
            const std::int64_t vs = m_current_velocity;
            m_previous = ps;
            m_previous_velocity = m_current_velocity;
            m_current = position;
            m_current_velocity = velocity;
            m_new_command = 0;
            m_normalise = 1;
            const std::int64_t delta = position - ps;
            m_jerk = Mul(6 * (vs + velocity), t) - 12 * delta;
            m_pvt_acceleration = 6 * delta - Mul(2 * (2 * vs + velocity), t);
            out.acceleration = static_cast<std::int32_t>(m_pvt_acceleration);
            if (m_time_base <= RECIPROCAL_COUNT) {
                const SReciprocal r = Reciprocal(m_time_base);
                m_reciprocal = r.multiplier;
                m_reciprocal_shift = r.shift;
            }
        }
    }
    std::uint32_t t = step;
    if (m_time_base == 0) {
        if (m_pvt_ended == 0) {
            m_pvt_ended = 1;
            m_missing = 1;
            m_stop_steps = 1;
        } else if (m_new_command != 0) {
            m_saved_time_base = 0;
            const std::int64_t v = m_current_velocity;
            if (v != 0 && m_missing == 1) {
                // Stop at 5000 per step² from the last velocity.
                m_previous = m_current;
                m_previous_velocity = m_current_velocity;
                m_pvt_acceleration = v > 0 ? -PVT_STOP_ACCELERATION : PVT_STOP_ACCELERATION;
                m_jerk = 0;
                m_stop_direction = static_cast<std::int8_t>(v > 0 ? 1 : -1);
                m_normalise = 0;
                const std::int64_t steps = ((v * 13) >> 16) * m_stop_direction;
                m_stop_steps = static_cast<std::uint32_t>(steps);
                m_missing = static_cast<std::uint32_t>(steps - 1);
                if (steps == 0) {
                    m_previous_velocity = 0;
                    m_pvt_acceleration = 0;
                }
                m_current = m_previous - static_cast<std::int64_t>(static_cast<double>(v) * -0.5 * static_cast<double>(steps));
                m_current_velocity = 0;
            } else {
                // A count already at 0 ends the stop instead of wrapping round.
                if (m_missing > 0) {
                    --m_missing;
                }
                t = m_stop_steps - m_missing;
                if (m_missing == 0) {
                    m_previous = m_current;
                    m_new_command = 0;
                    m_pvt_ended = 0;
                    m_normalise = 0;
                    m_pvt_acceleration = 0;
                    m_jerk = 0;
                    m_previous_velocity = 0;
                    m_missing = 1;
                    t = 0;
                }
                EvaluatePvt(t, out);
                return;
            }
        }
    }
    EvaluatePvt(step == 0 && t == 0 ? m_saved_time_base : t, out);
}

void CInterpolation::EvaluatePvt(std::uint32_t step, SInterpolationOutput& out)
{
    const std::int64_t r = m_normalise != 0 ? m_reciprocal : 1;
    const int k = m_normalise != 0 ? m_reciprocal_shift : 0;
    const auto t = static_cast<std::int64_t>(step);
    const std::int64_t s = Mul(t, r);
    const std::int64_t jt = Mul(m_jerk, s) >> k;
    const std::int64_t at = Mul(m_pvt_acceleration, s) >> k;
    m_pvt_current_acceleration = jt;
    const std::int64_t cubic = Mul(Mul(Mul(jt, s) >> k, t), r) >> k;
    out.position = m_previous + Mul(m_previous_velocity, t) + (Mul(s, at) >> (k + 1)) + (Mul(cubic, 341) >> 11);
    out.velocity = static_cast<std::int32_t>((Mul(Mul(Mul(t, r), jt) >> (k + 1), r) >> k) + (Mul(r, at) >> k) +
                                             m_previous_velocity);
    m_pvt_current_acceleration = (Mul(r, jt) >> k) + (Mul(r, at) >> k);
}
