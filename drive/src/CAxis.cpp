#include "CAxis.h"

#include "Compare/CCompare.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "CFieldWeakening.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CHwInterface.h"
#include "CMotionTask.h"
#include "CSensorlessObserver.h"
#include "CTessaformDrive.h"
#include "DriveOperational.h"
#include "Feedback/CFeedback.h"
#include "Feedback/FeedbackType.h"
#include "IPositionFeedback.h"
#include "Log.h"
#include "Utilities.h"

namespace {

constexpr const char* AXIS_DEBUG_CLASS = "CAxis";
constexpr const char* PROTECTION_CLASS = "CMotionProtection";
constexpr std::uint8_t AXIS_MODE_KEEP_BIT7 = 3;
constexpr std::uint16_t DISABLE_SOURCE_BIT7 = 0x80;
constexpr std::uint16_t DISABLE_SOURCE_BIT6 = 0x40;
constexpr std::int64_t CONTROLLED_STOP_TIMER_PRESET = 10000000;
constexpr std::uint16_t VELOCITY_FILTER_HALLS = 2;
// Motor-parameter change bits the axis follows, in the low and the high word
// of the motor parameters' notification.
constexpr std::uint32_t LowChange(CMotorParameters::EChangeBit bit)
{
    return static_cast<std::uint32_t>(CMotorParameters::Bit(bit));
}
constexpr std::uint32_t HighChange(CMotorParameters::EChangeBit bit)
{
    return static_cast<std::uint32_t>(CMotorParameters::Bit(bit) >> 32U);
}
// AUTOSET switched: the auto-set keywords change their attributes.
constexpr std::uint32_t CHANGE_AUTOSET = LowChange(CMotorParameters::BIT_AUTOSET);
constexpr std::uint32_t CHANGE_INERTIA_KT =
    LowChange(CMotorParameters::BIT_INERTIA) | LowChange(CMotorParameters::BIT_KT);
constexpr std::uint32_t CHANGE_COIL_THERMAL = LowChange(CMotorParameters::BIT_CTF0);
// Motor type, VMAX or pitch in a batch from the feedback memory.
constexpr std::uint32_t CHANGE_MAX_VELOCITY_INPUTS = LowChange(CMotorParameters::BIT_TYPE) |
                                                     LowChange(CMotorParameters::BIT_VMAX) |
                                                     LowChange(CMotorParameters::BIT_PITCH);
constexpr std::uint32_t CHANGE_PEAK_CURRENT = LowChange(CMotorParameters::BIT_IPEAK);
constexpr std::uint32_t CHANGE_CONTINUOUS_CURRENT = LowChange(CMotorParameters::BIT_ICONT);
constexpr std::uint32_t CHANGE_HIGH_DBI_MODE = HighChange(CMotorParameters::BIT_DBILIMIT_SOURCE);

// Fault actions preset at construction.
constexpr std::uint8_t FAULT_6004_SOURCE = 4;
constexpr std::uint32_t FAULT_6004_BIT = 0x20;
constexpr std::uint8_t FAULT_7015_SOURCE = 2;
constexpr std::uint32_t FAULT_7015_BIT = 0x80000;
constexpr std::uint32_t FAULT_7016_BIT = 0x100000;

// Feedback types served through a smart feedback adapter (incremental or sine).
constexpr std::uint16_t SFA_FEEDBACK_TYPES[] = {110, 111, 120, 121};
constexpr std::uint32_t CHANGE_POLES = LowChange(CMotorParameters::BIT_POLES);
constexpr std::uint32_t CHANGE_GAINS = LowChange(CMotorParameters::BIT_LQLL) | LowChange(CMotorParameters::BIT_LDLL);
constexpr std::uint32_t CHANGE_GAIN_TABLE = LowChange(CMotorParameters::BIT_LISAT);
constexpr std::uint32_t CHANGE_PITCH = LowChange(CMotorParameters::BIT_PITCH);
constexpr std::uint32_t CHANGE_HIGH_FEEDBACK = HighChange(CMotorParameters::BIT_FROM_FEEDBACK_MEMORY);
constexpr std::uint32_t REQUIRED_VOLTMAX = 0x40000;
// Keyword 153: in use while the axis is homed.
constexpr std::uint16_t ID_HOMED_IN_USE = 153;
// The loops' position-command mode of a gantry slave.
constexpr std::uint8_t GANTRY_POSITION_COMMAND_MODE = 4;

enum ResetKind : std::size_t
{
    KIND_CURRENT_LOOP = FeedbackResetNotifier::SOURCE_CURRENT_LOOP,
    KIND_POSITION_LOOP = FeedbackResetNotifier::SOURCE_POSITION_LOOP,
    KIND_VELOCITY_LOOP = FeedbackResetNotifier::SOURCE_VELOCITY_LOOP,
    KIND_GEARING = FeedbackResetNotifier::SOURCE_GEARING
};

}  // namespace

CAxis::CAxis(std::uint16_t axis_number, CHwInterface& hw, CTessaformDrive& tessaform, CService& service,
             std::pmr::memory_resource& memory)
    // 1. Identity, hardware interface, empty feedback sources, the
    // command-state notifier. 2. Motor parameters, temperature and strategy.
    // 3. Motion protection (mask 0).
    : m_axis_id(axis_number), m_hw(hw), m_motor_parameters(axis_number, m_required_parameters, m_motion_protection),
      m_motor_temp(axis_number, hw, m_motor_parameters), m_motor_control(axis_number, hw, m_motor_parameters),
      // 4. Fault handler. 5. Warning handler and position record.
      m_fault_handler(axis_number, hw), m_warning_handler(axis_number),
      // 6. Command state, control loops, cogging compensation, inertia
      // measurement and the keyword interpreter.
      m_command_state(axis_number, hw.HasAnalogIo()),
      m_control(axis_number, hw, m_command_state, tessaform, m_stop_record),
      m_motion(std::make_unique<CMotion>(axis_number, m_command_state, m_position)),
      m_cogging(*this), m_inertia(*this, memory), m_core_services(service),
      // 7. Units, limit switch and the rest of the state block.
      m_sw_limit_switch(axis_number), m_tessaform(tessaform)
{
    m_inertia.Connect(&m_control.GetBodePlot(), &m_motor_parameters,
                      [this](std::uint16_t source) { return CheckMotionProtection(source); });
    (void)m_flag_a;
    (void)m_flag_b;
    (void)m_core_services;
    for (std::size_t kind = 0; kind < m_registrations.size(); ++kind) {
        m_registrations[kind].kind = static_cast<std::uint32_t>(kind);
    }
    CDebugVariable::RegisterIndexed(PROTECTION_CLASS, static_cast<std::uint8_t>(axis_number), "m_motion_protection",
                                    m_motion_protection.GetMaskAddress());

    // 4. No fault yet; the preset reactions of faults 6004, 7015 and 7016.
    m_fault_handler.ClearTables();
    m_fault_handler.SetReaction(FAULT_6004_SOURCE, FAULT_6004_BIT, CFaultHandler::REACTION_DISABLE);
    m_fault_handler.SetReaction(FAULT_7015_SOURCE, FAULT_7015_BIT, CFaultHandler::REACTION_CONTROLLED_STOP);
    m_fault_handler.SetReaction(FAULT_7015_SOURCE, FAULT_7016_BIT, CFaultHandler::REACTION_CONTROLLED_STOP);
    if (axis_number == 1) {
        CFaultHandler::FillFaultTextTable();
    }
    // 5. Position record; a rotary motor until the motor type says otherwise.
    m_position.axis_id = axis_number;

    // 7. Required parameters with the command list (handed over at
    // registration), the name.
    m_required_parameters.ResetMasks();

    // 9. Brake controls for brakes 1 and 2.
    m_brake_controls.push_back(std::make_shared<CBrakeControl>(axis_number, 1, m_motor_parameters));
    m_brake_controls.push_back(std::make_shared<CBrakeControl>(axis_number, 2, m_motor_parameters));
    m_brake_view = &m_brake_controls;

    // 10. Wake and shake; the control loops' notification target.
    m_wake_and_shake = std::make_unique<CWakeAndShake>(axis_number, hw, m_command_state);
    m_wake_and_shake->SetLinks(this, &m_control, &m_motor_parameters);
    m_observers.push_back(&m_control);
    m_observer_view = &m_observers;
    m_control.SetAxis(this);
    m_control.SetMotion(m_motion.get());
    m_control.SetWakeAndShake(m_wake_and_shake.get());
    m_control.SetMotorControlManager(&m_motor_control);

    // 11. The axis's empty block model.
    tessaform.GetAxisSignals(static_cast<std::size_t>(axis_number - 1U)).CreateEmptyModel(this);

    // 12. The reset registrations point at this axis. (The homing put the
    // address of its status word into the position record when it was built.)
    for (FeedbackResetNotifier::SRegistration& registration : m_registrations) {
        registration.functions = this;
    }
    // Every applied change of the command word reaches the observers of the
    // axis's command-state notifier (the fieldbus) with this axis and the new
    // word. Runs on the thread that changes the word.
    m_command_state.RegisterNotification([this](CommandStateNotification) {
        m_command_state_notifier.Notify({m_axis_id, m_command_state.GetCommandWord()});
    });

    // 13. Motor-parameter changes and the change-allowed callback (11 while
    // enabled).
    (void)m_motor_parameters.AttachChangeObserver(
        std::make_unique<CMotorParameters::ChangeNotifier::CCustomisedObserverStdFunction>([this](std::uint64_t bits) {
            OnMotorParametersChanged(static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32));
        }));
    m_motor_parameters.SetParameterChangeAllowedCallback(*this, &CAxis::CheckParameterChange);
    m_control.GetCurrentRegulator().AttachMotorParameters(&m_motor_parameters);
    // The strategy selection switches the mode bits of this axis's loop.
    m_motor_control.SetControlCurrentLoop(m_control.GetCurrentRegulator().GetFirstLoop());

    // 15. Controlled-stop timer. 16. Bit 7 of the disable-sources mask.
    m_controlled_stop_timer = CONTROLLED_STOP_TIMER_PRESET;
    if (hw.m_axis_mode != AXIS_MODE_KEEP_BIT7) {
        m_enable.disable_sources_mask = static_cast<std::uint16_t>(m_enable.disable_sources_mask & ~DISABLE_SOURCE_BIT7);
    }
    // 17. Command data, the enable-state link, name.
    m_axis_command_data = std::make_unique<CAxisCommandData>(axis_number, m_control.GetAxisLimits(), m_units);
    m_enable_state_link = std::make_unique<CEnableStateLink>(m_control.GetCurrentRegulator().GetCurrentLoopState());
    std::snprintf(m_default_name, sizeof m_default_name, "Axis %u", static_cast<unsigned>(axis_number));
    std::memcpy(m_name, m_default_name, sizeof m_name);
    // 18. Debug variables.
    RegisterDebugVariables();

    // The homing capabilities; above axis 1 of a multi-axis drive they
    // include following the homing of the source axis (mode 19).
    FillHomingCapabilities();
}

// Destruction in reverse of the construction; members the compiler destroys
// in reverse declaration order follow the same sequence.
CAxis::~CAxis()
{
    m_enable_state_link.reset();
    m_axis_command_data.reset();
    m_wake_and_shake.reset();
    m_motion.reset();
    m_brake_controls.clear();
    m_second_brake_controls.clear();
    m_observers.clear();
    m_second_observers.clear();
    m_command_state_notifier.DeleteAllObservers();
}

void CAxis::RegisterDebugVariables()
{
    const auto n = static_cast<std::uint8_t>(m_axis_id.Get());
    using D = CDebugVariable;
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "InjectFaultSubsystem", &InjectFaultSubsystem);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "InjectFaultNumber", &InjectFaultNumber);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_motion_dissources", &m_enable.m_motion_dissources);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_disable_before_enable", &m_enable.m_disable_before_enable);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_b_allow_cmds", &m_b_allow_cmds);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_u32_emrg_time_limit", &m_u32_emrg_time_limit);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "special_mode", &special_mode);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_u16_disable_sources", &m_enable.m_u16_disable_sources);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "DisDrvImm", &m_enable.DisDrvImm);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_previous_4khz_is_enabled", &m_enable.m_previous_4khz_is_enabled);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_s64_4kHz_modulo_position", &m_s64_4kHz_modulo_position);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_u32_emrg_counter", &m_u32_emrg_counter);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_disable_timeout_started", &m_disable_timeout_started);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_fast_fault_detected", &m_fast_fault_detected);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "raw_position_feedback", &raw_position_feedback);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "pl_pre_cmd", &pl_pre_cmd);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "home_offset", &m_position.home_offset);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "user_offset", &m_position.user_offset);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_limit_switch_stop_running", &m_limit_switch_stop_running);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_controlled_stop_decel_actual", &m_controlled_stop_decel_actual);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_fault_bits", &m_fault_bits);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_warning_bits", &m_warning_bits);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_controlled_stop_stay_enabled_count",
                       &m_controlled_stop_stay_enabled_count);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_controlled_stop_then_disable_count",
                       &m_controlled_stop_then_disable_count);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_controlled_stop_with_reenable_count",
                       &m_controlled_stop_with_reenable_count);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_controlled_stop_type", &m_controlled_stop_type);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_u8_active_disable_state", &m_enable.m_u8_active_disable_state);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_mode_control_current_mode", &m_enable.m_mode_control_current_mode);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_state", &m_enable.m_u8_active_disable_state);
    D::RegisterIndexed(AXIS_DEBUG_CLASS, n, "m_mode", &m_enable.m_mode_control_current_mode);
}

// ---- feedback connections ----

void CAxis::ConnectRegistration(IPositionFeedback* old_feedback, IPositionFeedback* new_feedback, std::size_t kind)
{
    FeedbackResetNotifier::SRegistration* registration = &m_registrations[kind];
    if (old_feedback != nullptr) {
        old_feedback->DetachReset(registration);
    }
    if (new_feedback != nullptr) {
        new_feedback->AttachReset(registration);
    }
}

// The old feedback no longer serving any loop of this axis loses its fault
// and warning entries here.
void CAxis::ReleaseFeedback(IPositionFeedback* old_feedback, IPositionFeedback* new_feedback)
{
    if (new_feedback != old_feedback && new_feedback != nullptr) {
        new_feedback->UseChanged();
    }
    if (old_feedback == nullptr || old_feedback == new_feedback || old_feedback == m_il_feedback ||
        old_feedback == m_pl_feedback || old_feedback == m_vl_feedback) {
        return;
    }
    const auto source = static_cast<std::uint8_t>(FEEDBACK_FAULT_SOURCE_FIRST + old_feedback->GetNumber() - 1U);
    if (source >= FEEDBACK_FAULT_SOURCE_FIRST && source <= FEEDBACK_FAULT_SOURCE_LAST) {
        m_fault_handler.ClearSource(source);
        m_warning_handler.ClearSource(source);
    }
    old_feedback->UseChanged();
}

EStatus CAxis::SetIlFeedback(IPositionFeedback* feedback)
{
    VRX_ASSERT_AT(feedback != nullptr, SOURCE_PATH, 288);
    IPositionFeedback* old_feedback = m_il_feedback;
    ConnectRegistration(old_feedback, feedback, KIND_CURRENT_LOOP);
    m_il_feedback = feedback;
    ReleaseFeedback(old_feedback, feedback);
    m_motor_parameters.SetPositionFeedback(feedback);
    TakeMotorDataFromFeedback();
    feedback->SetPitch(m_motor_parameters.GetPitch());
    feedback->SetPoles(m_motor_parameters.GetPoles());
    feedback->SetMechanics(m_motor_parameters.IsLinear() ? 1 : 0);
    // The feedback's number selects its commutation entry (FB1 to FB5).
    m_il_feedback_index = static_cast<std::uint32_t>(feedback->GetNumber()) - 1U;
    if (m_il_feedback_index >= CCommutation::ENTRY_COUNT) {
        return CmdStatus::InvalidData;
    }
    // The new feedback's commutation entry comes back into the FPGA.
    m_control.GetCurrentRegulator().SetCurrentLoopFeedback(feedback);
    m_control.GetCurrentRegulator().SelectCommutationEntry(m_il_feedback_index);
    CheckCommutation();
    feedback->SetAxis(this);
    return STATUS_SUCCESS;
}

void CAxis::SetPlFeedback(IPositionFeedback* feedback)
{
    VRX_ASSERT_AT(feedback != nullptr, SOURCE_PATH, 344);
    IPositionFeedback* old_feedback = m_pl_feedback;
    ConnectRegistration(old_feedback, feedback, KIND_POSITION_LOOP);
    m_pl_feedback = feedback;
    ReleaseFeedback(old_feedback, feedback);
    if (old_feedback == nullptr) {
        m_motion->ClearHomed();
    } else if (old_feedback->GetType() != feedback->GetType() && IsDriveOperational()) {
        // The stored offset belonged to the other feedback: the homed state
        // is decided anew for the new one.
        m_hw.ClearHomingOffset(m_axis_id.Get());
        SyncPositionCommandToFeedback();
    }
    m_position.pl_feedback_position = feedback->GetPositionAddress();
    feedback->SetPitch(m_motor_parameters.GetPitch());
    UpdateSfaHomingSource();
}

void CAxis::SetVlFeedback(IPositionFeedback* feedback)
{
    VRX_ASSERT_AT(feedback != nullptr, SOURCE_PATH, 384);
    IPositionFeedback* old_feedback = m_vl_feedback;
    ConnectRegistration(old_feedback, feedback, KIND_VELOCITY_LOOP);
    m_vl_feedback = feedback;
    ReleaseFeedback(old_feedback, feedback);
    m_position.vl_feedback_position = feedback->GetPositionAddress();
    m_control.SetVelocityFeedback(feedback);
    feedback->SetPitch(m_motor_parameters.GetPitch());
}

// Only the registration and the pointer move; a null feedback takes the
// registration from the old one and leaves the axis without a gear source.
void CAxis::SetGearFeedback(IPositionFeedback* feedback)
{
    ConnectRegistration(m_gear_feedback, feedback, KIND_GEARING);
    m_gear_feedback = feedback;
}

CBrakeControl* CAxis::GetBrakeControl(std::uint16_t brake_number)
{
    if (m_brake_view == nullptr || brake_number == 0 || brake_number > m_brake_view->size()) {
        return nullptr;
    }
    return (*m_brake_view)[brake_number - 1U].get();
}

bool CAxis::IsEnabled() const
{
    return m_enable_state_link->IsEnabled();
}

// ---- feedback reset functions ----

void CAxis::ReloadMotorParameters()
{
    TakeMotorDataFromFeedback();
    CheckCommutation();
}

void CAxis::TakeMotorDataFromFeedback()
{
    // A load restores the feedback selections and sources and the motor
    // values in its own order: a feedback the current loop uses only until
    // the load restores its source must not give values over those the load
    // restored. The memory is read when the load ends.
    if (m_motor_memory_read_deferred) {
        m_motor_memory_read_pending = true;
    } else {
        (void)m_motor_parameters.SetFromFeedbackMemory();
    }
    // The motor keywords' lock follows the device now in place. A device
    // without valid motor data gives nothing, so no change of the motor
    // parameters recomputes it: the keywords a device with a memory locked
    // are freed here, before a load restores the values they held, and a
    // hand-entered value stays saved.
    UpdateMotorKeywordLocks();
}

void CAxis::UpdateMotorKeywordLocks()
{
    m_motor_parameters.UpdateAutoSetAttributes();
    // Freeing the motor keywords frees AXIS#.DBILIMIT too, which stays
    // locked while the axis sets it.
    UpdateDbiLimitAttributes();
}

bool CAxis::NeedsCommutationSearch() const
{
    // Only a permanent-magnet motor needs its electrical angle found, and only
    // when the current-loop feedback's device cannot give it.
    if (!m_motor_control.IsPermanentMagnet() || m_il_feedback == nullptr) {
        return false;
    }
    const CFeedback* device = m_il_feedback->GetDevice();
    return device != nullptr && device->RequiresWakeAndShake();
}

void CAxis::CheckCommutation()
{
    if (m_wake_and_shake->IsPending() || NeedsCommutationSearch()) {
        (void)m_wake_and_shake->Arm();
    }
}

void CAxis::OnFeedbackReset()
{
    if (IsDriveOperational()) {
        m_hw.ClearHomingOffset(m_axis_id.Get());
    }
    SyncPositionCommandToFeedback();
    UpdateSfaHomingSource();
}

bool CAxis::RestoreHomingOffset()
{
    const unsigned number = m_axis_id.Get();
    IPositionFeedback* feedback = m_pl_feedback;
    const bool restore = feedback != nullptr &&
                         (feedback->IsAbsoluteMultiturn() || (feedback->IsLinearMotor() && feedback->IsAbsolute()) ||
                          (feedback->IsAbsolute() && m_singleturn_mode == 1));
    if (!restore) {
        m_hw.ClearHomingOffset(m_axis_id.Get());
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, TEXT_OFFSET_CLEARED, number);
        return false;
    }
    if (!m_hw.IsHomingOffsetValid(m_axis_id.Get())) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, TEXT_OFFSET_MISSING, number);
        return false;
    }
    m_position.home_offset = m_hw.ReadHomingOffset(m_axis_id.Get());
    m_motion->SetPositionCommands(raw_position_feedback);
    m_motion->SetHomed();
    if (m_compare != nullptr) {
        m_compare->RefreshSources(m_axis_id.Get());
    }
    m_control.SetPositionCommandScales(1.0);
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, TEXT_OFFSET_RESTORED, number);
    return true;
}

std::uint8_t CAxis::UpdatePositionFeedback()
{
    const std::int64_t p = m_position.pl_feedback_position != nullptr ? *m_position.pl_feedback_position : 0;
    std::int64_t offset = m_position.home_offset;
    const std::uint32_t homing_status = m_position.homing_status != nullptr ? *m_position.homing_status : 0U;
    constexpr std::uint32_t homed = CHoming::STATUS_HOME_SET | CHoming::STATUS_DONE;
    if ((homing_status & homed) == homed) {
        offset = static_cast<std::int64_t>(static_cast<std::uint64_t>(offset) +
                                           static_cast<std::uint64_t>(m_position.user_homing_offset));
    }
    // Wrapping 64-bit arithmetic, as the position counters wrap.
    const auto up = static_cast<std::uint64_t>(p);
    m_axis_position = static_cast<std::int64_t>((m_position.direction < 0 ? 0U - up : up) +
                                                static_cast<std::uint64_t>(m_position.user_offset) +
                                                static_cast<std::uint64_t>(offset));
    raw_position_feedback = m_tessaform.GetAxisValues(m_axis_id.Get() - 1U).raw_position;
    std::uint8_t status = 0;
    m_s64_4kHz_modulo_position = ApplyModulo(raw_position_feedback, status);
    return status;
}

void CAxis::SyncPositionCommandToFeedback()
{
    IPositionFeedback* feedback = m_pl_feedback;
    if (feedback == nullptr) {
        m_motion->ClearHomed();
        return;
    }
    const bool multiturn = feedback->IsAbsoluteMultiturn();
    const bool linear_absolute = feedback->IsLinearMotor() && feedback->IsAbsolute();
    const bool a = (multiturn || linear_absolute) && (m_multiturn_mode == 1 || m_hw.IsHomingOffsetValid(m_axis_id.Get()));
    const bool b = feedback->IsAbsolute() && m_singleturn_mode == 1 && m_hw.IsHomingOffsetValid(m_axis_id.Get());
    if (!a && !b) {
        m_motion->ClearHomed();
        return;
    }
    m_motion->SetPositionCommands(raw_position_feedback);
    m_motion->SetHomed();
    // A homing or a motion-task activation in progress decides anew.
    if (m_motion->GetHoming().IsRunning() || m_motion->GetMotionTask().IsStartPending()) {
        m_motion->ClearHomedInProgress();
    }
}

void CAxis::SyncPositionCommandWithOffset()
{
    m_motion->SetPositionCommands(static_cast<std::int64_t>(static_cast<std::uint64_t>(raw_position_feedback) -
                                                            static_cast<std::uint64_t>(m_gantry_position_offset)));
    m_control.SetPositionCommandScales(1.0);
    m_control.PositionCommandMode() = GANTRY_POSITION_COMMAND_MODE;
}

void CAxis::PushRequest(const SRequest& request)
{
    m_requests.Push(request);
    while (const std::optional<SRequest> next = m_requests.Pop()) {
        ApplyRequest(*next);
    }
}

void CAxis::ApplyRequest(const SRequest& request)
{
    CHoming& homing = m_motion->GetHoming();
    constexpr std::uint32_t homed = CHoming::STATUS_HOME_SET | CHoming::STATUS_DONE;
    if (request.kind == SRequest::CLEAR_HOMED) {
        homing.Status() &= ~homed;
        m_motion->ClearHomed();
        return;
    }
    if (request.kind != SRequest::SET_HOME_POSITION) {
        return;
    }
    // The axis position here becomes the home position: the homing offset
    // takes up the difference to the feedback position with its direction
    // and the user offset (wrapping 64-bit arithmetic, as the counters wrap).
    const std::int64_t p = m_position.pl_feedback_position != nullptr ? *m_position.pl_feedback_position : 0;
    const auto up = static_cast<std::uint64_t>(p);
    const std::uint64_t here = (m_position.direction < 0 ? 0U - up : up) + static_cast<std::uint64_t>(m_position.user_offset);
    m_position.home_offset = static_cast<std::int64_t>(static_cast<std::uint64_t>(request.position) - here);
    m_motion->SetPositionCommands(request.position);
    homing.Status() = (homing.Status() & ~CHoming::STATUS_RUNNING) | homed;
    m_motion->SetHomed();
    if (m_compare != nullptr) {
        m_compare->RefreshSources(m_axis_id.Get());
    }
}

void CAxis::UpdateSfaHomingSource()
{
    CHoming& homing = m_motion->GetHoming();
    const std::uint16_t type = m_pl_feedback != nullptr ? m_pl_feedback->GetType() : 0;
    const bool adapter = std::find(std::begin(SFA_FEEDBACK_TYPES), std::end(SFA_FEEDBACK_TYPES), type) !=
                         std::end(SFA_FEEDBACK_TYPES);
    // The reference pulse of the adapter serving that feedback when there is
    // one, else the homing's own.
    homing.UseAdapter(adapter ? m_hw.GetAdapter(static_cast<std::size_t>(m_pl_feedback->GetNumber()) - 1U) : nullptr);
}

void CAxis::OnFeedbackFault()
{
    // Hall sensors alone give a coarse position: the velocity is filtered.
    if (m_vl_feedback != nullptr && m_vl_feedback->GetType() == FEEDBACK_HALLS_ONLY) {
        m_control.SetVelocityFilterMode(VELOCITY_FILTER_HALLS);
    } else {
        m_control.ClearVelocityFilterMode();
    }
}

std::int32_t CAxis::CurrentCounts(std::int64_t milliamps, double scale)
{
    if (!(scale > 0.0)) {
        return 0;
    }
    const double counts = std::round(static_cast<double>(milliamps) *
                                     static_cast<double>(CHwInterface::CURRENT_COMMAND_FULL_SCALE) / (scale * 1000.0));
    return static_cast<std::int32_t>(std::clamp(counts, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

std::int32_t CAxis::CurrentCounts(std::int64_t milliamps) const
{
    return CurrentCounts(milliamps, m_hw.GetCurrentScale(m_axis_id.Get()));
}

void CAxis::ApplyScalePairs(std::int32_t dbi_counts)
{
    // c / 1000 and 1000 / c in the mantissa-and-shift form; the second keeps
    // its 16-bit reciprocal (1 << (shift - 1)) / mantissa when it has one.
    const float c = static_cast<float>(dbi_counts);
    const std::uint32_t counts_per_ma = DoubleToMantissaShift16(static_cast<double>(c / 1000.0F));
    std::uint32_t ma_per_count = 0;
    std::uint16_t reciprocal = 0;
    if (c != 0.0F) {
        ma_per_count = DoubleToMantissaShift16(static_cast<double>(1000.0F / c));
        const std::uint32_t shift = ma_per_count >> 16U;
        const std::uint32_t mantissa = ma_per_count & 0xFFFFU;
        if (shift >= 2 && shift < 32 && mantissa != 0) {
            reciprocal = static_cast<std::uint16_t>((1U << (shift - 1U)) / mantissa);
        }
    }
    m_control.GetCurrentRegulator().SetScalePair(counts_per_ma);
    m_control.SetFieldbusPermillePair(ma_per_count, reciprocal);
}

void CAxis::UpdateCurrentScaling()
{
    CCurrentRegulator& regulator = m_control.GetCurrentRegulator();
    regulator.UpdateDriveCurrentLimit(CurrentCounts(GetDrivePeakCurrent()));
    const std::int32_t dbi_limit_counts = CurrentCounts(GetDriveDefaultCurrent());
    regulator.SetDynamicBrakeLimit(dbi_limit_counts);
    ApplyScalePairs(dbi_limit_counts);
    // The drive foldback integrates between the stage's continuous current
    // (ICont) and its saturation current.
    CDriveFoldback& drive_foldback = regulator.GetFoldbackManager().GetDriveFoldback();
    drive_foldback.SetContinuousCurrent(dbi_limit_counts);
    drive_foldback.Recalculate();
    regulator.SetPeakCurrent(CurrentCounts(m_motor_parameters.GetPeakCurrent()));
    regulator.SetActiveContinuousCurrent(CurrentCounts(m_motor_parameters.GetContinuousCurrent()));
}

void CAxis::InitializeAfterThreadsStart(CCommandList& list)
{
    CCurrentRegulator& regulator = m_control.GetCurrentRegulator();
    regulator.SetDynamicBrakeLimit(CurrentCounts(GetDriveDefaultCurrent()));
    // Strategy 3 (interior PM) takes its phase-advance factors from the
    // loaded parameters; the observer's two estimators take the axis's
    // current scale.
    if (m_motor_control.GetActiveStrategy() == CMotorControlManager::INDEX_INTERIOR_PM) {
        m_motor_control.GetInteriorPM().RecomputePhaseAdvance();
    }
    regulator.GetSensorlessObserver().SetCurrentScale(m_hw.GetCurrentScale(m_axis_id.Get()));
    for (const auto& brake : m_brake_controls) {
        brake->SetBrakeType(m_hw.GetBrakeConfiguration());
    }
    // Bit 6 of the disable-sources mask carries the fieldbus's second flag.
    if (m_fieldbus != nullptr && m_fieldbus->GetSecondFlag() != 0) {
        m_enable.disable_sources_mask = static_cast<std::uint16_t>(m_enable.disable_sources_mask | DISABLE_SOURCE_BIT6);
    } else {
        m_enable.disable_sources_mask = static_cast<std::uint16_t>(m_enable.disable_sources_mask & ~DISABLE_SOURCE_BIT6);
    }
    using Cogging = Controls::CCoggingCompensation;
    m_cogging.SetReconfigIndirect(Cogging::ID_TABLE_MIN, [this] { return m_cogging.IsNotModulo(); });
    m_cogging.SetReconfigIndirect(Cogging::ID_TABLE_MAX, [this] { return m_cogging.IsNotModulo(); });
    m_cogging.SetReconfigIndirect(Cogging::ID_TABLE_SIZE);
    m_cogging.SetReconfigIndirect(Cogging::ID_TABLE_MODULO);
    m_cogging.SetReconfigIndirect(Cogging::ID_TABLE_MODULO_VALUE, [this] { return m_cogging.IsModulo(); });
    // The keyword may lack an instance for this axis: then there is nothing
    // to guard, and start-up goes on.
    if (list.IsInstanceAvailable(ID_HOMED_IN_USE, m_axis_id.Get())) {
        list.GetCommandInstance(ID_HOMED_IN_USE, m_axis_id.Get())->SetInUseCallback([this] {
            return m_motion->IsHomed() != 0;
        });
    }
}

void CAxis::ApplyMotorType()
{
    using M = CMotorParameters;
    const std::uint8_t type = m_motor_parameters.GetMotorType();
    const bool linear = m_motor_parameters.IsLinear();
    if (linear) {
        m_units.SetAxisKind(CUnits::AXIS_KIND_LINEAR);
    } else if (type == M::MOTOR_TYPE_ROTARY || type == M::MOTOR_TYPE_INDUCTION_OPEN_LOOP ||
               type == M::MOTOR_TYPE_INDUCTION_CLOSED_LOOP || type == M::MOTOR_TYPE_INTERIOR_PM ||
               type == M::MOTOR_TYPE_SENSORLESS) {
        m_units.SetAxisKind(CUnits::AXIS_KIND_ROTARY);
    }
    m_control.GetCurrentRegulator().SetSensorless(type == CMotorParameters::MOTOR_TYPE_SENSORLESS);
    m_control.WritePoleLimits();
    // The active strategy's setup-required bits, plus the linear ones.
    CMotorControl& strategy = m_motor_control.GetActive();
    strategy.SetAdditionalSetupRequiredBits(linear ? REQUIRED_LINEAR : 0U);
    m_required_parameters.SetSupported(strategy.GetSetupRequiredMask() | strategy.GetAdditionalSetupRequiredBits());
    // The commutation settings follow the new type into the FPGA: firmware
    // commutation for types 2 and 10, the linear mode for type 1.
    m_control.GetCurrentRegulator().ApplyCommutation();
    const bool unit_linear = m_units.GetAxisKind() == CUnits::AXIS_KIND_LINEAR;
    if (unit_linear) {
        m_units.UpdateLinearAccelerationLabels();
        m_units.UpdateLinearVelocityLabels();
        m_units.UpdateLinearPositionLabels();
    } else {
        m_units.UpdateRotaryAccelerationLabels();
        m_units.UpdateRotaryVelocityLabels();
        m_units.UpdateRotaryPositionLabels();
    }
    // The motor keywords print the texts of the kind in force.
    m_units.UpdateMotorLabels();
    if (m_il_feedback != nullptr) {
        m_il_feedback->SetMechanics(unit_linear ? 1 : 0);
    }
    UpdateUnitScales();
}

void CAxis::UpdateUnitScales()
{
    // A mode outside the units' tables leaves that pair as it was.
    SUnitScales& scales = m_unit_scales;
    (void)m_units.GetPositionLimits(scales.position_min, scales.position_max);
    if (m_units.GetVelocityLimits(scales.velocity_min, scales.velocity_max) == STATUS_SUCCESS) {
        scales.velocity_min_x4 = static_cast<std::int64_t>(static_cast<std::uint64_t>(scales.velocity_min) * 4U);
        scales.velocity_max_x4 = static_cast<std::int64_t>(static_cast<std::uint64_t>(scales.velocity_max) * 4U);
        m_control.SetVelocityRange(scales.velocity_min, scales.velocity_max);
        m_control.SetAnalogVelocityScaleRange(scales.velocity_min_x4, scales.velocity_max_x4);
    }
    (void)m_units.GetAccelerationLimits(scales.acceleration_min, scales.acceleration_max);
    (void)m_units.GetAccelerationLimitsDouble(scales.acceleration_min_double, scales.acceleration_max_double);
}

void CAxis::OnMotorParametersChanged(std::uint32_t low, std::uint32_t high)
{
    CCurrentRegulator& regulator = m_control.GetCurrentRegulator();
    if ((low & CMotorParameters::CHANGE_MOTOR_TYPE) != 0) {
        ApplyMotorType();
    }
    if ((low & CHANGE_AUTOSET) != 0) {
        m_motor_parameters.UpdateAutoSetAttributes();
        ApplyDbiLimitMode();
    }
    if ((low & CHANGE_POLES) != 0) {
        m_control.WritePoleLimits();
        const std::uint16_t poles = m_motor_parameters.GetPoles();
        if (m_il_feedback != nullptr) {
            m_il_feedback->SetPoles(poles);
        }
        regulator.GetCommutation().OnPolesChanged();
    }
    if ((low & CMotorParameters::CHANGE_PHASE) != 0) {
        regulator.GetCommutation().SetCommutationOffset(m_motor_parameters.GetPhase());
    }
    if ((low & CHANGE_PEAK_CURRENT) != 0) {
        regulator.SetPeakCurrent(CurrentCounts(m_motor_parameters.GetPeakCurrent()));
    }
    if ((low & CHANGE_CONTINUOUS_CURRENT) != 0) {
        regulator.SetActiveContinuousCurrent(CurrentCounts(m_motor_parameters.GetContinuousCurrent()));
    }
    if ((low & CHANGE_INERTIA_KT) != 0) {
        UpdateTorqueBlockLoad();
    }
    if ((low & CHANGE_GAINS) != 0) {
        regulator.WriteCurrentLoopGains();
    }
    if ((low & CHANGE_GAIN_TABLE) != 0) {
        regulator.WriteKpLookupTable();
    }
    if ((low & CHANGE_COIL_THERMAL) != 0) {
        // N = 1 / (2 pi f) in milliseconds, f in thousandths of mHz.
        const std::uint32_t ctf0 = m_motor_parameters.GetCtf0();
        regulator.GetFoldbackManager().GetMotorFoldback().SetFilterSampleCount(
            ctf0 == 0 ? 0U : static_cast<std::uint32_t>(1e9 / (static_cast<double>(ctf0) * 2.0 * M_PI)));
    }
    if ((high & CHANGE_HIGH_FEEDBACK) != 0) {
        UpdateMotorKeywordLocks();
        if ((low & CHANGE_MAX_VELOCITY_INPUTS) != 0 && IsVelocityThresholdAtDefault()) {
            SetVelocityThresholdFromMotor();
        }
        if (m_il_feedback != nullptr && m_il_feedback->GetDeviceState() <= 1) {
            m_required_parameters.ClearPending(REQUIRED_VOLTMAX);
        }
    }
    // The value the axis sets is the continuous current bounded by the peak
    // current: a change of either sets it anew, in whichever order a load
    // restores them.
    if ((low & (CHANGE_CONTINUOUS_CURRENT | CHANGE_PEAK_CURRENT)) != 0 || (high & CHANGE_HIGH_DBI_MODE) != 0) {
        ApplyDbiLimitMode();
    }
    if ((low & CHANGE_PITCH) != 0) {
        const std::uint32_t pitch = m_motor_parameters.GetPitch();
        m_units.SetPitch(pitch);
        IPositionFeedback* done[3] = {};
        std::size_t count = 0;
        for (IPositionFeedback* feedback : {m_il_feedback, m_vl_feedback, m_pl_feedback}) {
            if (feedback != nullptr && std::find(done, done + count, feedback) == done + count) {
                done[count++] = feedback;
                feedback->SetPitch(pitch);
            }
        }
        UpdateUnitScales();
    }
    // The strategy's overspeed limit reads motor values (the type, which
    // also picks the strategy, VMAX, PITCH, KE): every change of the motor
    // parameters takes the effective threshold anew, whichever of them a
    // write, a load or the motor memory changed.
    UpdateSpeedLimit();
    regulator.OnMotorParametersChanged(low, high);
}

void CAxis::SetFieldWeakeningBusVoltage(float volts)
{
    CFieldWeakening& weakening = m_control.GetCurrentRegulator().GetFieldWeakening();
    weakening.SetNominalVoltage(volts);
    weakening.Recalculate();
}

void CAxis::UpdateSpeedLimit()
{
    m_control.UpdateSpeedLimit(m_motor_control.GetOverspeedLimit());
}

void CAxis::UpdateTorqueBlockLoad()
{
    CTessaformDrive::SAxisValues& values = m_tessaform.GetAxisValues(m_axis_id.Get() - 1U);
    if (!values.torque_block_valid || !values.torque_block_ready) {
        return;
    }
    const std::uint32_t inertia = m_motor_parameters.GetInertia();
    const std::uint32_t kt = m_motor_parameters.GetKt();
    values.torque_block_load =
        (inertia == 0 || kt == 0) ? 0.0 : static_cast<double>(inertia) / static_cast<double>(kt) * 0.09424777960769379;
}

bool CAxis::IsVelocityThresholdAtDefault() const
{
    // Only a threshold no one has set is the motor's to give: a value a
    // client wrote, or a load or reset restored, stays whatever it is.
    if (!m_control.IsVelocityThresholdUnset()) {
        return false;
    }
    // 3600 rpm, shown in thousandths of an rpm.
    const float shown = static_cast<float>(m_control.GetVelocityThreshold()) * 0.003725290298461914F * 60.0F;
    const long rpm = std::lround(shown);
    return rpm >= 3600000L && rpm < 3601000L;
}

void CAxis::SetVelocityThresholdFromMotor()
{
    const double vmax = m_motor_parameters.GetVMax();
    float velocity = 0.0F;
    if (m_motor_parameters.IsLinear()) {
        // The pitch is never 0 (its keyword's lower limit).
        velocity = static_cast<float>(vmax * 268.435456 / m_motor_parameters.GetPitch());
    } else {
        velocity = static_cast<float>(vmax * 4.473924266666667);
    }
    // A short pitch on a fast linear motor would overflow the 32-bit
    // threshold: it stops at the largest one.
    const std::int64_t threshold = std::llround(velocity) * 1200;
    m_control.SetVelocityThreshold(static_cast<std::int32_t>(std::min<std::int64_t>(threshold, INT32_MAX)));
    UpdateSpeedLimit();
}

// ---- registration and NV notifications ----

void CAxis::OnNvNotification(std::uint8_t value)
{
    switch (value) {
    case 0:
        m_motor_parameters.GetNotifier().BeginGroup();
        m_nv_load_in_progress = 1;
        m_motor_memory_read_deferred = true;
        m_motor_memory_read_pending = false;
        break;
    case 1: m_nv_load_in_progress = 1; break;
    case 2:
        m_motor_memory_read_deferred = false;
        if (m_motor_memory_read_pending) {
            m_motor_memory_read_pending = false;
            TakeMotorDataFromFeedback();
        }
        m_motor_parameters.GetNotifier().EndGroup();
        NvLoadEnded(false);
        m_nv_load_in_progress = 0;
        break;
    case 3:
        m_required_parameters.ResetMasks();
        if (IsDriveOperational()) {
            m_motor_parameters.SetFromFeedbackMemory();
        }
        NvLoadEnded(true);
        m_nv_load_in_progress = 0;
        (void)SetDbiLimit(GetDriveDefaultCurrent());
        // The drive's default alone would leave an automatic value (read-only
        // and not saved) at the drive's current, above the motor's, until a
        // motor parameter changes: in automatic mode it is the motor's, as
        // after a start.
        ApplyDbiLimitMode();
        break;
    case 4:
    case 5: break;
    default:
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_UNKNOWN_NV_NOTIFICATION, static_cast<int>(value));
        break;
    }
}

void CAxis::NvLoadEnded(bool after_reset)
{
    UpdateDbiLimitAttributes();
    // The reset puts the last identified type back to its default, and the
    // channels remember what they found, as at start; the files read after it
    // restore the type that was saved, which stays.
    for (IPositionFeedback* feedback : {m_il_feedback, m_pl_feedback, m_vl_feedback}) {
        if (after_reset && feedback != nullptr) {
            feedback->AfterNvLoad();
        }
    }
    for (std::uint8_t source = FEEDBACK_FAULT_SOURCE_FIRST; source <= FEEDBACK_FAULT_SOURCE_LAST; ++source) {
        m_fault_handler.LatchReportedWord(source);
    }
}

// ---- command state ----

EStatus CAxis::CheckOpModeWrite(std::uint16_t source) const
{
    const EStatus status = m_motion_protection.Check(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (IsEnabled() && !IsFeedbackMotorType()) {
        return CmdStatus::Sensorless;
    }
    return STATUS_SUCCESS;
}

EStatus CAxis::CheckCommandSourceWrite(std::uint16_t source) const
{
    if ((m_motion_protection.GetMask() & CMotionProtection::OWNER_GANTRY) != 0) {
        return STATUS_SUCCESS;
    }
    return m_motion_protection.Check(source);
}

EStatus CAxis::SetOperationMode(std::uint16_t source, std::uint8_t mode)
{
    const EStatus status = CheckOpModeWrite(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::uint16_t op = mode <= CCommandState::HIGHEST_OP_MODE ? static_cast<std::uint16_t>(1U << mode) : 0;
    m_command_state.ApplyCommand(0, op);
    return STATUS_SUCCESS;
}

// Keyword writes apply at once, so a pending bit can only come from a request
// of the cyclic code, which this program does not drive: the hook looks once
// and returns instead of waiting for a cycle counter nothing advances.
bool CAxis::WaitForCommandStateSettled() const
{
    return !m_command_state.HasPending();
}

// ---- guards ----

EStatus CAxis::CheckGantrySlave(std::uint16_t /*source*/) const
{
    return m_command_state.IsGantrySource() ? CmdStatus::GantryMode : STATUS_SUCCESS;
}
