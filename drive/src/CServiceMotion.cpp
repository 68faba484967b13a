#include "CServiceMotion.h"

#include <algorithm>

#include "CAxisCommandData.h"
#include "CAxisLimits.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CCommandState.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CUnits.h"
#include "CmdStatus.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Setter;

using S = CServiceMotion;
constexpr const char* SERVICE_MOTION_DEBUG_CLASS = "CServiceMotion";
constexpr const char* SERVICE_MOTION_UNITS_AMPS = " [Arms]";
constexpr const char* SERVICE_MOTION_UNITS_MS = " [ms]";
constexpr std::int64_t STORED_VELOCITY_MAXIMUM = (std::int64_t{1} << 29);

std::int32_t Clamp(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::uint32_t& flags)
{
    if (value > maximum) {
        flags |= CServiceMotion::CLAMP_VELOCITY;
        return maximum;
    }
    if (value < minimum) {
        flags |= CServiceMotion::CLAMP_VELOCITY;
        return minimum;
    }
    return value;
}

}  // namespace

void CServiceMotion::RegisterDebugVariables()
{
    const auto n = static_cast<std::uint8_t>(m_axis_id);
    CDebugVariable::RegisterIndexed(SERVICE_MOTION_DEBUG_CLASS, n, "m_exec_sm_velocity", &m_exec_sm_velocity);
    CDebugVariable::RegisterIndexed(SERVICE_MOTION_DEBUG_CLASS, n, "m_command_value", &m_command_value);
    CDebugVariable::RegisterIndexed(SERVICE_MOTION_DEBUG_CLASS, n, "m_service_motion_type", &m_service_motion_type);
    CDebugVariable::RegisterIndexed(SERVICE_MOTION_DEBUG_CLASS, n, "m_signal", &m_signal);
}

bool CServiceMotion::IsJogInUse() const
{
    if (m_command_state == nullptr) {
        return false;
    }
    const std::uint16_t word = m_command_state->GetCommandWord();
    return (word & CCommandState::OP_TORQUE) == 0 && (word & CCommandState::SOURCE_SERVICE) != 0;
}

void CServiceMotion::Prepare()
{
    const std::uint16_t mode = m_mode;
    const bool velocity_kind = m_service_motion_type >= 2 && m_service_motion_type <= 5;
    m_current_copy[0] = m_current[0];
    m_current_copy[1] = m_current[1];
    if ((mode == 0 || mode == 1) && velocity_kind) {
        m_velocity_copy[0] = Clamp(m_velocity[0], m_velocity_min, m_velocity_max, m_clamp);
    }
    if ((mode == 1 || mode == 2) && velocity_kind) {
        m_velocity_copy[1] = Clamp(m_velocity[1], m_velocity_min, m_velocity_max, m_clamp);
    }
    m_time_copy[0] = m_time[0];
    m_time_copy[1] = m_time[1];
    if (mode == 0 || mode == 2) {
        const std::size_t profile = mode == 0 ? 0 : 1;
        m_exec_time = m_time[profile];
        m_exec_current = m_current[profile];
        m_exec_sm_velocity = m_velocity_copy[profile];
    }
    if (m_sm_acceleration != 0) {
        m_acceleration = m_sm_acceleration;
    }
    if (m_sm_deceleration != 0) {
        m_deceleration = m_sm_deceleration;
    }
}

void CServiceMotion::RegisterCommands(CCommandList& list, CAxisCommandData& data)
{
    const std::uint16_t n = m_axis_id;
    const CId axis(n);
    CAxisLimits& limits = data.GetLimits();
    CUnits& units = data.GetUnits();
    const char* acceleration_label = units.GetLabel(CUnits::LABEL_ACCELERATION);
    const char* velocity_label = units.GetLabel(CUnits::LABEL_VELOCITY);

    for (const bool deceleration : {false, true}) {
        std::uint32_t* rate = deceleration ? &m_sm_deceleration : &m_sm_acceleration;
        auto* command = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
            deceleration ? 878 : 877, deceleration ? "AXIS#.SM.DEC" : "AXIS#.SM.ACC", n, 134217, ATT_NV | ATT_FLOAT, 0,
            FieldbusDataType::Acceleration, Getter<std::uint32_t>(this, [rate](S*) { return *rate; }),
            Setter<std::uint32_t>(this,
                                  [rate](S* s, std::uint32_t value) -> EStatus {
                                      if (value > CAxisLimits::ACCELERATION_MAXIMUM) {
                                          return CmdStatus::AboveMaximum;
                                      }
                                      *rate = value;
                                      s->MarkChanged();
                                      return STATUS_SUCCESS;
                                  }),
            CConvert::GetAccelerationConverter(axis), limits.GetAccelerationLimits());
        command->SetUnits(acceleration_label);
        list.RegisterCommand(command);
    }
    for (const std::size_t profile : {0U, 1U}) {
        auto* command = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            profile == 0 ? 879 : 880, profile == 0 ? "AXIS#.SM.I1" : "AXIS#.SM.I2", n, profile == 0 ? 500 : -500,
            ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, Getter<std::int32_t>(this, [profile](S* s) { return s->m_current[profile]; }),
            Setter<std::int32_t>(this,
                                 [profile](S* s, std::int32_t value) -> EStatus {
                                     s->m_current[profile] = static_cast<std::int16_t>(value);
                                     s->MarkChanged();
                                     return STATUS_SUCCESS;
                                 }),
            CConvert::GetCurrentConverter(axis), CConvert::GetCurrentLimits(axis));
        command->SetUnits(SERVICE_MOTION_UNITS_AMPS);
        list.RegisterCommand(command);
    }
    list.RegisterCommand(new CReadWriteCommand<ServiceMotionMode>(
        885, "AXIS#.SM.MODE", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<ServiceMotionMode>(this, [](S* s) { return s->m_mode; }),
        Setter<ServiceMotionMode>(this,
                                  [](S* s, ServiceMotionMode mode) -> EStatus {
                                      s->m_mode = mode;
                                      return STATUS_SUCCESS;
                                  }),
        std::make_shared<CCommandLimitsMinMax<ServiceMotionMode>>(0, 2)));
    for (const std::size_t profile : {0U, 1U}) {
        auto* command = new CReadWriteCommand<std::uint16_t>(
            profile == 0 ? 881 : 882, profile == 0 ? "AXIS#.SM.T1" : "AXIS#.SM.T2", n, 500, ATT_NV, 0, FieldbusDataType::Integer, true,
            Getter<std::uint16_t>(this, [profile](S* s) { return s->m_time[profile]; }),
            Setter<std::uint16_t>(this,
                                  [profile](S* s, std::uint16_t value) -> EStatus {
                                      s->m_time[profile] = value;
                                      s->MarkChanged();
                                      return STATUS_SUCCESS;
                                  }),
            std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 0xFFFF));
        command->SetUnits(SERVICE_MOTION_UNITS_MS);
        list.RegisterCommand(command);
    }
    for (const std::size_t profile : {0U, 1U}) {
        auto* command = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
            profile == 0 ? 883 : 884, profile == 0 ? "AXIS#.SM.V1" : "AXIS#.SM.V2", n, profile == 0 ? 268435 : -268436,
            ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
            Getter<std::int32_t>(this, [profile](S* s) { return s->m_velocity[profile] >> 2; }),
            Setter<std::int32_t>(this,
                                 [profile](S* s, std::int32_t value) -> EStatus {
                                     // Stored four times the keyword value.
                                     const std::int64_t stored = 4 * std::int64_t{value};
                                     if (stored < -STORED_VELOCITY_MAXIMUM - 3) {
                                         return CmdStatus::BelowMinimum;
                                     }
                                     if (stored > STORED_VELOCITY_MAXIMUM - 4 && stored != STORED_VELOCITY_MAXIMUM) {
                                         return CmdStatus::AboveMaximum;
                                     }
                                     s->m_velocity[profile] = static_cast<std::int32_t>(stored);
                                     s->MarkChanged();
                                     return STATUS_SUCCESS;
                                 }),
            CConvert::GetVelocityConverter(axis), limits.GetVelocityLimits());
        command->SetUnits(velocity_label);
        list.RegisterCommand(command);
    }
    auto* jog_velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        876, "AXIS#.JOG.V", n, 268435, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Getter<std::int32_t>(this, [](S* s) { return s->m_jog_speed >> 2; }),
        Setter<std::int32_t>(this,
                             [](S* s, std::int32_t value) -> EStatus {
                                 s->m_jog_speed = static_cast<std::int32_t>(4 * std::int64_t{value});
                                 return STATUS_SUCCESS;
                             }),
        CConvert::GetVelocityConverter(axis), limits.GetNonNegativeVelocityLimits());
    jog_velocity->SetUnits(velocity_label);
    jog_velocity->SetInUseCallback([this] { return IsJogInUse(); });
    list.RegisterCommand(jog_velocity);
    for (const bool deceleration : {false, true}) {
        std::uint32_t* rate = deceleration ? &m_jog_deceleration : &m_jog_acceleration;
        auto* command = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
            deceleration ? 873 : 872, deceleration ? "AXIS#.JOG.DEC" : "AXIS#.JOG.ACC", n, 134217, ATT_NV | ATT_FLOAT, 0,
            FieldbusDataType::Acceleration, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(rate),
            std::make_shared<CSetCmdDataDirect<std::uint32_t>>(rate), CConvert::GetAccelerationConverter(axis),
            limits.GetAccelerationLimits());
        command->SetUnits(acceleration_label);
        command->SetInUseCallback([this] { return IsJogInUse(); });
        list.RegisterCommand(command);
    }
}
