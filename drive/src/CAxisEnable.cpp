// The axis's enable and disable ladders, its fault reactions, the clearing of
// faults and warnings, and its controlled stops by requester kind.
#include <algorithm>

#include "CAxis.h"
#include "CSensorlessObserver.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaFaults.h"
#include "CHwInterface.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "Feedback/FeedbackType.h"
#include "IPositionFeedback.h"
#include "Log.h"
#include "CMotorParameters.h"

namespace {
// Bit 31 of a feedback fault source's word needs no reset.
constexpr std::uint32_t FEEDBACK_FAULT_IGNORED = 0x80000000;
// Current-loop faults (source 2) after which the commutation must be found again.
constexpr std::uint32_t COMMUTATION_FAULTS = 0xFDE7C282;
// Brake faults (source 5) after which the brakes start from their idle state.
constexpr std::uint8_t BRAKE_FAULT_SOURCE = 5;
constexpr std::uint32_t BRAKE_FAULTS = 0xF3C;
constexpr std::uint8_t STOP_THEN_DISABLE = 1;
constexpr std::uint8_t STOP_WITH_REENABLE = 2;
constexpr std::uint8_t STOP_STAY_ENABLED = 3;
constexpr std::uint16_t FIELDBUS_STOP_CONTROL = 256;
}  // namespace

// ---- enable and disable ----

bool CAxis::IsReadyToOperate() const
{
    return IsDriveOperational() && m_control.IsCurrentOffsetCalibrationDone();
}

EStatus CAxis::SoftwareEnable(std::uint16_t source, bool clear_faults)
{
    if (IsDriveInFallbackMode()) {
        return CmdStatus::FallbackMode;
    }
    EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // A fault reaction since the last enable needs a disable first.
    if (!m_enable.disable_requested && m_enable.m_disable_before_enable) {
        return CmdStatus::FaultExists;
    }
    if (!m_control.IsCurrentOffsetCalibrationDone()) {
        return CmdStatus::OffsetsNotDone;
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
        return CmdStatus::NoTorqueBlock;
    }
    // Enabling clears the sensorless observer's latched state.
    m_control.GetCurrentRegulator().GetSensorlessObserver().ClearLatchedState();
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
    if (reaction == CFaultHandler::REACTION_CONTROLLED_STOP && m_command_state.GetOpMode() == CCommandState::Torque) {
        reaction = CFaultHandler::REACTION_DYNAMIC_BRAKE;
    }
    m_pending_reactions = static_cast<std::uint8_t>(m_pending_reactions | reaction);
    m_enable.m_disable_before_enable = true;
    m_enable.faulted = 1;
    CHoming& homing = m_motion->GetHoming();
    if (homing.IsRunning()) {
        homing.SetFaultAbort();
    }
}

void CAxis::FinishFaultCycle()
{
    constexpr std::uint8_t STOPPING_REACTIONS = CFaultHandler::REACTION_DISABLE | CFaultHandler::REACTION_DYNAMIC_BRAKE;
    if (!m_fault_handler.IsFaulted() && !IsLatchConditionSet()) {
        m_pending_reactions = 0;
        m_enable.m_disable_before_enable = false;
        m_enable.faulted = 0;
    }
    if ((m_pending_reactions & STOPPING_REACTIONS) != 0) {
        m_stop_requested = 1;
    }
    m_fast_fault_detected = 0;
}

// ---- clearing faults and warnings ----

EStatus CAxis::ClearFaults(std::uint16_t source, bool reset_feedbacks)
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
    if (fault_active && source != CMotionProtection::SOURCE_KEEP_ENABLE) {
        status = SoftwareDisable(m_command_state.IsGantrySource() ? CMotionProtection::SOURCE_GANTRY : source);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    m_tessaform.GetAxisValues(m_axis_id.Get() - 1U).torque_block_warning = false;
    m_control.RestartPending() = 0;
    if (m_fieldbus != nullptr) {
        m_fieldbus->RestartSynchronisation(m_axis_id);
    }
    Notify(AxisNotification::FaultsCleared, m_axis_id);

    // The current loop's latched fault state and its FPGA fault registers.
    m_control.GetCurrentRegulator().ClearLatchedFaultState();

    // Which sources are active now: a feedback fault other than bit 31, a
    // current-loop fault that calls for a new commutation search, a brake fault.
    bool feedback_fault = false;
    for (std::uint8_t source = FEEDBACK_FAULT_SOURCE_FIRST; source <= FEEDBACK_FAULT_SOURCE_LAST; ++source) {
        feedback_fault = feedback_fault || (m_fault_handler.GetLatchedWord(source) & ~FEEDBACK_FAULT_IGNORED) != 0;
    }
    if ((m_fault_handler.GetLatchedWord(2) & COMMUTATION_FAULTS) != 0 &&
        (m_wake_and_shake->IsPending() ||
         (NeedsCommutationSearch() && !m_wake_and_shake->IsCommutated()))) {
        (void)m_wake_and_shake->Arm();
    }
    // A brake fault on a motor with a brake starts its brakes afresh.
    if ((m_fault_handler.GetLatchedWord(BRAKE_FAULT_SOURCE) & BRAKE_FAULTS) != 0 &&
        m_motor_parameters.GetBrake() != 0) {
        for (const std::shared_ptr<CBrakeControl>& brake : m_brake_controls) {
            brake->ResetState();
        }
    }

    if (feedback_fault && IsDriveOperational() && reset_feedbacks) {
        IPositionFeedback* reset[4] = {};
        std::size_t count = 0;
        for (IPositionFeedback* feedback : {m_il_feedback, m_vl_feedback, m_pl_feedback, m_gear_feedback}) {
            if (feedback == nullptr || feedback->GetFaultBits() == 0 ||
                std::find(reset, reset + count, feedback) != reset + count) {
                continue;
            }
            reset[count++] = feedback;
            // The channel's own fault clearing: device faults and the motor
            // data fault go, and the channel identifies its device again.
            (void)feedback->ClearFeedbackFaults(true);
        }
    }

    m_motion->ResetFaultState();
    m_wake_and_shake->FaultWord() = 0;
    ResetWarningLatches();
    if (CFpgaFaults* faults = m_hw.GetFpgaFaults()) {
        faults->ClearAxisFaults(m_axis_id.Get());
    }
    // Unless the hard-fault hold-off still runs, the latched faults become
    // what the sources report now.
    m_fault_handler.ClearInactiveFaults();
    if (m_fieldbus != nullptr) {
        m_fieldbus->MarkAxes(m_axis_id.Get());
    }
    // The faults still there are announced again to the fault observers.
    m_fault_handler.AnnounceLatchedFaults();
    for (const std::shared_ptr<CBrakeControl>& brake : m_brake_controls) {
        brake->FaultLatchFlag() = 0;
        brake->FaultLatch() = 0;
    }
    m_motion->ClearFaultStopFlags();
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
    m_motion->ResetWarningLatches();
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
        return CmdStatus::GantryMode;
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
        return CmdStatus::GantryMode;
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
        return CmdStatus::GantryMode;
    }
    SetFieldbusStopFlag(control == FIELDBUS_STOP_CONTROL);
    if (m_gantry_partner != nullptr && m_tessaform.GetGantryControl().GetState() == 3) {
        m_gantry_partner->SetFieldbusStopFlag(control == FIELDBUS_STOP_CONTROL);
    }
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
// engage the dynamic brake (its current limit into the current loop, the
// loop enabled), unless a plain disable reaction is pending; otherwise the
// current loops are switched off.
// While the gantry is active the master's disable mode is in force on both
// axes, and the master's observer view reaches the slave's loops as well.
void CAxis::ApplyDisableMode()
{
    const bool gantry_active = m_tessaform.GetGantryControl().GetState() == 3;
    const std::uint8_t mode =
        gantry_active && m_gantry_master != nullptr ? m_gantry_master->m_disable_mode : m_disable_mode;
    const bool brake = (m_pending_reactions & CFaultHandler::REACTION_DISABLE) == 0 &&
                       (mode == 1 || mode == 3 || (m_pending_reactions & CFaultHandler::REACTION_DYNAMIC_BRAKE) != 0);
    if (brake) {
        for (CControl* control : GetObserverView()) {
            control->WriteFpgaCurrentLimit();
        }
    } else {
        m_control.DisableFpgaCurrentLoops();
    }
}

// ---- fault and warning collection ----

std::uint32_t CAxis::DriveFaultWord(std::uint8_t source) const
{
    const CFpgaFaults* faults = m_hw.GetFpgaFaults();
    if (faults == nullptr || source >= CFpgaFaults::RECORD_WORDS) {
        return 0;
    }
    const std::vector<CFpgaFaults::Record>& records = faults->GetRecords();
    const std::size_t index = m_axis_id.Get() - 1U;
    return index < records.size() ? records[index][source] : 0;
}

void CAxis::TakeFaults(std::uint8_t source, std::uint32_t bits)
{
    const std::uint32_t reaction = m_fault_handler.SetFaultBits(source, bits);
    if (reaction != 0) {
        RequestDisable(static_cast<std::uint8_t>(reaction));
    }
}

namespace {
// Takes a latched word and clears it.
std::uint32_t Take(std::uint32_t& latch)
{
    const std::uint32_t value = latch;
    latch = 0;
    return value;
}
}  // namespace

void CAxis::UpdateFaults()
{
    CCurrentRegulator& regulator = m_control.GetCurrentRegulator();
    // The loops' fault bits (a fieldbus velocity command beyond a limit) are
    // taken and cleared every cycle; the commutation search's fault word
    // shares the bits of source 2.
    const std::uint32_t loops = m_control.GetFaultBits();
    m_control.ClearFaultBits(loops);
    TakeFaults(2, loops | Take(m_control.FoldbackFaultLatch()) | regulator.CurrentLoopFaultWord() | DriveFaultWord(2) |
                      Take(m_wake_and_shake->FaultWord()));
    TakeFaults(4, m_motion->TakeFaultWord() | Take(m_control.AutotuneFaultLatch()));
    std::uint32_t brakes = 0;
    for (const std::shared_ptr<CBrakeControl>& brake : m_brake_controls) {
        brakes |= Take(brake->FaultLatch());
    }
    TakeFaults(5, Take(m_motor_temp.FaultLatch()) | DriveFaultWord(5) | brakes);

    const std::uint32_t position_loop = m_pl_feedback != nullptr ? m_pl_feedback->GetFaultBits() : 0;
    std::uint32_t feedback = position_loop;
    feedback |= m_il_feedback != nullptr ? m_il_feedback->GetFaultBits() : 0;
    feedback |= m_vl_feedback != nullptr ? m_vl_feedback->GetFaultBits() : 0;
    if (position_loop != 0) {
        m_motion->ClearHomed();
    }
    // The positions the motion runs on can no longer be trusted: the
    // running motion ends at once rather than decelerating along its
    // profile (the fault's own reaction brings the axis to rest).
    if (feedback != 0) {
        (void)m_motion->AbortMotion();
    }

    std::uint32_t own = Take(m_fault_bits) | CollectDriveFaultBits();
    if (m_fault_inputs.internal_firmware_error != 0) {
        own |= FAULT_FIRMWARE_ERROR;
        m_fault_inputs.internal_firmware_error = 0;
    }
    if (IsEeoFaulted()) {
        own |= FAULT_EEO;
    }
    own |= DriveFaultWord(8);
    own |= m_test_fault_1 != 0 ? FAULT_TEST_1 : 0U;
    own |= m_test_fault_2 != 0 ? FAULT_TEST_2 : 0U;
    TakeFaults(8, own);
    m_fault_inputs.action_table_fault = 0;

    if ((InjectFaultSubsystem & 0xFFU) != 0 && InjectFaultNumber != 0) {
        TakeFaults(static_cast<std::uint8_t>(InjectFaultSubsystem & 0xFFU), InjectFaultNumber);
    }
}

void CAxis::UpdateTemperatureBits(std::uint32_t& over, std::uint32_t& under, bool warning_limits)
{
    over = 0;
    under = 0;
    if (m_supervision == nullptr || !m_supervision->IsBuilt()) {
        return;
    }
    const CTemperatureSensorManager& sensors = m_supervision->GetTemperatureSensorManager();
    const std::uint16_t number = m_axis_id.Get();
    if (number < 1 || number > 2) {
        return;
    }
    // A sensor reading at or above its over-temperature level, or at or
    // below its under-temperature level.
    const auto check = [&](std::uint8_t location) {
        if (!sensors.Exists(location)) {
            return;
        }
        const std::int32_t temperature = sensors.GetTemperature(location);
        const std::int32_t over_level = warning_limits ? sensors.GetOverTemperatureWarningLevel(location)
                                                       : sensors.GetOverTemperatureFaultLevel(location);
        const std::int32_t under_level = warning_limits ? sensors.GetUnderTemperatureWarningLevel(location)
                                                        : sensors.GetUnderTemperatureFaultLevel(location);
        over |= temperature >= over_level ? 1U : 0U;
        under |= temperature <= under_level ? 1U : 0U;
    };
    // The axis's own power stage; axis 1 may watch the stage of axis 2 too.
    check(sensors.GetPowerStageLocation(static_cast<std::uint8_t>(number)));
    if (number == 1 && m_fault_inputs.include_axis2_sensors != 0) {
        check(CTemperatureSensorManager::LOCATION_POWER2);
    }
}

EStatus CAxis::CheckSensorlessTorque() const
{
    const std::uint8_t mode = m_command_state.GetOpMode();
    if (m_motor_parameters.GetMotorType() != CMotorParameters::MOTOR_TYPE_SENSORLESS ||
        mode == CCommandState::Velocity) {
        return STATUS_SUCCESS;
    }
    // AXIS#.SENSORLESS.TRQEN allows torque mode as well.
    const bool torque_allowed = m_control.GetSensorlessPositionFlag() != 0 ||
                                m_control.GetCurrentRegulator().GetSensorlessObserver().IsTorqueModeEnabled();
    if (torque_allowed && mode == CCommandState::Torque) {
        return STATUS_SUCCESS;
    }
    return CheckTorqueCurrentMode();
}

std::uint32_t CAxis::CollectDriveFaultBits()
{
    std::uint32_t bits = 0;
    const AxisModelSignals& model = m_tessaform.GetAxisSignals(m_axis_id.Get() - 1U);
    bits |= m_fault_inputs.initialization_failed != 0 ? FAULT_INIT_FAILED : 0U;
    bits |= model.factoryModelFailed != 0 ? FAULT_FACTORY_MODEL : 0U;
    bits |= model.userModelFailed != 0 ? FAULT_USER_MODEL : 0U;
    bits |= m_fault_inputs.halls_only_position != 0 ? FAULT_HALLS_ONLY_POSITION : 0U;
    bits |= m_fault_inputs.action_table_fault != 0 ? FAULT_ACTION_TABLE : 0U;
    bits |= m_fault_inputs.gearing_feedback_fault != 0 ? FAULT_GEARING_FEEDBACK : 0U;

    if (IsDriveOperational() && m_fault_inputs.motor_setup_check != 0) {
        const bool unconfigured = m_required_parameters.GetUnconfigured() != 0;
        const std::uint16_t type = m_il_feedback != nullptr ? m_il_feedback->GetType() : 0;
        const bool motor_memory =
            m_il_feedback != nullptr && (m_il_feedback->HasMotorMemory() || type == FEEDBACK_NO_ENCODER ||
                                         IsModelOrIdealType(static_cast<std::int16_t>(type)));
        if (motor_memory ? (m_motor_parameters.GetMotorType() == CMotorParameters::MOTOR_TYPE_SENSORLESS &&
                            unconfigured)
                         : unconfigured) {
            bits |= FAULT_MOTOR_SETUP;
        }
        if (m_motor_parameters.GetMotorType() != CMotorParameters::MOTOR_TYPE_INDUCTION_OPEN_LOOP && m_control.OpenLoop() == 0 &&
            m_enable.software_disable == 0) {
            const auto none = [](const IPositionFeedback* feedback) {
                return feedback != nullptr && feedback->GetType() == 1;
            };
            bits |= none(m_il_feedback) ? FAULT_IL_FEEDBACK_NONE : 0U;
            bits |= none(m_vl_feedback) ? FAULT_VL_FEEDBACK_NONE : 0U;
            bits |= none(m_pl_feedback) ? FAULT_PL_FEEDBACK_NONE : 0U;
        }
    }

    if (m_fault_inputs.power_board_temperature_monitoring != 0) {
        std::uint32_t over = 0;
        std::uint32_t under = 0;
        UpdateTemperatureBits(over, under, false);
        bits |= over != 0 ? FAULT_POWER_BOARD_OVER_TEMPERATURE : 0U;
        if (under != 0) {
            bits |= FAULT_POWER_BOARD_UNDER_TEMPERATURE;
            if (m_fault_inputs.under_temperature_logged == 0) {
                m_fault_inputs.under_temperature_logged = 1;
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, TEXT_UNDER_TEMPERATURE);
            }
        }
    }
    if (IsEnabled() && CheckSensorlessTorque() != STATUS_SUCCESS) {
        bits |= FAULT_SENSORLESS_MODE;
    }
    return bits;
}

std::uint32_t CAxis::UpdateWarnings()
{
    const auto assign = [this](std::uint32_t bit, bool set) {
        m_warning_bits = set ? (m_warning_bits | bit) : (m_warning_bits & ~bit);
    };
    const bool gearing = m_command_state.GetCommandSource() == CCommandState::ElectronicGearing;
    const bool gear_invalid = m_gear_feedback == nullptr || m_gear_feedback == m_il_feedback ||
                              m_gear_feedback == m_vl_feedback || m_gear_feedback == m_pl_feedback;
    if (gearing && gear_invalid) {
        assign(WARNING_GEAR_FEEDBACK, true);
        m_fault_inputs.gearing_feedback_fault = IsEnabled() ? 1 : 0;
    } else {
        assign(WARNING_GEAR_FEEDBACK, false);
        m_fault_inputs.gearing_feedback_fault = 0;
    }
    // Safe torque off: the power stage's input (what AXIS#.SAFE.STO.ACTIVE
    // reads) while AXIS#.SAFE.STO.REPORTFAULT asks for the report.
    CFpgaCurrentLoop* stage = m_control.GetCurrentRegulator().GetFirstLoop();
    assign(WARNING_SAFE_TORQUE_OFF, m_sto_report_fault != 0 && stage != nullptr && stage->IsPowerStageReady());
    assign(WARNING_SENSORLESS, !IsEnabled() && CheckSensorlessTorque() != STATUS_SUCCESS);
    if (m_fault_inputs.power_board_temperature_monitoring != 0) {
        std::uint32_t over = 0;
        std::uint32_t under = 0;
        UpdateTemperatureBits(over, under, true);
        assign(WARNING_POWER_BOARD_OVER_TEMPERATURE, over != 0);
        assign(WARNING_POWER_BOARD_UNDER_TEMPERATURE, under != 0);
    }
    return m_warning_bits;
}

void CAxis::UpdateStatusWords()
{
    static constexpr std::uint32_t WS_CONFIGURED = 0x10;
    static constexpr std::uint32_t WS_GANTRY = 0x20;
    static constexpr std::uint32_t WS_OFFSET = 0x400;
    static constexpr std::uint32_t SENSORLESS_TORQUE = 0x100;
    static constexpr std::uint32_t SENSORLESS_POSITION = 0x80;
    static constexpr std::uint32_t GEARING_SOURCE_WARNING = 0x10000;
    static constexpr std::uint32_t PLL_UNLOCKED = 0x1;
    static constexpr std::uint8_t FEEDBACK_WARNING_BASE = 9;

    CCurrentRegulator& regulator = m_control.GetCurrentRegulator();
    std::uint32_t control = m_control.GetWarningBits() | regulator.WarningWord();
    if (m_wake_and_shake->IsConfiguredOrActive()) {
        control |= WS_CONFIGURED;
        control |= m_command_state.IsGantrySource() ? WS_GANTRY : 0U;
        control |= GetCurrentLoopOffset() != 0.0 ? WS_OFFSET : 0U;
    }
    // A sensorless motor (the observer's flag, kept while MOTOR.TYPE is 10)
    // warns outside velocity mode.
    if (regulator.IsSensorless()) {
        const std::uint8_t mode = m_command_state.GetOpMode();
        control |= mode == CCommandState::Torque ? SENSORLESS_TORQUE : 0U;
        control |= mode == CCommandState::Position ? SENSORLESS_POSITION : 0U;
    }
    m_warning_handler.SetWarningWord(2, control);

    const CTessaformDrive::SAxisValues& model = m_tessaform.GetAxisValues(m_axis_id.Get() - 1U);
    std::uint32_t limits = 0;
    limits |= (model.positive_limit != 0 || (model.sw_limit_state & 0x4U) != 0) ? 0x1U : 0U;
    limits |= (model.negative_limit != 0 || (model.sw_limit_state & 0x2U) != 0) ? 0x2U : 0U;
    m_warning_handler.SetWarningWord(3, limits);

    m_warning_handler.SetWarningWord(4, m_motion->UpdateWarningWord());

    std::uint32_t brakes = 0;
    for (const std::shared_ptr<CBrakeControl>& brake : m_brake_controls) {
        brakes |= brake->GetWarningWord();
    }
    m_warning_handler.SetWarningWord(5, m_motor_temp.WarningWord() | brakes);
    m_warning_handler.SetWarningWord(8, UpdateWarnings());
    m_warning_handler.SetWarningWord(6, m_fault_inputs.drive_warnings_6);
    m_warning_handler.SetWarningWord(7, m_fault_inputs.drive_warnings_7);
    m_warning_handler.SetWarningWord(15, m_fault_inputs.drive_warnings_15);

    std::uint32_t fieldbus = m_fault_inputs.fieldbus_warnings;
    if (m_fault_inputs.pll_unlocked != 0) {
        fieldbus |= PLL_UNLOCKED;
    }
    for (IPositionFeedback* feedback : {m_il_feedback, m_vl_feedback, m_pl_feedback}) {
        if (feedback != nullptr) {
            m_warning_handler.SetWarningWord(static_cast<std::uint8_t>(FEEDBACK_WARNING_BASE + feedback->GetNumber()),
                                             feedback->GetWarningBits());
        }
    }
    if (m_gear_feedback != nullptr && m_fault_inputs.gearing_source_warning != 0) {
        const auto source = static_cast<std::uint8_t>(FEEDBACK_WARNING_BASE + m_gear_feedback->GetNumber());
        if (source < CFaultHandler::SOURCE_COUNT) {
            m_warning_handler.SetWarningWord(source, m_warning_handler.Words()[source].bits | GEARING_SOURCE_WARNING);
        }
    }
    m_warning_handler.SetWarningWord(9, fieldbus);
}
