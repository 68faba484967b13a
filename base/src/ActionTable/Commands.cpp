#include "ActionTable/Commands.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ActionTable/CAction.h"
#include "ActionTable/CCondition.h"
#include "ActionTable/CResources.h"
#include "ActionTable/CSource.h"
#include "ActionTable/CTable.h"
#include "ActionTable/CTask.h"
#include "AssertException.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CService.h"
#include "CSetCommandData.h"
#include "CmdStatus.h"
#include "NearestReading.h"
#include "NvParameters/TypeConversions.h"
#include "Tessaform/ActParameterRecords.h"
#include "Utilities.h"

namespace ActionTable {

namespace {

constexpr std::uint64_t TEXT_ATTRIBUTES = ATT_GROUPED | ATT_NV | ATT_STRING;

std::string Prefix(CResources& resources)
{
    std::string prefix;
    resources.GetPrefix(prefix);
    return prefix;
}

// The keyword of a name, or null for none (an empty name would find a
// keyword that exists under its id only).
CCommand* FindByName(CCommandList& list, const std::string& name)
{
    if (name.empty()) {
        return nullptr;
    }
    const CExpected<CCommand*> found = list.FindCommand(name);
    if (!found.HasValue() || found.Value() == nullptr || found.Value()->GetId() == 0) {
        return nullptr;
    }
    return found.Value();
}

// The limits' answer to a maximum, minimum or value-list request; none
// installed answers 3.
EStatus QueryLimits(const std::shared_ptr<CCommandLimits>& limits, CCommandRequest& request)
{
    return limits != nullptr ? limits->Query(request) : CmdStatus::InvalidData;
}

EStatus CheckLimits(const std::shared_ptr<CCommandLimits>& limits, double value)
{
    return limits != nullptr ? limits->Check(CCommandValue::From(value)) : STATUS_SUCCESS;
}

bool IsBoundQuery(std::uint8_t operation)
{
    return operation == CmdOperation::Maximum || operation == CmdOperation::Minimum;
}

// The row's object behind one of the three value keywords (the source
// parameter, the condition value, the task parameter): its value, default,
// unit conversions and limits, how the keyword stores a value, and where the
// three differ.
template <typename Object>
struct SValueKeyword
{
    const Object* object;
    double (Object::*get)() const;
    double (Object::*get_default)() const;
    EStatus (Object::*to_user)(double&) const;
    EStatus (Object::*to_internal)(double&) const;
    std::shared_ptr<CCommandLimits> limits;
    std::function<EStatus(double)> store;
    // The limits are checked on the user value, before the conversion.
    bool limits_in_user_units;
    // Maximum, minimum and value list are converted to user units.
    bool bounds_to_user;
    bool answers_value_list;
};

// A stored value (the bits of a double) in user units, converted as the
// read converts it.
template <typename Object>
EStatus ValueInUserUnits(const Object& object, EStatus (Object::*to_user)(double&) const, std::uint64_t internal,
                         std::uint64_t* user)
{
    double value = CCommandValue(internal).ToDouble();
    const EStatus status = (object.*to_user)(value);
    *user = CCommandValue::From(value);
    return status;
}

// The object's unit conversions as a converter of doubles, so that a value
// keyword checks a user value against limits held in internal units exactly
// as the scaled keywords do.
template <typename Object>
class CObjectConverter final : public CConvertCommandDataT<double, double>
{
public:
    explicit CObjectConverter(const SValueKeyword<Object>& keyword) : m_keyword(keyword) {}
    EStatus ToInternal(double user, double* internal) override
    {
        *internal = user;
        return (m_keyword.object->*m_keyword.to_internal)(*internal);
    }
    EStatus ToUser(double internal, double* user) override
    {
        *user = internal;
        return (m_keyword.object->*m_keyword.to_user)(*user);
    }

private:
    const SValueKeyword<Object>& m_keyword;
};

// The six decimals a value keyword shows.
// The whole numbers at or inside a bound, held in the signed 64-bit range.
std::int64_t CommandsWholeAtOrAbove(double bound)
{
    return bound <= -0x1p63 ? INT64_MIN : (bound >= 0x1p63 ? INT64_MAX : static_cast<std::int64_t>(std::ceil(bound)));
}
std::int64_t CommandsWholeAtOrBelow(double bound)
{
    return bound <= -0x1p63 ? INT64_MIN : (bound >= 0x1p63 ? INT64_MAX : static_cast<std::int64_t>(std::floor(bound)));
}

// The stored value of a written user value: the conversions round (to counts,
// to thousandths, to a keyword's type), so the converted value may read as a
// neighbour of the written value, and a reading written back, or saved and
// loaded, would creep. A converted value that is a whole number of internal
// units and reads otherwise than the written value is replaced by the whole
// number within `low` to `high` nearest to it that reads as the written value
// (shown to six decimals), if one does; otherwise it stays.
template <typename Object>
void CommandsTakeBackShownReading(const SValueKeyword<Object>& keyword, double written, std::int64_t low, std::int64_t high,
                          double& value)
{
    if (!std::isfinite(value) || std::trunc(value) != value || value < -0x1p63 || value >= 0x1p63 || low > high) {
        return;
    }
    const Object& object = *keyword.object;
    // The reading of an internal value; false when it has none.
    const auto reading = [&keyword, &object](std::int64_t candidate, double& shown) {
        shown = static_cast<double>(candidate);
        return (object.*keyword.to_user)(shown) == STATUS_SUCCESS && std::isfinite(shown);
    };
    const std::optional<std::int64_t> found =
        NearestReading::FindReading(static_cast<std::int64_t>(value), low, high, written, reading, NearestReading::ShownAlike);
    if (found) {
        value = static_cast<double>(*found);
    }
}

// A written user value in internal units, or the reason it is refused. Limits
// with a minimum and a maximum take every value up to the bounds as the help
// shows them (converted to user units and rounded to its six decimals), and a
// value so taken that converts just past a bound is that bound: what the
// keyword shows as a bound or as a reading is taken back, one step past a
// bound is refused. A value list is checked on the converted value.
template <typename Object>
EStatus TakeUserValue(const SValueKeyword<Object>& keyword, double& value)
{
    const Object& object = *keyword.object;
    const double written = value;
    if (keyword.limits_in_user_units) {
        EStatus status = CheckLimits(keyword.limits, value);
        if (status == STATUS_SUCCESS) {
            status = (object.*keyword.to_internal)(value);
        }
        if (status == STATUS_SUCCESS) {
            CommandsTakeBackShownReading(keyword, written, INT64_MIN, INT64_MAX, value);
        }
        return status;
    }
    const auto bounds = std::dynamic_pointer_cast<ICommandLimitsMinMax<double>>(keyword.limits);
    if (bounds == nullptr) {
        const EStatus status = (object.*keyword.to_internal)(value);
        return status != STATUS_SUCCESS ? status : CheckLimits(keyword.limits, value);
    }
    CObjectConverter<Object> converter(keyword);
    std::uint64_t word = CCommandValue::From(value);
    EStatus status = bounds->template CheckUserValue<double>(word, converter);
    if (status == STATUS_SUCCESS) {
        status = converter.ToInternalInPlace(word);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    bounds->ClampToBounds(word);
    value = CCommandValue(word).ToDouble();
    double lowest = 0.0;
    double highest = 0.0;
    bounds->GetMin(word);
    lowest = CCommandValue(word).ToDouble();
    bounds->GetMax(word);
    highest = CCommandValue(word).ToDouble();
    CommandsTakeBackShownReading(keyword, written, CommandsWholeAtOrAbove(lowest), CommandsWholeAtOrBelow(highest), value);
    return STATUS_SUCCESS;
}

template <typename Object>
EStatus ExecuteValue(const CCommand& command, CCommandRequest& request, const SValueKeyword<Object>& keyword)
{
    const Object& object = *keyword.object;
    switch (request.operation) {
    case CmdOperation::Read: {
        double value = (object.*keyword.get)();
        const EStatus status = (object.*keyword.to_user)(value);
        request.SetDouble(value);
        return status;
    }
    case CmdOperation::Write: {
        EStatus status = command.GetBlockedStatus(request.requester);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        double value = request.GetDouble();
        status = TakeUserValue(keyword, value);
        return status != STATUS_SUCCESS ? status : keyword.store(value);
    }
    case CmdOperation::ReadInternal: request.SetDouble((object.*keyword.get)()); return STATUS_SUCCESS;
    case CmdOperation::WriteInternal: {
        const EStatus status = command.GetBlockedStatus(request.requester);
        return status != STATUS_SUCCESS ? status : keyword.store(request.GetDouble());
    }
    case CmdOperation::Default: request.SetDouble((object.*keyword.get_default)()); return STATUS_SUCCESS;
    case CmdOperation::ValueList:
        if (!keyword.answers_value_list) {
            return CmdStatus::InvalidData;
        }
        [[fallthrough]];
    case CmdOperation::Maximum:
    case CmdOperation::Minimum: {
        EStatus status = QueryLimits(keyword.limits, request);
        if (status == STATUS_SUCCESS && IsBoundQuery(request.operation) && keyword.bounds_to_user) {
            double value = request.GetDouble();
            status = (object.*keyword.to_user)(value);
            request.SetDouble(value);
        }
        return status;
    }
    default: return CmdStatus::InvalidData;
    }
}

}  // namespace

// ---- CTableCommand ----

CAction* CTableCommand::CheckedRow(CTable& table, std::uint32_t row)
{
    if (row > 255) {
        throw CIdAssertException();
    }
    VRX_ASSERT_AT(row >= 1 && row <= CTable::ROW_COUNT, SOURCE_PATH, 19);
    CAction* action = table.GetAction(static_cast<std::uint8_t>(row));
    VRX_ASSERT_AT(action != nullptr, SOURCE_PATH, 19);
    return action;
}

CTableCommand::CTableCommand(CTable& table, std::uint32_t row, std::uint16_t id, const std::string& name_pattern,
                             std::uint64_t attributes, std::uint8_t fieldbus_type)
    : CCommand(), m_table(table), m_row(CheckedRow(table, row))
{
    SetFlags(attributes);
    SetFieldbusType(fieldbus_type);
    SetIdentity(id, name_pattern.c_str(), static_cast<std::uint16_t>(row));
    DetermineDataType();
}

CSourceManager& CTableCommand::SourceManager() const { return m_row->GetSourceManager(); }
CConditionManager& CTableCommand::ConditionManager() const { return m_row->GetConditionManager(); }
CTaskManager& CTableCommand::TaskManager() const { return m_row->GetTaskManager(); }
CResources& CTableCommand::Resources() const { return m_table.GetResources(); }

// ---- source parameter ----

ActionSourceParamCommand::ActionSourceParamCommand(CTable& table, std::uint32_t row)
    : CTableCommand(table, row, table.GetResources().m_source_param_id,
                    Prefix(table.GetResources()) + "#.SOURCEPARAM",
                    table.GetResources().GetAttributes(table.GetResources().m_source_param_id), FieldbusDataType::Real)
{
    SetCheckBlockedStatusFunction(Resources().GetBlockedCheck());
}

bool ActionSourceParamCommand::IsInUse() const { return SourceManager().GetSource().IsParamUsed(); }

EStatus ActionSourceParamCommand::Execute(CCommandRequest& request)
{
    const CSource& source = SourceManager().GetSource();
    const SValueKeyword<CSource> keyword{&source,
                                         &CSource::GetParam,
                                         &CSource::GetDefaultParam,
                                         &CSource::ParamToUser,
                                         &CSource::ParamToInternal,
                                         source.GetParamLimits(),
                                         [this](double value) { return SourceManager().SetSourceParam(value); },
                                         false,
                                         true,
                                         true};
    return ExecuteValue(*this, request, keyword);
}

// ---- condition value ----

ActionConditionValueCommand::ActionConditionValueCommand(CTable& table, std::uint32_t row)
    : CTableCommand(table, row, table.GetResources().m_condition_value_id,
                    Prefix(table.GetResources()) + "#.CONDITIONVALUE",
                    table.GetResources().GetAttributes(table.GetResources().m_condition_value_id),
                    FieldbusDataType::Real)
{
    SetCheckBlockedStatusFunction(Resources().GetBlockedCheck());
    // The units follow the row's condition at every request.
    SetUnitsTextCallback([this] { return ConditionManager().GetCondition().GetValueUnits(); });
}

bool ActionConditionValueCommand::IsInUse() const { return ConditionManager().GetCondition().IsValueUsed(); }

std::uint64_t ActionConditionValueCommand::GetMin()
{
    const auto limits = ConditionManager().GetCondition().GetValueLimits();
    return limits != nullptr ? limits->GetMinimum() : 0;
}

std::uint64_t ActionConditionValueCommand::GetMax()
{
    const auto limits = ConditionManager().GetCondition().GetValueLimits();
    return limits != nullptr ? limits->GetMaximum() : 0;
}

bool ActionConditionValueCommand::HasListedValue() const
{
    const CCondition& condition = ConditionManager().GetCondition();
    double value = condition.GetValue();
    return condition.ValueToUser(value) != CmdStatus::NoBoundKeyword;
}

EStatus ActionConditionValueCommand::ToUser(std::uint64_t internal, std::uint64_t* user)
{
    return ValueInUserUnits(ConditionManager().GetCondition(), &CCondition::ValueToUser, internal, user);
}

EStatus ActionConditionValueCommand::Execute(CCommandRequest& request)
{
    const CCondition& condition = ConditionManager().GetCondition();
    // The bounds are answered in the value's own units, as the parameters'
    // are; there is no value list.
    const SValueKeyword<CCondition> keyword{
        &condition,
        &CCondition::GetValue,
        &CCondition::GetDefaultValue,
        &CCondition::ValueToUser,
        &CCondition::ValueToInternal,
        condition.GetValueLimits(),
        [this](double value) { return ConditionManager().SetConditionValue(value); },
        false,
        true,
        false};
    return ExecuteValue(*this, request, keyword);
}

// ---- task parameter ----

ActionTaskParamCommand::ActionTaskParamCommand(CTable& table, std::uint32_t row)
    : CTableCommand(table, row, table.GetResources().m_task_param_id, Prefix(table.GetResources()) + "#.TASKPARAM",
                    table.GetResources().GetAttributes(table.GetResources().m_task_param_id), FieldbusDataType::Real)
{
    SetCheckBlockedStatusFunction(Resources().GetBlockedCheck());
    SetConfigConflictFunction([this] { return HasSelectBitConflict(); });
    SetConfigConflictCallback([this] { return GetSelectBitConflictReasons(); });
}

bool ActionTaskParamCommand::IsInUse() const { return TaskManager().GetTask().IsParamUsed(); }

EStatus ActionTaskParamCommand::ToUser(std::uint64_t internal, std::uint64_t* user)
{
    return ValueInUserUnits(TaskManager().GetTask(), &CTask::ParamToUser, internal, user);
}

EStatus ActionTaskParamCommand::Execute(CCommandRequest& request)
{
    const CTask& task = TaskManager().GetTask();
    // An inverted parameter is limited in user units, any other in internal
    // units.
    const bool inverted = task.IsParamInverted();
    const SValueKeyword<CTask> keyword{&task,
                                       &CTask::GetParam,
                                       &CTask::GetDefaultParam,
                                       &CTask::ParamToUser,
                                       &CTask::ParamToInternal,
                                       task.GetParamLimits(),
                                       [this](double value) { return TaskManager().SetTaskParam(value); },
                                       inverted,
                                       !inverted,
                                       true};
    return ExecuteValue(*this, request, keyword);
}

bool ActionTaskParamCommand::HasSelectBitConflict() const
{
    const CTask& task = TaskManager().GetTask();
    if (task.GetKind() != TASK_MT_SELECT_BIT) {
        return false;
    }
    for (std::uint32_t row = 1; row <= CTable::ROW_COUNT; ++row) {
        if (row == GetInstance()) {
            continue;
        }
        CAction* other = GetTable().GetAction(static_cast<std::uint8_t>(row));
        if (other == nullptr) {
            continue;
        }
        const CTask& other_task = other->GetTaskManager().GetTask();
        if (other_task.GetKind() == TASK_MT_SELECT_BIT && other_task.GetParam() == task.GetParam() &&
            other_task.GetId() == task.GetId()) {
            m_conflict_row = static_cast<std::uint8_t>(row);
            return true;
        }
    }
    return false;
}

CConfigConflictReasons ActionTaskParamCommand::GetSelectBitConflictReasons() const
{
    if (m_conflict_row == 0) {
        return {};
    }
    CConfigConflictReason reason;
    reason.name = CCommand::ExpandName(CONFLICT_NAME_PATTERN, m_conflict_row);
    reason.template_index = CONFLICT_SELECT_BIT;
    reason.element_index = -1;  // index byte 255: no element
    return {reason};
}

// ---- active flag ----

ActionActiveCommand::ActionActiveCommand(CAction& row, std::uint16_t id, const char* name_pattern,
                                         std::uint16_t instance, bool default_value, std::uint64_t attributes)
    : CReadWriteCommand<bool>(
          id, name_pattern, instance, default_value, attributes, 0, FieldbusDataType::Integer, true,
          std::make_shared<CGetCmdDataReturnType<CAction, bool>>(&row, [](CAction* r) { return r->IsActive() != 0; }),
          std::make_shared<CSetCmdDataReturnEStatus<CAction, bool>>(
              &row, [](CAction* r, bool value) { return r->SetActive(value ? 1 : 0); }),
          std::make_shared<CCommandLimitsMinMax<bool>>(false, true)),
      m_row(row)
{
}

EStatus ActionActiveCommand::Execute(CCommandRequest& request)
{
    // The internal read is the one the NV save and its checksum take.
    if (request.operation == CmdOperation::ReadInternal) {
        request.value = CCommandValue::From<bool>(m_row.IsSwitchedOn() != 0);
        return STATUS_SUCCESS;
    }
    return CReadWriteCommand<bool>::Execute(request);
}

EStatus ActionActiveCommand::GetListedValue(std::uint64_t& result)
{
    result = CCommandValue::From<bool>(m_row.IsSwitchedOn() != 0);
    return STATUS_SUCCESS;
}

// ---- text keywords ----

CTableTextCommand::CTableTextCommand(CTable& table, std::uint32_t row, std::uint16_t id, const char* tail,
                                     CCommandList& list)
    : CTableCommand(table, row, id, std::string("ACTION") + tail, TEXT_ATTRIBUTES, FieldbusDataType::Info), m_list(list)
{
}

void CTableTextCommand::Reply(CCommandRequest& request, const std::string& text)
{
    const std::size_t length = std::min(text.size(), BUFFER_SIZE - 1);
    std::copy_n(text.data(), length, m_buffer.data());
    m_buffer[length] = '\0';
    request.SetText(m_buffer.data());
}

EStatus CTableTextCommand::CheckWriter(const CCommandRequest& request, const CCommand& named, EStatus unknown) const
{
    if (request.operation != CmdOperation::Write) {
        return STATUS_SUCCESS;
    }
    const CService* service = Resources().GetService();
    if (service == nullptr) {
        return STATUS_SUCCESS;
    }
    // Naming is not running: a keyword hidden for now may be named, one the
    // role may not write may not. One the role may not see does not exist
    // for it, so the text tells it no more than it would of an unknown name.
    const EStatus rights = service->CheckRoleRights(named);
    return rights == CmdStatus::NotFound ? unknown : rights;
}

// ---- source text ----

ActionSourceTextCommand::ActionSourceTextCommand(CTable& table, std::uint32_t row, CCommandList& list)
    : CTableTextCommand(table, row, ID, TAIL, list)
{
}

bool ActionSourceTextCommand::IsInUse() const { return SourceManager().GetSource().IsTextUsed(); }

EStatus ActionSourceTextCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: {
        const std::string* text = SourceManager().GetSource().GetText();
        Reply(request, text != nullptr ? *text : std::string());
        return STATUS_SUCCESS;
    }
    case CmdOperation::Default: request.SetText(""); return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: return AssignText(request.GetText(), request);
    default: return CmdStatus::InvalidData;
    }
}

EStatus ActionSourceTextCommand::AssignText(const char* written, const CCommandRequest& request)
{
    std::string text = written != nullptr ? written : "";
    if (IsClearWord(text)) {
        SourceManager().ResetText();
        return STATUS_SUCCESS;
    }
    TrimWhitespace(text);
    text = ToUpperAscii(text);
    // The text is kept as trimmed; one that would not read back whole is
    // refused and the source keeps its text.
    if (text.size() > MAX_TEXT_LENGTH) {
        return CmdStatus::TooManyCharacters;
    }

    std::vector<std::string> tokens = SplitString(text, " ");
    std::string name = text;
    std::int32_t index = 0;
    if (tokens.size() == 2) {
        TrimWhitespace(tokens[0]);
        TrimWhitespace(tokens[1]);
        const EStatus status = StringToInt32(tokens[1], index);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        name = tokens[0];
    }
    CCommand* named = FindByName(List(), name);
    if (named == nullptr) {
        return CmdStatus::ParameterNotReadable;
    }
    const bool is_array = tokens.size() == 2 && named->IsArray();
    EStatus status = CheckWriter(request, *named, CmdStatus::ParameterNotReadable);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    status = named->GetIndexRange(first, last);
    if (index != 0 && status != STATUS_SUCCESS) {
        return status;
    }
    if (is_array) {
        if (index < first) {
            return CmdStatus::BelowMinimum;
        }
        if (index > last) {
            return CmdStatus::AboveMaximum;
        }
    }
    if (!named->IsRecordable()) {
        return CmdStatus::NotRecordable;
    }
    SourceBinding binding;
    binding.command = named;
    binding.has_index = is_array ? 1 : 0;
    binding.index = static_cast<std::uint16_t>(index);
    SourceManager().SetSourceText(binding, text);
    return STATUS_SUCCESS;
}

// ---- task text (command buffer) ----

ActionTaskTextCommand::ActionTaskTextCommand(CTable& table, std::uint32_t row, CCommandList& list)
    : CTableTextCommand(table, row, ID, TAIL, list)
{
}

bool ActionTaskTextCommand::IsInUse() const { return TaskManager().GetTask().IsTextUsed(); }

EStatus ActionTaskTextCommand::Execute(CCommandRequest& request)
{
    switch (request.operation) {
    case CmdOperation::Read:
    case CmdOperation::ReadInternal: Reply(request, TaskManager().GetTask().GetText()); return STATUS_SUCCESS;
    case CmdOperation::Default: request.SetText(""); return STATUS_SUCCESS;
    case CmdOperation::Write:
    case CmdOperation::WriteInternal: return AssignCommandBuffer(request.GetText(), request);
    default: return CmdStatus::InvalidData;
    }
}

EStatus ActionTaskTextCommand::AssignCommandBuffer(const char* written, const CCommandRequest& request)
{
    const std::string text = written != nullptr ? written : "";
    CTask& task = TaskManager().GetTask();
    if (IsClearWord(text)) {
        task.SetCommandList(nullptr);
        return TaskManager().SetTaskText("");
    }
    // The text is kept as written; one that would not read back whole is
    // refused, and the task keeps its text and its commands.
    if (text.size() > MAX_TEXT_LENGTH) {
        return CmdStatus::TooManyCharacters;
    }
    std::vector<std::string> commands = SplitString(text, "\r;");
    if (commands.empty()) {
        return CmdStatus::NoCommands;
    }
    if (commands.size() > MAX_COMMANDS) {
        return CmdStatus::TooManyCommands;
    }
    // The new buffer is prepared aside: the task keeps its previous buffer
    // and text until every command is accepted. The entries do not move once
    // made, so a text value may point into their argument texts.
    auto prepared = std::make_unique<Tessaform::CPreparedCommandList>();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::string command_text = commands[i];
        TrimWhitespace(command_text);
        std::string tokens[6];
        const std::size_t count = SplitString6(command_text, " ", tokens);
        CCommand* command = count != 0 ? FindByName(List(), ToUpperAscii(tokens[0])) : nullptr;
        if (command == nullptr) {
            return CmdStatus::InvalidCommand;
        }
        EStatus status = CheckWriter(request, *command, CmdStatus::InvalidCommand);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        const std::uint64_t flags = command->GetFlags();
        if ((flags & ATT_INFO) != 0) {
            return CmdStatus::InfoCommand;
        }
        Tessaform::CPreparedKeywordRequest& entry = (*prepared)[i];
        entry.first_argument = count > 1 ? tokens[1] : std::string();
        entry.second_argument = count > 2 ? tokens[2] : std::string();
        const std::size_t arguments = std::min<std::size_t>(count - 1, 2);
        const bool action = (flags & ATT_ACTION) != 0;
        const bool array = (flags & ATT_ARRAY) != 0;
        const auto read_index = [&entry](const std::string& argument) {
            std::int32_t index = 0;
            const EStatus parsed = StringToInt32(argument, index);
            entry.index = static_cast<std::uint32_t>(index);
            return parsed;
        };
        const auto read_value = [&entry, command](const std::string& argument) {
            return NvParameters::ConvertTextByTypes(argument.c_str(), command->GetFieldbusType(),
                                                    command->GetDataType(), entry.value);
        };
        if (arguments == 0) {
            if (!action || array) {
                return CmdStatus::NotActionOrWrite;
            }
            entry.mode = Tessaform::CPreparedKeywordRequest::MODE_ACTION;
        } else if (arguments == 1) {
            entry.mode = Tessaform::CPreparedKeywordRequest::MODE_WRITE;
            status = action && array ? read_index(entry.first_argument) : read_value(entry.first_argument);
        } else {
            status = read_index(entry.first_argument);
            entry.mode = Tessaform::CPreparedKeywordRequest::MODE_WRITE;
            if (status == STATUS_SUCCESS) {
                status = read_value(entry.second_argument);
            }
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
        entry.command = command;
        entry.id = command->GetId();
        // A failing request is recorded under the keyword's own instance.
        entry.instance = command->GetInstance();
        entry.has_value = entry.mode == Tessaform::CPreparedKeywordRequest::MODE_WRITE;
    }
    task.SetCommandList(std::move(prepared));
    return TaskManager().SetTaskText(text);
}

}  // namespace ActionTable
