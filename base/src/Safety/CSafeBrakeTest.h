// The safe brake test of the safe motion monitor: per axis a state machine
// (state 0 to 4, error, the brake attached, a pre-condition flag, a timer)
// and per brake its state byte. The steps of the machines join with the
// module's brake test; the card reads and resets these tables.
#pragma once

#include <cstdint>
#include <map>

#include "EStatus.h"

namespace Safety {

namespace SafeBrakeTest {

using Error = std::uint8_t;
using AxisState = std::uint8_t;

class CAxisStateMachine
{
public:
    static constexpr std::uint8_t STATE_IDLE = 0;
    static constexpr std::uint8_t STATE_START = 1;
    static constexpr std::uint8_t STATE_MOVE_ALLOWED = 3;
    static constexpr std::uint8_t STATE_MOVING = 4;

    std::uint8_t state = STATE_IDLE;
    Error error = 0;
    std::uint8_t brake_attached = 0;
    bool precondition = false;
    std::uint32_t timer_ms = 0;
    bool timer_running = false;
};

}  // namespace SafeBrakeTest

class CSafeMotionMonitor;

class CSafeBrakeTest
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/SafeBrakeTest";

    CSafeBrakeTest(std::uint8_t axis_count, CSafeMotionMonitor& card) : m_card(card)
    {
        for (std::uint16_t axis = 1; axis <= axis_count; ++axis) {
            m_axes[axis];
        }
        m_brakes[1] = 0;
        m_brakes[2] = 0;
    }

    // The machine of an axis, or null.
    SafeBrakeTest::CAxisStateMachine* GetMachine(std::uint16_t axis)
    {
        const auto it = m_axes.find(axis);
        return it != m_axes.end() ? &it->second : nullptr;
    }
    std::map<std::uint16_t, SafeBrakeTest::CAxisStateMachine>& Machines() { return m_axes; }
    // The state byte of a brake, or null.
    std::uint8_t* GetBrakeState(std::uint16_t brake)
    {
        const auto it = m_brakes.find(brake);
        return it != m_brakes.end() ? &it->second : nullptr;
    }
    // The pre-condition step of an axis: the checks join with the module's
    // brake test; until then the flag stays as it is.
    void PreconditionStep(SafeBrakeTest::CAxisStateMachine& /*machine*/) {}
    // Nothing blocks a keyword while no test runs.
    EStatus GetBlockedStatus(std::uint16_t /*axis*/) const { return STATUS_SUCCESS; }
    // Sets the error, returns the machine to state 0 and stops its timer; the
    // card clears the brake's apply-current flag.
    void Fail(SafeBrakeTest::CAxisStateMachine& machine, SafeBrakeTest::Error error);

private:
    CSafeMotionMonitor& m_card;
    std::map<std::uint16_t, SafeBrakeTest::CAxisStateMachine> m_axes;
    std::map<std::uint16_t, std::uint8_t> m_brakes;
};

}  // namespace Safety
