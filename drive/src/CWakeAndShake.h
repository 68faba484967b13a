// The wake-and-shake commutation search of one axis. Arming, the search
// modes and the command-state requests join with the wake-and-shake component.
#pragma once

#include <cstdint>

class CCommandState;
class CHwInterface;

class CWakeAndShake
{
public:
    CWakeAndShake(std::uint16_t axis_id, CHwInterface& hw, CCommandState& command_state)
        : m_axis_id(axis_id), m_hw(hw), m_command_state(command_state)
    {
    }
    std::uint16_t GetAxisId() const { return m_axis_id; }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    [[maybe_unused]] CCommandState& m_command_state;
};
