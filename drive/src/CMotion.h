// The motion of one axis: it owns the motion task table, the trajectory
// generator, the homing, the service motion, the electronic gearing and the
// interpolation, and holds which kind of motion runs. Switching between
// motions, halting and aborting join with the motion holder.
#pragma once

#include <cstdint>

#include "CElectronicGearing.h"
#include "CHoming.h"
#include "CInterpolation.h"
#include "CMotionTask.h"
#include "CServiceMotion.h"
#include "CTrajGenerator.h"
#include "EStatus.h"

class CCommandState;
struct SAxisPosition;

class CMotion
{
public:
    CMotion(std::uint16_t axis_id, CCommandState& command_state, SAxisPosition& position)
        : m_axis_id(axis_id), m_command_state(command_state), m_position(position), m_motion_task(axis_id),
          m_homing(axis_id), m_service_motion(axis_id)
    {
    }

    CMotionTask& GetMotionTask() { return m_motion_task; }
    CHoming& GetHoming() { return m_homing; }
    CElectronicGearing& GetGearing() { return m_gearing; }
    CInterpolation& GetInterpolation() { return m_interpolation; }
    CTrajGenerator& GetTrajGenerator() { return m_traj_generator; }
    CServiceMotion& GetServiceMotion() { return m_service_motion; }
    // Ends the running motion at once (joins with the motion holder: 1).
    EStatus AbortMotion() { return 1; }
    // An abort of the running motion still in progress (set by the motion
    // holder's cyclic step).
    bool IsAborting() const { return m_aborting != 0; }
    void SetAborting(bool aborting) { m_aborting = aborting ? 1 : 0; }
    // Homed bits of the motion status word: 0x2 and 0x4 homed, 0x200000
    // homed from the stored offset.
    static constexpr std::uint32_t STATUS_HOMED_BITS = 0x6;
    static constexpr std::uint32_t STATUS_HOMED_STORED = 0x200000;
    void ClearHomed()
    {
        m_homed = 0;
        m_motion_status &= ~(STATUS_HOMED_BITS | STATUS_HOMED_STORED);
    }
    void SetHomed()
    {
        m_homed = 1;
        m_motion_status |= STATUS_HOMED_BITS;
    }
    std::uint8_t IsHomed() const { return m_homed; }
    // Sets every position command of the motion part (motion task, profile
    // generators, homing) to one position.
    void SetPositionCommands(std::int64_t position) { m_position_command = position; }
    std::int64_t GetPositionCommand() const { return m_position_command; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // ---- values the axis keywords serve (the cyclic motion holder uses them) ----
    std::int64_t GetFieldbusPositionCommand() const { return m_fieldbus_position_command; }
    void SetFieldbusPositionCommand(std::int64_t position)
    {
        m_fieldbus_position_command = position;
        m_new_command = 1;
    }
    // Without a new-command flag (the disabled axis follows its feedback).
    void SetFieldbusPositionFollow(std::int64_t position) { m_fieldbus_position_command = position; }
    std::uint8_t HasNewCommand() const { return m_new_command; }
    std::int32_t GetFieldbusVelocity() const { return m_fieldbus_velocity; }
    void SetFieldbusVelocity(std::int32_t velocity) { m_fieldbus_velocity = velocity; }
    std::uint8_t GetHomeAutoMove() const { return m_home_auto_move; }
    // (The motion notification that tells the gantry handling joins with the
    // motion holder.)
    void SetHomeAutoMove(std::uint8_t value) { m_home_auto_move = value; }
    std::uint8_t GetModuloDirection() const { return m_modulo_direction; }
    void SetModuloDirection(std::uint8_t mode)
    {
        m_modulo_direction = mode;
        m_motion_task.ModuloDirection() = mode;
    }
    const std::uint32_t* GetMotionStatusAddress() const { return &m_motion_status; }
    std::uint32_t GetMotionStatus() const { return m_motion_status; }
    std::uint8_t GetFault6004Action() const { return m_fault_6004_action; }
    void SetFault6004Action(std::uint8_t action) { m_fault_6004_action = action; }

    // ---- what the axis's fault, warning and homed handling uses ----
    static constexpr std::uint32_t STATUS_HOMED_FAULT_BITS = 0x8000;
    // Clears the homed bits 2, 4 and 0x8000 and the homed flag again (a
    // homing or a motion-task activation is in progress).
    void ClearHomedInProgress()
    {
        m_homed = 0;
        m_motion_status &= ~(STATUS_HOMED_BITS | STATUS_HOMED_FAULT_BITS);
    }
    // The motion part's latched fault word and the motion-task latch (the
    // axis clears each when it takes it), its warning word and the
    // motion-task warning latch with the word it is kept in.
    std::uint32_t& FaultLatch() { return m_fault_latch; }
    std::uint32_t& MotionTaskFaultLatch() { return m_task_fault_latch; }
    std::uint32_t& WarningWord() { return m_warning_word; }
    std::uint32_t& MotionTaskWarningLatch() { return m_task_warning_latch; }
    std::uint32_t& KeptMotionTaskWarnings() { return m_task_warnings_kept; }
    std::uint32_t& KeptHomingWarnings() { return m_homing_warnings_kept; }
    // A motion-task activation still pending.
    bool IsTaskActivationInProgress() const { return m_task_activation != 0; }
    void SetTaskActivationInProgress(bool pending) { m_task_activation = pending ? 1 : 0; }
    // Stops the running motion (a feedback fault).
    void StopMotion() { ++m_stops; }
    std::uint32_t GetStopCount() const { return m_stops; }
    // Resets the fault state: the homing and motion-task latches and the
    // motion error words; the fault-stop and homed-fault flags.
    void ResetFaultState()
    {
        m_fault_latch = 0;
        m_task_fault_latch = 0;
        m_homing.FaultLatch() = 0;
        m_task_warning_latch = 0;
        m_homing.WarningLatch() = 0;
    }
    void ClearFaultStopFlags()
    {
        m_fault_stop = 0;
        m_homed_fault = 0;
    }
    std::uint8_t& FaultStop() { return m_fault_stop; }
    std::uint8_t& HomedFault() { return m_homed_fault; }
    // The slave's gantry automove flag (it follows the master's homing).
    std::uint8_t& GantryAutoMove() { return m_gantry_auto_move; }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CCommandState& m_command_state;
    [[maybe_unused]] SAxisPosition& m_position;
    CTrajGenerator m_traj_generator;
    CMotionTask m_motion_task;
    CHoming m_homing;
    CServiceMotion m_service_motion;
    CElectronicGearing m_gearing;
    CInterpolation m_interpolation;
    std::uint8_t m_homed = 0;
    std::uint8_t m_aborting = 0;
    std::int64_t m_position_command = 0;
    std::int64_t m_fieldbus_position_command = 0;
    std::uint8_t m_new_command = 0;
    std::int32_t m_fieldbus_velocity = 0;
    std::uint8_t m_home_auto_move = 0;
    std::uint8_t m_modulo_direction = 0;
    std::uint32_t m_motion_status = 0;
    std::uint8_t m_fault_6004_action = 0;
    std::uint32_t m_fault_latch = 0;
    std::uint32_t m_task_fault_latch = 0;
    std::uint32_t m_warning_word = 0;
    std::uint32_t m_task_warning_latch = 0;
    std::uint32_t m_task_warnings_kept = 0;
    std::uint32_t m_homing_warnings_kept = 0;
    std::uint8_t m_task_activation = 0;
    std::uint32_t m_stops = 0;
    std::uint8_t m_fault_stop = 0;
    std::uint8_t m_homed_fault = 0;
    std::uint8_t m_gantry_auto_move = 0;
};
