// The row keywords of both tables: the kind and id keywords of each row's
// source, condition and task, the per-row parameter keywords, the row's
// error text and the table's error list, and the action table's text
// keywords. Ids and attribute words come from the table's resources, so one
// registration serves both tables.
#include <memory>
#include <string>

#include "ActionTable/CAction.h"
#include "ActionTable/CResources.h"
#include "ActionTable/CTable.h"
#include "ActionTable/Commands.h"
#include "CCommandList.h"
#include "CInfoCommand.h"
#include "CReadWriteCommand.h"

namespace ActionTable {

namespace {

// Kinds are restored before ids and parameters, activation last.
constexpr std::int32_t NV_ORDER_KIND = 1;

// A row keyword's limits: the limits object the holder's current object has
// at the time of the question.
template <typename Holder, typename T>
std::shared_ptr<CCommandLimits> CurrentLimits(Holder& holder, std::shared_ptr<CCommandLimits> (Holder::*get)() const)
{
    return std::make_shared<CCommandLimitsCallback<Holder, T>>(&holder, [get](Holder* h) { return (h->*get)(); });
}

template <typename Holder, typename T>
std::shared_ptr<CGetCommandData> TableCommandsGetter(Holder& holder, T (Holder::*get)() const)
{
    return std::make_shared<CGetCmdDataReturnType<Holder, T>>(&holder, [get](Holder* h) { return (h->*get)(); });
}

template <typename Owner, typename T, typename Argument>
std::shared_ptr<CSetCommandData> TableCommandsSetter(Owner& owner, EStatus (Owner::*set)(Argument))
{
    return std::make_shared<CSetCmdDataReturnEStatus<Owner, T>>(
        &owner, [set](Owner* o, T value) { return (o->*set)(static_cast<Argument>(value)); });
}

template <typename T>
CReadWriteCommand<T>* RowKeyword(CResources& resources, std::uint16_t id, const std::string& name, std::uint8_t row,
                                 T default_value, bool check_default, std::shared_ptr<CGetCommandData> getter,
                                 std::shared_ptr<CSetCommandData> setter, std::shared_ptr<CCommandLimits> limits)
{
    auto* command = new CReadWriteCommand<T>(id, name.c_str(), row, default_value, resources.GetAttributes(id), 0,
                                             FieldbusDataType::Integer, check_default, std::move(getter), std::move(setter),
                                             std::move(limits));
    command->SetCheckBlockedStatusFunction(resources.GetBlockedCheck());
    return command;
}

}  // namespace

void CTable::RegisterRowCommands(CCommandList& list)
{
    CResources& resources = GetResources();
    std::string prefix;
    resources.GetPrefix(prefix);
    const std::uint8_t default_output = resources.GetDefaultOutputId();

    for (std::uint32_t number = 1; number <= ROW_COUNT; ++number) {
        const auto n = static_cast<std::uint8_t>(number);
        CAction* row = GetAction(n);
        if (row == nullptr) {
            continue;  // the table was built with fewer rows
        }
        CSourceManager& source = row->GetSourceManager();
        CConditionManager& condition = row->GetConditionManager();
        CTaskManager& task = row->GetTaskManager();
        // Row 1 of a drive with a default output makes that output follow
        // the ready-to-operate signal.
        const bool output_row = n == 1 && default_output != 0;

        auto* source_kind = RowKeyword<SourceType>(
            resources, resources.m_source_id, prefix + "#.SOURCE", n,
            output_row ? SOURCE_READY_TO_OPERATE : SOURCE_NONE, true,
            TableCommandsGetter<CSourceManager, SourceType>(source, &CSourceManager::GetSourceType),
            TableCommandsSetter<CAction, SourceType>(*row, &CAction::SetSourceType),
            CurrentLimits<CSourceManager, SourceType>(source, &CSourceManager::GetSourceTypeLimits));
        source_kind->SetEnumDescriptions(&SourceDescription());
        source_kind->SetNvOrder(NV_ORDER_KIND);
        list.RegisterCommand(source_kind);

        auto* source_id = RowKeyword<unsigned char>(
            resources, resources.m_source_id_id, prefix + "#.SOURCEID", n,
            Limits::FirstValue(source.GetSourceIdLimits()), true,
            TableCommandsGetter<CSourceManager, std::uint8_t>(source, &CSourceManager::GetSourceId),
            TableCommandsSetter<CSourceManager, unsigned char>(source, &CSourceManager::SetSourceId),
            CurrentLimits<CSourceManager, unsigned char>(source, &CSourceManager::GetSourceIdLimits));
        source_id->SetUnitsTextCallback([&source] { return source.GetIdUnits(); });
        source_id->SetConfigConflictFunction([&source] { return source.HasConfigConflict(); });
        source_id->SetConfigConflictCallback([&source] { return source.GetConfigConflictReasons(); });
        source_id->SetInUseCallback([&source] { return source.IsIdUsed(); });
        list.RegisterCommand(source_id);

        auto* condition_kind = RowKeyword<ConditionType>(
            resources, resources.m_condition_id, prefix + "#.CONDITION", n,
            output_row ? CONDITION_FOLLOWS : CONDITION_ALWAYS_TRUE, false,
            TableCommandsGetter<CConditionManager, ConditionType>(condition, &CConditionManager::GetConditionType),
            TableCommandsSetter<CConditionManager, ConditionType>(condition, &CConditionManager::SetConditionType),
            CurrentLimits<CConditionManager, ConditionType>(condition, &CConditionManager::GetConditionTypeLimits));
        condition_kind->SetEnumDescriptions(&ConditionDescription());
        condition_kind->SetInUseCallback([&condition] { return condition.GetCondition().IsTypeUsed(); });
        list.RegisterCommand(condition_kind);

        auto* task_kind = RowKeyword<TaskType>(
            resources, resources.m_task_id, prefix + "#.TASK", n, output_row ? TASK_DOUT_FROM_SOURCE : TASK_NONE,
            true, TableCommandsGetter<CTaskManager, TaskType>(task, &CTaskManager::GetTaskType),
            TableCommandsSetter<CAction, TaskType>(*row, &CAction::SetTaskType),
            CurrentLimits<CTaskManager, TaskType>(task, &CTaskManager::GetTaskTypeLimits));
        task_kind->SetEnumDescriptions(&TaskDescription());
        task_kind->SetNvOrder(NV_ORDER_KIND);
        list.RegisterCommand(task_kind);

        auto* task_id = RowKeyword<unsigned char>(
            resources, resources.m_task_id_id, prefix + "#.TASKID", n, n == 1 ? default_output : 0, false,
            TableCommandsGetter<CTaskManager, std::uint8_t>(task, &CTaskManager::GetTaskId),
            TableCommandsSetter<CTaskManager, unsigned char>(task, &CTaskManager::SetTaskId),
            CurrentLimits<CTaskManager, unsigned char>(task, &CTaskManager::GetTaskIdLimits));
        task_id->SetUnitsTextCallback([&task] { return task.GetIdUnits(); });
        task_id->SetInUseCallback([&task] { return task.IsIdUsed(); });
        task_id->SetConfigConflictFunction([&task] { return task.HasConfigConflict(); });
        task_id->SetConfigConflictCallback([&task] { return task.GetConfigConflictReasons(); });
        list.RegisterCommand(task_id);

        auto* source_param = new ActionSourceParamCommand(*this, n);
        list.RegisterCommand(source_param);
        source.SetParamCommand(source_param);
        list.RegisterCommand(new ActionConditionValueCommand(*this, n));
        auto* task_param = new ActionTaskParamCommand(*this, n);
        list.RegisterCommand(task_param);
        task.SetParamCommand(task_param);

        if (resources.m_error_id != 0) {
            auto* error = new CInfoCommandWithFuncArgs<CTable, CId>(
                resources.m_error_id, (prefix + "#.ERROR").c_str(), n, this,
                [](CTable* table, CCharBuf& output, CId r) { return table->PrintRowError(output, r); }, CId(n));
            error->AddFlags(ATT_GROUPED);
            list.RegisterCommand(error);
        }
    }

    if (resources.m_errors_id != 0) {
        auto* errors = new CInfoCommand<CTable>(resources.m_errors_id, (prefix + ".ERRORS").c_str(), this,
                                                [](CTable* table, CCharBuf& output) {
                                                    return table->PrintErrors(output);
                                                });
        list.RegisterCommand(errors);
    }
}

void CTable::RegisterRowTextCommands(CCommandList& list, std::int32_t row)
{
    list.RegisterCommand(new ActionSourceTextCommand(*this, static_cast<std::uint32_t>(row), list));
    list.RegisterCommand(new ActionTaskTextCommand(*this, static_cast<std::uint32_t>(row), list));
}

}  // namespace ActionTable
