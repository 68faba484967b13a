#include "ActionTable/CSource.h"

#include <cmath>

#include "ActionTable/CResources.h"
#include "CHwInterface.h"
#include "CService.h"
#include "Log.h"
#include "Tessaform/ActParameterRecords.h"

namespace ActionTable {

namespace {

std::shared_ptr<CCommandLimits> MotionTaskLimits()
{
    static const auto limits = std::make_shared<CCommandLimitsMinMax<double>>(-1.0, 31.0);
    return limits;
}

}  // namespace

// ---- CSource ----

CSource::CSource(CResources& resources, SourceType kind)
    : m_id_limits(Limits::InitialSourceId()),
      m_kind_limits(resources.GetSourceKinds()),
      m_resources(&resources),
      m_parameter_limits(Limits::InitialSourceParameter()),
      m_kind(kind)
{
}

EStatus CSource::SetParam(double value)
{
    if (IsParamInteger() && std::trunc(value) != value) {
        return CmdStatus::InvalidData;
    }
    m_parameter = value;
    return STATUS_SUCCESS;
}

bool CSource::HasParamValueList() const { return (m_parameter_limits->GetTypeFlags() & ATT_VALUE_LIST) != 0; }

void CSource::SetBinding(const SourceBinding* binding) { m_binding = binding != nullptr ? *binding : SourceBinding{}; }

void CSource::SetIdLimits(std::shared_ptr<CCommandLimits> limits)
{
    m_id_limits = std::move(limits);
    m_id = Limits::FirstValue(m_id_limits);
}

// ---- the kinds ----

CSourceDigitalInput::CSourceDigitalInput(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetDigitalInputIds());
}
bool CSourceDigitalInput::IsValid() const { return Resources().HasDigitalInputs(); }
bool CSourceDigitalInput::IsIdUsed() const { return Resources().HasDigitalInputs(); }

CSourceDigitalDio::CSourceDigitalDio(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetDioIds());
}
bool CSourceDigitalDio::IsIdUsed() const { return Resources().HasDios(); }
bool CSourceDigitalDio::IsValid() const { return Resources().HasDios() && Resources().IsDioInput(CId(GetId())); }
// A drive without digital I/Os leaves the id 0: nothing to check.
bool CSourceDigitalDio::HasConfigConflict() const
{
    return GetId() != 0 && !(Resources().IsDioInput(CId(GetId())) && Resources().IsDioInGpioMode(CId(GetId())));
}
CConfigConflictReasons CSourceDigitalDio::GetConfigConflictReasons() const
{
    CConfigConflictReasons reasons;
    if (GetId() == 0) {
        return reasons;
    }
    if (!Resources().IsDioInGpioMode(CId(GetId()))) {
        reasons.push_back({Resources().GetDioModeKeyword(CId(GetId())), CResources::CONFLICT_NOT_GPIO, -1});
    }
    if (!Resources().IsDioInput(CId(GetId()))) {
        reasons.push_back({"DIO" + std::to_string(GetId()) + ".DIR", CResources::CONFLICT_NOT_INPUT, -1});
    }
    return reasons;
}

CSourceWithAxisId::CSourceWithAxisId(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetAxisIds());
}

CSourceMotionTaskBase::CSourceMotionTaskBase(CResources& resources, SourceType kind)
    : CSourceWithAxisId(resources, kind)
{
    SetParamLimits(MotionTaskLimits());
}

CSourceAnalogInput::CSourceAnalogInput(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetAnalogInputIds());
}
bool CSourceAnalogInput::IsValid() const { return Resources().HasAnalogInputs(); }
bool CSourceAnalogInput::IsIdUsed() const { return Resources().HasAnalogInputs(); }

CSourceReadyToOperate::CSourceReadyToOperate(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetAxisIdsWithNone());
}

CSourceMaskBase::CSourceMaskBase(CResources& resources, SourceType kind, std::shared_ptr<CCommandLimits> limits)
    : CSourceWithoutId(resources, kind)
{
    SetParamLimits(std::move(limits));
}

CSourceCompareDigitalInputs::CSourceCompareDigitalInputs(CResources& resources, SourceType kind)
    : CSourceMaskBase(resources, kind, Limits::CompareInputsMask())
{
}

CSourceEventActiveBits::CSourceEventActiveBits(CResources& resources, SourceType kind)
    : CSourceMaskBase(resources, kind, Limits::EventBitsMask())
{
}

CSourceWithFeedbackId::CSourceWithFeedbackId(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetFeedbackIds());
}
// A drive without registered feedbacks leaves the id 0: not valid.
bool CSourceWithFeedbackId::IsValid() const
{
    return GetId() != 0 && Resources().IsFeedbackInFeedbackMode(CId(GetId()));
}
CConfigConflictReasons CSourceWithFeedbackId::GetConfigConflictReasons() const
{
    if (IsValid() || GetId() == 0) {
        return {};
    }
    return {{Resources().GetFeedbackModeKeyword(CId(GetId())), CService::CONFLICT_NOT_FEEDBACK_MODE, -1}};
}

CSourceUserVariable::CSourceUserVariable(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetUserVariableIds());
}

CSourceActionRowRunning::CSourceActionRowRunning(CResources& resources, SourceType kind) : CSource(resources, kind)
{
    SetIdLimits(resources.GetRowIds());
    SetId(static_cast<std::uint8_t>(GetIdLimits()->GetMinimum()));
}

CSourceSafeIo::CSourceSafeIo(CResources& resources, SourceType kind, bool output, bool dual)
    : CSource(resources, kind), m_output(output), m_dual(dual)
{
    SetIdLimits(dual ? resources.GetSafeDualIoIds() : resources.GetSafeIoIds());
}
bool CSourceSafeIo::IsIdUsed() const
{
    return Resources().HasSafeMotionMonitor() || (!m_output && Resources().HasPassThroughPlus());
}
bool CSourceSafeIo::IsValid() const
{
    return m_output ? Resources().IsSafeOutputConfigured(GetId(), m_dual)
                    : Resources().IsSafeInputConfigured(GetId(), m_dual);
}
CConfigConflictReasons CSourceSafeIo::GetConfigConflictReasons() const
{
    if (IsValid()) {
        return {};
    }
    const unsigned pair = m_dual ? GetId() : (GetId() + 1U) / 2U;
    const std::string name =
        std::string(m_output ? "SAFEPARAM.SOUTDUAL" : "SAFEPARAM.SINDUAL") + std::to_string(pair) + ".EN";
    return {{name, m_dual ? CResources::CONFLICT_NOT_DUAL_CHANNEL : CResources::CONFLICT_DUAL_CHANNEL, -1}};
}
const char* CSourceSafeIo::GetIdUnits() const
{
    if (m_output) {
        return m_dual ? " [SOUT DUAL]" : " [SOUT]";
    }
    return m_dual ? " [SIN DUAL]" : " [SIN]";
}

CSourceWithInstances::CSourceWithInstances(CResources& resources, SourceType kind, std::uint8_t instances)
    : CSourceWithAxisId(resources, kind)
{
    if (instances == 2) {
        SetParamLimits(resources.GetSafetyInstancesTwo());
    } else {
        SetParamLimits(resources.GetSafetyInstancesThree());
    }
    StoreParam(1.0);
}
bool CSourceWithInstances::IsValid() const { return Resources().HasSafeMotionMonitor(); }
CConfigConflictReasons CSourceWithInstances::GetConfigConflictReasons() const
{
    if (IsValid()) {
        return {};
    }
    return {{"", CResources::CONFLICT_NO_SMM, -1}};
}

// ---- CSourceManager ----

CSourceManager::CSourceManager(CResources& resources)
    : CRowObjectManager("Source", SOURCE_PATH, resources, std::make_unique<CSourceNone>(resources, SOURCE_NONE))
{
}

std::unique_ptr<CSource> CSourceManager::MakeSource(CResources& r, SourceType kind)
{
    switch (kind) {
    case SOURCE_NONE: return std::make_unique<CSourceNone>(r, kind);
    case SOURCE_MAINS_READY: return std::make_unique<CSourceMainsReady>(r, kind);
    case SOURCE_DIGITAL_INPUT: return std::make_unique<CSourceDigitalInput>(r, kind);
    case SOURCE_DIGITAL_DIO: return std::make_unique<CSourceDigitalDio>(r, kind);
    case SOURCE_VELOCITY_FEEDBACK:
    case SOURCE_AXIS_FAULTED:
    case SOURCE_HOME_COMPLETE:
    case SOURCE_CONTROLLED_STOP_ACTIVE:
    case SOURCE_SOFTWARE_LIMIT:
    case SOURCE_POSITION_ERROR:
    case SOURCE_AXIS_ENABLED:
    case SOURCE_VELOCITY_ERROR:
    case SOURCE_VELOCITY_COMMAND:
    case SOURCE_POSITION_FEEDBACK:
    case SOURCE_AXIS_DISABLE_IMMEDIATE: return std::make_unique<CSourceWithAxisId>(r, kind);
    case SOURCE_MT_IN_POSITION: return std::make_unique<CSourceMtInPosition>(r, kind);
    case SOURCE_MT_NOT_RUNNING: return std::make_unique<CSourceMtNotRunning>(r, kind);
    case SOURCE_MOVE_COMPLETE: return std::make_unique<CSourceMoveComplete>(r, kind);
    case SOURCE_ANALOG_INPUT: return std::make_unique<CSourceAnalogInput>(r, kind);
    case SOURCE_CURRENT_COMMAND:
    case SOURCE_CURRENT_FEEDBACK: return std::make_unique<CSourceCurrent>(r, kind);
    case SOURCE_BRAKE_STATE: return std::make_unique<CSourceBrakeState>(r, kind);
    case SOURCE_READY_TO_OPERATE: return std::make_unique<CSourceReadyToOperate>(r, kind);
    case SOURCE_COMPARE_DIGITAL_INPUTS: return std::make_unique<CSourceCompareDigitalInputs>(r, kind);
    case SOURCE_FEEDBACK_FAULT: return std::make_unique<CSourceWithFeedbackId>(r, kind);
    case SOURCE_USER_VARIABLE: return std::make_unique<CSourceUserVariable>(r, kind);
    case SOURCE_ACTION_ROW_RUNNING: return std::make_unique<CSourceActionRowRunning>(r, kind);
    case SOURCE_RECORDABLE_PARAMETER: return std::make_unique<CSourceRecordableParameter>(r, kind);
    case SOURCE_DRIVE_INITIALIZED: return std::make_unique<CSourceDriveInitialized>(r, kind);
    case SOURCE_EVENT_ACTIVE_BITS: return std::make_unique<CSourceEventActiveBits>(r, kind);
    case SOURCE_SEQUENCER_STATE: return std::make_unique<CSourceSequencerState>(r, kind);
    case SOURCE_TIMER: return std::make_unique<CSourceTimer>(r, kind);
    case SOURCE_SAFE_INPUT: return std::make_unique<CSourceSafeInput>(r, kind);
    case SOURCE_SAFE_DUAL_INPUT: return std::make_unique<CSourceSafeDualInput>(r, kind);
    case SOURCE_SAFE_OUTPUT: return std::make_unique<CSourceSafeOutput>(r, kind);
    case SOURCE_SAFE_DUAL_OUTPUT: return std::make_unique<CSourceSafeDualOutput>(r, kind);
    case SOURCE_STO_ACTIVE: return std::make_unique<CSourceSTOActive>(r, kind);
    case SOURCE_SBC_ACTIVE: return std::make_unique<CSourceSBCActive>(r, kind);
    case SOURCE_SDIN_IN_MOTION: return std::make_unique<CSourceSDInActive>(r, kind);
    case SOURCE_SDIP_IN_MOTION: return std::make_unique<CSourceSDIpActive>(r, kind);
    case SOURCE_SLA_ACTIVE: return std::make_unique<CSourceSLAActive>(r, kind);
    case SOURCE_SOS_ACTIVE:
        switch (r.GetSafetyFirmwareGeneration()) {
        case 1: return std::make_unique<CSourceSOSActive>(r, kind);
        case 2: return std::make_unique<CSourceSOSWithInstancesActive>(r, kind);
        default: return nullptr;
        }
    case SOURCE_SS1_ACTIVE: return std::make_unique<CSourceSS1Active>(r, kind);
    case SOURCE_SLS_ACTIVE: return std::make_unique<CSourceSLSActive>(r, kind);
    case SOURCE_SSR_ACTIVE: return std::make_unique<CSourceSSRActive>(r, kind);
    case SOURCE_SAR_ACTIVE: return std::make_unique<CSourceSARActive>(r, kind);
    case SOURCE_SLI_ACTIVE: return std::make_unique<CSourceSLIActive>(r, kind);
    case SOURCE_SLP_ACTIVE: return std::make_unique<CSourceSLPActive>(r, kind);
    case SOURCE_SCA_IN_RANGE: return std::make_unique<CSourceSCAActive>(r, kind);
    case SOURCE_SS2_ACTIVE: return std::make_unique<CSourceSS2Active>(r, kind);
    case SOURCE_SSM_IN_RANGE: return std::make_unique<CSourceSSMActive>(r, kind);
    }
    return nullptr;
}

EStatus CSourceManager::CreateSource(SourceType kind)
{
    if (!IsSourceKind(kind)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_NOT_RECOGNIZED, static_cast<int>(kind));
        return STATUS_NOT_RECOGNIZED;
    }
    std::unique_ptr<CSource> source = MakeSource(m_resources, kind);
    if (source == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_NOT_CREATED, static_cast<int>(kind));
        return STATUS_NOT_CREATED;
    }
    Install(std::move(source));
    return STATUS_SUCCESS;
}

EStatus CSourceManager::SetSourceId(std::uint8_t id)
{
    m_object->SetId(id);
    m_notifier.Notify(ParameterType::Id);
    return STATUS_SUCCESS;
}

EStatus CSourceManager::SetSourceParam(double value)
{
    return StoreParam(value);
}

void CSourceManager::ResetText()
{
    m_object->SetText("");
    m_object->SetBinding(nullptr);
}

void CSourceManager::SetSourceText(const SourceBinding& binding, const std::string& text)
{
    m_object->SetBinding(&binding);
    m_object->SetText(text);
    m_notifier.Notify(ParameterType::Text);
}

bool CSourceManager::TaskTakesKind(TaskType task, SourceType kind) const
{
    if (task == TASK_MT_FEEDRATE) {
        return m_resources.GetAnalogInputSourceKinds()->Check(kind) == STATUS_SUCCESS;
    }
    if (task == TASK_ANALOG_OUTPUT) {
        return m_resources.GetAnalogSourceKinds()->Check(kind) == STATUS_SUCCESS && kind != SOURCE_RECORDABLE_PARAMETER;
    }
    return true;
}

void CSourceManager::OnTaskTypeChanged(TaskType task)
{
    ResetText();
    std::shared_ptr<CCommandLimits> limits;
    const SourceType kind = m_object->GetKind();
    if (!TaskTakesKind(task, kind)) {
        Install(std::make_unique<CSourceNone>(m_resources, SOURCE_NONE));
    }
    if (task == TASK_MT_FEEDRATE) {
        limits = m_resources.GetAnalogInputSourceKinds();
    } else if (task == TASK_ANALOG_OUTPUT) {
        limits = m_resources.GetAnalogSourceKindsNoParameter();
    } else {
        limits = m_resources.GetSourceKinds();
    }
    m_object->SetKindLimits(std::move(limits));
}

void CSourceManager::UpdateBlockRecord()
{
    if (CHwInterface::IsStartupOverrideActive()) {
        return;
    }
    // A table whose model is not loaded has no block: its configuration
    // stays in the row's objects.
    auto* record = BoundRecord<Tessaform::SActSourceParameters>(SOURCE_PATH, 745);
    if (record == nullptr) {
        return;
    }
    record->kind = m_object->GetKind();
    record->id = m_object->GetId();
    record->parameter = m_object->GetParam();
    record->binding = m_object->GetBinding();
}

}  // namespace ActionTable
