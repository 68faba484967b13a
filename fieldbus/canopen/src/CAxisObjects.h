// The CiA 402 part of one axis of the CANopen drive profile: its scalings,
// its state machine, its fault mapping and its two touch probes, and its
// objects: the scaling records, the objects the fixed PDOs map, the mode of
// operation, the interpolation period and the placeholders of the axis
// state-machine record. The process values are held here and stay 0 until
// written: no cyclic task moves them offline.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "CAxisStateMachine.h"
#include "CCanFaults.h"
#include "CId.h"
#include "CScaling.h"
#include "CTouchProbe.h"

class CCommandList;
class CSystemInfo;

namespace CanOpen {

class CObjectDictionary;

class CAxisObjects
{
public:
    // The axis's state-machine record; sub-indices 1 to 5 are reserved.
    static constexpr std::uint16_t INDEX_STATE_MACHINE_RECORD = 0x500E;
    static constexpr std::uint8_t STATE_MACHINE_RESERVED = 5;
    // The axis's fieldbus velocity command keyword (nameless, registered by
    // the axis) and its named form registered here.
    static constexpr std::uint16_t ID_AXIS_FIELDBUS_VELOCITY = 812;
    static constexpr const char* NAME_FIELDBUS_VELOCITY_COMMAND = "AXIS#.FBUS.VL.CMD";

    // `tool_units` is the drive profile's flag and `axis_context` the
    // fieldbus cycle in ticks of 62.5 us; both must outlive the axis part.
    CAxisObjects(CId axis, bool* tool_units, CSystemInfo& system_info, const std::uint32_t& axis_context);
    virtual ~CAxisObjects();
    CAxisObjects(const CAxisObjects&) = delete;
    CAxisObjects& operator=(const CAxisObjects&) = delete;

    // The axis's objects at its indices (main, while the stack builds its
    // dictionary).
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list);
    // The keywords of the axis's scalings and state machine, and
    // AXIS#.FBUS.VL.CMD, which becomes the state machine's velocity command
    // keyword (main, during start).
    void RegisterCommands(CCommandList& list);

    CId GetAxisId() const { return CId(m_axis_id); }
    CAxisScaling& GetScaling() { return m_scaling; }
    CAxisStateMachine& GetStateMachine() { return m_state_machine; }
    CCanFaults& GetCanFaults() { return *m_faults; }
    // Puts another fault mapping in place (test set-ups).
    void ReplaceCanFaults(std::unique_ptr<CCanFaults> faults) { m_faults = std::move(faults); }
    CTouchProbe& GetTouchProbe(std::size_t position) { return m_touch_probes.at(position); }
    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

    // 0x60C2: the interpolation period is value x 10^index seconds.
    std::uint8_t m_interpolation_period_value = 0;
    std::int8_t m_interpolation_period_index = 0;
    // The code of the emergency last sent (0 once the error state cleared).
    std::uint16_t m_error_code = 0;

    // Process values of the fixed PDOs.
    std::uint16_t m_controlword = 0;
    std::int32_t m_target_position = 0;
    std::int32_t m_target_velocity = 0;
    std::int16_t m_target_torque = 0;
    std::uint16_t m_touch_probe_function = 0;
    std::uint16_t m_statusword = 0;
    std::int32_t m_position_actual = 0;
    std::int32_t m_velocity_actual = 0;
    std::int32_t m_following_error = 0;
    std::int16_t m_torque_actual = 0;
    std::uint16_t m_touch_probe_status = 0;
    std::array<std::int32_t, 4> m_touch_probe_edges{};
    std::uint32_t m_digital_inputs = 0;

private:
    std::uint16_t m_axis_id;
    CAxisScaling m_scaling;
    CAxisStateMachine m_state_machine;
    std::unique_ptr<CCanFaults> m_faults;
    std::array<CTouchProbe, 2> m_touch_probes;
    CCommandList* m_command_handler = nullptr;
};

}  // namespace CanOpen
