// The safe brake test of the safe motion monitor. The drive starts the test
// of an axis; the module then leads it through brake test requests in its
// cyclic data: it prepares each brake, has the drive apply a test torque
// against the closed brake and reports each brake done, or aborts. Per axis
// a state machine (state, error, the brakes under test, a time-out timer);
// per brake its test state. While a test runs the axis's motion commands
// are blocked (owner bit 8 of the axis's command-block mask).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "CTimer.h"
#include "EStatus.h"
#include "ITimerHandler.h"
#include "Safety/CCyclicDataHandler.h"

class CCommandList;

namespace Safety {

class CSafeMotionMonitor;
class CSafetyThread;

namespace SafeBrakeTest {

using AxisState = std::uint8_t;
using Error = std::uint8_t;
using BrakeState = std::uint8_t;
using BrakeTable = std::map<std::uint16_t, BrakeState>;

// Axis states.
inline constexpr AxisState STATE_IDLE = 0;
inline constexpr AxisState STATE_REQUESTED = 1;
inline constexpr AxisState STATE_ACCEPTED = 2;
inline constexpr AxisState STATE_TESTING = 3;
inline constexpr AxisState STATE_ABORT_REQUESTED = 4;

// Errors of the end of a test (others are the module's own codes).
inline constexpr Error ERROR_NONE = 0;
inline constexpr Error ERROR_START_REFUSED = 1;
inline constexpr Error ERROR_TIMEOUT = 9;
inline constexpr Error ERROR_ABORTED = 11;

// Brake states.
inline constexpr BrakeState BRAKE_IDLE = 0;
inline constexpr BrakeState BRAKE_DONE = 1;
inline constexpr BrakeState BRAKE_FAILED = 2;
inline constexpr BrakeState BRAKE_PREPARED = 3;
inline constexpr BrakeState BRAKE_TESTING = 4;
inline constexpr BrakeState BRAKE_TESTED = 5;

// The test of one axis. Its timer calls OnTimer (the timer of this drive is
// inert; tests call it).
class CAxisStateMachine : public ITimerHandler
{
public:
    CAxisStateMachine(std::uint16_t axis, BrakeTable& brakes, CSafeMotionMonitor& monitor, CSafetyThread* worker,
                      CCommandList& list);
    ~CAxisStateMachine() override;
    CAxisStateMachine(const CAxisStateMachine&) = delete;
    CAxisStateMachine& operator=(const CAxisStateMachine&) = delete;

    // Logs the time-out and ends a running test with error 9.
    void OnTimer() override;
    // Ends the test: error, state 0, no brakes; the test torque request
    // cleared and the torque mode ended, the brake test hold cleared, the
    // timer stopped and the axis's commands released.
    void End(Error code);
    // Every brake under test gets state 2.
    void MarkBrakesFailed();
    // Posts job 3 to the safety worker (nothing takes it in this drive).
    void PostServiceRequest();
    const std::string& GetTimerName() const { return m_timer_name; }
    CTimer& GetTimer() { return *timer; }

    std::uint16_t axis;
    AxisState state = STATE_IDLE;
    Error error = ERROR_NONE;
    BrakeTable* brakes;
    std::uint8_t brake_mask = 0;
    CSafeMotionMonitor* monitor;
    CSafetyThread* worker;
    CCommandList* list;
    std::unique_ptr<CTimer> timer;
    std::uint8_t start_failed = 0;

private:
    std::string m_timer_name;
};

}  // namespace SafeBrakeTest

class CSafeBrakeTest
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/SafeBrakeTest";
    static constexpr const char* TIMEOUT_LOG = "Safe Brake Test: Timeout detected (axis_id %d)";
    // The period of a started test's time-out, and of an abort's.
    static constexpr std::uint32_t START_TIMEOUT_MS = 120000;
    static constexpr std::uint32_t ABORT_TIMEOUT_MS = 100;
    // The owner bit of the brake test in an axis's command-block mask.
    static constexpr std::uint32_t BLOCK_OWNER = 8;
    // Module parameter "AXIS#.SAFEPARAM.SBT.FUNCTIONACTIVATION" and its
    // "Ready for Activation" value.
    static constexpr std::uint16_t PARAMETER_ACTIVATION = 177;
    static constexpr std::uint8_t READY_FOR_ACTIVATION = 1;
    // Module answers to a brake test request.
    static constexpr std::uint8_t ACCEPTED = 0;
    static constexpr std::uint8_t REFUSED = 36;
    // Keywords of the drive it reads, writes or runs (by id).
    static constexpr std::uint16_t ID_BRAKE_AXIS = 33;
    static constexpr std::uint16_t ID_BRAKE_STATE = 34;
    static constexpr std::uint16_t ID_BRAKE_TEST_HOLD = 35;
    static constexpr std::uint16_t ID_ZERO_REACHED = 777;
    static constexpr std::uint16_t ID_BLOCK_COMMANDS = 1243;
    static constexpr std::uint16_t ID_RELEASE_COMMANDS = 1244;
    static constexpr std::uint16_t ID_END_TEST_TORQUE = 1247;

    // One machine per axis, brakes 1 and 2 at state 0; observes the brake
    // test requests and command results of the card's cyclic handler.
    CSafeBrakeTest(std::uint8_t axis_count, CSafeMotionMonitor& monitor, CSafetyThread* worker, CCommandList& list);
    ~CSafeBrakeTest();
    CSafeBrakeTest(const CSafeBrakeTest&) = delete;
    CSafeBrakeTest& operator=(const CSafeBrakeTest&) = delete;

    // Observes `handler` (the card's new cyclic handler) instead.
    void ObserveHandler(CCyclicDataHandler& handler);

    // The action of AXIS#.SAFE.SBT.MOVE. Runs on service_thread.
    EStatus Start(std::uint16_t axis);
    // The blocked check of AXIS#.SAFE.SBT.MOVE: the status a start would
    // fail with, or 0. Runs on service_thread.
    EStatus CheckStart(SafeBrakeTest::CAxisStateMachine& machine);
    // The blocked check of the abort action: 0 only in state 3.
    EStatus CanAbort(std::uint16_t axis);
    // A brake test request of the module: sets its result (0 accepted, 36
    // refused). Runs on the thread of the link cycle.
    void OnModuleRequest(Cyclic::Req::Brake::Test::Data& request);
    // The module's result of a brake test command of the drive. Runs on the
    // thread of the link cycle.
    void OnCommandResult(Cyclic::Req::Brake::Test::Data& result);

    // The machine of an axis, or null.
    SafeBrakeTest::CAxisStateMachine* GetMachine(std::uint16_t axis);
    std::map<std::uint16_t, std::unique_ptr<SafeBrakeTest::CAxisStateMachine>>& Machines() { return m_axes; }
    // The state byte of a brake, or null.
    SafeBrakeTest::BrakeState* GetBrakeState(std::uint16_t brake);

private:
    // The brakes attached to the axis (bit n-1 for brake n); a brake without
    // a BRAKE#.AXIS keyword is not attached.
    std::uint8_t BrakeMask(std::uint16_t axis) const;
    // Enabled, the brakes of the mask released, at standstill.
    EStatus CheckReadiness(std::uint16_t axis, std::uint8_t mask) const;
    void DetachHandler();

    std::map<std::uint16_t, std::unique_ptr<SafeBrakeTest::CAxisStateMachine>> m_axes;
    SafeBrakeTest::BrakeTable m_brakes;
    CSafeMotionMonitor& m_monitor;
    CSafetyThread* m_worker;
    CCommandList& m_list;
    CCyclicDataHandler* m_handler = nullptr;
    CCyclicDataHandler::BrakeTestNotifier::CObserver* m_request_observer = nullptr;
    CCyclicDataHandler::BrakeTestNotifier::CObserver* m_result_observer = nullptr;
};

}  // namespace Safety
