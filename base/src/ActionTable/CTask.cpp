#include "ActionTable/CTask.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ActionTable/CResources.h"
#include "AssertException.h"
#include "CAnalogInput.h"
#include "CAxisLimits.h"
#include "CConvert.h"
#include "CConvertPosition.h"
#include "CConvertVelocity.h"
#include "CHwInterface.h"
#include "CUnits.h"
#include "Log.h"

namespace ActionTable {

namespace {

constexpr const char* TASK_PATH = CTask::SOURCE_PATH;

// Task kind, edge-triggered, takes the source value.
struct STraitEntry
{
    std::uint8_t kind;
    std::uint8_t edge_triggered;
    std::uint8_t takes_source_value;
};

constexpr std::array<STraitEntry, TaskKindTraits::ENTRIES> TRAITS{{
    {0, 0, 0},   {1, 0, 0},   {2, 1, 0},   {3, 1, 0},   {5, 1, 0},   {6, 1, 0},   {7, 1, 0},   {8, 1, 0},
    {9, 0, 0},   {10, 0, 0},  {11, 0, 0},  {12, 1, 0},  {13, 1, 0},  {15, 0, 1},  {16, 1, 0},  {17, 1, 0},
    {18, 1, 0},  {19, 1, 0},  {20, 0, 1},  {21, 0, 0},  {22, 1, 0},  {23, 1, 0},  {24, 1, 0},  {25, 0, 0},
    {26, 1, 0},  {27, 1, 0},  {28, 1, 0},  {29, 0, 0},  {30, 1, 0},  {31, 0, 0},  {100, 0, 0}, {101, 1, 0},
}};

const STraitEntry* FindTraits(std::uint8_t task)
{
    for (const STraitEntry& entry : TRAITS) {
        if (entry.kind == task) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

bool TaskKindTraits::Has(std::uint8_t task) { return FindTraits(task) != nullptr; }

bool TaskKindTraits::IsEdgeTriggered(std::uint8_t task)
{
    const STraitEntry* entry = FindTraits(task);
    VRX_ASSERT_AT(entry != nullptr, TASK_PATH, 1032);
    return entry->edge_triggered != 0;
}

bool TaskKindTraits::TakesSourceValue(std::uint8_t task)
{
    const STraitEntry* entry = FindTraits(task);
    VRX_ASSERT_AT(entry != nullptr, TASK_PATH, 1040);
    return entry->takes_source_value != 0;
}

namespace {

std::shared_ptr<CCommandLimits> GainLimits()
{
    static const auto limits = Limits::MakeRange(-2147483648.0, 2147483648.0);
    return limits;
}

std::shared_ptr<CCommandLimits> FeedrateLimits()
{
    static const auto limits = Limits::MakeRange(-100000.0, 100000.0);
    return limits;
}

std::shared_ptr<CCommandLimits> SelectBitLimits()
{
    static const auto limits = Limits::MakeRange(0.0, 4.0);
    return limits;
}

std::shared_ptr<CCommandLimits> UserBitsLimits()
{
    static const auto limits = Limits::MakeRange(-32768.0, 32767.0);
    return limits;
}

std::shared_ptr<CCommandLimits> TaskStateLimits()
{
    static const auto limits = Limits::MakeRange(1.0, 64.0);
    return limits;
}

constexpr double JOG_SCALE = 4.0;
constexpr double ANALOG_INPUT_PER_VOLT = CAnalogInput::COUNTS_PER_10_VOLTS / 10.0;
constexpr double COUNTS_PER_REVOLUTION = 4294967.296;

// Internal position units per user unit of the axis's position units.
double PositionFactor(const CUnits& units)
{
    const bool linear = units.GetAxisKind() == CUnits::AXIS_KIND_LINEAR;
    const std::uint8_t type = linear ? units.GetLinearPositionMode() : units.GetRotaryPositionMode();
    const double ratio = units.GetUserDenominator() != 0
                             ? static_cast<double>(units.GetUserNumerator()) / units.GetUserDenominator()
                             : 0.0;
    switch (type) {
    case 0: return 1.0;
    case 1:
        if (linear) {
            return units.GetPitch() != 0 ? COUNTS_PER_REVOLUTION / (units.GetPitch() / 1000.0) * 1000.0 : 0.0;
        }
        return 683565275.5764316;
    case 2:
        if (linear) {
            return units.GetPitch() != 0 ? COUNTS_PER_REVOLUTION / units.GetPitch() * 1000.0 : 0.0;
        }
        return 11930464.711111112;
    case 3: return ratio != 0.0 ? COUNTS_PER_REVOLUTION / ratio * 1000.0 : 0.0;
    case 4: return 65536.0;
    default: return 0.0;
    }
}

CConfigConflictReason Named(const char* pattern, unsigned instance, std::uint16_t conflict)
{
    std::string name(pattern);
    name.replace(name.find('#'), 1, std::to_string(instance));
    return {name, conflict, -1};
}

}  // namespace

// ---- CTask ----

CTask::CTask(CResources& resources, TaskType kind)
    : m_id_limits(Limits::InitialTaskId()),
      m_resources(&resources),
      m_parameter_limits(Limits::InitialTaskParameter()),
      m_kind(kind),
      m_kind_limits(resources.GetTaskKinds())
{
}

EStatus CTask::SetId(std::uint8_t id)
{
    m_id = id;
    return STATUS_SUCCESS;
}

EStatus CTask::SetParam(double value)
{
    if (IsParamInteger() && std::trunc(value) != value) {
        return CmdStatus::InvalidData;
    }
    m_parameter = value;
    return STATUS_SUCCESS;
}

bool CTask::HasParamValueList() const { return (m_parameter_limits->GetTypeFlags() & ATT_VALUE_LIST) != 0; }

void CTask::SetIdLimits(std::shared_ptr<CCommandLimits> limits)
{
    m_id_limits = std::move(limits);
    m_id = Limits::FirstValue(m_id_limits);
}

// ---- the kinds ----

CTaskAxis::CTaskAxis(CResources& resources, TaskType kind) : CTask(resources, kind)
{
    SetIdLimits(resources.GetAxisIds());
}
bool CTaskAxis::HasConfigConflict() const { return Resources().IsGantryActive() && GetId() == 2; }
CConfigConflictReasons CTaskAxis::GetConfigConflictReasons() const
{
    return {{"GANTRY.STATE", HasConfigConflict() ? CResources::CONFLICT_GANTRY : CResources::CONFLICT_NONE, -1}};
}

CTaskDigitalOutput::CTaskDigitalOutput(CResources& resources, TaskType kind) : CTask(resources, kind)
{
    SetIdLimits(resources.GetDigitalOutputIds());
}
bool CTaskDigitalOutput::IsIdUsed() const { return Resources().HasDigitalOutputs(); }
bool CTaskDigitalOutput::IsValid() const { return Resources().HasDigitalOutputs(); }
// A drive without digital outputs leaves the id 0: nothing to check.
bool CTaskDigitalOutput::HasConfigConflict() const
{
    return GetId() != 0 && !Resources().IsDigitalOutputOwned(CId(GetId()));
}
CConfigConflictReasons CTaskDigitalOutput::GetConfigConflictReasons() const
{
    return GetId() != 0 ? Resources().GetDigitalOutputConflictReasons(CId(GetId())) : CConfigConflictReasons{};
}

CTaskMotionTask::CTaskMotionTask(CResources& resources, TaskType kind) : CTaskAxis(resources, kind)
{
    SetParamLimits(Limits::MotionTaskNumber());
}

CTaskStartJog::CTaskStartJog(CResources& resources, TaskType kind) : CTaskAxis(resources, kind)
{
    CTaskStartJog::SetId(GetId());
}
EStatus CTaskStartJog::SetId(std::uint8_t id)
{
    CTask::SetId(id);
    if (id != 0) {
        SetParamLimits(Resources().GetAxisVelocityLimits(CId(id))->GetVelocityLimitsDouble());
    }
    return STATUS_SUCCESS;
}
const char* CTaskStartJog::GetParamUnits() const
{
    return Resources().GetAxisUnits(CId(GetId()))->GetLabel(CUnits::LABEL_VELOCITY);
}
EStatus CTaskStartJog::ParamToInternal(double& value) const
{
    const EStatus status = ConvertVelocityToInternalDouble(value, &value, *Resources().GetAxisUnits(CId(GetId())));
    value *= JOG_SCALE;
    return status;
}
EStatus CTaskStartJog::ParamToUser(double& value) const
{
    value /= JOG_SCALE;
    return ConvertVelocityToUserDouble(value, &value, *Resources().GetAxisUnits(CId(GetId())));
}

CTaskAnalogOutputFromSource::CTaskAnalogOutputFromSource(CResources& resources, TaskType kind)
    : CTask(resources, kind)
{
    SetIdLimits(resources.GetAnalogOutputIds());
    SetParamLimits(GainLimits());
}
bool CTaskAnalogOutputFromSource::IsIdUsed() const { return Resources().HasAnalogOutputs(); }
bool CTaskAnalogOutputFromSource::IsValid() const
{
    return Resources().GetAnalogSourceKinds()->Check(GetSourceKind()) == STATUS_SUCCESS;
}
bool CTaskAnalogOutputFromSource::HasConfigConflict() const
{
    return GetId() != 0 && !Resources().IsAnalogOutputOwned(CId(GetId()));
}
CConfigConflictReasons CTaskAnalogOutputFromSource::GetConfigConflictReasons() const
{
    return GetId() != 0 ? Resources().GetAnalogOutputConflictReasons(CId(GetId())) : CConfigConflictReasons{};
}
bool CTaskAnalogOutputFromSource::Inverted(std::uint8_t source_kind)
{
    switch (source_kind) {
    case SOURCE_VELOCITY_FEEDBACK:
    case SOURCE_POSITION_ERROR:
    case SOURCE_CURRENT_COMMAND:
    case SOURCE_VELOCITY_ERROR:
    case SOURCE_VELOCITY_COMMAND:
    case SOURCE_POSITION_FEEDBACK: return true;
    default: return false;
    }
}
bool CTaskAnalogOutputFromSource::IsParamInverted() const { return Inverted(GetSourceKind()); }

const char* CTaskAnalogOutputFromSource::GetParamUnits() const
{
    const std::uint8_t kind = GetSourceKind();
    VRX_ASSERT_AT(kind <= SOURCE_SCA_IN_RANGE, SOURCE_PATH, 390);
    const char* label = nullptr;
    switch (kind) {
    case SOURCE_VELOCITY_FEEDBACK:
    case SOURCE_VELOCITY_ERROR:
    case SOURCE_VELOCITY_COMMAND:
        label = Resources().GetAxisUnits(CId(GetSourceId()))->GetLabel(CUnits::LABEL_VELOCITY);
        break;
    case SOURCE_POSITION_ERROR:
    case SOURCE_POSITION_FEEDBACK:
        label = Resources().GetAxisUnits(CId(GetSourceId()))->GetLabel(CUnits::LABEL_POSITION);
        break;
    case SOURCE_ANALOG_INPUT: return "[Volt/Volt]";
    case SOURCE_CURRENT_COMMAND:
    case SOURCE_CURRENT_FEEDBACK: return " [Arms/Volt]";
    case SOURCE_NONE:
    case SOURCE_RECORDABLE_PARAMETER: return "";
    default: return IsSourceKind(kind) ? " [Volts]" : "";
    }
    // The label without its closing bracket, then "/Volt]"; a label too long
    // for both is cut so that the whole text fits the buffer.
    static constexpr char SUFFIX[] = "/Volt]";
    const std::size_t room = UNITS_SIZE - 1 - (sizeof(SUFFIX) - 1);
    std::size_t length = std::strlen(label);
    length = length > 0 ? length - 1 : 0;
    length = std::min(length, room);
    std::memcpy(m_units.data(), label, length);
    std::memcpy(m_units.data() + length, SUFFIX, sizeof(SUFFIX));
    return m_units.data();
}

double CTaskAnalogOutputFromSource::Factor(std::uint8_t source_kind) const
{
    VRX_ASSERT_AT(source_kind <= SOURCE_SCA_IN_RANGE, SOURCE_PATH, 517);
    switch (source_kind) {
    case SOURCE_VELOCITY_FEEDBACK:
    case SOURCE_VELOCITY_ERROR:
    case SOURCE_VELOCITY_COMMAND: return GetVelocityScaleFactor(*Resources().GetAxisUnits(CId(GetSourceId()))) * 1000.0;
    case SOURCE_POSITION_ERROR:
    case SOURCE_POSITION_FEEDBACK: return PositionFactor(*Resources().GetAxisUnits(CId(GetSourceId())));
    case SOURCE_ANALOG_INPUT: return ANALOG_INPUT_PER_VOLT;
    case SOURCE_CURRENT_COMMAND:
    case SOURCE_CURRENT_FEEDBACK: {
        const double scale = CConvert::GetDriveData(CId(GetSourceId())).peak_current;
        if (scale == 0.0) {
            return 0.0;
        }
        return (source_kind == SOURCE_CURRENT_COMMAND ? CHwInterface::CURRENT_COMMAND_FULL_SCALE
                                                       : CHwInterface::CURRENT_FEEDBACK_FULL_SCALE) /
               scale;
    }
    default: return IsSourceKind(source_kind) ? 1.0 : 0.0;
    }
}

EStatus CTaskAnalogOutputFromSource::ToInternal(double& value, std::uint8_t source_kind) const
{
    const double c = Factor(source_kind);
    if (c == 0.0 || value == 0.0) {
        value = 0.0;
    } else {
        value = Inverted(source_kind) ? 1.0 / (value * c) : value / c;
    }
    return STATUS_SUCCESS;
}

EStatus CTaskAnalogOutputFromSource::ToUser(double& value, std::uint8_t source_kind) const
{
    const double c = Factor(source_kind);
    if (c == 0.0 || value == 0.0) {
        value = 0.0;
    } else {
        value = Inverted(source_kind) ? 1.0 / value / c : value * c;
    }
    return STATUS_SUCCESS;
}

EStatus CTaskAnalogOutputFromSource::ParamToInternal(double& value) const { return ToInternal(value, GetSourceKind()); }
EStatus CTaskAnalogOutputFromSource::ParamToUser(double& value) const { return ToUser(value, GetSourceKind()); }

void CTaskAnalogOutputFromSource::SetSourceKind(std::uint8_t kind)
{
    const std::uint8_t old_kind = GetSourceKind();
    if (kind == old_kind) {
        return;
    }
    double value = GetParam();
    if (old_kind != SOURCE_NONE) {
        (void)ToUser(value, old_kind);
    }
    CTask::SetSourceKind(kind);
    if (kind != SOURCE_NONE) {
        (void)ToInternal(value, kind);
    }
    StoreParam(value);
}

CTaskAddGearingPosition::CTaskAddGearingPosition(CResources& resources, TaskType kind) : CTaskAxis(resources, kind)
{
    CTaskAddGearingPosition::SetId(GetId());
}
EStatus CTaskAddGearingPosition::SetId(std::uint8_t id)
{
    CTask::SetId(id);
    if (id != 0) {
        SetParamLimits(Resources().GetAxisVelocityLimits(CId(id))->GetPositionLimitsDouble());
    }
    return STATUS_SUCCESS;
}
const char* CTaskAddGearingPosition::GetParamUnits() const
{
    return Resources().GetAxisUnits(CId(GetId()))->GetLabel(CUnits::LABEL_POSITION);
}
EStatus CTaskAddGearingPosition::ParamToInternal(double& value) const
{
    return PositionToInternalDouble(value, &value, *Resources().GetAxisUnits(CId(GetId())));
}
EStatus CTaskAddGearingPosition::ParamToUser(double& value) const
{
    return PositionToUserDouble(value, &value, *Resources().GetAxisUnits(CId(GetId())));
}

CTaskMotionTaskFeedrate::CTaskMotionTaskFeedrate(CResources& resources, TaskType kind) : CTaskAxis(resources, kind)
{
    SetParamLimits(FeedrateLimits());
    StoreParam(100.0);
}

CTaskDigitalDio::CTaskDigitalDio(CResources& resources, TaskType kind) : CTask(resources, kind)
{
    SetIdLimits(resources.GetDioIds());
}
bool CTaskDigitalDio::IsIdUsed() const { return Resources().HasDios(); }
bool CTaskDigitalDio::IsValid() const { return Resources().HasDios(); }
// A drive without digital I/Os leaves the id 0: nothing to check.
bool CTaskDigitalDio::HasConfigConflict() const
{
    return GetId() != 0 && !(Resources().IsDioOwned(CId(GetId())) && Resources().IsDioInGpioMode(CId(GetId())) &&
             Resources().IsDioOutput(CId(GetId())));
}
CConfigConflictReasons CTaskDigitalDio::GetConfigConflictReasons() const
{
    CConfigConflictReasons reasons;
    if (GetId() == 0) {
        return reasons;
    }
    if (!Resources().IsDioOwned(CId(GetId()))) {
        reasons.push_back(Named("DIO#.SOURCE", GetId(), CResources::CONFLICT_NOT_ACTION_TABLE));
    }
    if (!Resources().IsDioInGpioMode(CId(GetId()))) {
        reasons.push_back({Resources().GetDioModeKeyword(CId(GetId())), CResources::CONFLICT_NOT_GPIO, -1});
    }
    if (!Resources().IsDioOutput(CId(GetId()))) {
        reasons.push_back(Named("DIO#.DIR", GetId(), CResources::CONFLICT_NOT_OUTPUT));
    }
    return reasons;
}

bool CTaskBrakeRelease::HasConfigConflict() const { return Resources().GetAxisBrakeControl(CId(GetId())) != 0; }
CConfigConflictReasons CTaskBrakeRelease::GetConfigConflictReasons() const
{
    return {Named("AXIS#.MOTOR.BRAKECONTROL", GetId(),
                  HasConfigConflict() ? CResources::CONFLICT_BRAKE_FORCED : CResources::CONFLICT_NONE)};
}

CTaskSetCmdSourceOpMode::CTaskSetCmdSourceOpMode(CResources& resources, TaskType kind) : CTaskAxis(resources, kind)
{
    SetParamLimits(Limits::CommandSourceOpMode());
}

CTaskAxisAll::CTaskAxisAll(CResources& resources, TaskType kind) : CTaskAxis(resources, kind)
{
    SetIdLimits(resources.GetAxisIdsWithNone());
}

CTaskMotionTaskSelectBit::CTaskMotionTaskSelectBit(CResources& resources, TaskType kind)
    : CTaskAxis(resources, kind)
{
    SetParamLimits(SelectBitLimits());
}

CTaskMaskUserBits::CTaskMaskUserBits(CResources& resources, TaskType kind) : CTask(resources, kind)
{
    SetIdLimits(resources.GetUserVariableIds());
    SetParamLimits(UserBitsLimits());
}

CTaskSequencerStateTransition::CTaskSequencerStateTransition(CResources& resources, TaskType kind)
    : CTask(resources, kind)
{
    SetParamLimits(TaskStateLimits());
}

// ---- CTaskManager ----

CTaskManager::CTaskManager(CResources& resources)
    : CRowObjectManager("Task", CTask::SOURCE_PATH, resources, std::make_unique<CTaskNone>(resources, TASK_NONE))
{
}

std::unique_ptr<CTask> CTaskManager::MakeTask(CResources& r, TaskType kind)
{
    switch (static_cast<unsigned>(kind)) {
    case TASK_NONE: return std::make_unique<CTaskNone>(r, kind);
    case TASK_DOUT_FROM_SOURCE:
    case TASK_SET_DOUT:
    case TASK_CLEAR_DOUT: return std::make_unique<CTaskDigitalOutput>(r, kind);
    case TASK_MOTION_TASK: return std::make_unique<CTaskMotionTask>(r, kind);
    case 4:
    case 14:
    case TASK_HOME:
    case TASK_STOP:
    case TASK_STOP_DISABLE_REENABLE:
    case TASK_STOP_DISABLE:
    case TASK_STOP_STAY_ENABLED:
    case TASK_CLEAR_FAULTS:
    case TASK_ENABLE_AXIS:
    case TASK_DISABLE_AXIS:
    case TASK_ACTIVATE_GEARING:
    case TASK_FAULT_AXIS: return std::make_unique<CTaskAxis>(r, kind);
    case TASK_START_JOG: return std::make_unique<CTaskStartJog>(r, kind);
    case TASK_ANALOG_OUTPUT: return std::make_unique<CTaskAnalogOutputFromSource>(r, kind);
    case TASK_SAFE_BRAKE_TEST: return std::make_unique<CTaskStartSafeBrakeTest>(r, kind);
    case TASK_ADD_GEARING_POSITION: return std::make_unique<CTaskAddGearingPosition>(r, kind);
    case TASK_MT_FEEDRATE: return std::make_unique<CTaskMotionTaskFeedrate>(r, kind);
    case TASK_DIO_FROM_SOURCE:
    case TASK_SET_DIO:
    case TASK_CLEAR_DIO: return std::make_unique<CTaskDigitalDio>(r, kind);
    case TASK_BRAKE_RELEASE: return std::make_unique<CTaskBrakeRelease>(r, kind);
    case TASK_COMMAND_BUFFER: return std::make_unique<CTaskCommandBuffer>(r, kind);
    case TASK_CMD_SOURCE_OP_MODE: return std::make_unique<CTaskSetCmdSourceOpMode>(r, kind);
    case TASK_CLEAR_FAULTS_KEEP_ENABLE: return std::make_unique<CTaskAxisAll>(r, kind);
    case TASK_MT_SELECT_BIT: return std::make_unique<CTaskMotionTaskSelectBit>(r, kind);
    case TASK_MT_START_SELECTED: return std::make_unique<CTaskMotionTaskStartSelected>(r, kind);
    case TASK_USER_VARIABLE_BITS: return std::make_unique<CTaskMaskUserBits>(r, kind);
    case TASK_EVENT_ACTIVE: return std::make_unique<CTaskEventActive>(r, kind);
    case TASK_SEQUENCER_STATE_TRANSITION: return std::make_unique<CTaskSequencerStateTransition>(r, kind);
    default: return nullptr;
    }
}

EStatus CTaskManager::CreateTask(TaskType kind)
{
    const unsigned value = kind;
    const bool known = value < 32 || value == TASK_EVENT_ACTIVE || value == TASK_SEQUENCER_STATE_TRANSITION;
    if (!known || (kind == TASK_SAFE_BRAKE_TEST && !m_resources.HasSafeMotionMonitor())) {
        VRX_LOG(CTask::SOURCE_PATH, Log::Thread, Log::Error, TEXT_NOT_RECOGNIZED, static_cast<int>(value));
        return STATUS_NOT_RECOGNIZED;
    }
    std::unique_ptr<CTask> task = MakeTask(m_resources, kind);
    if (task == nullptr) {
        VRX_LOG(CTask::SOURCE_PATH, Log::Thread, Log::Error, TEXT_NOT_CREATED, static_cast<int>(value));
        return STATUS_NOT_CREATED;
    }
    Install(std::move(task));
    return STATUS_SUCCESS;
}

EStatus CTaskManager::ReplaceTask(TaskType kind)
{
    const std::uint8_t source_kind = m_object->GetSourceKind();
    const std::uint8_t source_id = m_object->GetSourceId();
    const EStatus status = CreateTask(kind);
    if (status == STATUS_SUCCESS) {
        m_object->SetSourceKind(source_kind);
        m_object->SetSourceId(source_id);
    }
    return status;
}

EStatus CTaskManager::SetTaskId(std::uint8_t id)
{
    const EStatus status = m_object->SetId(id);
    if (status == STATUS_SUCCESS) {
        m_notifier.Notify(ParameterType::Id);
    }
    return status;
}

EStatus CTaskManager::SetTaskParam(double value)
{
    return StoreParam(value);
}

EStatus CTaskManager::SetTaskText(const std::string& text)
{
    m_object->SetText(text);
    m_notifier.Notify(ParameterType::Text);
    return STATUS_SUCCESS;
}

void CTaskManager::UpdateBlockRecord()
{
    if (CHwInterface::IsStartupOverrideActive()) {
        return;
    }
    // A table whose model is not loaded has no block: its configuration
    // stays in the row's objects.
    auto* record = BoundRecord<Tessaform::SActTaskParameters>(CTask::SOURCE_PATH, 995);
    if (record == nullptr) {
        return;
    }
    record->parameter = m_object->GetParam();
    record->second_value = m_object->GetSecondValue();
    record->kind = m_object->GetKind();
    record->id = m_object->GetId();
    record->text = m_object->GetTextAddress();
    record->commands = m_object->GetCommandList();
}

}  // namespace ActionTable
