// The CiA 402 state machine of one axis of the CANopen drive profile: its
// state, the requested and the displayed mode of operation with the mode
// class, and the set-points of cyclic synchronous velocity that the drive
// profile interpolates. Offline nothing drives it: its cyclic and background
// steps do nothing and the state stays 0.
#pragma once

#include <cstdint>

#include "CScaling.h"
#include "EnumDescription.h"

class CCommand;
class CCommandList;

namespace CanOpen {

class CAxisStateMachine
{
public:
    // A CiA 402 homing method (-4 to 37; the profile defines which exist).
    using DS402HomingMethod = std::int8_t;

    // Modes of operation (objects 0x6060 and 0x6061).
    enum OpMode : std::int8_t
    {
        NoMode = 0,
        ProfilePosition = 1,
        ProfileVelocity = 3,
        ProfileTorque = 4,
        Homing = 6,
        InterpolatedPosition = 7,
        CyclicSynchronousPosition = 8,
        CyclicSynchronousVelocity = 9,
        CyclicSynchronousTorque = 10
    };
    // Quick stop option codes (object 0x605A).
    enum QuickStopOption : std::int16_t
    {
        DisableDrive = 0,
        SlowDownRamp = 1,
        QuickStopRamp = 2,
        CurrentLimitRamp = 3,
        VoltageLimitRamp = 4,
        SlowDownRampStay = 5,
        QuickStopRampStay = 6,
        CurrentLimitRampStay = 7,
        VoltageLimitRampStay = 8
    };
    // AXIS#.CANOPEN.CONTROLBIT.
    enum ControlBitMode : std::uint8_t
    {
        ControlBitNone = 0,
        ControlBitModpdirSignOnly = 1
    };
    // AXIS#.CANOPEN.TARPOSMODE.
    enum TargetPositionMode : std::uint8_t
    {
        TargetMotionTaskFinished = 0,
        TargetInPositionWindow = 1
    };

    // The state code of Operation enabled.
    static constexpr std::uint8_t STATE_OPERATION_ENABLED = 0x27;
    // Mode classes.
    static constexpr std::uint8_t MODE_CLASS_POSITION = 0;
    static constexpr std::uint8_t MODE_CLASS_CYCLIC = 1;
    static constexpr std::uint8_t MODE_CLASS_MANUFACTURER = 3;

    static const EnumDescription TARGET_POSITION_MODE_DESCRIPTION;
    static const EnumDescription CONTROL_BIT_MODE_DESCRIPTION;
    // Keyword ids of AXIS#.CANOPEN.TARPOSMODE and AXIS#.CANOPEN.CONTROLBIT.
    static constexpr std::uint16_t ID_TARGET_POSITION_MODE = 475;
    static constexpr std::uint16_t ID_CONTROL_BIT_MODE = 476;

    // `ticks_per_cycle` is the axis context: the fieldbus cycle in control
    // ticks (62.5 us); it must outlive the state machine.
    CAxisStateMachine(CAxisScaling& scaling, const bool* tool_units, const std::uint32_t& ticks_per_cycle);
    CAxisStateMachine(const CAxisStateMachine&) = delete;
    CAxisStateMachine& operator=(const CAxisStateMachine&) = delete;

    // The per-cycle step (fieldbus cycle); nothing offline.
    void CyclicUpdate() {}
    // Executes queued axis commands (fieldbus background); nothing offline.
    void BackgroundUpdate() {}
    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    // AXIS#.CANOPEN.TARPOSMODE and AXIS#.CANOPEN.CONTROLBIT of the axis with
    // keyword instance `instance`, each with its value texts (main, start-up).
    void RegisterCommands(CCommandList& list, std::uint16_t instance);

    // The command-state pattern (operation mode and fieldbus source) the
    // axis shows once `mode` is active: position for 1, 6, 7, 8, velocity
    // for 3, 9, torque for 4, 10; 0 for any other mode.
    static std::uint16_t ModeToCommandState(std::uint8_t mode);
    // Makes `mode` the displayed mode and sets its mode class.
    void ApplyMode(std::uint8_t mode);

    // The interpolation counters: ticks per fieldbus cycle and the tick
    // within the cycle (both must outlive the state machine). The drive
    // profile hands over the fieldbus's cycle and cycle-time counter when it
    // builds the axis.
    void SetInterpolationCounters(const std::uint32_t* ticks_per_cycle, const std::uint32_t* tick)
    {
        m_ticks_per_cycle = ticks_per_cycle;
        m_tick = tick;
    }
    std::uint32_t GetTicksPerCycle() const { return *m_ticks_per_cycle; }
    std::uint32_t GetTick() const { return *m_tick; }
    // The keyword that takes the interpolated velocity command (may be null):
    // AXIS#.FBUS.VL.CMD of the axis, set when the axis registers it.
    void SetVelocityCommand(CCommand* command) { m_velocity_command = command; }
    CCommand* GetVelocityCommand() const { return m_velocity_command; }
    CAxisScaling& GetScaling() { return m_scaling; }
    bool UsesToolUnits() const { return m_tool_units != nullptr && *m_tool_units; }

    // CiA 402 state code (0x27: Operation enabled).
    std::uint8_t m_state = 0;
    // 0x6061 and the last value written to 0x6060.
    std::int8_t m_mode_display = 0;
    std::int8_t m_requested_mode = 0;
    std::uint8_t m_mode_class = MODE_CLASS_POSITION;
    std::uint32_t m_unrequested_mode_change = 0;
    // Cyclic synchronous velocity: a new target arrived, its value, and the
    // two interpolation points.
    bool m_csv_new_target = false;
    std::int32_t m_csv_target = 0;
    std::int32_t m_csv_current = 0;
    std::int32_t m_csv_previous = 0;
    // When a profile-position target counts as reached, and how the control
    // word's bits act on the motion direction.
    std::uint8_t m_target_position_mode = TargetMotionTaskFinished;
    std::uint8_t m_control_bit_mode = ControlBitNone;

private:
    CAxisScaling& m_scaling;
    const bool* m_tool_units;
    const std::uint32_t* m_ticks_per_cycle;
    std::uint32_t m_own_tick = 0;
    const std::uint32_t* m_tick = &m_own_tick;
    CCommand* m_velocity_command = nullptr;
    CCommandList* m_command_handler = nullptr;
};

}  // namespace CanOpen
