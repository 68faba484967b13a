// The axis's enable and disable ladders, its fault reactions, the clearing of
// faults and warnings, and its controlled stops by requester kind.
#include "CAxis.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "Log.h"

namespace {
constexpr std::uint8_t STOP_THEN_DISABLE = 1;
constexpr std::uint8_t STOP_WITH_REENABLE = 2;
constexpr std::uint8_t STOP_STAY_ENABLED = 3;
constexpr std::uint16_t FIELDBUS_STOP_CONTROL = 256;
}  // namespace

// ---- enable and disable ----

EStatus CAxis::SoftwareEnable(std::uint16_t source, bool clear_faults)
{
    if (IsDriveInFallbackMode()) {
        return STATUS_FALLBACK_MODE;
    }
    EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // A fault reaction since the last enable needs a disable first.
    if (!m_enable.disable_requested && m_enable.m_disable_before_enable) {
        return STATUS_FAULT_EXISTS;
    }
    if (!m_control.IsCurrentOffsetCalibrationDone()) {
        return STATUS_OFFSETS_NOT_DONE;
    }
    if (m_fault_handler.AnyFaultActive()) {
        if (!clear_faults) {
            return STATUS_NOT_YET;
        }
        status = ClearFaults(source, true);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    CTessaformDrive::SAxisValues& values = m_tessaform.GetAxisValues(m_axis_id.Get() - 1U);
    if (!values.torque_block_valid) {
        values.torque_block_warning = true;
        return STATUS_NO_TORQUE_BLOCK;
    }
    m_enable.software_disable = 0;
    m_enable.disable_requested = false;
    return STATUS_SUCCESS;
}

EStatus CAxis::SoftwareDisable(std::uint16_t source)
{
    const EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    RequestSoftwareDisable();
    return STATUS_SUCCESS;
}

void CAxis::RequestSoftwareDisable()
{
    m_enable.software_disable = 1;
    m_enable.disable_requested = true;
}

void CAxis::RequestDisable(std::uint8_t reaction)
{
    // A torque-mode axis has no velocity loop to stop with: it brakes.
    if (reaction == REACTION_CONTROLLED_STOP && m_command_state.GetOpMode() == CCommandState::Torque) {
        reaction = REACTION_DYNAMIC_BRAKE;
    }
    m_pending_reactions = static_cast<std::uint8_t>(m_pending_reactions | reaction);
    m_enable.m_disable_before_enable = true;
    m_enable.faulted = 1;
}

// ---- clearing faults and warnings ----

EStatus CAxis::ClearFaults(std::uint16_t source, bool /*reset_feedbacks*/)
{
    // A clear started from inside a clear (a notification observer) is a no-op.
    if (m_clearing_guard != 0) {
        return STATUS_SUCCESS;
    }
    m_clearing_guard = 1;
    struct SGuardReset
    {
        std::uint8_t& guard;
        ~SGuardReset() { guard = 0; }
    } guard_reset{m_clearing_guard};

    EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const bool fault_active = m_fault_handler.AnyFaultActive();
    if (!m_warning_handler.HasWarnings() && !fault_active && m_enable.faulted == 0 && m_pending_reactions == 0) {
        return STATUS_SUCCESS;
    }
    if (fault_active && source != SOURCE_NO_DISABLE) {
        status = SoftwareDisable(m_command_state.IsGantrySource() ? SOURCE_GANTRY_PAIR : source);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    m_tessaform.GetAxisValues(m_axis_id.Get() - 1U).torque_block_warning = false;
    m_control.RestartPending() = 0;
    if (m_fieldbus != nullptr) {
        m_fieldbus->BeforeClearFaults(m_axis_id.Get());
    }
    Notify(AxisNotification::FaultsCleared, m_axis_id);
    // (The current loop's and the FPGA fault registers, the wake-and-shake
    // and brake resets and the feedback resets join with their components.)
    ResetWarningLatches();
    {
        vrx::CMutexLock lock(m_fault_handler.GetMutex());
        m_fault_handler.ActiveFaults() = m_fault_handler.LatchedFaults();
    }
    if (m_fieldbus != nullptr) {
        m_fieldbus->AfterClearFaults(m_axis_id.Get());
    }
    for (const std::shared_ptr<CBrakeControl>& brake : m_brake_controls) {
        brake->ClearFlag();
    }
    return STATUS_SUCCESS;
}

EStatus CAxis::ClearWarnings(std::uint16_t source)
{
    if (m_clearing_guard != 0) {
        return STATUS_SUCCESS;
    }
    const EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_clearing_guard = 1;
    ResetWarningLatches();
    m_clearing_guard = 0;
    return STATUS_SUCCESS;
}

void CAxis::ResetWarningLatches()
{
    m_control.ClearWarningBits(CONTROL_WARNINGS_CLEARED);
    if (m_fieldbus != nullptr) {
        m_fieldbus->ClearWarningWord(m_axis_id.Get());
    }
    Notify(AxisNotification::WarningsCleared, m_axis_id);
}

// ---- controlled stops ----

bool CAxis::GantryStopRefused() const
{
    return m_tessaform.GetGantryControl().GetState() == 3 && m_command_state.IsGantrySource();
}

EStatus CAxis::RequestControlledStop(std::uint32_t kind, std::uint32_t deceleration)
{
    if (GantryStopRefused()) {
        return CMotionProtection::STATUS_GANTRY;
    }
    // The kind arrives from outside (keyword 1235): an unknown one is refused
    // before anything changes.
    if (kind < STOP_THEN_DISABLE || kind > STOP_STAY_ENABLED) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_UNKNOWN_STOP_SOURCE, static_cast<int>(kind));
        return CmdStatus::InvalidData;
    }
    m_controlled_stop_decel_actual = std::max(m_controlled_stop_decel_actual, deceleration);
    m_stop_requested = 1;
    switch (kind) {
    case STOP_THEN_DISABLE: ++m_controlled_stop_then_disable_count; break;
    case STOP_WITH_REENABLE: ++m_controlled_stop_with_reenable_count; break;
    default: ++m_controlled_stop_stay_enabled_count; break;
    }
    UpdateControlledStop();
    return STATUS_SUCCESS;
}

EStatus CAxis::ClearControlledStop(std::uint32_t kind)
{
    if (GantryStopRefused()) {
        return CMotionProtection::STATUS_GANTRY;
    }
    std::uint8_t* count = nullptr;
    switch (kind) {
    case STOP_THEN_DISABLE: count = &m_controlled_stop_then_disable_count; break;
    case STOP_WITH_REENABLE: count = &m_controlled_stop_with_reenable_count; break;
    case STOP_STAY_ENABLED: count = &m_controlled_stop_stay_enabled_count; break;
    default:
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_UNKNOWN_STOP_SOURCE, static_cast<int>(kind));
        return CmdStatus::InvalidData;
    }
    // A clear without a pending request (keyword 1238) changes nothing.
    if (*count == 0) {
        return CmdStatus::InvalidData;
    }
    --*count;
    UpdateControlledStop();
    return STATUS_SUCCESS;
}

EStatus CAxis::RequestStopWithDeceleration(std::uint16_t /*source*/, std::uint32_t deceleration, std::uint8_t kind)
{
    return RequestControlledStop(kind, deceleration);
}

EStatus CAxis::RequestFieldbusStop(std::uint16_t control, std::uint32_t deceleration)
{
    if (GantryStopRefused()) {
        return CMotionProtection::STATUS_GANTRY;
    }
    SetFieldbusStopFlag(control == FIELDBUS_STOP_CONTROL);
    return RequestControlledStop(STOP_WITH_REENABLE, deceleration);
}

void CAxis::UpdateControlledStop()
{
    if (m_controlled_stop_then_disable_count != 0) {
        m_controlled_stop_type = STOP_THEN_DISABLE;
    } else if (m_controlled_stop_with_reenable_count != 0) {
        m_controlled_stop_type = STOP_WITH_REENABLE;
    } else if (m_controlled_stop_stay_enabled_count != 0) {
        m_controlled_stop_type = STOP_STAY_ENABLED;
    } else {
        m_controlled_stop_type = 0;
        return;
    }
    m_stop_record.position = raw_position_feedback;
    if (m_stop_record.third == 0) {
        m_stop_record.third = m_control.GetStopThirdWord();
    }
    m_stop_record.deceleration = m_controlled_stop_decel_actual;
}

// Dynamic-brake disable modes (1 and 3) or a pending dynamic-brake reaction
// arm the dynamic brake, unless a plain disable reaction is pending.
void CAxis::ApplyDisableMode()
{
    const bool brake = (m_pending_reactions & REACTION_DISABLE) == 0 &&
                       (m_disable_mode == 1 || m_disable_mode == 3 ||
                        (m_pending_reactions & REACTION_DYNAMIC_BRAKE) != 0);
    if (brake) {
        m_control.ArmDynamicBrake();
    }
    // (Switching the current-loop channels off joins with the current loop.)
}
