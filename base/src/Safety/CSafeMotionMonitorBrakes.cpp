// The safe motion monitor's brakes: requests of the drive's brake control,
// the commands to the module, the brake currents, the release permission,
// the consistency of the brake settings and the safe brake test.
#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CmdStatus.h"
#include "Log.h"
#include "Safety/CCyclicDataHandler.h"
#include "Safety/CSafeMotionMonitor.h"

namespace Safety {

namespace {

constexpr std::uint8_t KIND_RELEASE = 6;
constexpr std::uint8_t KIND_APPLY = 7;
constexpr std::uint32_t REQUEST_IDLE = 0;
constexpr std::uint32_t REQUEST_APPLY = 1;
constexpr std::uint32_t REQUEST_RELEASE = 2;
constexpr std::uint32_t APPLIED = 3;
constexpr std::uint32_t RELEASED = 4;
constexpr std::uint8_t COMMAND_APPLY = 0xAA;
constexpr std::uint8_t COMMAND_RELEASE = 0x55;
constexpr std::uint16_t CURRENT_LOW = 1;
constexpr std::uint16_t CURRENT_HIGH = 256;

// A brake's state byte for which the module supervises the current.
bool IsSupervisedState(std::uint8_t state) { return state == 2 || state == 5 || state == 8; }

}  // namespace

void CSafeMotionMonitor::SetTestTorqueRequest(std::uint16_t axis, bool on)
{
    VRX_ASSERT_AT(axis >= 1 && axis <= 2, CSafeBrakeTest::SOURCE_PATH, 782);
    m_apply_current[axis - 1U] = on;
}

bool CSafeMotionMonitor::RequestBrake(std::uint8_t kind, std::uint8_t brake)
{
    VRX_ASSERT_AT(brake == 1 || brake == 2, SOURCE_PATH, 1601);
    std::uint32_t& state = m_brake_request[brake - 1U];
    // The request stands only when it was posted; a request against the one
    // pending is refused (the worker owns the pending one).
    if (kind == KIND_APPLY) {
        if (state == REQUEST_IDLE || state == RELEASED) {
            if (!PostMessage(MESSAGE_BRAKE)) {
                return false;
            }
            state = REQUEST_APPLY;
            return true;
        }
        return state == REQUEST_APPLY;
    }
    if (kind == KIND_RELEASE) {
        if (state == REQUEST_IDLE || state == APPLIED) {
            if (!PostMessage(MESSAGE_BRAKE)) {
                return false;
            }
            state = REQUEST_RELEASE;
            return true;
        }
        return state == REQUEST_RELEASE;
    }
    return false;
}

void CSafeMotionMonitor::BrakeCommandStep()
{
    for (std::uint8_t brake = 1; brake <= 2; ++brake) {
        std::uint32_t& state = m_brake_request[brake - 1U];
        if (state != REQUEST_APPLY && state != REQUEST_RELEASE) {
            continue;
        }
        const bool apply = state == REQUEST_APPLY;
        const std::uint16_t status =
            m_cyclic_handler->RequestBrakeCommand(brake, apply ? COMMAND_APPLY : COMMAND_RELEASE);
        if (status != 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    apply ? "Failed commanding SMM to apply brake: %d" : "Failed commanding SMM to release brake: %d",
                    static_cast<int>(status));
            // Not sent: the next request of the brake is sent again.
            state = REQUEST_IDLE;
            continue;
        }
        state = apply ? APPLIED : RELEASED;
    }
}

BrakeCurrentStatus CSafeMotionMonitor::GetBrakeCurrentStatus(std::uint8_t brake, std::uint8_t value)
{
    if (brake < 1 || brake > 2) {
        return {};
    }
    m_brake_state_byte[brake - 1U] = value;
    return m_brake_current_status[brake - 1U];
}

void CSafeMotionMonitor::UpdateBrakeCurrents()
{
    for (std::uint8_t brake = 1; brake <= 2; ++brake) {
        const std::uint8_t s = m_brake_state_byte[brake - 1U];
        const std::uint8_t p = m_previous_brake_state[brake - 1U];
        m_previous_brake_state[brake - 1U] = s;
        BrakeCurrentStatus& status = m_brake_current_status[brake - 1U];
        if (!IsSupervisedState(s)) {
            status = {};
            continue;
        }
        if (s != p) {
            continue;
        }
        std::uint16_t current = 0;
        const std::uint16_t read = ReadValue(brake == 1 ? VALUE_BRAKE1_CURRENT : VALUE_BRAKE2_CURRENT, &current,
                                             CParameterEntry::TYPE_U16, sizeof(current));
        std::uint64_t axis = 0;
        (void)ReadKeyword("BRAKE#.AXIS", brake, axis);
        const bool sbc = (axis == 1 || axis == 2) && (m_cyclic_data[axis] & 0x2U) != 0;
        if (read != 0) {
            status = {0, true};
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed obtaining brake current output %d from SMM (%d)",
                    static_cast<int>(brake), static_cast<int>(read));
        } else if (sbc || s == 2) {
            // The brake is held by the module, or its current is not supervised now.
        } else if (current < 100) {
            status = {CURRENT_LOW, false};
        } else if (current <= 2200) {
            status = {0, false};
        } else {
            status = {CURRENT_HIGH, false};
        }
    }
}

bool CSafeMotionMonitor::GetBrakeReleasePermission(CId axis, std::uint8_t brake, bool& permission)
{
    const std::uint16_t n = axis.Get();
    if ((n != 1 && n != 2) || (brake != 1 && brake != 2)) {
        return false;
    }
    const std::uint8_t mask = brake == 1 ? 0x40 : 0x80;
    permission = (m_cyclic_data[n] & mask) == 0;
    return true;
}

std::uint16_t CSafeMotionMonitor::ReadBrakeAttached(std::uint16_t value, std::uint16_t axis, bool& attached)
{
    std::uint8_t byte = 0;
    const auto number = static_cast<std::uint16_t>(value + 4096U * axis);
    std::uint16_t status = ReadValue(number, &byte, CParameterEntry::TYPE_U8, 1);
    if (status != 0) {
        status = ReadValue(number, &byte, CParameterEntry::TYPE_U8, 1);
    }
    attached = status == 0 && byte != 0;
    return status;
}

void CSafeMotionMonitor::CheckBrake(std::uint8_t k, std::uint64_t assignment, const bool attached[2][2])
{
    const bool on_axis_1 = attached[0][k - 1U];
    const bool on_axis_2 = attached[1][k - 1U];
    if (assignment == 1 && on_axis_2) {
        FlagAxis(1);
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "BRAKE%d.AXIS is 1, but assigned to axis 2 on SMM",
                static_cast<int>(k));
    } else if (assignment == 2 && on_axis_1) {
        FlagAxis(2);
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "BRAKE%d.AXIS is 2, but assigned to axis 1 on SMM",
                static_cast<int>(k));
    } else if (assignment == 0) {
        if (on_axis_1) {
            FlagAxis(1);
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                    "BRAKE%d.AXIS not set, but AXIS1.SAFE.SBC.BRAKE%dATTACHED is set", static_cast<int>(k),
                    static_cast<int>(k));
        }
        if (on_axis_2) {
            FlagAxis(2);
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                    "BRAKE%d.AXIS not set, but AXIS2.SAFE.SBC.BRAKE%dATTACHED is set", static_cast<int>(k),
                    static_cast<int>(k));
        }
    }
}

void CSafeMotionMonitor::CheckBrakeParameters()
{
    m_brake_read_failed = false;
    // attached[axis][brake]
    bool attached[2][2] = {};
    struct SRead
    {
        std::uint16_t value;
        std::uint16_t axis;
        const char* failure;
    };
    const SRead reads[] = {
        {0x60, 1, "SMM parameters: Cannot read Brake_1 attached (axis 1)"},
        {0x60, 2, "SMM parameters: Cannot read Brake_1 attached (axis 2)"},
        {0x61, 1, "SMM parameters: Cannot read Brake_2 attached (axis 1)"},
        {0x61, 2, "SMM parameters: Cannot read Brake_2 attached (axis 2)"},
    };
    for (const SRead& read : reads) {
        bool value = false;
        if (ReadBrakeAttached(read.value, read.axis, value) != 0) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "%s", read.failure);
            m_brake_read_failed = true;
            return;
        }
        attached[read.axis - 1U][read.value - 0x60U] = value;
    }
    std::uint64_t b1 = 0;
    std::uint64_t b2 = 0;
    (void)ReadKeyword("BRAKE#.AXIS", 1, b1);
    (void)ReadKeyword("BRAKE#.AXIS", 2, b2);
    m_brake_inconsistent = {false, false};
    for (std::uint16_t n = 1; n <= m_axis_count; ++n) {
        const bool any = attached[n - 1U][0] || attached[n - 1U][1];
        if (!any) {
            continue;
        }
        std::uint64_t m = 0;
        (void)ReadKeyword("AXIS#.MOTOR.BRAKE", n, m);
        if (m == 0) {
            const bool flag = n == 1 ? (attached[0][0] || attached[0][1]) : attached[1][1];
            if (flag) {
                FlagAxis(n);
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                        "AXIS%d.MOTOR.BRAKE is not set but AXIS%d.SAFE.SBC.BRAKEATTACHED is", static_cast<int>(n),
                        static_cast<int>(n));
            }
        } else if (m == 1) {
            if (b1 != n && b2 != n) {
                FlagAxis(n);
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                        "No brake assigned to axis %d with BRAKE#.AXIS, but AXIS%d.MOTOR.BRAKE is set",
                        static_cast<int>(n), static_cast<int>(n));
                continue;
            }
            if (b1 != n && b2 == n && b1 != 0) {
                CheckBrake(2, b2, attached);
            }
            if (b1 == n || b1 == 0) {
                CheckBrake(1, b1, attached);
                if (b2 == n || b2 == 0) {
                    CheckBrake(2, b2, attached);
                }
            }
            if (attached[0][0] && b1 != 1) {
                FlagAxis(1);
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                        "BRAKE1.AXIS not set correctly, but AXIS1.SAFE.SBC.BRAKE1dATTACHED is set");
            }
            if (attached[0][1] && b2 != 1) {
                FlagAxis(1);
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning,
                        "BRAKE2.AXIS not set correctly, but AXIS1.SAFE.SBC.BRAKE2dATTACHED is set");
            }
        }
    }
}

bool CSafeMotionMonitor::InitializeAfterThreadsStart()
{
    // A change of a brake's axis or of a motor's brake setting asks the
    // worker to check the brake settings again.
    const auto observer = [this](std::uint64_t) {
        if (m_safety_thread && LinkIsCyclic()) {
            (void)PostMessage(MESSAGE_BRAKE_PARAMETERS);
        }
    };
    const auto observe = [this, &observer](const char* name, std::uint16_t instance) {
        const CExpected<CCommand*> found = m_command_list->FindInstance(name, instance);
        return found.HasValue() && found.Value() != nullptr && found.Value()->SetObserverFunction(observer);
    };
    if (!observe("BRAKE#.AXIS", 1) || !observe("BRAKE#.AXIS", 2)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed observing BRAKE#.AXIS changes");
        return false;
    }
    if (!observe("AXIS#.MOTOR.BRAKE", 1)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed observing AXIS1.MOTOR.BRAKE changes");
        return false;
    }
    if (m_axis_count == 2 && !observe("AXIS#.MOTOR.BRAKE", 2)) {
        return false;
    }
    return true;
}

std::uint16_t CSafeMotionMonitor::SafeBrakeTestCommand(std::uint8_t command, std::uint16_t axis,
                                                       std::uint8_t brake_attached, std::uint8_t value)
{
    if (brake_attached == 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "SBT cannnot be started with no brake attached to axis %d",
                static_cast<int>(axis));
        return STATUS_BAD_ARGUMENT;
    }
    const std::uint32_t state = m_cyclic_handler->GetLinkState();
    if (state != CDataLinkLayer::Cyclic) {
        if (!m_brake_test_outage_logged) {
            m_brake_test_outage_logged = true;
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error,
                    "The cyclic data handler cannot handle request when the data link layer is not in Cyclic state "
                    "(%d)",
                    static_cast<int>(state));
        }
        return STATUS_LINK_STATE;
    }
    m_brake_test_outage_logged = false;
    constexpr std::uint8_t REQUEST = CCyclicDataHandler::REQUEST_BRAKE_TEST;
    if (command == BrakeTestCommand::START) {
        const std::uint8_t request[4] = {REQUEST, BrakeTestCommand::START, static_cast<std::uint8_t>(axis),
                                         brake_attached};
        return m_cyclic_handler->CreateRequest(request, sizeof(request), nullptr, 0, nullptr, true);
    }
    if (command == BrakeTestCommand::ABORT) {
        const std::uint8_t request[5] = {REQUEST, BrakeTestCommand::ABORT, value, static_cast<std::uint8_t>(axis),
                                         brake_attached};
        return m_cyclic_handler->CreateRequest(request, sizeof(request), nullptr, 0, nullptr, true);
    }
    VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Invalid safe brake test command (%d)", static_cast<int>(command));
    return STATUS_BAD_ARGUMENT;
}

void CSafeMotionMonitor::BrakeTestStep()
{
    if (!m_brake_test) {
        return;
    }
    for (auto& [axis, machine] : m_brake_test->Machines()) {
        BrakeTestStep(axis);
    }
}

void CSafeMotionMonitor::BrakeTestStep(std::uint16_t axis)
{
    SafeBrakeTest::CAxisStateMachine* machine = m_brake_test ? m_brake_test->GetMachine(axis) : nullptr;
    if (machine == nullptr) {
        return;
    }
    VRX_ASSERT_AT(machine->state <= SafeBrakeTest::STATE_ABORT_REQUESTED, CSafeBrakeTest::SOURCE_PATH, 454);
    if (machine->state == SafeBrakeTest::STATE_REQUESTED) {
        if (SafeBrakeTestCommand(BrakeTestCommand::START, axis, machine->brake_mask, 0) != 0) {
            machine->End(SafeBrakeTest::ERROR_START_REFUSED);
        }
    } else if (machine->state == SafeBrakeTest::STATE_ABORT_REQUESTED) {
        if (SafeBrakeTestCommand(BrakeTestCommand::ABORT, axis, machine->brake_mask, SafeBrakeTest::ERROR_ABORTED) !=
            0) {
            machine->End(SafeBrakeTest::ERROR_ABORTED);
        } else {
            (void)machine->timer->SetPeriod(CSafeBrakeTest::ABORT_TIMEOUT_MS);
            (void)machine->timer->Start();
        }
    }
}

std::uint16_t CSafeMotionMonitor::StartBrakeTest(std::uint16_t axis)
{
    if (!m_brake_test) {
        return CmdStatus::AccessDenied;
    }
    // The start command itself goes to the module from the periodic brake
    // test step; a start that passes its checks waits there in state 1.
    return m_brake_test->Start(axis);
}

std::uint16_t CSafeMotionMonitor::AbortBrakeTest(std::uint16_t axis)
{
    SafeBrakeTest::CAxisStateMachine* machine = m_brake_test ? m_brake_test->GetMachine(axis) : nullptr;
    if (machine == nullptr) {
        return STATUS_BAD_ARGUMENT;
    }
    if (machine->state != SafeBrakeTest::STATE_TESTING) {
        return STATUS_LINK_STATE;
    }
    machine->state = SafeBrakeTest::STATE_ABORT_REQUESTED;
    machine->PostServiceRequest();
    return 0;
}

void CSafeMotionMonitor::ResetBrakeTestState(std::uint16_t brake)
{
    if (!m_brake_test) {
        return;
    }
    if (std::uint8_t* state = m_brake_test->GetBrakeState(brake)) {
        *state = 0;
    }
}

EStatus CSafeMotionMonitor::GetBrakeTestBlockedStatus(CId axis)
{
    SafeBrakeTest::CAxisStateMachine* machine = m_brake_test ? m_brake_test->GetMachine(axis.Get()) : nullptr;
    return machine != nullptr ? m_brake_test->CheckStart(*machine) : CmdStatus::AccessDenied;
}

EStatus CSafeMotionMonitor::GetBrakeTestAbortBlockedStatus(CId axis)
{
    return m_brake_test ? m_brake_test->CanAbort(axis.Get()) : CmdStatus::AccessDenied;
}

}  // namespace Safety
