#include "Tessaform/CActionTask.h"

#include <cmath>
#include <limits>
#include <utility>
#include <string>

#include "CAnalogInput.h"
#include "CCommand.h"
#include "CCommandHandler.h"
#include "CCommandList.h"
#include "CId.h"
#include "CLogPublisherISR.h"
#include "CMotionProtection.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "IAxis.h"
#include "Log.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"
#include "Tessaform/IModelHost.h"

namespace Tessaform {

namespace {

// The status of an operation on a keyword the drive does not have (the
// answer of the command list's empty places).
constexpr EStatus STATUS_NO_KEYWORD = CmdStatus::UnknownFault;
// Actions and writes of the tasks come from the keyword interpreter's side.
constexpr std::uint32_t REQUESTER = CmdRequester::Interpreter;

constexpr double FEEDRATE_MAX = 65535.0;

// x truncated toward zero and saturated at the limits of T; NaN gives 0.
template <typename T>
T SaturatingTruncate(double x)
{
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    // 2^(bits) / 2 for signed, 2^bits for unsigned: the first value above T's range.
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (std::isnan(x)) {
        return 0;
    }
    if (x <= low) {
        return std::numeric_limits<T>::min();
    }
    if (x >= high) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(x);
}

template <class THandler, typename... TArgs>
std::unique_ptr<CActionTask> ActionTaskMake(CBlock& block, TArgs&&... args)
{
    return std::make_unique<THandler>(block, std::forward<TArgs>(args)...);
}

}  // namespace

CActionTask::CActionTask(CBlock& block) : CActionTask(block, false) {}

CActionTask::CActionTask(CBlock& block, bool continuous)
    : CActionTableBlockHandler(block), m_job_queue(FindJobQueue()), m_continuous(continuous)
{
    if (const auto* record = block.GetParameterRecord<SActTaskParameters>()) {
        SetInputs(record->input0, record->input1);
        m_record = record;
        if (record->commands != nullptr) {
            m_commands = *record->commands;
        }
    }
}

std::unique_ptr<CActionTask> CActionTask::Create(CBlock& block)
{
    const auto* record = block.GetParameterRecord<SActTaskParameters>();
    if (record == nullptr) {
        return ActionTaskMake<CActionTaskNone>(block);
    }
    switch (record->kind) {
    case 0: return ActionTaskMake<CActionTaskNone>(block);
    case 1: return ActionTaskMake<CActionTaskDigitalOutput>(block);
    case 2: return ActionTaskMake<CActionTaskSetDigitalOutputEdge>(block);
    case 3: return ActionTaskMake<CActionTaskClearDigitalOutputEdge>(block);
    case 5: return ActionTaskMake<CActionTaskMotionTask>(block);
    case 6: return ActionTaskMake<CActionTaskHome>(block);
    case 7: return ActionTaskMake<CActionTaskStop>(block);
    case 8: return ActionTaskMake<CActionTaskStartJog>(block);
    case 9: return ActionTaskMake<CActionTaskControlledStop>(block, 2U);
    case 10: return ActionTaskMake<CActionTaskControlledStop>(block, 1U);
    case 11: return ActionTaskMake<CActionTaskControlledStop>(block, 3U);
    case 12: return ActionTaskMake<CActionTaskClearFaults>(block, CMotionProtection::SOURCE_SERVICE);
    case 28: return ActionTaskMake<CActionTaskClearFaults>(block, CMotionProtection::SOURCE_KEEP_ENABLE);
    case 13: return ActionTaskMake<CActionTaskEnableAxis>(block);
    case 15: return ActionTaskMake<CActionTaskAnalogOutputFromSource>(block);
    case 16: return ActionTaskMake<CActionTaskDisableAxis>(block);
    case 17: return ActionTaskMake<CActionTaskStartSafeBrakeTest>(block);
    case 18: return ActionTaskMake<CActionTaskActivateGearing>(block);
    case 19: return ActionTaskMake<CActionTaskAddGearingPosition>(block);
    case 20: return ActionTaskMake<CActionTaskMotionTaskFeedrate>(block);
    case 21: return ActionTaskMake<CActionTaskDigitalDio>(block);
    case 22: return ActionTaskMake<CActionTaskSetDIOEdge>(block);
    case 23: return ActionTaskMake<CActionTaskClearDIOEdge>(block);
    case 25: return ActionTaskMake<CActionTaskReleaseBrake>(block);
    case 26: return ActionTaskMake<CActionTaskCommandBuffer>(block);
    case 27: return ActionTaskMake<CActionTaskCmdSourceOpMode>(block);
    case 30: return ActionTaskMake<CActionTaskMotionTaskStartSelected>(block);
    case 31: return ActionTaskMake<CActionTaskMaskUserBits>(block);
    case 100: return ActionTaskMake<CActionTaskEventActive>(block);
    case 101: return ActionTaskMake<CActionTaskSequencerStateTransition>(block);
    case 24: return ActionTaskMake<CActionTaskFaultAxis>(block);
    case 29: return ActionTaskMake<CActionTaskMotionTaskSelectBit>(block);
    default:
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s", TEXT_KIND_UNRECOGNIZED);
        return ActionTaskMake<CActionTaskNone>(block);
    }
}

std::uint16_t CActionTask::Feedrate(double input, double gain)
{
    const double f = input * 10000.0 / CAnalogInput::COUNTS_PER_10_VOLTS * gain / 100000.0 * FEEDRATE_MAX;
    if (!(f > 0.0)) {
        return 0;
    }
    if (f >= FEEDRATE_MAX) {
        return static_cast<std::uint16_t>(FEEDRATE_MAX);
    }
    return static_cast<std::uint16_t>(std::lround(f));
}

std::uint16_t CActionTask::CmdSourceOpModeWord(double code)
{
    switch (SaturatingTruncate<std::int32_t>(code)) {
    case 0: return 257;
    case 1: return 258;
    case 2: return 260;
    case 9: return 256;
    case 10: return 513;
    case 11: return 514;
    case 12: return 516;
    case 19: return 512;
    case 22: return 1028;
    case 30: return 2049;
    case 31: return 2050;
    case 32: return 2052;
    case 39: return 2048;
    case 49: return 4096;
    case 90: return 1;
    case 91: return 2;
    case 92: return 4;
    default: return 0;
    }
}

CActionTask::SKeyword CActionTask::Find(std::uint16_t id, std::uint16_t instance)
{
    SKeyword keyword;
    keyword.id = id;
    keyword.instance = instance;
    if (const IModelHost* drive = CModel::GetHost()) {
        CCommand* command = drive->GetCommand(id, instance);
        if (command != nullptr && command->IsAvailable()) {
            keyword.command = command;
        }
    }
    return keyword;
}

CActionTask::SKeyword CActionTask::FindByName(const char* name, std::uint16_t instance)
{
    const IModelHost* drive = CModel::GetHost();
    const CCommandList* list = drive != nullptr ? drive->GetCommandList() : nullptr;
    if (list == nullptr) {
        SKeyword keyword;
        keyword.instance = instance;
        return keyword;
    }
    std::string text(name);
    if (const std::size_t hash = text.find('#'); hash != std::string::npos) {
        text[hash] = '1';
    }
    const auto id = list->FindIdByName(text);
    if (!id.HasValue()) {
        SKeyword keyword;
        keyword.instance = instance;
        return keyword;
    }
    return Find(id.Value(), instance);
}

CCommandHandler* CActionTask::FindJobQueue()
{
    const IModelHost* drive = CModel::GetHost();
    return drive != nullptr ? dynamic_cast<CCommandHandler*>(drive->GetCommandList()) : nullptr;
}

std::uint16_t CActionTask::RequiredId(const SActTaskParameters& record)
{
    return CId(static_cast<std::uint16_t>(record.id)).Get();
}

bool CActionTask::BeginRun()
{
    if (Input1() == 0.0) {
        m_running = 0;
        return false;
    }
    CountRun();
    return true;
}

void CActionTask::CountRun()
{
    m_run_count = m_continuous ? 0 : m_run_count + 1;
    m_running = 1;
}

void CActionTask::Report(EStatus status, const SKeyword& keyword)
{
    GetBlock().SetStatus(status);
    SetReport(status, keyword.id, keyword.instance);
}

EStatus CActionTask::WriteDirect(const SKeyword& keyword, std::uint64_t value)
{
    const EStatus status = keyword.command != nullptr ? keyword.command->WriteDirect(0, &value) : STATUS_NO_KEYWORD;
    Report(status, keyword);
    return status;
}

EStatus CActionTask::RunAction(const SKeyword& keyword, std::uint32_t source, std::uint32_t argument)
{
    const EStatus status =
        keyword.command != nullptr ? keyword.command->RunAction(source, argument, 0) : STATUS_NO_KEYWORD;
    Report(status, keyword);
    return status;
}

EStatus CActionTask::RunElementAction(const SKeyword& keyword, std::uint32_t element)
{
    const EStatus status =
        keyword.command != nullptr ? keyword.command->RunElementAction(element, REQUESTER, 0, 0) : STATUS_NO_KEYWORD;
    Report(status, keyword);
    return status;
}

void CActionTask::PostJob(const SKeyword& keyword, std::uint64_t value, std::uintptr_t argument, bool sets_pending,
                          EJobTarget target)
{
    if (keyword.command == nullptr || m_job_queue == nullptr) {
        Report(STATUS_NO_KEYWORD, keyword);
        return;
    }
    CCommandJob job;
    job.id = keyword.id;
    job.kind = CCommandJob::KIND_WRITE;
    job.value = value;
    job.argument = argument;
    job.instance = keyword.instance;
    job.completion = GetBlock().GetCompletion();
    job.context = CBlock::JobContext(keyword.id, keyword.instance);
    if (target == EJobTarget::Object) {
        job.command = keyword.command;
    } else {
        job.requester = static_cast<std::uint16_t>(argument);
    }
    if (sets_pending) {
        GetBlock().SetStatus(CmdStatus::TaskInProgress);
    }
    if (!m_job_queue->PostJob(job)) {
        // A refused post never completes: leaving 305 would hold the row
        // pending for good.
        Report(CmdStatus::UnknownFault, keyword);
    }
}

void CActionTask::LogFailure(std::uint32_t message)
{
    if (CLogPublisherISR* publisher = CLogPublisherISR::GetGlobalIfEnabled()) {
        publisher->Log(__LINE__, Log::ISR, Log::Error, message);
    }
}

void CActionTask::LogFailure(std::uint32_t message, std::uint64_t value)
{
    if (CLogPublisherISR* publisher = CLogPublisherISR::GetGlobalIfEnabled()) {
        publisher->LogValue(__LINE__, Log::ISR, Log::Error, message, value);
    }
}

CActionTaskWriteEdge::CActionTaskWriteEdge(CBlock& block, std::uint16_t keyword_id, std::uint64_t value)
    : CActionTask(block), m_value(value)
{
    if (Record() != nullptr) {
        m_keyword = Find(keyword_id, RequiredId(*Record()));
    }
}

CActionTaskWriteEdge::CActionTaskWriteEdge(CBlock& block, SKeyword keyword, std::uint64_t value)
    : CActionTask(block), m_keyword(keyword), m_value(value)
{
}

void CActionTaskWriteEdge::Execute()
{
    if (BeginRun()) {
        (void)WriteDirect(m_keyword, m_value);
    }
}

CActionTaskWriteLevel::CActionTaskWriteLevel(CBlock& block, std::uint16_t keyword_id) : CActionTaskContinuous(block)
{
    if (Record() != nullptr) {
        m_keyword = Find(keyword_id, RequiredId(*Record()));
    }
}

void CActionTaskWriteLevel::Execute()
{
    CountRun();
    (void)WriteDirect(m_keyword, Input1() != 0.0 ? 1U : 0U);
}

CActionTaskRunAction::CActionTaskRunAction(CBlock& block, SKeyword keyword, std::uint32_t argument,
                                           std::uint32_t failure, ELogValue log_value, EEntry entry)
    : CActionTask(block),
      m_keyword(keyword),
      m_argument(argument),
      m_failure(failure),
      m_log_value(log_value),
      m_entry(entry)
{
}

void CActionTaskRunAction::Execute()
{
    if (!BeginRun()) {
        return;
    }
    const EStatus status =
        m_entry == EEntry::Element ? RunElementAction(m_keyword, m_argument) : RunAction(m_keyword, m_argument, 0);
    if (status == 0) {
        return;
    }
    switch (m_log_value) {
    case ELogValue::None: LogFailure(m_failure); break;
    case ELogValue::Argument: LogFailure(m_failure, m_argument); break;
    case ELogValue::Status: LogFailure(m_failure, status); break;
    }
}

CActionTaskJob::CActionTaskJob(CBlock& block, SKeyword keyword, std::uint64_t value, std::uintptr_t argument,
                               bool sets_pending, EJobTarget target)
    : CActionTask(block),
      m_keyword(keyword),
      m_value(value),
      m_argument(argument),
      m_sets_pending(sets_pending),
      m_target(target)
{
}

void CActionTaskJob::Execute()
{
    if (Input1() == 0.0) {
        if (GetBlock().GetStatus() == CmdStatus::TaskInProgress) {
            CountRun();
        } else {
            m_running = 0;
        }
        return;
    }
    CountRun();
    PostJob(m_keyword, m_value, m_argument, m_sets_pending, m_target);
}

void CActionTaskJob::Retarget(std::uint16_t instance)
{
    if (instance != m_keyword.instance && m_keyword.id != 0) {
        m_keyword = Find(m_keyword.id, instance);
    }
}

CActionTaskHome::CActionTaskHome(CBlock& block)
    : CActionTaskJob(block, FindByName("AXIS#.HOME.MOVE", RequiredId(*block.GetParameterRecord<SActTaskParameters>())),
                     0U, 1U, false)
{
}

void CActionTaskHome::Execute()
{
    if (Record() != nullptr && Record()->id != 0 && Record()->id <= 0xFFFFU) {
        Retarget(static_cast<std::uint16_t>(Record()->id));
    }
    CActionTaskJob::Execute();
}

CActionTaskCmdSourceOpMode::CActionTaskCmdSourceOpMode(CBlock& block) : CActionTask(block), m_word(0)
{
    if (Record() != nullptr) {
        m_keyword = Find(ID_CMD_SOURCE_OP_MODE, RequiredId(*Record()));
        m_word = CmdSourceOpModeWord(Record()->parameter);
    }
}

void CActionTaskCmdSourceOpMode::Execute()
{
    if (BeginRun()) {
        PostJob(m_keyword, m_word, 1U);
    }
}

CActionTaskWriteSigned::CActionTaskWriteSigned(CBlock& block, std::uint16_t keyword_id, std::int64_t value)
    : CActionTask(block), m_value(value)
{
    if (Record() != nullptr) {
        m_keyword = Find(keyword_id, RequiredId(*Record()));
    }
}

void CActionTaskWriteSigned::Execute()
{
    if (BeginRun()) {
        (void)WriteDirect(m_keyword, static_cast<std::uint64_t>(m_value));
    }
}

CActionTaskControlledStop::CActionTaskControlledStop(CBlock& block, std::uint32_t mode)
    : CActionTaskContinuous(block), m_mode(mode)
{
    if (Record() != nullptr) {
        const std::uint16_t instance = RequiredId(*Record());
        m_stop = Find(ID_CONTROLLED_STOP, instance);
        m_clear = Find(ID_CONTROLLED_STOP_CLEAR, instance);
    }
}

void CActionTaskControlledStop::Execute()
{
    const bool condition = Input1() != 0.0;
    if (!condition && m_active == 0) {
        m_running = 0;
        return;
    }
    CountRun();
    if (condition) {
        if (m_active == 0) {
            (void)RunAction(m_stop, REQUESTER, m_mode);
            m_active = 1;
        }
        return;
    }
    (void)RunAction(m_clear, REQUESTER, m_mode);
    m_active = 0;
}

void CActionTaskControlledStop::Stop()
{
    if (m_active != 0) {
        (void)RunAction(m_clear, REQUESTER, m_mode);
        m_active = 0;
    }
}

CActionTaskAnalogOutputFromSource::CActionTaskAnalogOutputFromSource(CBlock& block)
    : CActionTaskContinuous(block), m_gain(0.0)
{
    if (Record() != nullptr) {
        m_keyword = Find(ID_ANALOG_OUTPUT_COMMAND, RequiredId(*Record()));
        m_gain = Record()->second_value;
    }
}

void CActionTaskAnalogOutputFromSource::Execute()
{
    if (BeginRun()) {
        // The output's action-table command keeps a double: it takes the bits.
        const double value = (Input0() * m_gain + 5.0) * 1000.0;
        (void)WriteDirect(m_keyword, CCommandValue::From<double>(value));
    }
}

CActionTaskMotionTaskFeedrate::CActionTaskMotionTaskFeedrate(CBlock& block) : CActionTaskContinuous(block), m_gain(0.0)
{
    if (Record() != nullptr) {
        m_keyword = FindByName("AXIS#.MT.FEEDRATE", RequiredId(*Record()));
        m_gain = Record()->parameter;
    }
}

void CActionTaskMotionTaskFeedrate::Execute()
{
    CountRun();
    (void)WriteDirect(m_keyword, Feedrate(Input0(), m_gain));
}

CActionTaskReleaseBrake::CActionTaskReleaseBrake(CBlock& block) : CActionTask(block)
{
    if (Record() != nullptr) {
        m_keyword = Find(ID_BRAKE_RELEASE_REQUEST, RequiredId(*Record()));
    }
}

void CActionTaskReleaseBrake::Execute()
{
    if (Input1() == 0.0) {
        m_running = 0;
        if (m_released != 0) {
            (void)WriteDirect(m_keyword, 0U);
            m_released = 0;
        }
        return;
    }
    CountRun();
    if (m_released == 0) {
        (void)WriteDirect(m_keyword, 1U);
        m_released = 1;
    }
}

CActionTaskCommandBuffer::CActionTaskCommandBuffer(CBlock& block) : CActionTask(block) {}

void CActionTaskCommandBuffer::Execute()
{
    const bool input = Input1() != 0.0;
    if (input && m_previous_input == 0 && m_phase == PHASE_IDLE) {
        m_index = 0;
        GetBlock().SetStatus(0);
        m_phase = PHASE_START;
    }
    if (m_phase == PHASE_START || m_phase == PHASE_WAITING) {
        CountRun();
    } else {
        m_running = 0;
    }
    if (m_phase == PHASE_IDLE) {
        m_previous_input = input ? 1 : 0;
        return;
    }
    if (m_phase == PHASE_WAITING) {
        const EStatus status = GetBlock().GetStatus();
        if (status != 0) {
            if (status != CmdStatus::TaskInProgress) {
                m_phase = PHASE_IDLE;
            }
            m_previous_input = input ? 1 : 0;
            return;
        }
        ++m_index;
    }
    if (m_index >= m_commands.size() || m_commands[m_index].command == nullptr) {
        m_phase = PHASE_IDLE;
    } else {
        const CPreparedKeywordRequest& request = m_commands[m_index];
        m_phase = PHASE_WAITING;
        SKeyword keyword;
        keyword.command = request.command;
        keyword.id = request.id;
        keyword.instance = request.instance;
        PostJob(keyword, request.value, request.index);
    }
    m_previous_input = input ? 1 : 0;
}

CActionTaskMaskUserBits::CActionTaskMaskUserBits(CBlock& block) : CActionTaskContinuous(block), m_mask(0)
{
    if (Record() != nullptr) {
        m_keyword = FindByName("USER.INT#", RequiredId(*Record()));
        m_mask = static_cast<std::uint16_t>(SaturatingTruncate<std::int64_t>(Record()->parameter) & 0xFFFF);
    }
}

void CActionTaskMaskUserBits::Execute()
{
    CountRun();
    std::uint64_t current = 0;
    if (m_keyword.command != nullptr) {
        (void)m_keyword.command->ReadDirect(current);
    }
    auto v = static_cast<std::uint16_t>(current);
    v = Input1() == 0.0 ? static_cast<std::uint16_t>(v & ~m_mask) : static_cast<std::uint16_t>(v | m_mask);
    // The variable is signed 16-bit: its bits go back sign-extended.
    (void)WriteDirect(m_keyword, CCommandValue::From<std::int16_t>(static_cast<std::int16_t>(v)));
}

CActionTaskMotionTaskStartSelected::CActionTaskMotionTaskStartSelected(CBlock& block) : CActionTask(block)
{
    if (Record() != nullptr) {
        const std::uint16_t instance = RequiredId(*Record());
        m_selected = FindByName("AXIS#.MT.ACTIONSELECTED", instance);
        m_move = FindByName("AXIS#.MT.MOVE", instance);
    }
}

void CActionTaskMotionTaskStartSelected::Execute()
{
    if (!BeginRun()) {
        return;
    }
    std::uint64_t selected = 0;
    if (m_selected.command != nullptr) {
        (void)m_selected.command->ReadDirect(selected);
    }
    const auto task = static_cast<std::uint8_t>(selected);
    if (RunElementAction(m_move, task) != 0) {
        LogFailure(MESSAGE_MOTION_TASK_FAILED, task);
    }
}

CActionTaskFaultAxis::CActionTaskFaultAxis(CBlock& block) : CActionTask(block)
{
    if (Record() != nullptr) {
        m_axis = FindAxis(RequiredId(*Record()));
    }
}

void CActionTaskFaultAxis::Execute()
{
    if (BeginRun() && m_axis != nullptr) {
        m_axis->RaiseActionTableFault();
    }
}

CActionTaskMotionTaskSelectBit::CActionTaskMotionTaskSelectBit(CBlock& block) : CActionTaskContinuous(block)
{
    if (Record() != nullptr) {
        m_axis = FindAxis(RequiredId(*Record()));
        // The table admits bits 0 to 4; a bit beyond the byte selects nothing
        // rather than shifting out of range.
        const std::int64_t bit = SaturatingTruncate<std::int64_t>(Record()->parameter);
        m_mask = bit >= 0 && bit < 8 ? static_cast<std::uint8_t>(1U << bit) : 0;
    }
}

void CActionTaskMotionTaskSelectBit::Execute()
{
    if (Input1() != 0.0) {
        CountRun();
        if (m_axis != nullptr) {
            m_axis->MotionTaskSelectBits() |= m_mask;
        }
    } else {
        m_running = 0;
        if (m_axis != nullptr) {
            m_axis->MotionTaskSelectBits() &= static_cast<std::uint8_t>(~m_mask);
        }
    }
}


namespace {

// The record of a task block; the factory makes a kind only for a block
// that has one.
const SActTaskParameters& ActionTaskRecord(CBlock& block)
{
    return *block.GetParameterRecord<SActTaskParameters>();
}

// The low eight bits of the parameter's whole part: a motion task or a
// sequencer state.
std::uint8_t ActionTaskParameterByte(CBlock& block)
{
    return static_cast<std::uint8_t>(SaturatingTruncate<std::int64_t>(ActionTaskRecord(block).parameter) & 0xFF);
}

using ActionTaskLog = CActionTaskRunAction::ELogValue;

}  // namespace

CActionTaskDigitalOutput::CActionTaskDigitalOutput(CBlock& block) : CActionTaskWriteLevel(block, ID_DIGITAL_OUTPUT_STATE)
{
}

CActionTaskSetDigitalOutputEdge::CActionTaskSetDigitalOutputEdge(CBlock& block)
    : CActionTaskWriteEdge(block, ID_DIGITAL_OUTPUT_STATE, 1U)
{
}

CActionTaskClearDigitalOutputEdge::CActionTaskClearDigitalOutputEdge(CBlock& block)
    : CActionTaskWriteEdge(block, ID_DIGITAL_OUTPUT_STATE, 0U)
{
}

CActionTaskMotionTask::CActionTaskMotionTask(CBlock& block)
    : CActionTaskRunAction(block, FindByName("AXIS#.MT.MOVE", RequiredId(ActionTaskRecord(block))),
                           ActionTaskParameterByte(block), MESSAGE_MOTION_TASK_FAILED, ActionTaskLog::Argument,
                           CActionTaskRunAction::EEntry::Element)
{
}

CActionTaskStop::CActionTaskStop(CBlock& block)
    : CActionTaskRunAction(block, FindByName("AXIS#.STOP", RequiredId(ActionTaskRecord(block))), 1U,
                           MESSAGE_STOP_FAILED, ActionTaskLog::None)
{
}

CActionTaskStartJog::CActionTaskStartJog(CBlock& block)
    : CActionTaskWriteSigned(block, ID_JOG_COMMAND, SaturatingTruncate<std::int32_t>(ActionTaskRecord(block).parameter))
{
}

CActionTaskEnableAxis::CActionTaskEnableAxis(CBlock& block)
    : CActionTaskRunAction(block, Find(ID_ENABLE_AXIS, RequiredId(ActionTaskRecord(block))), 1U,
                           MESSAGE_ENABLE_FAILED, ActionTaskLog::Status)
{
}

CActionTaskDisableAxis::CActionTaskDisableAxis(CBlock& block)
    : CActionTaskRunAction(block, FindByName("AXIS#.DIS", RequiredId(ActionTaskRecord(block))), 1U,
                           MESSAGE_DISABLE_FAILED, ActionTaskLog::None)
{
}

CActionTaskStartSafeBrakeTest::CActionTaskStartSafeBrakeTest(CBlock& block)
    : CActionTaskRunAction(block, FindByName("AXIS#.SAFE.SBT.MOVE", RequiredId(ActionTaskRecord(block))), 8U,
                           MESSAGE_BRAKE_TEST_FAILED, ActionTaskLog::Status)
{
}

CActionTaskActivateGearing::CActionTaskActivateGearing(CBlock& block)
    : CActionTaskJob(block, FindByName("AXIS#.GEAR.MOVE", RequiredId(ActionTaskRecord(block))), 0U, 1U)
{
}

CActionTaskAddGearingPosition::CActionTaskAddGearingPosition(CBlock& block)
    : CActionTaskWriteSigned(block, ID_ADD_GEARING_POSITION,
                             SaturatingTruncate<std::int64_t>(ActionTaskRecord(block).parameter))
{
}

CActionTaskDigitalDio::CActionTaskDigitalDio(CBlock& block) : CActionTaskWriteLevel(block, ID_DIO_STATE) {}

CActionTaskSetDIOEdge::CActionTaskSetDIOEdge(CBlock& block) : CActionTaskWriteEdge(block, ID_DIO_STATE, 1U) {}

CActionTaskClearDIOEdge::CActionTaskClearDIOEdge(CBlock& block) : CActionTaskWriteEdge(block, ID_DIO_STATE, 0U) {}

CActionTaskSequencerStateTransition::CActionTaskSequencerStateTransition(CBlock& block)
    : CActionTaskWriteEdge(block, FindByName("SEQ1.STATE", 1), std::uint64_t{ActionTaskParameterByte(block)})
{
}

CActionTaskClearFaults::CActionTaskClearFaults(CBlock& block, std::uintptr_t argument)
    : CActionTaskJob(block,
                     ActionTaskRecord(block).id != 0
                         ? FindByName("AXIS#.CLRFAULTS", static_cast<std::uint16_t>(ActionTaskRecord(block).id))
                         : FindByName("DRV.CLRFAULTS", 1),
                     0U, argument, true,
                     argument == CMotionProtection::SOURCE_KEEP_ENABLE ? EJobTarget::ArgumentAsRequester
                                                                      : EJobTarget::Object)
{
}

}  // namespace Tessaform
