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
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "AxisPosition.h"
#include "CAxisCommandData.h"
#include "CAxisLimits.h"
#include "CBrakeControl.h"
#include "CCircularBuffer.h"
#include "CCoggingCompensation.h"
#include "CAxisStateMachine.h"
#include "CCommandState.h"
#include "CControl.h"
#include "CEnableStateLink.h"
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
#include "CSupervision.h"
#include "FeedbackResetNotifier.h"
#include "EnumDescription.h"
#include "IAxis.h"

class CCommand;
class CCommandHandler;
class CCommandLimits;
class CConvertCommandData;
class CCommandList;
class CFeedbackManager;
class CHwInterface;
class CService;
class CTessaformDrive;
class CCompare;
class IPositionFeedback;

enum class AxisNotification : std::uint8_t
{
    WarningsCleared = 4,
    FaultsCleared = 5
};

struct AxisModelSignals;

class CAxis final : public IAxis, public FeedbackResetNotifier::IResetFunctions, public CNotifierAxisEnum<AxisNotification>
{
public:
    static constexpr const char* SOURCE_PATH = "drive/src/CAxis";
    static constexpr const char* TEXT_UNKNOWN_NV_NOTIFICATION = "Unknown notification value received (%d)";
    // The plain refusal (1): an enable with active faults it may not clear,
    // a keyword the drive lacks.
    static constexpr EStatus STATUS_NOT_YET = CmdStatus::UnknownFault;
    static constexpr std::size_t REQUEST_RING_SIZE = 4;
    // The enable state of a disabled axis.
    static constexpr std::uint8_t DISABLED_STATE = 7;
    // Warning bit of a homing mode that needs HOME.IPEAK while it is 0.
    static constexpr std::uint32_t WARNING_HOMING_PEAK_CURRENT = 0x10;
    // The fault sources of feedback channels 1 to 5.
    static constexpr std::uint8_t FEEDBACK_FAULT_SOURCE_FIRST = 10;
    static constexpr std::uint8_t FEEDBACK_FAULT_SOURCE_LAST = 14;
    // Warning bit of an axis that must home before a motion task starts.
    static constexpr std::uint32_t WARNING_HOMING_NEEDED = 0x1;
    static constexpr std::size_t NAME_LENGTH = 32;
    static constexpr std::size_t GUI_PARAMETER_COUNT = 10;
    static constexpr const char* TEXT_DBILIMIT_TOO_LARGE =
        "AXIS#.DBILIMIT value is too large: axis id = %d, AXIS#.DBILIMIT = %d, AXIS#.IPEAK = %d, "
        "AXIS#.MOTOR.IPEAK = %d";

    // Value types of the axis keywords (they print as numbers).
    using ActiveState = std::uint8_t;
    using HardwareEnableMode = std::uint8_t;
    using DisableMode = std::uint8_t;
    using WarningNumber = std::uint16_t;
    using Pl_ModPDir_Values = std::uint8_t;
    using FaultAction = std::uint8_t;
    using AxisDirection = std::uint8_t;
    using MultiturnMode = std::uint8_t;
    using SingleturnMode = std::uint8_t;

    // The enumeration texts of the axis keywords.
    static const EnumDescription ENABLE_DISABLE_DESCRIPTION;
    static const EnumDescription AXIS_DIRECTION_DESCRIPTION;
    static const EnumDescription MULTITURN_MODE_DESCRIPTION;
    static const EnumDescription SINGLETURN_MODE_DESCRIPTION;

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
    // The gantry pair's views: the master's second brake-control list holds
    // the brake controls of both axes; the lookups use the list in force.
    const std::vector<std::shared_ptr<CBrakeControl>>& GetOwnBrakeControls() const { return m_brake_controls; }
    void AppendSecondBrakeControls(const std::vector<std::shared_ptr<CBrakeControl>>& brakes)
    {
        m_second_brake_controls.insert(m_second_brake_controls.end(), brakes.begin(), brakes.end());
    }
    const std::vector<CControl*>& GetOwnObservers() const { return m_observers; }
    void AppendSecondObservers(const std::vector<CControl*>& observers)
    {
        m_second_observers.insert(m_second_observers.end(), observers.begin(), observers.end());
    }
    const std::vector<CControl*>& GetObserverView() const { return *m_observer_view; }
    void UseSecondViews(bool second)
    {
        m_brake_view = second ? &m_second_brake_controls : &m_brake_controls;
        m_observer_view = second ? &m_second_observers : &m_observers;
    }
    std::size_t GetBrakeViewSize() const { return m_brake_view != nullptr ? m_brake_view->size() : 0; }
    bool IsEnabled() const override;
    bool IsInDisabledState() const override { return m_enable.m_u8_active_disable_state == DISABLED_STATE; }
    std::uint16_t GetAxisId() const override { return m_axis_id.Get(); }
    std::uint8_t GetMotorTypeCode() const override { return m_motor_parameters.GetMotorType(); }
    std::uint32_t GetWarningWord() const override { return m_warning_bits; }
    CUnits* GetUnits() override { return &m_units; }
    // The axis's own warnings (warning source 8), recomputed; cyclic.
    std::uint32_t UpdateWarnings() override;
    void SetWarningBits(std::uint32_t bits) { m_warning_bits = bits; }
    std::uint32_t GetWarningBits() const { return m_warning_bits; }
    bool IsLinearMotor() const override { return m_motor_parameters.IsLinear(); }
    bool IsFeedbackMotorType() const override { return m_motor_parameters.IsFeedbackMotorType(); }
    EStatus ClearFaults(std::uint16_t source, bool reset_feedbacks) override;
    EStatus ClearFaults(std::uint16_t source) override { return ClearFaults(source, true); }
    CCommandState* GetCommandState() override { return &m_command_state; }
    IPositionFeedback* GetIlFeedback() const { return m_il_feedback; }
    CHwInterface& GetHwInterface() { return m_hw; }
    // The current limits a hard-stop homing replaced, and whether it did.
    struct SHomingCurrentLimits
    {
        std::uint16_t saved_positive = 0;
        std::uint16_t saved_negative = 0;
        std::uint8_t active = 0;
    };
    SHomingCurrentLimits& HomingCurrentLimits() { return m_homing_current_limits; }
    // The start-up current limits in current counts (the peak-current
    // percentage of the power stage), set by the drive core after the
    // threads start.
    struct SCurrentLimits
    {
        std::int16_t positive = 0;
        std::int16_t negative = 0;
        bool valid = false;
    };
    SCurrentLimits& CurrentLimits() { return m_current_limits; }
    // Set by the drive core's monitoring while the drive's line-up node is
    // not ready.
    void SetLineUpBlocked(bool blocked) { m_line_up_blocked = blocked ? 1 : 0; }
    bool IsLineUpBlocked() const { return m_line_up_blocked != 0; }
    // The latch condition the drive core's monitoring collects over all
    // axes and clears once the faults and status of the cycle are taken.
    bool IsLatchConditionSet() const { return m_latch_condition != 0; }
    void SetLatchCondition(bool set) { m_latch_condition = set ? 1 : 0; }
    // The drive core's simulation mode, as every axis keeps it.
    void SetSimulationMode(bool on) { m_simulation_mode = on ? 1 : 0; }
    bool IsSimulationMode() const { return m_simulation_mode != 0; }
    // The active motor-control strategy is a permanent-magnet one and the
    // current-loop feedback's device requires a commutation search: only
    // the search finds the angle.
    bool NeedsCommutationSearch() const;
    IPositionFeedback* GetPlFeedback() const override { return m_pl_feedback; }
    IPositionFeedback* GetVlFeedback() const { return m_vl_feedback; }
    IPositionFeedback* GetGearFeedback() const { return m_gear_feedback; }
    // Restores the homing offset stored for this axis. Without a position
    // feedback to restore it to, the stored offset is cleared and the answer
    // is false.
    bool RestoreHomingOffset();

    // ---- IResetFunctions (run on the thread that resets the feedback) ----
    void OnCurrentLoopFeedbackReset() override { ReloadMotorParameters(); }
    void OnVelocityLoopFeedbackReset() override { OnFeedbackFault(); }
    void OnPositionLoopFeedbackReset() override { OnFeedbackReset(); }
    // Nothing to do: the axis keeps nothing of its gear feedback to restore.
    void OnGearFeedbackReset() override {}
    // The reactions: motor parameters again from the feedback memory and the
    // commutation check; the homing offset and position commands; the
    // velocity feedback's filter and fault state.
    void ReloadMotorParameters();
    // The motor parameters from the current-loop feedback's memory, and the
    // motor keywords locked or freed as that device has motor data or not.
    void TakeMotorDataFromFeedback();
    // The motor keywords locked or freed as AUTOSET and the feedback's motor
    // data say, AXIS#.DBILIMIT as its own mode says.
    void UpdateMotorKeywordLocks();
    void OnFeedbackReset();
    void OnFeedbackFault();

    // ---- identity and parts ----
    CId GetId() const { return m_axis_id; }
    std::uint16_t GetNumber() const { return m_axis_id.Get(); }
    std::string_view GetName() const { return m_name; }
    CMotionProtection& GetMotionProtection() { return m_motion_protection; }
    CMotion& GetMotion() { return *m_motion; }
    Controls::CCoggingCompensation& GetCogging() { return m_cogging; }
    ControlLoops::CInertiaMeasurement& GetInertiaMeasurement() { return m_inertia; }
    CControl& GetControl() { return m_control; }
    CMotorParameters& GetMotorParameters() { return m_motor_parameters; }
    CMotorTemp& GetMotorTemp() { return m_motor_temp; }
    CFaultHandler& GetFaultHandler() { return m_fault_handler; }
    CWarningHandler& GetWarningHandler() { return m_warning_handler; }
    CRequiredParametersManager& GetRequiredParameters() { return m_required_parameters; }
    CMotorControlManager& GetMotorControl() { return m_motor_control; }
    CAxisCommandData& GetAxisCommandData() { return *m_axis_command_data; }
    // The link the drive core copies into its list of enable states.
    const CEnableStateLink& GetEnableStateLink() const { return *m_enable_state_link; }
    CFieldbus::CommandStateNotifier& GetCommandStateNotifier() { return m_command_state_notifier; }
    SAxisPosition& GetPosition() { return m_position; }
    SEnableState& EnableState() { return m_enable; }
    const SEnableState& EnableState() const { return m_enable; }
    bool IsReadyToOperate() const override;
    std::uint8_t& MotionTaskSelectBits() override { return m_motion_task_select_bits; }
    CAxisLimits& GetAxisLimits() override { return m_control.GetAxisLimits(); }
    std::uint8_t GetBrakeUserCommand() const override { return m_motor_parameters.GetBrakeUserCommand(); }
    bool AnyFaultActive() override { return m_fault_handler.AnyFaultActive(); }
    bool IsDisableImmediatelyRequested() const override { return m_enable.DisDrvImm; }
    void RaiseActionTableFault() override { m_fault_inputs.action_table_fault = 1; }
    std::uint8_t IsNvLoadInProgress() const { return m_nv_load_in_progress; }

    // ---- set by the drive core ----
    void SetCommandHandler(CCommandHandler* handler) { m_command_handler = handler; }
    CCommandHandler* GetCommandHandler() { return m_command_handler; }
    void SetFieldbus(CFieldbus* fieldbus) { m_fieldbus = fieldbus; }
    CFieldbus* GetFieldbus() { return m_fieldbus; }

    // The axis's keywords and those of its parts, in the registration order of
    // the axis (runs on main before the service thread starts).
    void RegisterCommands(CCommandList& list, CFeedbackManager& feedbacks);
    // The fast-access values of the loop model's feedback scale
    // (AXIS#.PL.KFB.PIN and AXIS#.PL.KFB.POUT, 64-bit integers), from which
    // AXIS#.PL.KFB reads its ratio, and the factors' own limits; the axis
    // manager hands them over once the model's keywords exist. All stay
    // valid for the life of the drive.
    void SetFeedbackScale(const std::int64_t* numerator, const std::int64_t* denominator,
                          std::shared_ptr<CCommandLimits> numerator_limits,
                          std::shared_ptr<CCommandLimits> denominator_limits);
    // The range of AXIS#.PL.KFB, the ratio of the two factors.
    static constexpr double FEEDBACK_RATIO_MINIMUM = -2147483.648;
    static constexpr double FEEDBACK_RATIO_MAXIMUM = 2147483.647;
    // The values a client may write to one factor of the feedback scale (the
    // numerator when `numerator`, else the denominator), given the other:
    // its own limits, narrowed to the values whose ratio with the other
    // factor lies in AXIS#.PL.KFB's range, so that every pair a client sets
    // is one AXIS#.PL.KFB can show and take (a denominator is narrowed from
    // below only). The own limits alone without a feedback scale.
    void GetFeedbackScaleFactorRange(bool numerator, std::int64_t& minimum, std::int64_t& maximum) const;
    // "AXIS#.DBILIMIT" is read-only and not saved while the axis sets it
    // automatically (AUTOSET on, DISAUTOSET element 28 clear), writable and
    // saved once the user takes it over.
    void UpdateDbiLimitAttributes();
    // In automatic mode the limit also takes the motor's automatic value
    // (its continuous current) first.
    void ApplyDbiLimitMode();
    CCommand* GetPlCmdCommand() const { return m_pl_cmd_command; }
    CCommand* GetDbiLimitCommand() const { return m_dbilimit_command; }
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

    // ---- enable, disable, faults and warnings ----
    static constexpr std::uint32_t CONTROL_WARNINGS_CLEARED = 0x1A00;
    EStatus SoftwareEnable(std::uint16_t source, bool clear_faults);
    EStatus SoftwareDisable(std::uint16_t source);
    // A fault reaction: one or more of the fault handler's reaction codes.
    void RequestDisable(std::uint8_t reaction);
    std::uint8_t GetPendingReactions() const { return m_pending_reactions; }
    // The end of the drive core's fault cycle for this axis: with no fault
    // left in any source and the latch condition clear, the reaction flags
    // (pending reactions, disable-before-enable, faulted) are withdrawn; a
    // pending disable or dynamic-brake reaction (0xC) requests a stop; the
    // per-cycle fast-fault flag is cleared. Cyclic (not driven here).
    void FinishFaultCycle();
    std::uint8_t GetStopRequested() const { return m_stop_requested; }
    void SetFastFaultDetected() { m_fast_fault_detected = 1; }
    bool IsFastFaultDetected() const { return m_fast_fault_detected != 0; }
    // The supervision's and the hardware's warning words (warning sources 6
    // and 7), the fieldbus's status word (source 9) and the safety card's
    // warnings for this axis (source 15), kept by the drive core's fault
    // collection.
    void KeepDriveWarnings(std::uint32_t supervision, std::uint32_t hardware, std::uint32_t fieldbus,
                           std::uint32_t safety)
    {
        m_fault_inputs.drive_warnings_6 = supervision;
        m_fault_inputs.drive_warnings_7 = hardware;
        m_fault_inputs.fieldbus_warnings = fieldbus;
        m_fault_inputs.drive_warnings_15 = safety;
    }

    // ---- safe brake test, as the safety card reports it to the axis ----
    struct SSafeBrakeTest
    {
        // The last test has ended; acknowledged once the drive core saw it.
        std::uint8_t completed = 0;
        std::uint8_t acknowledged = 0;
        // The axis was enabled before the test and asks to be enabled again.
        std::uint8_t re_enable = 0;
    };
    SSafeBrakeTest& SafeBrakeTest() { return m_safe_brake_test; }
    // No safe brake test owns the axis.
    bool PassesSafeBrakeCheck() const
    {
        return (m_motion_protection.GetMask() & CMotionProtection::OWNER_SAFE_BRAKE_TEST) == 0;
    }
    // The completion of the last test not yet acknowledged.
    bool IsSafeBrakeTestCompletionNew() const
    {
        return m_safe_brake_test.completed != 0 && m_safe_brake_test.acknowledged == 0;
    }
    void ResetWarningLatches();

    // ---- fault and warning collection (the drive core's cyclic step; not
    // driven in this program) ----
    // Fault source 8 bits the axis raises itself.
    static constexpr std::uint32_t FAULT_INIT_FAILED = 0x2;
    static constexpr std::uint32_t FAULT_FACTORY_MODEL = 0x4;
    static constexpr std::uint32_t FAULT_USER_MODEL = 0x8;
    static constexpr std::uint32_t FAULT_FIRMWARE_ERROR = 0x10;
    static constexpr std::uint32_t FAULT_POWER_BOARD_OVER_TEMPERATURE = 0x80;
    static constexpr std::uint32_t FAULT_POWER_BOARD_UNDER_TEMPERATURE = 0x100;
    static constexpr std::uint32_t FAULT_HALLS_ONLY_POSITION = 0x200;
    static constexpr std::uint32_t FAULT_ACTION_TABLE = 0x400;
    static constexpr std::uint32_t FAULT_TEST_1 = 0x800;
    static constexpr std::uint32_t FAULT_TEST_2 = 0x1000;
    static constexpr std::uint32_t FAULT_GEARING_FEEDBACK = 0x8000;
    static constexpr std::uint32_t FAULT_MOTOR_SETUP = 0x80000;
    static constexpr std::uint32_t FAULT_IL_FEEDBACK_NONE = 0x100000;
    static constexpr std::uint32_t FAULT_VL_FEEDBACK_NONE = 0x200000;
    static constexpr std::uint32_t FAULT_PL_FEEDBACK_NONE = 0x400000;
    static constexpr std::uint32_t FAULT_SENSORLESS_MODE = 0x1000000;
    static constexpr std::uint32_t FAULT_EEO = 0x2000000;
    // Warning source 8 bits.
    static constexpr std::uint32_t WARNING_SAFE_TORQUE_OFF = 0x2;
    static constexpr std::uint32_t WARNING_GEAR_FEEDBACK = 0x20;
    static constexpr std::uint32_t WARNING_POWER_BOARD_OVER_TEMPERATURE = 0x40;
    static constexpr std::uint32_t WARNING_POWER_BOARD_UNDER_TEMPERATURE = 0x80;
    static constexpr std::uint32_t WARNING_SENSORLESS = 0x200;
    static constexpr const char* TEXT_UNDER_TEMPERATURE = "Power board under temperature fault detected";
    void UpdateFaults();
    std::uint32_t CollectDriveFaultBits();
    void UpdateStatusWords();
    EStatus CheckSensorlessTorque() const;
    // Flags and words other components set in the axis.
    struct SFaultInputs
    {
        std::uint8_t initialization_failed = 0;
        std::uint8_t halls_only_position = 0;
        std::uint8_t internal_firmware_error = 0;
        std::uint8_t action_table_fault = 0;
        std::uint8_t gearing_feedback_fault = 0;
        std::uint8_t gearing_source_warning = 0;
        std::uint8_t power_board_temperature_monitoring = 0;
        std::uint8_t include_axis2_sensors = 0;
        std::uint8_t under_temperature_logged = 0;
        std::uint8_t motor_setup_check = 0;
        std::uint8_t pll_unlocked = 0;
        // Drive-level warning words of warning sources 6, 7, 9 and 15.
        std::uint32_t drive_warnings_6 = 0;
        std::uint32_t drive_warnings_7 = 0;
        std::uint32_t fieldbus_warnings = 0;
        std::uint32_t drive_warnings_15 = 0;
    };
    SFaultInputs& FaultInputs() { return m_fault_inputs; }
    void LatchFaultBits(std::uint32_t bits) { m_fault_bits |= bits; }
    void SetFaultInjection(std::uint32_t subsystem, std::uint32_t bits)
    {
        InjectFaultSubsystem = subsystem;
        InjectFaultNumber = bits;
    }
    void SetTestFaults(std::uint8_t first, std::uint8_t second)
    {
        m_test_fault_1 = first;
        m_test_fault_2 = second;
    }
    // Set by the drive core: the supervision and the compare channels.
    void SetSupervision(CSupervision* supervision) { m_supervision = supervision; }
    void SetCompare(CCompare* compare) { m_compare = compare; }
    // The emulated-encoder-output fault test the drive core fills: true while
    // an encoder output that takes this axis's faults is faulted. Empty, the
    // axis's outputs never fault. Runs on the thread of the fault update.
    using EeoFaultTest = std::function<bool(CId axis)>;
    void SetEeoFaultTest(EeoFaultTest test) { m_eeo_fault_test = std::move(test); }
    bool IsEeoFaulted() const { return m_eeo_fault_test ? m_eeo_fault_test(m_axis_id) : false; }
    // Inputs the power-stage supervision gives the axis: the inrush-active
    // flag (1 while the inrush relay is open), copied in every supervision
    // step; the supply-fault mask, while set the supervision drops this
    // axis's supply faults (phase loss, power loss, initial bus above the
    // regeneration threshold); and the nominal mains voltage for the field
    // weakening, which recomputes its gain with it.
    void SetInrushActive(std::uint8_t active) { m_inrush_active = active; }
    std::uint8_t GetInrushActive() const { return m_inrush_active; }
    void SetSupplyFaultMask(std::uint8_t mask) { m_supply_fault_mask = mask; }
    std::uint8_t GetSupplyFaultMask() const { return m_supply_fault_mask; }
    void SetFieldWeakeningBusVoltage(float volts);
    // The load parameter (inertia over torque constant) of the block-model
    // torque block that drives the axis, when it is valid and ready; run on
    // motor changes and when the output-block checks mark the block.
    void UpdateTorqueBlockLoad();
    CWakeAndShake& GetWakeAndShake() { return *m_wake_and_shake; }
    const std::vector<std::shared_ptr<CBrakeControl>>& GetBrakeView() const { return *m_brake_view; }

    // ---- controlled stops ----
    static constexpr const char* TEXT_UNKNOWN_STOP_SOURCE = "Unknown controlled stop source (%d)";
    void UpdateControlledStop();
    std::uint8_t GetControlledStopType() const { return m_controlled_stop_type; }
    std::uint32_t GetControlledStopDecelActual() const { return m_controlled_stop_decel_actual; }
    std::uint8_t GetFieldbusStopFlag() const { return m_fieldbus_stop; }
    void SetFieldbusStopFlag(bool set) { m_fieldbus_stop = set ? 1 : 0; }

    // ---- command operations: each runs its ladder of checks ----
    EStatus StartAxisHoming(std::uint16_t source);
    // The automatic homing after enable (the cyclic axis update's step).
    void CheckAutoHoming();
    // The gantry master whose homing a gantry slave follows.
    void SetGantryMaster(CAxis* master) { m_gantry_master = master; }
    // The other axis of the gantry pair (set on both axes of a two-axis drive).
    void SetGantryPartner(CAxis* partner) { m_gantry_partner = partner; }
    // The hardware limit-switch state as "AXIS#.HWLS.POSSTATE" and
    // "AXIS#.HWLS.NEGSTATE" show it (both gantry axes in gantry states 1, 3).
    bool GetLimitSwitchState(bool positive) const;
    std::uint32_t GetFaultBits() const { return m_fault_bits; }
    std::uint16_t GetCommandAngleValue() const { return m_command_angle; }
    std::int32_t& PhaseCurrentU() { return m_phase_u_command; }
    std::int32_t& PhaseCurrentV() { return m_phase_v_command; }
    EStatus StopAxisMotion(std::uint16_t source);
    // Sets the software-disable and disable-requested flags.
    void RequestSoftwareDisable();
    EStatus ClearWarnings(std::uint16_t source);
    EStatus SetServiceCurrentCommand(std::uint16_t source, std::int16_t current);
    EStatus SetDCurrentCommand(std::int32_t current);
    EStatus SetFieldbusCurrent(std::int32_t current);
    EStatus SetPhaseCurrentCommand(std::uint16_t source);
    EStatus SetServiceVelocityCommand(std::uint16_t source, std::int32_t velocity);
    EStatus JogAtVelocity(std::uint16_t source, std::int32_t velocity);
    EStatus JogPositive(std::uint16_t source);
    EStatus JogNegative(std::uint16_t source);
    EStatus StartServiceMotion(std::uint16_t source);
    EStatus StartMotionTask(std::uint16_t source, std::uint8_t task);
    EStatus StartGearing();
    // Controlled-stop requests and their withdrawal, kinds 1 to 3 (3 for others).
    EStatus RequestControlledStop(std::uint32_t kind, std::uint32_t deceleration);
    EStatus ClearControlledStop(std::uint32_t kind);
    // Keyword 1237: a stop staying enabled (kind 3) with the deceleration
    // given.
    EStatus RequestStopWithDeceleration(std::uint16_t source, std::uint32_t deceleration, std::uint8_t kind);
    // Keyword 1236, a stop with re-enable (kind 2): a requester code of 256
    // sets the fieldbus-stop flag, any other clears it, on this axis and,
    // while the gantry is active, on the other gantry axis.
    EStatus RequestFieldbusStop(std::uint16_t control, std::uint32_t deceleration);
    void SynchronizePositionCommands() { SyncPositionCommandToFeedback(); }

    // ---- settings served by the axis keywords ----
    // 0 in torque mode with current-command mode 1; 345 in torque mode
    // otherwise; 10 in velocity and position mode.
    EStatus CheckTorqueCurrentMode() const;
    bool IsJogInUse() const;
    // AXIS#.IL.COMMANGLE (16 bits per turn): 0 while disabled, the angle
    // stored by AXIS#.IL.SETCMD while the phase-current command applies,
    // else the motor's electrical angle (reads the FPGA commutation).
    std::uint16_t GetCommandAngle();
    // The current-loop offset as the block models' record of the axis gives
    // it (through its AXIS#.IL.OFFSET keyword); 0 while the record has none.
    double GetCurrentLoopOffset() const;
    // Maps a CiA 402 homing method to the homing mode and direction of the
    // axis's own homing block; 3 for an unknown method, 320 while the gantry
    // master homes this axis.
    EStatus SetDs402HomingMethod(CanOpen::CAxisStateMachine::DS402HomingMethod method);
    // The homing-capability mask of a position-loop feedback type.
    std::uint32_t GetHomingCapabilities(std::uint16_t feedback_type) const;
    void SetFieldbusPositionCommand(std::int64_t position);
    void SetFieldbusVelocityCommand(std::int32_t velocity, std::uint8_t flag);
    EStatus SetDbiLimit(std::uint32_t value);
    // AXIS#.DBILIMIT in mA.
    std::uint32_t GetDbiLimit() const { return m_dbi_limit; }
    // ---- current scaling ----
    // Required parameters a linear motor adds (the pitch and the base set).
    static constexpr std::uint32_t REQUIRED_LINEAR = 0x200CB;
    // A current in mA as current counts for a drive current scale s, rounded
    // half away from zero.
    static std::int32_t CurrentCounts(std::int64_t milliamps, double scale);
    std::int32_t CurrentCounts(std::int64_t milliamps) const;
    void UpdateCurrentScaling();
    void ApplyMotorType();
    std::uint32_t GetDbiLimitCeiling() const;
    // The drive current table of the axis (mA): peak and default current.
    std::uint32_t GetDrivePeakCurrent() const;
    std::uint32_t GetDriveDefaultCurrent() const;
    std::uint32_t GetControlledStopDeceleration() const { return m_controlled_stop_decel; }
    // The modulo wrap of a position by the axis's modulo setting; the status
    // is 1 for a position beyond +-(2^63 - 2^57), 2 when its distance to the
    // low bound is (the position is then left as it is).
    std::int64_t ApplyModulo(std::int64_t position) const;
    std::int64_t ApplyModulo(std::int64_t position, std::uint8_t& status) const;
    static constexpr const char* TEXT_OFFSET_CLEARED = "Axis%u: Cleared homing offset";
    static constexpr const char* TEXT_OFFSET_MISSING = "Axis%u: No homing offset in FRAM";
    static constexpr const char* TEXT_OFFSET_RESTORED = "Axis%u: Restored homing offset";
    // The cyclic position step: axis position, raw and modulo position.
    std::uint8_t UpdatePositionFeedback() override;
    std::int64_t GetAxisPosition() const { return m_axis_position; }
    // The axis position as capture and compare channels follow it.
    const std::int64_t* GetAxisPositionAddress() const override { return &m_axis_position; }
    // Points the references of the axis's model-signal record that the
    // model's input blocks read at the axis's own quantities (runs on main,
    // before the models are linked).
    void BindModelInputs(AxisModelSignals& signals) const;
    std::int64_t GetRawPosition() const { return raw_position_feedback; }
    std::int64_t GetModuloPosition() const { return m_s64_4kHz_modulo_position; }
    // Decides whether the axis counts as homed after a direction, homing-mode
    // or feedback change.
    void SyncPositionCommandToFeedback();
    // The gantry slave's position commands follow its feedback less the
    // gantry position offset.
    void SyncPositionCommandWithOffset();
    std::int64_t& GantryPositionOffset() { return m_gantry_position_offset; }
    // The homing's reference-pulse source after a position-loop feedback change.
    void UpdateSfaHomingSource();
    // The start-up step after the threads run (after UpdateCurrentScaling).
    void InitializeAfterThreadsStart(CCommandList& list);
    // A re-arm of the commutation search when the motor needs commutation
    // the current-loop feedback cannot give.
    void CheckCommutation();
    // The position, velocity (also times 4) and acceleration limits of the
    // present unit modes, kept for the control loops' keywords.
    struct SUnitScales
    {
        std::int64_t position_min = 0;
        std::int64_t position_max = 0;
        std::int64_t velocity_min = 0;
        std::int64_t velocity_max = 0;
        std::int64_t velocity_min_x4 = 0;
        std::int64_t velocity_max_x4 = 0;
        std::int64_t acceleration_min = 0;
        std::int64_t acceleration_max = 0;
        double acceleration_min_double = 0.0;
        double acceleration_max_double = 0.0;
    };
    void UpdateUnitScales();
    const SUnitScales& GetUnitScales() const { return m_unit_scales; }

    // ---- requests for the cyclic code and the motion-control word ----
    // Appends a request to the ring and, as no cyclic code takes requests
    // out here, applies every request of the ring at once: the ring never
    // fills, however many requests come in a row (runs on service_thread).
    void PushRequest(const SRequest& request);
    const CCircularBuffer<SRequest>& GetRequests() const { return m_requests; }
    std::uint16_t GetMotionControlWord() const { return m_motion_control_word; }
    void SetMotionControlWord(std::uint16_t word) { m_motion_control_word = word; }

private:
    // Request 0 sets the home position as a finished homing does; request 2
    // clears the homed state.
    void ApplyRequest(const SRequest& request);
    void ConnectRegistration(IPositionFeedback* old_feedback, IPositionFeedback* new_feedback, std::size_t kind);
    void ReleaseFeedback(IPositionFeedback* old_feedback, IPositionFeedback* new_feedback);
    // The end of a parameter reset (after_reset) or of the load that follows it.
    void NvLoadEnded(bool after_reset);
    void RegisterDebugVariables();
    EStatus CheckParameterChange(std::uint64_t /*bits*/)
    {
        return IsEnabled() ? CmdStatus::AxisEnabled : STATUS_SUCCESS;
    }
    EStatus CheckAllowedDisableState() const;
    EStatus SetDisableMode(std::uint8_t mode);
    void ApplyDisableMode();
    bool GantryStopRefused() const;
    EStatus SetDirection(std::uint8_t value);
    EStatus SetFaultAction(std::uint16_t keyword_id, std::uint8_t action);
    void SetModuloBound(std::int64_t& bound, std::int64_t value);
    void ApplyModuloSettings();
    // PIN / POUT as AXIS#.PL.KFB reads it: 1.0 for a denominator of 0.
    static double FeedbackRatio(std::int64_t numerator, std::int64_t denominator);
    double GetPositionFeedbackRatio() const;
    EStatus SetPositionFeedbackRatio(double ratio);
    bool GantryLimitsCombined() const;
    void FillHomingCapabilities();
    bool IsSpecialStop() const;
    EStatus CheckServiceLadder(std::uint16_t source) const;
    EStatus CheckStopEnableIdle() const;
    EStatus CheckJogLadder(std::uint16_t source) const;
    bool IsMotionBusy() const;
    bool IsWakeAndShakeRunning() const;
    CCommand* FindSafetyStopKeyword() const;
    EStatus Jog(std::uint16_t source, std::int8_t direction);
    EStatus StartGearingLadder();
    void RegisterOwnCommands(CCommandList& list);
    void RegisterStateCommands(CCommandList& list);
    void RegisterCurrentAndFieldbusCommands(CCommandList& list);
    void RegisterUnitCommands(CCommandList& list);
    void RegisterDisableCommands(CCommandList& list);
    void RegisterPositionCommands(CCommandList& list);
    void RegisterFaultActionCommands(CCommandList& list);
    void RegisterCurrentOffsetCommand(CCommandList& list);
    void Register(CCommandList& list, CCommand* command);
    void OnMotorParametersChanged(std::uint32_t low, std::uint32_t high);
    // The loops' speed limit from the motor's overspeed limit and the
    // configured threshold; the threshold taken from AXIS#.MOTOR.VMAX while
    // it is still the axis's built-in 3600 rpm that no one has set.
    void UpdateSpeedLimit();
    bool IsVelocityThresholdAtDefault() const;
    void SetVelocityThresholdFromMotor();
    std::uint32_t DriveFaultWord(std::uint8_t source) const;
    void TakeFaults(std::uint8_t source, std::uint32_t bits);
    // Whether a power-stage sensor of the axis reads beyond its over- or
    // under-temperature level (the warning levels or the fault levels).
    void UpdateTemperatureBits(std::uint32_t& over, std::uint32_t& under, bool warning_limits);
    void ApplyScalePairs(std::int32_t dbi_counts);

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
    // The control loops the axis's observer calls reach: its own, or in
    // gantry state 3 (master) those of both axes.
    std::vector<CControl*>* m_observer_view = nullptr;
    std::vector<CControl*> m_observers;
    std::vector<CControl*> m_second_observers;
    CFaultHandler m_fault_handler;
    CWarningHandler m_warning_handler;
    SAxisPosition m_position;
    CCommandState m_command_state;
    // The stop command record that the control loops keep a reference to.
    CControl::SStopRecord m_stop_record;
    CControl m_control;
    std::unique_ptr<CMotion> m_motion;
    Controls::CCoggingCompensation m_cogging;
    ControlLoops::CInertiaMeasurement m_inertia;
    std::unique_ptr<CWakeAndShake> m_wake_and_shake;
    std::uint8_t m_fast_fault_detected = 0;
    std::uint32_t m_il_feedback_index = 0;
    CService& m_core_services;
    SEnableState m_enable;
    CCommandHandler* m_command_handler = nullptr;
    CUnits m_units;
    std::unique_ptr<CAxisCommandData> m_axis_command_data;
    // Refers to the current regulator's power-stage enable record; the
    // enabled test reads its flag.
    std::unique_ptr<CEnableStateLink> m_enable_state_link;
    SHomingCurrentLimits m_homing_current_limits;
    SCurrentLimits m_current_limits;
    std::uint8_t m_line_up_blocked = 0;
    std::uint8_t m_latch_condition = 0;
    std::uint8_t m_simulation_mode = 0;
    CFieldbus* m_fieldbus = nullptr;
    CSwLimitSwitch m_sw_limit_switch;
    std::int64_t raw_position_feedback = 0;
    std::int64_t m_axis_position = 0;
    // The loop quantities the model's input blocks read besides position and
    // velocity feedback. The cyclic current and velocity loop work that
    // fills them is not part of this program, so they keep their 0.
    struct SModelInputs
    {
        double current_command = 0.0;
        double axis_current_command = 0.0;
        std::int16_t current_saturated = 0;
        std::int16_t velocity_saturated = 0;
    };
    SModelInputs m_model_inputs;
    SFaultInputs m_fault_inputs;
    CSupervision* m_supervision = nullptr;
    CCompare* m_compare = nullptr;
    EeoFaultTest m_eeo_fault_test;
    // The inrush relay starts open.
    std::uint8_t m_inrush_active = 1;
    std::uint8_t m_supply_fault_mask = 0;
    std::int64_t m_gantry_position_offset = 0;
    SUnitScales m_unit_scales;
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
    std::uint8_t m_stop_requested = 0;
    SSafeBrakeTest m_safe_brake_test;
    std::uint8_t m_fieldbus_stop = 0;
    std::uint8_t m_pending_reactions = 0;
    std::uint8_t m_clearing_guard = 0;
    std::uint8_t m_limit_switch_stop_running = 0;
    std::uint8_t m_motion_task_select_bits = 0;
    std::uint16_t m_motion_control_word = 0;
    std::int64_t pl_pre_cmd = 0;
    std::uint8_t m_nv_load_in_progress = 0;
    // From the start to the end of a parameter load: the current-loop
    // feedback's motor memory is read once, when the load has restored every
    // selection, source and motor value (pending: a read was asked for).
    bool m_motor_memory_read_deferred = false;
    bool m_motor_memory_read_pending = false;
    std::uint16_t m_cycle_counter = 0;
    std::uint32_t m_saved_command = 0;
    CCircularBuffer<SRequest> m_requests{REQUEST_RING_SIZE};

    // ---- keyword state ----
    CTessaformDrive& m_tessaform;
    CCommandList* m_command_list = nullptr;
    // The loop model's feedback scale values; null without the keywords.
    const std::int64_t* m_kfb_numerator = nullptr;
    const std::int64_t* m_kfb_denominator = nullptr;
    std::shared_ptr<CCommandLimits> m_kfb_numerator_limits;
    std::shared_ptr<CCommandLimits> m_kfb_denominator_limits;
    std::shared_ptr<CConvertCommandData> m_position_converter;
    std::shared_ptr<CConvertCommandData> m_velocity_converter;
    std::shared_ptr<CConvertCommandData> m_acceleration_converter;
    CCommand* m_pl_cmd_command = nullptr;
    CCommand* m_dbilimit_command = nullptr;
    char m_name[NAME_LENGTH + 1] = {};
    char m_default_name[NAME_LENGTH + 1] = {};
    std::uint8_t m_hw_enable_mode = 0;
    std::uint8_t m_hw_enable_state = 1;
    std::uint8_t m_enable_default = 0;
    std::array<std::int32_t, GUI_PARAMETER_COUNT> m_gui_parameters{};
    std::uint8_t m_test_fault_1 = 0;
    std::uint8_t m_test_fault_2 = 0;
    std::uint8_t m_sto_report_fault = 1;
    // AXIS#.IL.OFFSET, in current counts.
    double m_current_loop_offset = 0.0;
    std::uint8_t m_disable_mode = 2;
    std::uint8_t m_disable_mode_state = 3;
    std::uint8_t m_pending_disable_mode = 2;
    std::uint32_t m_dbi_limit = 0;
    std::uint32_t m_controlled_stop_decel = 44739;
    std::int32_t m_phase_u_command = 0;
    std::int32_t m_phase_v_command = 0;
    std::uint16_t m_command_angle = 0;
    std::uint8_t m_fieldbus_protection = 0;
    std::uint32_t m_value_954 = 0;
    std::uint32_t m_value_1294 = 0;
    CanOpen::CAxisStateMachine::DS402HomingMethod m_homing_method = 37;
    std::array<std::uint32_t, 142> m_homing_capabilities{};
    std::uint8_t m_gearing_start = 0;
    std::uint8_t m_homed_once = 0;
    std::uint8_t m_started_once = 0;
    CAxis* m_gantry_master = nullptr;
    CAxis* m_gantry_partner = nullptr;
    std::uint8_t m_modulo_enabled = 0;
    std::int64_t m_modulo_p1 = 0;
    std::int64_t m_modulo_p2 = 0;
    std::int64_t m_modulo_low = 0;
    std::int64_t m_modulo_high = 0;
    std::int64_t m_modulo_range = 0;
    std::uint8_t m_multiturn_mode = 0;
    std::uint8_t m_singleturn_mode = 0;
};
