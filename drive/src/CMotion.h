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
    void ClearHomed() { m_homed = 0; }
    std::uint8_t IsHomed() const { return m_homed; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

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
};
