#include "ActionTable/CSequencer.h"

#include "ActionTable/CResources.h"
#include "AssertException.h"
#include "CCheckBlockedStatusFunction.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"

namespace ActionTable {

namespace {

// Every sequencer keyword needs a logged-in user role.
constexpr std::uint32_t ROLE_REQUIRED = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr std::uint64_t GROUPED_RECORDABLE = ATT_GROUPED | ATT_RECORDABLE;
constexpr EStatus STATUS_NO_TASK_BLOCK = CmdStatus::UnknownFault;

}  // namespace

CSequencer::CSequencer(CResources& resources, std::uint64_t time_base) : CTable(resources, time_base) {}

void CSequencer::LinkModel(std::shared_ptr<Tessaform::CModel> model)
{
    LinkRows(model, SOURCE_PATH, LINE_NO_MODEL, LINE_TOO_FEW_BLOCKS);
}

void CSequencer::RegisterBlockedCommand(CCommandList& list, std::unique_ptr<CCommand> command)
{
    command->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithNoArg<CSequencer>>(
        this, [](CSequencer* s) { return s->GetChangeBlockedStatus(); }));
    list.RegisterCommand(command.release());
}

void CSequencer::RegisterCommands(CCommandList& list)
{
    RegisterRowCommands(list);
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(GetRowCount()); ++n) {
        CAction* row = GetAction(static_cast<std::uint8_t>(n));
        RegisterBlockedCommand(
            list, std::make_unique<CReadWriteCommand<std::uint8_t>>(
                      ID_EVENT_STATE, "SEQ1.EVENT#.STATE", static_cast<std::uint16_t>(n), CAction::EVENT_STATE_NEVER,
                      ATT_GROUPED | ATT_NV, ROLE_REQUIRED, FieldbusDataType::Integer, true,
                      std::make_shared<CGetCmdDataReturnType<CAction, std::uint8_t>>(
                          row, [](CAction* r) { return r->GetEventState(); }),
                      std::make_shared<CSetCmdDataReturnEStatus<CAction, std::uint8_t>>(
                          row, [](CAction* r, std::uint8_t value) { return r->SetEventState(value); }),
                      CmdPolicy::Limits<std::uint8_t>(0, CAction::EVENT_STATE_NEVER)));
    }
    RegisterBlockedCommand(
        list, std::unique_ptr<CCommand>(CReadWriteCommand<std::uint8_t>::MakeSingleInstance(
                  ID_STATE, "SEQ1.STATE", m_initial_state, GROUPED_RECORDABLE, ROLE_REQUIRED, FieldbusDataType::Integer,
                  CmdPolicy::Getter<std::uint8_t>(this, [](CSequencer* s) { return s->m_state; }),
                  std::make_shared<CSetCmdDataReturnEStatus<CSequencer, std::uint8_t>>(
                      this, [](CSequencer* s, std::uint8_t value) { return s->SetState(value); }),
                  CmdPolicy::Limits<std::uint8_t>(STATE_LOWEST, STATE_HIGHEST))));
    RegisterBlockedCommand(
        list, std::unique_ptr<CCommand>(CReadWriteCommand<ErrorAction>::MakeSingleInstance(
                  ID_TASK_ERROR_ACTION, "SEQ1.TASKERRORACTION", static_cast<ErrorAction>(m_default_error_action),
                  GROUPED_RECORDABLE, ROLE_REQUIRED, FieldbusDataType::Integer,
                  CmdPolicy::Getter<ErrorAction>(this, [](CSequencer* s) { return s->m_error_action; }),
                  std::make_shared<CSetCmdDataReturnVoid<CSequencer, ErrorAction>>(
                      this, [](CSequencer* s, ErrorAction value) { s->m_error_action = value; }),
                  CmdPolicy::Limits<ErrorAction>(static_cast<ErrorAction>(m_lowest_error_action),
                                     static_cast<ErrorAction>(m_highest_error_action)))));
    RegisterBlockedCommand(
        list, std::unique_ptr<CCommand>(CReadWriteCommand<std::uint8_t>::MakeSingleInstance(
                  ID_TASK_ERROR_STATE, "SEQ1.TASKERRORSTATE", m_initial_state, GROUPED_RECORDABLE, ROLE_REQUIRED,
                  FieldbusDataType::Integer, CmdPolicy::Getter<std::uint8_t>(this, [](CSequencer* s) { return s->m_task_error_state; }),
                  std::make_shared<CSetCmdDataReturnVoid<CSequencer, std::uint8_t>>(
                      this, [](CSequencer* s, std::uint8_t value) { s->m_task_error_state = value; }),
                  CmdPolicy::Limits<std::uint8_t>(STATE_LOWEST, STATE_HIGHEST))));
    list.RegisterCommand(CReadWriteCommand<bool>::MakeSingleInstance(
        ID_ACTIVE, "SEQ1.ACTIVE", true, GROUPED_RECORDABLE, ROLE_REQUIRED, FieldbusDataType::Integer,
        CmdPolicy::Getter<bool>(this, [](CSequencer* s) { return s->IsActive(); }),
        std::make_shared<CSetCmdDataReturnEStatus<CSequencer, bool>>(
            this, [](CSequencer* s, bool value) { return s->SetActive(value); }),
        CmdPolicy::Limits<bool>(false, true)));
    list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::MakeSingleInstance(
        ID_ACTIVE_EVENTS, "SEQ1.ACTIVEEVENTS", GROUPED_RECORDABLE, ROLE_REQUIRED, FieldbusDataType::Integer,
        CmdPolicy::Getter<std::uint32_t>(this, [](CSequencer* s) { return s->GetRunningRows(); })));
    list.RegisterCommand(CReadOnlyCommand<std::uint8_t>::MakeSingleInstance(
        ID_DELAYED_EVENT, "SEQ1.DELAYEDEVENT", GROUPED_RECORDABLE, ROLE_REQUIRED, FieldbusDataType::Integer,
        CmdPolicy::Getter<std::uint8_t>(this, [](CSequencer* s) { return s->m_delayed_event; })));
    list.RegisterCommand(CReadOnlyCommand<std::uint8_t>::MakeSingleInstance(
        ID_ERROR_EVENT, "SEQ1.ERROREVENT", GROUPED_RECORDABLE, ROLE_REQUIRED, FieldbusDataType::Integer,
        CmdPolicy::Getter<std::uint8_t>(this, [](CSequencer* s) { return s->m_error_event; })));
    list.RegisterCommand(CReadOnlyCommand<EStatus>::MakeSingleInstance(
        ID_ERROR_EVENT_STATUS, "SEQ1.ERROREVENTSTATUS", GROUPED_RECORDABLE, ROLE_REQUIRED, FieldbusDataType::Integer,
        CmdPolicy::Getter<EStatus>(this, [](CSequencer* s) { return s->m_error_event_status; })));
}

EStatus CSequencer::SetActive(bool active)
{
    const std::uint8_t wanted = active ? 1 : 0;
    if (wanted == m_active) {
        return STATUS_SUCCESS;
    }
    if (wanted == 0) {
        m_stop_request = 1;
        return STATUS_SUCCESS;
    }
    m_active = 0;
    m_stop_request = 0;
    for (const auto& row : Rows()) {
        if (row->IsStopRequested() != 0) {
            row->CarryOutStop();
        }
        if (row->GetSourceManager().GetSourceType() != SOURCE_NONE || row->GetTaskManager().GetTaskType() != TASK_NONE) {
            const EStatus status = row->SetActive(1);
            if (status != STATUS_SUCCESS) {
                m_stop_request = 1;
                return status;
            }
        }
    }
    m_delayed_event = 0;
    m_error_event = 0;
    m_error_event_status = 0;
    m_active = 1;
    return STATUS_SUCCESS;
}

EStatus CSequencer::SetState(std::uint8_t state)
{
    if (state < STATE_LOWEST || state > STATE_HIGHEST) {
        return CmdStatus::InvalidData;
    }
    m_state = state;
    return STATUS_SUCCESS;
}

EStatus CSequencer::GetChangeBlockedStatus() const
{
    return m_active != 0 ? CmdStatus::ChangesBlocked : STATUS_SUCCESS;
}

bool CSequencer::CheckTaskStatus(CAction& row)
{
    const Tessaform::CBlock* block = row.GetTaskManager().GetBlock();
    if (block != nullptr && block->GetStatus() == CmdStatus::TaskInProgress) {
        m_delayed_event = static_cast<std::uint8_t>(row.GetRowNumber());
        return true;
    }
    if (block != nullptr && block->GetStatus() == STATUS_SUCCESS) {
        return false;
    }
    m_error_event = static_cast<std::uint8_t>(row.GetRowNumber());
    m_error_event_status = block != nullptr ? block->GetStatus() : STATUS_NO_TASK_BLOCK;
    switch (m_error_action) {
    case ErrorAction::Stop: m_stop_request = 1; return true;
    case ErrorAction::Ignore: return false;
    case ErrorAction::GoToErrorState: SetState(m_task_error_state); return false;
    }
    return true;
}

void CSequencer::StopAll()
{
    for (const auto& row : Rows()) {
        row->CarryOutStop();
    }
    m_active = 0;
    m_stop_request = 0;
}

void CSequencer::Execute()
{
    if (m_stop_request != 0) {
        StopAll();
        return;
    }
    if (m_active == 0) {
        return;
    }
    if (m_delayed_event != 0) {
        CAction* delayed = GetAction(m_delayed_event);
        if (delayed != nullptr && CheckTaskStatus(*delayed)) {
            return;
        }
        m_delayed_event = 0;
    }
    const std::uint8_t state = m_state;
    std::uint32_t running = 0;
    for (const auto& row : Rows()) {
        if (row->IsActive() == 0 || (row->GetEventState() != state && row->GetEventState() != 0)) {
            continue;
        }
        if (RunRow(*row)) {
            running |= 1U << (row->GetRowNumber() - 1);
            if (CheckTaskStatus(*row)) {
                return;
            }
        }
    }
    SetRunningRows(running);
}

}  // namespace ActionTable
