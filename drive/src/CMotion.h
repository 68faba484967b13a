// The motion holder of one axis: owns the trajectory generator and what
// produces motion from it or beside it (motion task table, homing, service
// motion, electronic gearing, interpolation and the interpolated motions),
// records which kind of motion drives the axis, ends the previous kind when
// another starts, registers the motion keywords and holds the motion outputs
// the axis's cyclic code reads and writes.
#pragma once

#include <cstdint>
#include <memory>

#include "CElectronicGearing.h"
#include "CHoming.h"
#include "CInterpolation.h"
#include "CMotionTask.h"
#include "CNotifierAxisEnum.h"
#include "CPTMotion.h"
#include "CPVTMotion.h"
#include "CServiceMotion.h"
#include "CStandardInterpolatedMotion.h"
#include "CTrajGenerator.h"
#include "EStatus.h"

class CAxisCommandData;
class CCommandList;
class CCommandState;
class CSystemInfo;
struct SAxisPosition;

// Sent to the observers of the motion holder: 0 after the home automove
// flag was written; 1 (by the axis) before a gantry homing starts.
enum class MotionNotification : std::uint8_t
{
    HomeAutoMoveChanged = 0,
    GantryHomingStart = 1,
};

class CMotion : public CNotifierAxisEnum<MotionNotification>
{
public:
    static constexpr const char* DEBUG_CLASS = "CMotion";
    // Motion types.
    static constexpr std::uint8_t TYPE_NONE = 0;
    static constexpr std::uint8_t TYPE_MOTION_TASK = 1;
    static constexpr std::uint8_t TYPE_HOMING = 2;
    static constexpr std::uint8_t TYPE_GEARING = 10;
    static constexpr std::uint8_t TYPE_JOG = 12;
    static constexpr std::uint8_t TYPE_LIMIT = 15;
    // Motion status word: the bits that mean a motion runs, the homed bits,
    // the motion task exception bit and the gearing bits.
    static constexpr std::uint32_t STATUS_HOMING_RUNNING = 0x8;
    static constexpr std::uint32_t STATUS_HOMING_ERROR = 0x10;
    static constexpr std::uint32_t STATUS_RUNNING_MASK = 0x1 | STATUS_HOMING_RUNNING | 0x40 | 0x200 | 0x800000;
    static constexpr std::uint32_t STATUS_HOME_FOUND = 0x2;
    static constexpr std::uint32_t STATUS_HOMED_BITS = 0x6;
    static constexpr std::uint32_t STATUS_HOMED_STORED = 0x200000;
    static constexpr std::uint32_t STATUS_TASK_EXCEPTION = 0x2000;
    static constexpr std::uint32_t STATUS_GEARING_BITS = 0x20 | 0x40;
    static constexpr std::uint8_t OPMODE_TORQUE = 1;

    CMotion(std::uint16_t axis_id, CCommandState& command_state, SAxisPosition& position);
    ~CMotion() override;
    CMotion(const CMotion&) = delete;
    CMotion& operator=(const CMotion&) = delete;

    // The motion keywords of the axis (run on the service thread).
    void RegisterCommands(CCommandList& list, CAxisCommandData& data, const CSystemInfo& info,
                          std::uint8_t fieldbus_type);

    EStatus SetMotionType(std::uint8_t type);
    EStatus HaltMotion();
    // Ends the running motion at once.
    EStatus AbortMotion();
    EStatus StartJog(std::uint8_t operation_mode, std::int8_t direction);
    void ResetMotionOutputs(std::int32_t& velocity, std::int64_t& position, std::uint32_t& status);
    void ClearTaskException();

    CMotionTask& GetMotionTask() { return *m_motion_task; }
    CHoming& GetHoming() { return *m_homing; }
    CElectronicGearing& GetGearing() { return m_gearing; }
    CInterpolation& GetInterpolation() { return m_interpolation; }
    CTrajGenerator& GetTrajGenerator() { return *m_generator; }
    CServiceMotion& GetServiceMotion() { return m_service_motion; }
    CInterpolatedMotion& GetActiveInterpolatedMotion() { return *m_active_interpolated; }
    CPTMotion& GetPtMotion() { return m_pt_motion; }
    CPVTMotion& GetPvtMotion() { return m_pvt_motion; }
    CStandardInterpolatedMotion& GetStandardMotion() { return m_standard_motion; }

    // An abort of the running motion still in progress (set by the motion
    // holder's cyclic step).
    bool IsAborting() const { return m_aborting != 0; }
    void SetAborting(bool aborting) { m_aborting = aborting ? 1 : 0; }
    void ClearHomed()
    {
        m_homed = 0;
        SetMotionStatus(m_motion_status & ~(STATUS_HOMED_BITS | STATUS_HOMED_STORED));
    }
    void SetHomed()
    {
        m_homed = 1;
        SetMotionStatus(m_motion_status | STATUS_HOMED_BITS);
    }
    std::uint8_t IsHomed() const { return m_homed; }
    // Sets every position command of the motion part (the trajectory
    // position, the generator, homing, service motion, gearing and the
    // interpolation) to one position.
    void SetPositionCommands(std::int64_t position);
    std::int64_t GetPositionCommand() const { return m_trajectory; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // ---- values the axis keywords serve (the cyclic motion holder uses them) ----
    std::int64_t GetFieldbusPositionCommand() const { return m_fb_position_command; }
    void SetFieldbusPositionCommand(std::int64_t position)
    {
        m_fb_position_command = position;
        m_new_command = 1;
    }
    // Without a new-command flag (the disabled axis follows its feedback).
    void SetFieldbusPositionFollow(std::int64_t position) { m_fb_position_command = position; }
    std::uint8_t HasNewCommand() const { return m_new_command; }
    std::int32_t GetFieldbusVelocity() const { return m_fb_velocity_command; }
    void SetFieldbusVelocity(std::int32_t velocity) { m_fb_velocity_command = velocity; }
    std::uint8_t GetHomeAutoMove() const { return m_home_automove; }
    // 4 for a value above 1; else stores it and tells the observers.
    EStatus SetHomeAutoMove(std::uint8_t value);
    std::uint8_t GetModuloDirection() const { return m_modulo_direction; }
    void SetModuloDirection(std::uint8_t mode)
    {
        m_modulo_direction = mode;
        m_motion_task->ModuloDirection() = mode;
    }
    // The axis's modulo range (0 while its modulo is off).
    std::int64_t GetModuloRange() const { return m_modulo_range; }
    void SetModuloRange(std::int64_t range) { m_modulo_range = range; }
    const std::uint32_t* GetMotionStatusAddress() const { return &m_motion_status; }
    std::uint32_t GetMotionStatus() const { return m_motion_status; }
    // Writes the motion status word and mirrors its home-found bit; every
    // write of the word goes through here.
    void SetMotionStatus(std::uint32_t status)
    {
        m_motion_status = status;
        m_home_found = (status & STATUS_HOME_FOUND) != 0 ? 1 : 0;
    }
    std::uint8_t GetHomeFound() const { return m_home_found; }
    std::uint8_t GetFault6004Action() const { return m_fault_6004_action; }
    void SetFault6004Action(std::uint8_t action) { m_fault_6004_action = action; }
    std::uint8_t GetMotionType() const { return m_motion_type; }
    std::uint8_t GetPreviousMotionType() const { return m_previous_motion_type; }
    std::uint8_t& BusyFlag() { return m_busy; }
    // The slave's gantry automove flag (it follows the master's homing).
    std::uint8_t& GantryAutoMove() { return m_gantry_automove; }
    std::uint8_t GetHomingRequired() const { return m_homing_required; }
    std::int32_t& ProfileVelocity() { return m_pspeed; }
    std::int64_t& TrajectoryPosition() { return m_trajectory; }
    std::uint16_t& ServiceMotionWord() { return m_service_motion_word; }
    std::uint8_t GetAbortDone() const { return m_abort_done; }
    std::uint8_t GetHaltDone() const { return m_halt_done; }
    std::uint8_t GetHandover() const { return m_handover; }
    void ClearHandover() { m_handover = 0; }
    // The motion part's step of the drive core's motion cycle. It has nothing
    // of its own to do: the motion outputs are filled by the axis manager's
    // cyclic axis update from the active motion, and the motion part only
    // holds them.
    void PeriodicStep() {}

    // ---- velocity limits the control loops hand over ----
    // In 4 kHz units (four times the 16 kHz value), each with a second copy;
    // while the mode byte is 1 a change leaves the update flag set for the
    // motion code.
    struct SVelocityLimits
    {
        std::int32_t positive = 0x20000000;
        std::int32_t positive_copy = 0x20000000;
        std::int32_t negative = -0x20000000;
        std::int32_t negative_copy = -0x20000000;
        std::uint8_t mode = 0;
        std::uint8_t update_pending = 0;
    };
    SVelocityLimits& VelocityLimits() { return m_velocity_limits; }

    // ---- what the axis's fault, warning and homed handling uses ----
    static constexpr std::uint32_t STATUS_HOMED_FAULT_BITS = 0x8000;
    // Clears the homed bits 2, 4 and 0x8000 and the homed flag again (a
    // homing or a motion-task activation is in progress).
    void ClearHomedInProgress()
    {
        m_homed = 0;
        SetMotionStatus(m_motion_status & ~(STATUS_HOMED_BITS | STATUS_HOMED_FAULT_BITS));
    }
    // The motion warnings (warning source 4): the new bits of the motion-task
    // warnings (the task error word with the generator's error word) and of
    // the homing warnings (the homing warning word with the generator's
    // error word, without bits 0 and 1) are latched until a clear; answers
    // both together.
    std::uint32_t UpdateWarningWord()
    {
        constexpr std::uint32_t HOMING_BITS_NOT_REPORTED = 0x3;
        const std::uint32_t generator = m_generator->ErrorWord();
        m_task_warnings_kept |= m_motion_task->TaskErrorWord() | generator;
        m_homing_warnings_kept |= (m_homing->WarningLatch() | generator) & ~HOMING_BITS_NOT_REPORTED;
        return m_task_warnings_kept | m_homing_warnings_kept;
    }
    // The motion faults (fault source 4 besides the autotune's): the
    // generator's fault word, cleared when taken.
    std::uint32_t TakeFaultWord()
    {
        const std::uint32_t faults = m_generator->FaultWord();
        m_generator->FaultWord() = 0;
        return faults;
    }
    // Resets the fault state: the generator's fault word (an overshoot not
    // yet taken), the motion error words (the task error word, the
    // generator's error word and the homing warning word), and asks the
    // homing to drop its failure bits at its next idle cycle. (The
    // fault-stop and homed-fault flags follow in ClearFaultStopFlags, at the
    // end of the clearing.)
    void ResetFaultState()
    {
        m_generator->FaultWord() = 0;
        ClearErrorWords();
        m_homing->RequestStatusClear();
    }
    // Clears the motion error words and the warnings kept from them.
    void ResetWarningLatches()
    {
        ClearErrorWords();
        m_task_warnings_kept = 0;
        m_homing_warnings_kept = 0;
    }
    void ClearFaultStopFlags()
    {
        m_fault_stop = 0;
        m_homed_fault = 0;
    }
    std::uint8_t& FaultStop() { return m_fault_stop; }
    std::uint8_t& HomedFault() { return m_homed_fault; }

private:
    void RegisterDebugVariables();
    void ClearErrorWords()
    {
        m_motion_task->TaskErrorWord() = 0;
        m_generator->ErrorWord() = 0;
        m_homing->WarningLatch() = 0;
    }
    // Ends the running service motion or jog at once; false when it was idle.
    bool AbortServiceMotion();

    CElectronicGearing m_gearing;
    CServiceMotion m_service_motion;
    [[maybe_unused]] CCommandState& m_command_state;
    SAxisPosition& m_position;
    std::unique_ptr<CTrajGenerator> m_generator;
    std::unique_ptr<CMotionTask> m_motion_task;
    std::unique_ptr<CHoming> m_homing;
    CInterpolatedMotion* m_active_interpolated = nullptr;
    CStandardInterpolatedMotion m_standard_motion;
    CPTMotion m_pt_motion;
    CPVTMotion m_pvt_motion;
    CInterpolation m_interpolation;

    SVelocityLimits m_velocity_limits;
    std::int64_t m_fb_position_command = 0;
    std::int64_t m_trajectory = 0;
    std::int32_t m_pspeed = 0;
    std::int32_t m_accel = 0;
    std::uint16_t m_axis_id;
    std::uint8_t m_motion_type = TYPE_NONE;
    std::uint8_t m_previous_motion_type = TYPE_NONE;
    std::uint8_t m_modulo_direction = 0;
    std::int64_t m_modulo_range = 0;
    std::uint8_t m_home_automove = 0;
    std::uint8_t m_homing_required = 1;
    std::uint8_t m_gantry_automove = 0;
    std::int16_t m_sign_velocity = 0;
    std::int16_t m_sign_acceleration = 0;
    std::uint32_t m_motion_status = 0;
    std::uint8_t m_home_found = 0;
    std::uint8_t m_busy = 0;
    std::int64_t m_actual_position = 0;
    std::uint32_t m_faults = 0;
    std::uint32_t m_interpolation_counter = 0;
    std::int32_t m_fb_velocity_command = 0;
    std::int64_t m_analog_position_command = 0;
    std::uint16_t m_service_motion_word = 0;
    std::uint8_t m_abort_done = 0;
    std::uint8_t m_halt_done = 0;
    std::uint8_t m_handover = 0;

    // Kept beside the holder's own members for the axis.
    std::uint8_t m_homed = 0;
    std::uint8_t m_aborting = 0;
    std::uint8_t m_new_command = 0;
    std::uint8_t m_fault_6004_action = 0;
    std::uint32_t m_task_warnings_kept = 0;
    std::uint32_t m_homing_warnings_kept = 0;
    std::uint8_t m_fault_stop = 0;
    std::uint8_t m_homed_fault = 0;
};
