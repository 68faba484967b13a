#include "CAxisLimits.h"

namespace {
constexpr std::int32_t VELOCITY_MAX = 0x8000000;
constexpr std::int32_t WIDE_VELOCITY_MAX = 0x20000000;
constexpr std::int64_t POSITION_MAX = 1LL << 53;
}  // namespace

CAxisLimits::CAxisLimits()
    : m_acceleration(std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1U, ACCELERATION_MAXIMUM)),
      m_acceleration_double(std::make_shared<CCommandLimitsMinMax<double>>(0.0625625, 67108864.0)),
      m_non_negative_acceleration(std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0U, ACCELERATION_MAXIMUM)),
      m_acceleration_from_one(std::make_shared<CCommandLimitsMinMax<double>>(
          static_cast<double>(std::int32_t{1}), static_cast<double>(std::int32_t{ACCELERATION_MAXIMUM}))),
      m_velocity(std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-VELOCITY_MAX, VELOCITY_MAX)),
      m_velocity_double(std::make_shared<CCommandLimitsMinMax<double>>(static_cast<double>(-VELOCITY_MAX),
                                                                       static_cast<double>(VELOCITY_MAX))),
      m_velocity_wide_double(std::make_shared<CCommandLimitsMinMax<double>>(static_cast<double>(-WIDE_VELOCITY_MAX),
                                                                            static_cast<double>(WIDE_VELOCITY_MAX))),
      m_non_negative_velocity(std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, VELOCITY_MAX)),
      m_non_negative_velocity_double(
          std::make_shared<CCommandLimitsMinMax<double>>(0.0, static_cast<double>(VELOCITY_MAX))),
      m_position(std::make_shared<CCommandLimitsMinMax<std::int64_t>>(-POSITION_MAX, POSITION_MAX)),
      m_position_double(std::make_shared<CCommandLimitsMinMax<double>>(static_cast<double>(-POSITION_MAX),
                                                                       static_cast<double>(POSITION_MAX))),
      m_non_negative_position_double(
          std::make_shared<CCommandLimitsMinMax<double>>(0.0, static_cast<double>(POSITION_MAX))),
      m_non_negative_position(std::make_shared<CCommandLimitsMinMax<std::int64_t>>(0, POSITION_MAX))
{
}

// The ranges go in reverse order of their making.
CAxisLimits::~CAxisLimits()
{
    m_non_negative_position.reset();
    m_non_negative_position_double.reset();
    m_position_double.reset();
    m_position.reset();
    m_non_negative_velocity_double.reset();
    m_non_negative_velocity.reset();
    m_velocity_wide_double.reset();
    m_velocity_double.reset();
    m_velocity.reset();
    m_acceleration_from_one.reset();
    m_non_negative_acceleration.reset();
    m_acceleration_double.reset();
    m_acceleration.reset();
}
