// The safe brake test: the start checks, the module's requests and results,
// the time-out and the end of a test.
#include "Safety/CSafeBrakeTest.h"

#include <cstdio>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CId.h"
#include "CmdStatus.h"
#include "Log.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Safety/CSafetyThread.h"

namespace Safety {

namespace {

// A drive keyword of an existing instance; a missing one is a programming
// error.
CCommand& SafeBrakeTest_Keyword(CCommandList& list, std::uint16_t id, std::uint16_t instance)
{
    CCommand* command = list.GetCommandInstance(id, instance);
    VRX_ASSERT_AT(command != nullptr, CSafeBrakeTest::SOURCE_PATH, 64);
    return *command;
}

std::uint64_t SafeBrakeTest_Read(CCommandList& list, std::uint16_t id, std::uint16_t instance)
{
    std::uint64_t value = 0;
    (void)SafeBrakeTest_Keyword(list, id, instance).ReadDirect(value);
    return value;
}

void SafeBrakeTest_Write(CCommandList& list, std::uint16_t id, std::uint16_t instance, std::uint64_t value)
{
    (void)SafeBrakeTest_Keyword(list, id, instance).WriteDirect(0, &value);
}

void SafeBrakeTest_Run(CCommandList& list, std::uint16_t id, std::uint16_t instance, std::uint32_t argument)
{
    (void)SafeBrakeTest_Keyword(list, id, instance).RunAction(argument, 0, 0);
}

}  // namespace

namespace SafeBrakeTest {

CAxisStateMachine::CAxisStateMachine(std::uint16_t axis, BrakeTable& brakes, CSafeMotionMonitor& monitor,
                                     CSafetyThread* worker, CCommandList& list)
    : axis(axis), brakes(&brakes), monitor(&monitor), worker(worker), list(&list),
      timer(std::make_unique<CTimer>(this))
{
    char name[32] = {};
    std::snprintf(name, sizeof(name), "SmmSafeBrakeTest_%u", static_cast<unsigned>(axis - 1U));
    m_timer_name = name;
}

CAxisStateMachine::~CAxisStateMachine() = default;

void CAxisStateMachine::OnTimer()
{
    VRX_LOG(CSafeBrakeTest::SOURCE_PATH, Log::Thread, Log::Error, CSafeBrakeTest::TIMEOUT_LOG,
            static_cast<int>(axis));
    if (state != STATE_IDLE) {
        MarkBrakesFailed();
        End(ERROR_TIMEOUT);
    }
}

void CAxisStateMachine::MarkBrakesFailed()
{
    for (auto& [brake, brake_state] : *brakes) {
        if ((brake_mask & (1U << (brake - 1U))) != 0) {
            brake_state = BRAKE_FAILED;
        }
    }
}

void CAxisStateMachine::End(Error code)
{
    error = code;
    state = STATE_IDLE;
    brake_mask = 0;
    monitor->SetTestTorqueRequest(axis, false);
    SafeBrakeTest_Run(*list, CSafeBrakeTest::ID_END_TEST_TORQUE, axis, 0);
    SafeBrakeTest_Write(*list, CSafeBrakeTest::ID_BRAKE_TEST_HOLD, axis, 0);
    (void)timer->Stop();
    SafeBrakeTest_Run(*list, CSafeBrakeTest::ID_RELEASE_COMMANDS, axis, CSafeBrakeTest::BLOCK_OWNER);
}

void CAxisStateMachine::PostServiceRequest()
{
    if (worker != nullptr) {
        (void)worker->SendBrakeTestJob();
    }
}

}  // namespace SafeBrakeTest

using SafeBrakeTest::CAxisStateMachine;

CSafeBrakeTest::CSafeBrakeTest(std::uint8_t axis_count, CSafeMotionMonitor& monitor, CSafetyThread* worker,
                               CCommandList& list)
    : m_monitor(monitor), m_worker(worker), m_list(list)
{
    m_brakes[1] = SafeBrakeTest::BRAKE_IDLE;
    m_brakes[2] = SafeBrakeTest::BRAKE_IDLE;
    for (std::uint16_t axis = 1; axis <= axis_count; ++axis) {
        m_axes[axis] = std::make_unique<CAxisStateMachine>(axis, m_brakes, monitor, worker, list);
    }
    ObserveHandler(monitor.GetCyclicHandler());
}

CSafeBrakeTest::~CSafeBrakeTest()
{
    // The card may have replaced its handler, which took its observers along.
    if (m_handler == &m_monitor.GetCyclicHandler()) {
        DetachHandler();
    }
}

void CSafeBrakeTest::DetachHandler()
{
    if (m_handler == nullptr) {
        return;
    }
    m_handler->GetBrakeTestRequestNotifier().RemoveObserver(m_request_observer);
    m_handler->GetBrakeTestResultNotifier().RemoveObserver(m_result_observer);
    delete m_request_observer;
    delete m_result_observer;
    m_request_observer = nullptr;
    m_result_observer = nullptr;
    m_handler = nullptr;
}

void CSafeBrakeTest::ObserveHandler(CCyclicDataHandler& handler)
{
    if (m_handler == &handler) {
        return;
    }
    if (m_handler == &m_monitor.GetCyclicHandler()) {
        DetachHandler();
    }
    using Observer = CCyclicDataHandler::BrakeTestNotifier::CCustomisedObserverStdFunction;
    auto request = std::make_unique<Observer>([this](Cyclic::Req::Brake::Test::Data& data) { OnModuleRequest(data); });
    auto result = std::make_unique<Observer>([this](Cyclic::Req::Brake::Test::Data& data) { OnCommandResult(data); });
    m_handler = &handler;
    // A notifier that is full keeps its observers; the test then hears nothing.
    m_request_observer = handler.GetBrakeTestRequestNotifier().AppendObserver(request.get()) ? request.release() : nullptr;
    m_result_observer = handler.GetBrakeTestResultNotifier().AppendObserver(result.get()) ? result.release() : nullptr;
}

CAxisStateMachine* CSafeBrakeTest::GetMachine(std::uint16_t axis)
{
    const auto it = m_axes.find(axis);
    return it != m_axes.end() ? it->second.get() : nullptr;
}

SafeBrakeTest::BrakeState* CSafeBrakeTest::GetBrakeState(std::uint16_t brake)
{
    const auto it = m_brakes.find(brake);
    return it != m_brakes.end() ? &it->second : nullptr;
}

std::uint8_t CSafeBrakeTest::BrakeMask(std::uint16_t axis) const
{
    std::uint8_t mask = 0;
    for (const auto& [brake, state] : m_brakes) {
        const CExpected<CCommand*> keyword = m_list.GetCommand(ID_BRAKE_AXIS, brake);
        if (!keyword.HasValue() || keyword.Value() == nullptr) {
            continue;
        }
        std::uint64_t attached = 0;
        (void)keyword.Value()->ReadDirect(attached);
        if (attached != 0 && attached == axis) {
            mask = static_cast<std::uint8_t>(mask | (1U << (brake - 1U)));
        }
    }
    return mask;
}

EStatus CSafeBrakeTest::CheckReadiness(std::uint16_t axis, std::uint8_t mask) const
{
    if (SafeBrakeTest_Read(m_list, CSafetySystem::ID_AXIS_ACTIVE, axis) != 1) {
        return CmdStatus::AxisDisabled;
    }
    for (std::uint16_t bit = 0; bit < 8; ++bit) {
        if ((mask & (1U << bit)) != 0 && SafeBrakeTest_Read(m_list, ID_BRAKE_STATE, bit + 1U) == 0) {
            return CmdStatus::BrakeNotReleased;
        }
    }
    if (SafeBrakeTest_Read(m_list, ID_ZERO_REACHED, axis) != 1) {
        return CmdStatus::NotAtStandstill;
    }
    return STATUS_SUCCESS;
}

EStatus CSafeBrakeTest::CheckStart(CAxisStateMachine& machine)
{
    std::uint8_t activation = 0;
    const std::uint16_t read =
        m_monitor.ReadValue(CSafetyDevice::ComposeParameterNumber(PARAMETER_ACTIVATION, static_cast<std::uint8_t>(machine.axis), 0),
                            &activation, CParameterEntry::TYPE_U8, 1);
    if (read != 0) {
        return read;
    }
    if (activation != READY_FOR_ACTIVATION) {
        return CmdStatus::SbtNotReady;
    }
    if (machine.state != SafeBrakeTest::STATE_IDLE) {
        return CmdStatus::SbtRunning;
    }
    const std::uint8_t mask = BrakeMask(machine.axis);
    if (mask == 0) {
        return CmdStatus::SbtNoBrakes;
    }
    const EStatus ready = CheckReadiness(machine.axis, mask);
    if (ready != STATUS_SUCCESS) {
        return ready;
    }
    machine.start_failed = 0;
    return STATUS_SUCCESS;
}

EStatus CSafeBrakeTest::Start(std::uint16_t axis)
{
    CAxisStateMachine* machine = GetMachine(axis);
    if (machine == nullptr) {
        return CmdStatus::AccessDenied;
    }
    const auto finish = [machine](EStatus status) {
        machine->start_failed = status != STATUS_SUCCESS ? 1 : 0;
        return status;
    };
    if (machine->state != SafeBrakeTest::STATE_IDLE) {
        return finish(CmdStatus::ProcessActive);
    }
    const std::uint8_t mask = BrakeMask(axis);
    if (mask == 0) {
        return finish(CmdStatus::SbtNoBrakes);
    }
    SafeBrakeTest_Run(m_list, ID_BLOCK_COMMANDS, axis, BLOCK_OWNER);
    const EStatus ready = CheckReadiness(axis, mask);
    if (ready != STATUS_SUCCESS) {
        SafeBrakeTest_Run(m_list, ID_RELEASE_COMMANDS, axis, BLOCK_OWNER);
        return finish(ready);
    }
    machine->error = SafeBrakeTest::ERROR_NONE;
    machine->state = SafeBrakeTest::STATE_REQUESTED;
    machine->brake_mask = mask;
    (void)machine->timer->SetPeriod(START_TIMEOUT_MS);
    (void)machine->timer->Start();
    machine->PostServiceRequest();
    return finish(STATUS_SUCCESS);
}

EStatus CSafeBrakeTest::CanAbort(std::uint16_t axis)
{
    const CAxisStateMachine* machine = GetMachine(axis);
    return machine != nullptr && machine->state == SafeBrakeTest::STATE_TESTING ? STATUS_SUCCESS
                                                                                 : CmdStatus::AccessDenied;
}

void CSafeBrakeTest::OnCommandResult(Cyclic::Req::Brake::Test::Data& result)
{
    CAxisStateMachine* machine = GetMachine(result.axis);
    if (machine == nullptr || machine->state == SafeBrakeTest::STATE_IDLE) {
        return;
    }
    if (machine->state == SafeBrakeTest::STATE_REQUESTED && result.command == BrakeTestCommand::START) {
        if (result.result != 0) {
            machine->End(SafeBrakeTest::ERROR_START_REFUSED);
            return;
        }
        SafeBrakeTest_Write(m_list, ID_BRAKE_TEST_HOLD, machine->axis, 1);
        machine->state = SafeBrakeTest::STATE_ACCEPTED;
        return;
    }
    if (machine->state == SafeBrakeTest::STATE_ABORT_REQUESTED && result.command == BrakeTestCommand::ABORT) {
        machine->MarkBrakesFailed();
        machine->End(SafeBrakeTest::ERROR_ABORTED);
    }
}

void CSafeBrakeTest::OnModuleRequest(Cyclic::Req::Brake::Test::Data& request)
{
    request.result = REFUSED;
    CAxisStateMachine* machine = GetMachine(request.axis);
    if (machine == nullptr || machine->state == SafeBrakeTest::STATE_IDLE ||
        machine->state == SafeBrakeTest::STATE_ABORT_REQUESTED) {
        return;
    }
    const std::uint8_t state = machine->state;
    const bool prepared_or_testing = state == SafeBrakeTest::STATE_ACCEPTED || state == SafeBrakeTest::STATE_TESTING;
    const bool testing = state == SafeBrakeTest::STATE_TESTING;
    // The brake of the request; brake 0 is no identifier at all.
    SafeBrakeTest::BrakeState* b = nullptr;
    const std::uint8_t command = request.command;
    const bool uses_brake = command == BrakeTestCommand::PREPARE || command == BrakeTestCommand::TEST_BRAKE ||
                            command == BrakeTestCommand::TESTED || command == BrakeTestCommand::END_TORQUE ||
                            command == BrakeTestCommand::BRAKE_DONE || command == BrakeTestCommand::ABORT;
    if (uses_brake) {
        b = GetBrakeState(CId(request.value).Get());
    }
    switch (command) {
    case BrakeTestCommand::PREPARE:
        if (prepared_or_testing && b != nullptr && *b <= SafeBrakeTest::BRAKE_FAILED) {
            *b = SafeBrakeTest::BRAKE_PREPARED;
            request.result = ACCEPTED;
        }
        return;
    case BrakeTestCommand::TEST_BRAKE:
        if (prepared_or_testing && b != nullptr && *b == SafeBrakeTest::BRAKE_PREPARED) {
            machine->state = SafeBrakeTest::STATE_TESTING;
            *b = SafeBrakeTest::BRAKE_TESTING;
            m_monitor.SetTestTorqueRequest(machine->axis, true);
            request.result = ACCEPTED;
        }
        return;
    case BrakeTestCommand::TESTED:
        if (testing && b != nullptr && *b == SafeBrakeTest::BRAKE_TESTING) {
            *b = SafeBrakeTest::BRAKE_TESTED;
            request.result = ACCEPTED;
        }
        return;
    case BrakeTestCommand::END_TORQUE:
        if (testing) {
            SafeBrakeTest_Run(m_list, ID_END_TEST_TORQUE, machine->axis, 0);
            m_monitor.SetTestTorqueRequest(machine->axis, false);
            if (b != nullptr) {
                *b = SafeBrakeTest::BRAKE_TESTED;
                machine->PostServiceRequest();
                request.result = ACCEPTED;
            }
        }
        return;
    case BrakeTestCommand::BRAKE_DONE:
        if (testing && b != nullptr && *b == SafeBrakeTest::BRAKE_TESTED) {
            *b = SafeBrakeTest::BRAKE_DONE;
            request.result = ACCEPTED;
            if (request.flag == 0) {
                machine->End(SafeBrakeTest::ERROR_NONE);
            }
        }
        return;
    case BrakeTestCommand::ABORT:
        if (prepared_or_testing && b != nullptr) {
            *b = SafeBrakeTest::BRAKE_FAILED;
            request.result = ACCEPTED;
            machine->End(request.mapped_value);
        }
        return;
    default: return;
    }
}

}  // namespace Safety
