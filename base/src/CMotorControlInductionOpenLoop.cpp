#include "CMotorControlInductionOpenLoop.h"

#include <cmath>

#include "CHwInterface.h"
#include "CMotorParameters.h"
#include "CPowerFactoryParams.h"
#include "CSystemInfo.h"

namespace {
// 599 Hz electrical in thousandths of an rpm, times the pole pairs.
constexpr std::uint64_t OPEN_LOOP_SPEED = 35940000;
}  // namespace

CMotorControlInductionOpenLoop::CMotorControlInductionOpenLoop(std::uint16_t axis_id, CMotorParameters& motor,
                                                               CHwInterface& hw)
    : CMotorControl(axis_id, motor), m_hw(hw)
{
    using M = CMotorParameters;
    FillList(m_supported, {M::ID_CTF0, M::ID_ICONT, M::ID_INERTIA, M::ID_IPEAK, M::ID_POLES, M::ID_R, M::ID_VMAX,
                           M::ID_VOLTMAX, M::ID_VOLTMIN, M::ID_VOLTRATED, M::ID_VRATED});
}

void CMotorControlInductionOpenLoop::OnMotorParametersChanged(std::uint64_t bits)
{
    using M = CMotorParameters;
    const std::uint64_t mask = M::Bit(M::BIT_TYPE) | M::Bit(M::BIT_POLES) | M::Bit(M::BIT_VOLTMIN) |
                               M::Bit(M::BIT_VOLTRATED) | M::Bit(M::BIT_VRATED);
    if ((bits & mask) != 0) {
        Recompute();
    }
}

void CMotorControlInductionOpenLoop::Recompute()
{
    // C: the low byte of the board's current-scale code.
    const std::uint32_t code = m_hw.GetSystemInfo().GetPowerFactoryParams().GetVBusScale() & 0xFFU;
    m_pole_pairs = static_cast<std::uint16_t>(m_motor.GetPoles() / 2U);

    const std::int32_t vrated = m_motor.GetVRated();
    if (vrated == 0) {
        m_slope = 0x7FFFFFFF;
    } else {
        const auto power = static_cast<double>(std::uint32_t{1} << (code % 32U));
        const double x =
            static_cast<double>(m_motor.GetVoltRated()) * 3486643040.0 / (power * static_cast<double>(vrated));
        // Beyond the 32-bit range the slope saturates at either end.
        if (x > 2147483647.0) {
            m_slope = 0x7FFFFFFF;
        } else if (x < -2147483648.0) {
            m_slope = INT32_MIN;
        } else {
            m_slope = static_cast<std::int32_t>(x);
        }
    }

    const std::uint32_t product = std::uint32_t{m_motor.GetVoltMin()} * m_motor.GetVoltRated() * 17024U;
    m_minimum_voltage = product >> ((code + 14U) % 32U);

    if (m_pole_pairs == 0) {
        m_velocity_limit = 0;
    } else {
        const std::uint64_t speed = OPEN_LOOP_SPEED / m_pole_pairs;
        m_velocity_limit = static_cast<std::int32_t>(RoundSingle(static_cast<double>(speed) * VELOCITY_PER_MILLI_RPM));
    }
}

bool CMotorControlInductionOpenLoop::LimitVelocityCommand(std::int32_t& velocity) const
{
    if (velocity > m_velocity_limit) {
        velocity = m_velocity_limit;
        return true;
    }
    if (velocity < -m_velocity_limit) {
        velocity = -m_velocity_limit;
        return true;
    }
    return false;
}
