// The motor temperature of one axis. Built and destroyed by the axis; its
// sensor handling and keywords join with the supervision.
#pragma once

#include <cstdint>

class CCommandList;
class CFeedbackManager;
class CHwInterface;
class CMotorParameters;

class CMotorTemp
{
public:
    CMotorTemp(std::uint16_t axis_id, CHwInterface& hw, CMotorParameters& motor)
        : m_axis_id(axis_id), m_hw(hw), m_motor(motor)
    {
    }

    // The temperature keywords (none yet; they join with the supervision).
    void RegisterCommands(CCommandList& /*list*/, CFeedbackManager* /*feedbacks*/) {}
    std::uint16_t GetAxisId() const { return m_axis_id; }
    // The over-temperature fault latch and the warning word.
    std::uint32_t& FaultLatch() { return m_fault_latch; }
    std::uint32_t& WarningWord() { return m_warning_word; }

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    [[maybe_unused]] CMotorParameters& m_motor;
    std::uint32_t m_fault_latch = 0;
    std::uint32_t m_warning_word = 0;
};
