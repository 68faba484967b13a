#include "CBrakes.h"

#include <stdexcept>

#include "AssertException.h"
#include "CAxisManager.h"
#include "CCommandList.h"
#include "CHwInterface.h"
#include "CDebugVariable.h"
#include "CmdStatus.h"
#include "Log.h"
#include "CReadOnlyCommand.h"
#include "CGetCommandData.h"
#include "Safety/CSafetySystem.h"

namespace {

constexpr const char* BRAKES_SOURCE_PATH = "drive/src/CBrakes";
constexpr const char* BRAKE_PATH = "drive/src/CBrake";
constexpr const char* BRAKES_DEBUG_CLASS = "CBrake";

}

CBrake::CBrake(CFpgaBrake* hardware, std::uint16_t brake_number, Safety::CSafetySystem* safety,
               std::optional<CId> default_axis)
    : m_hardware(hardware), m_safety(safety), m_number(brake_number), m_default_axis(default_axis)
{
    VRX_ASSERT_AT(safety != nullptr, BRAKE_PATH, 22);
    CDebugVariable::RegisterIndexed(BRAKES_DEBUG_CLASS, CId(brake_number).ToUint8(), "faults", &m_faults);
    if (brake_number != 1 && brake_number != 2) {
        throw std::runtime_error("Invalid brake id");
    }
    m_state_mask = brake_number == 1 ? 0x100 : 0x200;
    m_fault_mask = brake_number == 1 ? 0x400 : 0x800;
    m_current_fault_mask = brake_number == 1 ? 0x4 : 0x8;
}

CBrakes::~CBrakes() = default;

std::uint8_t CBrakes::GetAxisCount() const
{
    return m_axis_manager != nullptr ? m_axis_manager->GetAxisCount() : 0;
}

bool CBrakes::SetBrakeCount(std::uint8_t count, CHwInterface* hw, Safety::CSafetySystem* safety)
{
    if (m_table_created) {
        VRX_LOG_AT(49, BRAKES_SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_TABLE_EXISTS);
        return false;
    }
    m_table_created = true;
    m_brakes.reserve(count);
    if (m_axis_manager == nullptr) {
        VRX_LOG_AT(54, BRAKES_SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_NO_AXIS_MANAGER);
        return false;
    }
    const std::uint8_t axes = m_axis_manager->GetAxisCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        const auto number = static_cast<std::uint16_t>(i + 1);
        std::optional<CId> default_axis;
        if (axes == 1 && number == 1) {
            default_axis = CId(1);
        } else if (axes == 2) {
            default_axis = CId(number);
        }
        // The hardware has a brake object for each of its two outputs.
        CFpgaBrake* hardware = hw != nullptr && i < 2 ? &hw->GetBrake(i) : nullptr;
        m_brakes.push_back(std::make_unique<CBrake>(hardware, number, safety, default_axis));
    }
    return true;
}

void CBrakes::RegisterCommands(CCommandList& list)
{
    for (const std::unique_ptr<CBrake>& brake : m_brakes) {
        const std::uint16_t number = brake->GetNumber();
        list.RegisterCommand(new CBrakeAxisCommand(*this, number));
        CBrake* raw = brake.get();
        auto* state = new CReadOnlyCommand<bool>(
            ID_STATE, "BRAKE#.STATE", number, 0, ATT_RECORDABLE | ATT_GROUPED, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataReturnType<CBrake, bool>>(raw, [](CBrake* b) { return b->GetState() != 0; }));
        state->SetFastAccessAddress(raw->GetStateAddress());
        list.RegisterCommand(state);
        brake->m_commands = &list;
    }
}

std::pair<EStatus, CBrake*> CBrakes::GetBrake(std::uint16_t brake_number)
{
    if (brake_number == 0 || brake_number > m_brakes.size()) {
        return {CmdStatus::GroupIndexInvalid, nullptr};
    }
    return {STATUS_SUCCESS, m_brakes[brake_number - 1U].get()};
}

std::pair<EStatus, std::optional<CId>> CBrakes::GetBrakeAxis(std::uint16_t brake_number)
{
    const auto [status, brake] = GetBrake(brake_number);
    if (status != STATUS_SUCCESS) {
        return {status, std::nullopt};
    }
    if (brake->m_control == nullptr) {
        return {STATUS_SUCCESS, std::nullopt};
    }
    const std::optional<std::uint16_t> axis = m_axis_manager->FindAxisOfBrakeControl(brake->m_control);
    if (!axis) {
        return {CmdStatus::UnknownFault, std::nullopt};
    }
    return {STATUS_SUCCESS, CId(*axis)};
}

bool CBrakes::IsBrakeControlOnEnabledAxis(const CBrakeControl* control)
{
    if (control == nullptr || m_axis_manager == nullptr) {
        return false;
    }
    const std::optional<std::uint16_t> axis = m_axis_manager->FindAxisOfBrakeControl(control);
    return axis.has_value() && m_axis_manager->IsAxisEnabled(*axis);
}

EStatus CBrakes::SetBrakeAxis(std::uint16_t brake_number, std::optional<CId> axis)
{
    if (axis && axis->Get() > GetAxisCount()) {
        return CmdStatus::InvalidData;
    }
    const auto [status, brake] = GetBrake(brake_number);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    CBrakeControl* control = nullptr;
    if (axis) {
        control = m_axis_manager->GetBrakeControl(axis->Get(), brake_number);
        if (IsBrakeControlOnEnabledAxis(control)) {
            return CmdStatus::AxisEnabled;
        }
    }
    if (IsBrakeControlOnEnabledAxis(brake->m_control)) {
        return CmdStatus::AxisEnabled;
    }
    brake->m_control = control;
    const CId number(brake_number);
    if (axis) {
        if (!brake->m_current_axis || !(*brake->m_current_axis == *axis)) {
            brake->m_safety->ResetBrakeTestState(brake_number);
            brake->m_current_axis = axis;
            brake->m_notifier.Notify(number);
        }
        return STATUS_SUCCESS;
    }
    brake->m_safety->ResetBrakeTestState(brake_number);
    brake->m_current_axis.reset();
    brake->m_notifier.Notify(number);
    return STATUS_SUCCESS;
}

// ---- BRAKE#.AXIS ----

CBrakeAxisCommand::CBrakeAxisCommand(CBrakes& brakes, std::uint16_t brake_number)
    : CCommand(CBrakes::ID_AXIS, "BRAKE#.AXIS", brake_number, ATT_NV | ATT_GROUPED | ATT_INT8, 0, FieldbusDataType::Integer),
      m_brakes(brakes), m_number(brake_number)
{
    DetermineDataType();
}

std::uint64_t CBrakeAxisCommand::AssignedAxisNumber()
{
    const auto [status, axis] = m_brakes.GetBrakeAxis(m_number);
    return status == STATUS_SUCCESS && axis ? axis->Get() : 0;
}

EStatus CBrakeAxisCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: {
        const auto [status, axis] = m_brakes.GetBrakeAxis(m_number);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        request.value = axis ? axis->Get() : 0;
        return STATUS_SUCCESS;
    }
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: {
        // The user write is held to the keyword's limits first.
        if (request.operation == CmdOperation::Write && request.value > m_brakes.GetAxisCount()) {
            return CmdStatus::AboveMaximum;
        }
        std::optional<CId> axis;
        // An axis number must fit the 16-bit id; larger values are no axis.
        if (request.value > 0xFFFF) {
            return CmdStatus::InvalidData;
        }
        if (request.value != 0) {
            axis = CId(static_cast<std::uint16_t>(request.value));
        }
        return m_brakes.SetBrakeAxis(m_number, axis);
    }
    case CmdOperation::Maximum: request.value = m_brakes.GetAxisCount(); return STATUS_SUCCESS;
    case CmdOperation::Minimum: request.value = 0; return STATUS_SUCCESS;
    case CmdOperation::Default: {
        const auto [status, brake] = m_brakes.GetBrake(m_number);
        const std::optional<CId> axis = status == STATUS_SUCCESS ? brake->GetDefaultAxis() : std::nullopt;
        request.value = axis ? axis->Get() : 0;
        return STATUS_SUCCESS;
    }
    default: return CmdStatus::InvalidData;
    }
}

EStatus CBrakeAxisCommand::ReadDirect(std::uint64_t& result)
{
    result = AssignedAxisNumber();
    return STATUS_SUCCESS;
}

bool CBrakeAxisCommand::SetObserverFunction(ObserverFunction function)
{
    bool all = true;
    for (std::uint16_t number = 1; number <= m_brakes.GetBrakeCount(); ++number) {
        const auto [status, brake] = m_brakes.GetBrake(number);
        VRX_ASSERT_AT(status == STATUS_SUCCESS, ASSERT_PATH, 30);
        VRX_ASSERT_AT(brake != nullptr, ASSERT_PATH, 31);
        auto observer = std::make_unique<CBrake::AssignmentNotifier::CCustomisedObserverStdFunction>(
            [function](CId value) { function(value.Get()); });
        if (brake->GetNotifier().AppendObserver(observer.get())) {
            (void)observer.release();
        } else {
            all = false;
        }
    }
    return all;
}
