// One axis of the drive (numbered from 1): it owns the axis's motor
// parameters, motor temperature, motor-control strategy, control loops,
// cogging compensation, inertia measurement, command state, motion, wake and
// shake, limit switches, brake controls, fault and warning handlers, units
// and required-parameters record; it binds the axis to its four feedback
// sources and carries the axis's guards. Keyword operations run on
// "service_thread"; the cyclic entry points are not driven in this program.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "AxisPosition.h"
#include "CAxisCommandData.h"
#include "CAxisLimits.h"
#include "CBrakeControl.h"
#include "CCircularBuffer.h"
#include "CCoggingCompensation.h"
#include "CCommandState.h"
#include "CControl.h"
#include "CFaultHandler.h"
#include "CFieldbus.h"
#include "CInertiaMeasurement.h"
#include "CMotion.h"
#include "CMotionProtection.h"
#include "CMotorControlManager.h"
#include "CMotorParameters.h"
#include "CMotorTemp.h"
#include "CNotifierAxisEnum.h"
#include "CRequiredParametersManager.h"
#include "CSwLimitSwitch.h"
#include "CUnits.h"
#include "CWakeAndShake.h"
#include "CWarningHandler.h"
#include "FeedbackResetNotifier.h"
#include "IAxis.h"

class CCommandHandler;
class CCommandList;
class CFeedbackManager;
class CHwInterface;
class CService;
class CTessaformDrive;
class IPositionFeedback;

enum class AxisNotification : std::uint8_t
{
    WarningsCleared = 4,
    FaultsCleared = 5
};

class CAxis : public IAxis, public FeedbackResetNotifier::IResetFunctions, public CNotifierAxisEnum<AxisNotification>
{
public:
    static constexpr const char* SOURCE_PATH = "drive/src/CAxis";
    static constexpr const char* TEXT_UNKNOWN_NV_NOTIFICATION = "Unknown notification value received (%d)";
    static constexpr EStatus STATUS_AXIS_ENABLED = 11;
    static constexpr EStatus STATUS_SENSORLESS = 363;
    // What an operation of a component still to come answers.
    static constexpr EStatus STATUS_NOT_YET = 1;
    static constexpr std::size_t REQUEST_RING_SIZE = 4;
    // Warning bit of a homing mode that needs HOME.IPEAK while it is 0.
    static constexpr std::uint32_t WARNING_HOMING_PEAK_CURRENT = 0x10;

    // Requests the keyword thread leaves for the axis's cyclic code.
    struct SRequest
    {
        static constexpr std::uint8_t SET_HOME_POSITION = 0;
        static constexpr std::uint8_t CLEAR_HOMED = 2;
        std::uint8_t kind = 0;
        std::int64_t position = 0;
    };

    // The enable and disable state block.
    struct SEnableState
    {
        std::uint8_t m_mode_control_current_mode = 6;
        std::uint8_t m_u8_active_disable_state = 7;
        std::uint8_t software_disable = 1;
        std::uint8_t faulted = 0;
        std::uint16_t m_u16_disable_sources = 0x081D;
        std::uint16_t disable_sources_mask = 0x0ABF;
        std::uint16_t m_motion_dissources = 1;
        bool m_previous_4khz_is_enabled = false;
        bool disable_requested = true;
        bool m_disable_before_enable = false;
        double loop_value = 0.0;
        bool DisDrvImm = false;
    };

    CAxis(std::uint16_t axis_number, CHwInterface& hw, CTessaformDrive& tessaform, CService& service,
          std::pmr::memory_resource& memory);
    ~CAxis() override;
    CAxis(const CAxis&) = delete;
    CAxis& operator=(const CAxis&) = delete;

    // ---- IAxis ----
    EStatus SetIlFeedback(IPositionFeedback* feedback) override;
    void SetPlFeedback(IPositionFeedback* feedback) override;
    void SetVlFeedback(IPositionFeedback* feedback) override;
    void SetGearFeedback(IPositionFeedback* feedback) override;
    bool IsGearFeedbackNone() const override { return m_gear_feedback == nullptr; }
    bool IsGearFeedbackIl() const override { return m_gear_feedback != nullptr && m_gear_feedback == m_il_feedback; }
    bool IsGearFeedbackVl() const override { return m_gear_feedback != nullptr && m_gear_feedback == m_vl_feedback; }
    bool IsGearFeedbackPl() const override { return m_gear_feedback != nullptr && m_gear_feedback == m_pl_feedback; }
    CBrakeControl* GetBrakeControl(std::uint16_t brake_number) override;
    bool IsEnabled() const override;
    CUnits* GetUnits() override { return &m_units; }
    std::uint32_t UpdateWarnings() override { return m_warning_bits; }
    void SetWarningBits(std::uint32_t bits) { m_warning_bits = bits; }
    bool IsLinearMotor() const override { return m_motor_parameters.IsLinear(); }
    bool IsFeedbackMotorType() const override { return m_motor_parameters.IsFeedbackMotorType(); }
    EStatus ClearFaults(std::uint16_t source, bool reset_feedbacks) override;
    EStatus ClearFaults(std::uint16_t source) override { return ClearFaults(source, true); }
    CCommandState* GetCommandState() override { return &m_command_state; }
    IPositionFeedback* GetIlFeedback() const { return m_il_feedback; }
    IPositionFeedback* GetPlFeedback() const { return m_pl_feedback; }
    IPositionFeedback* GetVlFeedback() const { return m_vl_feedback; }
    IPositionFeedback* GetGearFeedback() const { return m_gear_feedback; }
    // Restores the homing offset stored for this axis. Without a position
    // feedback to restore it to, the stored offset is cleared and the answer
    // is false.
    bool RestoreHomingOffset();

    // ---- IResetFunctions ----
    void ReloadMotorParameters() override;
    void OnFeedbackReset() override;
    void OnFeedbackFault() override;
    void OnFeedbackReserved() override {}

    // ---- identity and parts ----
    CId GetId() const { return m_axis_id; }
    std::uint16_t GetNumber() const { return m_axis_id.Get(); }
    const std::string& GetName() const { return m_name; }
    CMotionProtection& GetMotionProtection() { return m_motion_protection; }
    CMotion& GetMotion() { return *m_motion; }
    Controls::CCoggingCompensation& GetCogging() { return m_cogging; }
    ControlLoops::CInertiaMeasurement& GetInertiaMeasurement() { return m_inertia; }
    CControl& GetControl() { return m_control; }
    CMotorParameters& GetMotorParameters() { return m_motor_parameters; }
    CFaultHandler& GetFaultHandler() { return m_fault_handler; }
    CWarningHandler& GetWarningHandler() { return m_warning_handler; }
    CRequiredParametersManager& GetRequiredParameters() { return m_required_parameters; }
    CAxisCommandData& GetAxisCommandData() { return *m_axis_command_data; }
    CFieldbus::CommandStateNotifier& GetCommandStateNotifier() { return m_command_state_notifier; }
    SAxisPosition& GetPosition() { return m_position; }
    SEnableState& EnableState() { return m_enable; }
    const SEnableState& EnableState() const { return m_enable; }
    std::uint8_t IsNvLoadInProgress() const { return m_nv_load_in_progress; }

    // ---- set by the drive core ----
    void SetCommandHandler(CCommandHandler* handler) { m_command_handler = handler; }
    CCommandHandler* GetCommandHandler() { return m_command_handler; }
    void SetFieldbus(CFieldbus* fieldbus) { m_fieldbus = fieldbus; }
    CFieldbus* GetFieldbus() { return m_fieldbus; }

    // The axis's keywords and those of its parts (they join with the axis
    // keyword registration).
    void RegisterCommands(CCommandList& list, CFeedbackManager& feedbacks);
    // The NV manager's notifications (runs on the thread of the load).
    void OnNvNotification(std::uint8_t value);

    // ---- command state ----
    std::uint8_t GetOpModeIndex() const { return m_command_state.GetOpMode(); }
    // Guard of "AXIS#.OPMODE": P, then 363 while enabled on a motor without
    // commutation feedback.
    EStatus CheckOpModeWrite(std::uint16_t source) const;
    // Guard of "AXIS#.CMDSOURCE": 0 while the gantry owns the axis, else P.
    EStatus CheckCommandSourceWrite(std::uint16_t source) const;
    EStatus SetOperationMode(std::uint16_t source, std::uint8_t mode);
    std::uint32_t GetSavedCommand() const { return m_saved_command; }
    void SetSavedCommand(std::uint32_t word) { m_saved_command = word; }
    std::uint16_t GetCycleCounter() const { return m_cycle_counter; }
    // The after-write hook of "AXIS#.CMDSOURCE" and "AXIS#.OPMODE".
    bool WaitForCommandStateSettled() const;

    // ---- guards of the manager's keywords ----
    // P: the motion-protection check.
    EStatus CheckMotionProtection(std::uint16_t source) const { return m_motion_protection.Check(source); }
    EStatus CheckStopBlocked(std::uint16_t source) const;
    // 298 while the command source is Gantry.
    EStatus CheckGantrySlave(std::uint16_t source) const;

    // ---- operations of components still to come: P, then 1 ----
    EStatus SoftwareEnable(std::uint16_t source, bool clear_faults);
    EStatus SoftwareDisable(std::uint16_t source);
    EStatus StartAxisHoming(std::uint16_t source);
    EStatus StopAxisMotion(std::uint16_t source);
    // Sets the software-disable and disable-requested flags.
    void RequestSoftwareDisable();

    // ---- requests for the cyclic code and the motion-control word ----
    void PushRequest(const SRequest& request) { m_requests.Push(request); }
    const CCircularBuffer<SRequest>& GetRequests() const { return m_requests; }
    std::uint16_t GetMotionControlWord() const { return m_motion_control_word; }
    void SetMotionControlWord(std::uint16_t word) { m_motion_control_word = word; }

private:
    void ConnectRegistration(IPositionFeedback* old_feedback, IPositionFeedback* new_feedback, std::size_t kind);
    void ReleaseFeedback(IPositionFeedback* old_feedback, IPositionFeedback* new_feedback);
    void NvLoadEnded();
    void RegisterDebugVariables();
    EStatus CheckParameterChange() { return IsEnabled() ? STATUS_AXIS_ENABLED : STATUS_SUCCESS; }
    void OnMotorParametersChanged(std::uint32_t low, std::uint32_t high);

    CId m_axis_id;
    std::uint8_t m_flag_a = 1;
    std::uint8_t m_flag_b = 1;
    CHwInterface& m_hw;
    IPositionFeedback* m_il_feedback = nullptr;
    IPositionFeedback* m_pl_feedback = nullptr;
    IPositionFeedback* m_vl_feedback = nullptr;
    IPositionFeedback* m_gear_feedback = nullptr;
    std::array<FeedbackResetNotifier::SRegistration, 4> m_registrations{};
    CFieldbus::CommandStateNotifier m_command_state_notifier;
    // Built before the motor parameters, which take it.
    CRequiredParametersManager m_required_parameters;
    CMotionProtection m_motion_protection;
    CMotorParameters m_motor_parameters;
    CMotorTemp m_motor_temp;
    CMotorControlManager m_motor_control;
    std::vector<std::shared_ptr<CBrakeControl>>* m_brake_view = nullptr;
    std::vector<std::shared_ptr<CBrakeControl>> m_brake_controls;
    std::vector<std::shared_ptr<CBrakeControl>> m_second_brake_controls;
    std::vector<void*> m_observers;
    CFaultHandler m_fault_handler;
    CWarningHandler m_warning_handler;
    SAxisPosition m_position;
    CAxisLimits m_axis_limits;
    CCommandState m_command_state;
    CControl::SNotification m_control_notification;
    CControl m_control;
    std::unique_ptr<CMotion> m_motion;
    Controls::CCoggingCompensation m_cogging;
    ControlLoops::CInertiaMeasurement m_inertia;
    std::unique_ptr<CWakeAndShake> m_wake_and_shake;
    std::uint8_t m_fast_fault_detected = 0;
    std::uint32_t m_il_feedback_index = 0;
    CService& m_core_services;
    SEnableState m_enable;
    std::string m_name;
    CCommandHandler* m_command_handler = nullptr;
    CUnits m_units;
    std::unique_ptr<CAxisCommandData> m_axis_command_data;
    CFieldbus* m_fieldbus = nullptr;
    CSwLimitSwitch m_sw_limit_switch;
    std::int64_t raw_position_feedback = 0;
    std::int64_t m_s64_4kHz_modulo_position = 0;
    std::uint32_t m_fault_bits = 0;
    std::uint32_t InjectFaultSubsystem = 0;
    std::uint32_t InjectFaultNumber = 0;
    std::uint32_t m_warning_bits = 0;
    std::uint8_t special_mode = 0;
    std::uint8_t m_b_allow_cmds = 1;
    std::uint32_t m_u32_emrg_time_limit = 1000;
    std::uint32_t m_u32_emrg_counter = 0;
    std::uint8_t m_disable_timeout_started = 0;
    std::int64_t m_controlled_stop_timer = 0;
    std::uint32_t m_controlled_stop_decel_actual = 0;
    std::uint8_t m_controlled_stop_then_disable_count = 0;
    std::uint8_t m_controlled_stop_with_reenable_count = 0;
    std::uint8_t m_controlled_stop_stay_enabled_count = 0;
    std::uint8_t m_controlled_stop_type = 0;
    std::uint8_t m_limit_switch_stop_running = 0;
    std::uint16_t m_motion_control_word = 0;
    std::int64_t pl_pre_cmd = 0;
    std::uint8_t m_nv_load_in_progress = 0;
    std::uint16_t m_cycle_counter = 0;
    std::uint32_t m_saved_command = 0;
    CCircularBuffer<SRequest> m_requests{REQUEST_RING_SIZE};
};
