#include "ActionTable/CAction.h"

#include <exception>

#include "ActionTable/CResources.h"
#include "AssertException.h"
#include "CmdStatus.h"
#include "DriveOperational.h"
#include "Log.h"
#include "NvParameterActivity.h"
#include "Tessaform/CBlock.h"

namespace ActionTable {

namespace {

constexpr const char* ROW_PATH = "base/src/ActionTable/CAction";

}  // namespace

CAction::CAction(std::int32_t row, CResources& resources)
    : m_source(resources), m_task(resources), m_condition(resources), m_resources(&resources), m_row(row)
{
    // The holders start with their none objects; a holder is never without
    // one, so the creation failures of the none objects cannot happen here.
    m_source.GetNotifier().AppendObserver(
        new CNotifier<CSourceManager::ParameterType::Values, 1>::CCustomisedObserver<CAction>(
            *this, &CAction::OnSourceChanged));
    m_condition.GetNotifier().AppendObserver(
        new CNotifier<CConditionManager::ParameterType::Values, 1>::CCustomisedObserver<CAction>(
            *this, &CAction::OnConditionChanged));
    m_task.GetNotifier().AppendObserver(
        new CNotifier<CTaskManager::ParameterType::Values, 1>::CCustomisedObserver<CAction>(*this,
                                                                                             &CAction::OnTaskChanged));
}

void CAction::SwitchOff()
{
    if (m_active != 0 && IsDriveOperational()) {
        m_stop_request = 1;
    } else {
        m_active = 0;
    }
}

void CAction::CarryOutStop()
{
    m_stop_request = 0;
    m_active = 0;
    m_task.StopBlock();
}

bool CAction::RebuildHandlers()
{
    // A row of a table without its model has no blocks to make handlers in.
    if (!m_source.IsLinked() || !m_condition.IsLinked() || !m_task.IsLinked()) {
        return false;
    }
    // A handler is made from what the row's record names (axes, keywords,
    // outputs); one that cannot be made refuses the activation instead of
    // ending the keyword's thread.
    try {
        m_source.RebuildHandler();
        m_condition.RebuildHandler();
        m_task.RebuildHandler();
    } catch (const AssertException& e) {
        VRX_LOG(ROW_PATH, Log::Thread, Log::Error, TEXT_ACTIVATION_FAILED, static_cast<int>(m_row), e.what());
        return false;
    } catch (const std::exception& e) {
        VRX_LOG(ROW_PATH, Log::Thread, Log::Error, TEXT_ACTIVATION_FAILED, static_cast<int>(m_row), e.what());
        return false;
    }
    return true;
}

EStatus CAction::SetActive(std::uint8_t active)
{
    if (active != 0) {
        const CTask& task = m_task.GetTask();
        // A setting outside the row (an output's source, a connector's mode)
        // may put an active row's task in conflict; the row stays active, the
        // conflict is listed, and a parameter load restores the row as it was
        // saved. A client's write of 1 needs a conflict-free task whether the
        // row is on or off: a conflict clears the flag and is answered.
        const bool conflict = task.HasConfigConflict() && NvParameters::IsNoLoadOrSaveRunning();
        if (!m_source.GetSource().IsValid() || !task.IsValid() || conflict) {
            m_active = 0;
            return CmdStatus::ActionTableConfigurationInvalid;
        }
        active = 1;
    }
    // A row switched off keeps its active flag until the cycle stops it;
    // switching it on again before that is an activation all the same, which
    // withdraws the stop request below.
    if (active == m_active && m_stop_request == 0) {
        return STATUS_SUCCESS;
    }
    if (active == 0) {
        SwitchOff();
        return STATUS_SUCCESS;
    }
    if (m_source.IsHandlerBusy() || m_condition.IsHandlerBusy() || m_task.IsHandlerBusy()) {
        return CmdStatus::ActionTableBusy;
    }
    if (!RebuildHandlers()) {
        m_active = 0;
        return CmdStatus::ActionTableConfigurationInvalid;
    }
    const EStatus status = m_task.GetTask().CheckActivation();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_stop_request = 0;
    m_active = 1;
    return STATUS_SUCCESS;
}

std::uint8_t CAction::IsSwitchedOn() const
{
    const bool runs = m_source.GetSource().IsValid() && m_task.GetTask().IsValid();
    return m_active != 0 && m_stop_request == 0 && runs ? 1 : 0;
}

EStatus CAction::SetSourceType(SourceType kind)
{
    // A kind the row's task rules out is refused whoever writes it (a reset
    // to the defaults as a client, whom the keyword's limits refuse first):
    // taking it would leave the row without its source. The reset tries it
    // again once the task is back to its default.
    if (!m_source.TaskTakesKind(m_task.GetTaskType(), kind)) {
        return CmdStatus::OutOfDataRange;
    }
    // Made anew, the source would drop its text, the condition its type and
    // value: a listing written back would lose them.
    if (kind == m_source.GetSourceType()) {
        SwitchOff();
        return STATUS_SUCCESS;
    }
    const EStatus status = m_source.CreateSource(kind);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_source.OnTaskTypeChanged(m_task.GetTaskType());
    return STATUS_SUCCESS;
}

EStatus CAction::SetTaskType(TaskType kind)
{
    // Made anew, the task would drop its id, parameter and text, the source
    // its text and the condition its type and value.
    if (kind == m_task.GetTaskType()) {
        SwitchOff();
        return STATUS_SUCCESS;
    }
    return m_task.ReplaceTask(kind);
}

EStatus CAction::SetEventState(std::uint8_t state)
{
    if (state > EVENT_STATE_HIGHEST && state != EVENT_STATE_NEVER) {
        return CmdStatus::InvalidData;
    }
    m_event_state = state;
    return STATUS_SUCCESS;
}

std::uint32_t CAction::GetRunCount() const
{
    const Tessaform::CBlock* block = m_task.GetBlock();
    if (block == nullptr || block->GetHandler() == nullptr) {
        return 0;
    }
    return block->GetHandler()->GetRunCount();
}

bool CAction::IsInUse() const
{
    if (!m_source.GetSource().IsValid()) {
        return false;
    }
    const Tessaform::CBlock* block = m_task.GetBlock();
    if (block == nullptr || block->GetHandler() == nullptr) {
        return true;
    }
    return !block->GetHandler()->IsContinuous();
}

void CAction::OnSourceChanged(CSourceManager::ParameterType::Values value)
{
    SwitchOff();
    const CSource& source = m_source.GetSource();
    switch (value) {
    case CSourceManager::ParameterType::Kind:
        m_condition.CreateCondition(source.GetKind(), m_task.GetTaskType());
        m_condition.GetCondition().SetSourceId(source.GetId());
        if (source.GetKind() != SOURCE_NONE) {
            m_task.GetTask().SetSourceId(source.GetId());
            m_task.GetTask().SetSourceKind(source.GetKind());
        } else {
            m_task.GetTask().SetSourceKind(source.GetKind());
            m_task.GetTask().SetSourceId(source.GetId());
        }
        break;
    case CSourceManager::ParameterType::Id:
        m_condition.GetCondition().SetSourceId(source.GetId());
        m_task.GetTask().SetSourceId(source.GetId());
        break;
    case CSourceManager::ParameterType::Text: m_condition.BindRecordableParameter(source.GetBinding()); break;
    case CSourceManager::ParameterType::Parameter: break;
    }
    m_task.UpdateBlockRecord();
    m_source.UpdateBlockRecord();
    m_task.UpdateParamKeyword();
    m_source.UpdateParamKeyword();
}

void CAction::OnConditionChanged(CConditionManager::ParameterType::Values /*value*/)
{
    SwitchOff();
    m_condition.UpdateBlockRecord();
}

void CAction::OnTaskChanged(CTaskManager::ParameterType::Values value)
{
    SwitchOff();
    m_task.UpdateBlockRecord();
    if (value == CTaskManager::ParameterType::Kind) {
        m_source.OnTaskTypeChanged(m_task.GetTaskType());
        m_condition.CreateCondition(m_source.GetSourceType(), m_task.GetTaskType());
    }
    m_task.UpdateParamKeyword();
}

}  // namespace ActionTable
