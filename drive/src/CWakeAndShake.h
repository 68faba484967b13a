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

    // State 1 configured, 2 active; the search's fault word.
    std::uint8_t& State() { return m_state; }
    bool IsActive() const { return m_state == 2; }
    bool IsConfiguredOrActive() const { return m_state == 1 || m_state == 2; }
    std::uint32_t& FaultWord() { return m_fault_word; }
    // Whether the commutation has been found since the last re-arm.
    bool IsCommutated() const { return m_commutated != 0; }
    void SetCommutated(bool done) { m_commutated = done ? 1 : 0; }
    // A fault reset, and a re-arm of the commutation search.
    void Reset() { ++m_resets; }
    void RearmCommutationSearch()
    {
        m_commutated = 0;
        ++m_rearms;
    }
    std::uint32_t GetResetCount() const { return m_resets; }
    // The commutation check after a search (AXIS#.WS.CHECKMODE 1), and
    // whether the search is running.
    std::uint8_t& ActiveChecks() { return m_active_checks; }
    std::uint8_t ActiveChecks() const { return m_active_checks; }
    bool IsRunning() const { return m_running != 0; }
    void SetRunning(bool running) { m_running = running ? 1 : 0; }
    std::uint32_t GetRearmCount() const { return m_rearms; }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    [[maybe_unused]] CCommandState& m_command_state;
    std::uint8_t m_state = 0;
    std::uint32_t m_fault_word = 0;
    std::uint8_t m_commutated = 0;
    std::uint32_t m_resets = 0;
    std::uint32_t m_rearms = 0;
    std::uint8_t m_active_checks = 0;
    std::uint8_t m_running = 0;
};
