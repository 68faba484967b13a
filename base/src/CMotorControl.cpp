#include "CMotorControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CMotorParameters.h"

CMotorControl::CMotorControl(std::uint16_t axis_id, CMotorParameters& motor) : m_axis_id(axis_id), m_motor(motor) {}

std::int64_t CMotorControl::RoundSingle(double value)
{
    const float rounded = static_cast<float>(value) + 0.5F;
    // Values beyond the 64-bit range (or NaN) have no integer; the nearest
    // end of the range stands for them.
    constexpr float high = 9.2e18F;
    if (!(rounded > -high)) {
        return std::numeric_limits<std::int64_t>::min();
    }
    if (rounded >= high) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(rounded);
}

std::uint32_t CMotorControl::ToLimit(std::int64_t value)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()));
}

double CMotorControl::LinearOverspeed() const
{
    const double vmax = m_motor.GetVMax();
    const auto scaled = static_cast<std::int64_t>(vmax * 1.2 * 1000.0 * 1000.0);
    const std::uint32_t pitch = m_motor.GetPitch();
    // The pitch keyword never takes 0; a pitch not yet set gives no limit.
    return pitch == 0 ? 0.0 : static_cast<double>(scaled) * 268.435456 / static_cast<double>(pitch);
}

double CMotorControl::RotaryOverspeed() const
{
    const double vmax = m_motor.GetVMax();
    const auto scaled = static_cast<std::int64_t>(vmax * 1.2 * 1000.0);
    return static_cast<double>(scaled) * VELOCITY_PER_MILLI_RPM;
}

std::uint32_t CMotorControl::GetOverspeedLimit() const
{
    if (m_motor.GetMotorType() == CMotorParameters::MOTOR_TYPE_LINEAR) {
        return ToLimit(RoundSingle(LinearOverspeed()));
    }
    return ToLimit(RoundSingle(RotaryOverspeed()));
}

std::int64_t CMotorControl::CapByBackEmf(std::int64_t rotary, std::uint16_t bus_voltage) const
{
    const std::uint32_t ke = m_motor.GetKe();
    if (ke == 0 || bus_voltage == 0) {
        return rotary;
    }
    // The speed at which the back-EMF reaches the bus voltage (with 2 %
    // margin), in thousandths of an rpm; kept within 32 bits.
    const double speed = std::trunc(static_cast<double>(bus_voltage) * 1.02 * 1000000.0 /
                                    (static_cast<double>(ke) * 1.41421356237));
    const auto e = static_cast<std::int32_t>(
        std::min(speed, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    const std::int64_t product = static_cast<std::int64_t>(e) * 1000;
    const std::int64_t back_emf = RoundSingle(static_cast<double>(product) * VELOCITY_PER_MILLI_RPM);
    return std::min(rotary, back_emf);
}

void CMotorControl::FillList(ParameterList& list, std::initializer_list<std::uint16_t> ids) const
{
    list.clear();
    list.reserve(ids.size() + 1);
    for (const std::uint16_t id : ids) {
        list.emplace_back(id, m_axis_id);
    }
}
