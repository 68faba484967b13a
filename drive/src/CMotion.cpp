#include "CMotion.h"

#include <algorithm>

#include "CAxisCommandData.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CDebugVariable.h"
#include "CFieldbus.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CSystemInfo.h"
#include "CUnits.h"

CMotion::CMotion(std::uint16_t axis_id, CCommandState& command_state, SAxisPosition& position)
    : m_gearing(axis_id),
      m_service_motion(axis_id, &command_state),
      m_command_state(command_state),
      m_position(position),
      m_standard_motion(axis_id),
      m_pt_motion(axis_id),
      m_pvt_motion(axis_id),
      m_interpolation(axis_id),
      m_axis_id(axis_id)
{
    m_active_interpolated = &m_standard_motion;
    m_generator = std::make_unique<CTrajGenerator>(axis_id);
    m_motion_task = std::make_unique<CMotionTask>(axis_id, *m_generator);
    m_homing = std::make_unique<CHoming>(axis_id, *m_generator, m_position);
    RegisterDebugVariables();
}

// Homing, the motion task table and the generator go in this order.
CMotion::~CMotion()
{
    m_homing.reset();
    m_motion_task.reset();
    m_generator.reset();
}

void CMotion::RegisterDebugVariables()
{
    const auto n = static_cast<std::uint8_t>(m_axis_id);
    using D = CDebugVariable;
    D::RegisterIndexed(DEBUG_CLASS, n, "trajectory", &m_trajectory);
    D::RegisterIndexed(DEBUG_CLASS, n, "pspeed", &m_pspeed);
    D::RegisterIndexed(DEBUG_CLASS, n, "trjstat", &m_motion_status);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_s64_fb_pos_cmd", &m_fb_position_command);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_fieldbus_vel_cmd", &m_fb_velocity_command);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_u32_64bit_interpol_counter", &m_interpolation_counter);
    D::RegisterIndexed(DEBUG_CLASS, n, "accel", &m_accel);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_s64_an_pos_cmd", &m_analog_position_command);
    D::RegisterIndexed(DEBUG_CLASS, n, "signVel", &m_sign_velocity);
    D::RegisterIndexed(DEBUG_CLASS, n, "signAcc", &m_sign_acceleration);
    D::RegisterIndexed(DEBUG_CLASS, n, "actPosition", &m_actual_position);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_u8_mod_pos_dir", &m_modulo_direction);
    D::RegisterIndexed(DEBUG_CLASS, n, "m_s64_modulo_range", &m_modulo_range);
    D::RegisterIndexed(DEBUG_CLASS, n, "faults", &m_faults);
    D::RegisterIndexed(DEBUG_CLASS, n, "FbModuloRange", &m_modulo_range);
    D::RegisterIndexed(DEBUG_CLASS, n, "motion_type", &m_motion_type);
}

void CMotion::RegisterCommands(CCommandList& list, CAxisCommandData& data, const CSystemInfo& info,
                               std::uint8_t fieldbus_type)
{
    m_service_motion.RegisterCommands(list, data);
    m_homing->RegisterCommands(list, data);
    m_gearing.RegisterCommands(list, data);
    if (fieldbus_type == FieldbusTypes::ETHERCAT || fieldbus_type == FieldbusTypes::CANOPEN) {
        m_interpolation.RegisterCommands(list);
    }
    if (info.IsPositionIndexer()) {
        m_motion_task->RegisterCommands(list, data);
        auto* velocity = new CReadOnlyScaledCommand<std::int64_t, std::int32_t>(
            638, "AXIS#.MT.VCMD", m_axis_id, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Velocity,
            std::make_shared<CGetCmdDataReturnType<CMotion, std::int32_t>>(this, [](CMotion* m) { return m->m_pspeed >> 2; }),
            CConvert::GetVelocityConverter(CId(m_axis_id)));
        velocity->SetUnits(data.GetUnits().GetLabel(CUnits::LABEL_VELOCITY));
        list.RegisterCommand(velocity);
        if (fieldbus_type != 0) {
            m_motion_task->RegisterFieldbusCommands(list, data);
        }
    }
    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(1257, "AXIS#.MOTIONSTAT.HOMEFOUND", m_axis_id, 0,
                                                            ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                                            std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_home_found)));
}

void CMotion::ResetMotionOutputs(std::int32_t& velocity, std::int64_t& position, std::uint32_t& status)
{
    SetMotionStatus(m_motion_status & ~STATUS_RUNNING_MASK);
    m_pspeed = 0;
    m_busy = 0;
    velocity = 0;
    position = m_trajectory;
    status = m_motion_status;
}

void CMotion::SetPositionCommands(std::int64_t position)
{
    m_trajectory = position;
    m_generator->SetPosition(position);
    m_homing->StartPosition() = position;
    m_service_motion.StartPosition() = position;
    m_gearing.SynchronisePosition(position);
    m_interpolation.SetPosition(position);
}

EStatus CMotion::SetMotionType(std::uint8_t type)
{
    if (type >= TYPE_LIMIT) {
        return CmdStatus::InvalidData;
    }
    std::int32_t velocity = 0;
    std::int64_t position = 0;
    std::uint32_t status = 0;
    if (type == m_motion_type) {
        if (type == TYPE_NONE) {
            ResetMotionOutputs(velocity, position, status);
        }
        return STATUS_SUCCESS;
    }
    switch (m_motion_type) {
    case TYPE_MOTION_TASK: (void)m_motion_task->StopTask(); break;
    case TYPE_HOMING: (void)m_homing->Abort(); break;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case TYPE_JOG: (void)AbortServiceMotion(); break;
    case TYPE_GEARING: (void)m_gearing.RequestAbort(); break;
    default: break;
    }
    m_motion_type = TYPE_NONE;
    ResetMotionOutputs(velocity, position, status);
    SetPositionCommands(m_trajectory);
    m_motion_type = type;
    return STATUS_SUCCESS;
}

bool CMotion::AbortServiceMotion()
{
    if (m_motion_type <= 4) {
        // The torque-mode kinds also drop their service-motion word.
        m_service_motion_word = 0;
    }
    if (m_service_motion.StateWord() == CServiceMotion::STATE_IDLE) {
        return false;
    }
    m_service_motion.Signal() = CServiceMotion::SIGNAL_ABORT;
    return true;
}

EStatus CMotion::HaltMotion()
{
    const std::uint16_t state = m_service_motion.StateWord();
    const bool service_active = state != CServiceMotion::STATE_IDLE && state != CServiceMotion::STATE_STOPPING;
    switch (m_motion_type) {
    case TYPE_NONE: return STATUS_SUCCESS;
    case TYPE_MOTION_TASK: {
        m_motion_task->ActiveFlag() = 0;
        m_motion_task->StopActiveFlag() = 1;
        m_motion_task->PendingStartTask() = CMotionTask::NO_TASK;
        const bool nothing = m_generator->Halt();
        m_halt_done = 1;
        return nothing ? CmdStatus::UnknownFault : STATUS_SUCCESS;
    }
    case TYPE_HOMING: {
        const EStatus status = m_homing->Stop();
        m_halt_done = 1;
        return status;
    }
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case TYPE_JOG:
        if (m_motion_type <= 4) {
            m_service_motion_word = 0;
        }
        if (service_active) {
            m_service_motion.Signal() = CServiceMotion::SIGNAL_STOP;
        }
        if (m_motion_type >= 7) {
            m_halt_done = 1;
        }
        return STATUS_SUCCESS;
    case TYPE_GEARING:
        m_halt_done = 1;
        if (m_gearing.GetStatus() == CElectronicGearing::STATUS_STOPPED ||
            m_gearing.GetSignal() == CElectronicGearing::SIGNAL_STOP) {
            return CmdStatus::UnknownFault;
        }
        m_gearing.SetSignal(CElectronicGearing::SIGNAL_STOP);
        return STATUS_SUCCESS;
    default: return CmdStatus::UnknownFault;
    }
}

EStatus CMotion::AbortMotion()
{
    m_abort_done = 1;
    switch (m_motion_type) {
    case TYPE_NONE: return STATUS_SUCCESS;
    case TYPE_MOTION_TASK: return m_motion_task->StopTask() ? CmdStatus::UnknownFault : STATUS_SUCCESS;
    case TYPE_HOMING: return m_homing->Abort();
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case TYPE_JOG: return AbortServiceMotion() ? STATUS_SUCCESS : CmdStatus::UnknownFault;
    case TYPE_GEARING:
        SetMotionStatus(m_motion_status & ~STATUS_GEARING_BITS);
        return STATUS_SUCCESS;
    default: return CmdStatus::UnknownFault;
    }
}

EStatus CMotion::StartJog(std::uint8_t operation_mode, std::int8_t direction)
{
    if (m_motion_type != TYPE_MOTION_TASK && m_motion_type != TYPE_JOG && m_busy != 0) {
        return CmdStatus::InMotion;
    }
    if (operation_mode == OPMODE_TORQUE) {
        return CmdStatus::WrongOperationMode;
    }
    CServiceMotion& sm = m_service_motion;
    sm.Direction() = direction;
    const std::int64_t wanted = static_cast<std::int64_t>(direction) * sm.JogSpeed();
    const std::int64_t limited = std::clamp<std::int64_t>(wanted, sm.VelocityMinimum(), sm.VelocityMaximum());
    if (limited != wanted) {
        sm.ClampFlags() |= CServiceMotion::CLAMP_VELOCITY;
    }
    sm.ExecutedVelocity() = static_cast<std::int32_t>(limited);
    sm.Acceleration() = sm.JogAcceleration();
    sm.Deceleration() = sm.JogDeceleration();
    sm.ExecutedTime() = 0;
    sm.Type() = CServiceMotion::TYPE_JOG;
    // Running until the cyclic execution ends it: other service starts
    // answer busy meanwhile.
    sm.Running() = 1;
    sm.Signal() = CServiceMotion::SIGNAL_RUN;
    sm.StartPosition() = m_trajectory;

    m_previous_motion_type = m_motion_type;
    SetMotionStatus(m_motion_status & ~STATUS_RUNNING_MASK);
    // The cyclic axis update gives the previous motion one final cycle.
    m_handover = 1;
    m_motion_type = TYPE_JOG;
    return STATUS_SUCCESS;
}

void CMotion::ClearTaskException()
{
    m_motion_task->StatusWord() &= ~CMotionTask::STATUS_EXCEPTION;
    m_generator->ExceptionFlag() = 0;
    SetMotionStatus(m_motion_status & ~STATUS_TASK_EXCEPTION);
}

EStatus CMotion::SetHomeAutoMove(std::uint8_t value)
{
    if (value > 1) {
        return CmdStatus::AboveMaximum;
    }
    m_home_automove = value;
    Notify(MotionNotification::HomeAutoMoveChanged, CId(m_axis_id));
    return STATUS_SUCCESS;
}
