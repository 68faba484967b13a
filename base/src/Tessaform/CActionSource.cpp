#include "Tessaform/CActionSource.h"

#include <bit>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ActionTable/SourceBinding.h"
#include "AssertException.h"
#include "CAnalogInput.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDigitalIoManager.h"
#include "CId.h"
#include "CSupervision.h"
#include "CmdHndlDataTypes.h"
#include "DriveOperational.h"
#include "IAxis.h"
#include "IAxisManager.h"
#include "IFeedbackManager.h"
#include "IPositionFeedback.h"
#include "Log.h"
#include "Safety/CSafeMotionMonitor.h"
#include "Tessaform/ActParameterRecords.h"
#include "Tessaform/CBlock.h"
#include "Tessaform/CModel.h"
#include "Tessaform/IModelHost.h"

namespace Tessaform {

namespace {

const std::uint32_t* g_cycle_tick = nullptr;

template <class T>
struct Tag
{
    using type = T;
};

// Keyword ids of the keywords the sources name by id.
constexpr std::uint16_t ID_CURRENT_OFFSETS_ADJUSTED = 1241;
constexpr std::uint16_t ID_MOTION_TASK_FLAGS = 644;
constexpr std::uint16_t ID_SAFE_SOS_1 = 1455;

// The motion task of "any task" and its parameter value.
constexpr std::uint16_t ANY_TASK = 255;
constexpr std::uint64_t MOTION_STATUS_HOMED = 0x6;
constexpr std::uint64_t MOTION_STATUS_IN_POSITION = 0x8000;
constexpr std::uint64_t MOTION_STATUS_MOVE_COMPLETE = 0x800;
constexpr std::uint64_t SOFTWARE_LIMIT_ACTIVE = 0x3;

// The parameter truncated toward zero; NaN and values beyond the 64-bit
// range give 0 instead of an undefined conversion.
std::int64_t ActionSourceTruncate(double value)
{
    if (!(std::fabs(value) < 9223372036854775808.0)) {
        return 0;
    }
    return static_cast<std::int64_t>(value);
}

std::uint16_t MotionTask(double parameter)
{
    const std::int64_t task = ActionSourceTruncate(parameter);
    return task == -1 ? ANY_TASK : static_cast<std::uint16_t>(task);
}

CCommandList* Commands()
{
    IModelHost* host = CModel::GetHost();
    return host != nullptr ? host->GetCommandList() : nullptr;
}

// The keyword at (id, instance); null when the drive has no keyword under
// the id. An instance outside the keyword's instances is an invariant broken
// by the table side.
CCommand* LookupId(std::uint16_t id, std::uint16_t instance)
{
    CCommandList* list = Commands();
    if (list == nullptr) {
        return nullptr;
    }
    const std::vector<CCommand*> instances = list->GetInstances(id);
    if (instances.empty()) {
        return nullptr;
    }
    VRX_ASSERT_AT(instance >= 1 && instance <= instances.size(), CCommand::ASSERT_PATH,
                  CCommand::INSTANCE_ASSERT_LINE);
    return instances[instance - 1U];
}

// The keyword of a name pattern ("AXIS#.PL.ERR") at an instance; the id is
// the one its first instance is registered under.
CCommand* ActionSourceLookup(const char* pattern, std::uint16_t instance)
{
    CCommandList* list = Commands();
    if (list == nullptr) {
        return nullptr;
    }
    std::string first(pattern);
    const std::size_t hash = first.find('#');
    if (hash != std::string::npos) {
        first[hash] = '1';
    }
    const auto id = list->FindIdByName(first);
    if (!id.HasValue()) {
        return nullptr;
    }
    return LookupId(id.Value(), instance);
}

std::uint16_t RequiredId(std::uint32_t id)
{
    if (id == 0) {
        throw CIdAssertException();
    }
    return static_cast<std::uint16_t>(id);
}

// The axes of the ready-to-operate source: every axis for id 0, else the
// axis with the id (an id beyond the axes throws); none without an axis
// manager.
std::vector<IAxis*> WatchedAxes(std::uint16_t id)
{
    if (id != 0) {
        IAxis* axis = CActionSource::FindAxis(id);
        return axis != nullptr ? std::vector<IAxis*>{axis} : std::vector<IAxis*>{};
    }
    const IModelHost* host = CModel::GetHost();
    IAxisManager* axes = host != nullptr ? host->GetAxes() : nullptr;
    std::vector<IAxis*> all;
    if (axes != nullptr) {
        for (std::uint16_t number = 1; number <= axes->GetAxisCount(); ++number) {
            all.push_back(axes->Axis(CId(number)));
        }
    }
    return all;
}

// The safety kinds' choice among two or three keywords: a selector outside
// 1..count takes the first keyword and logs the invalid choice.
std::size_t ActionSourceSelect(std::int64_t selector, std::size_t count, Log::ELevel level)
{
    if (selector >= 1 && static_cast<std::uint64_t>(selector) <= count) {
        return static_cast<std::size_t>(selector - 1);
    }
    VRX_LOG(CActionSource::LOG_PATH, Log::Thread, level, "%s", CActionSource::TEXT_INVALID_PARAM);
    return 0;
}

std::uint64_t ActionSourceRead(CCommand* command)
{
    std::uint64_t raw = 0;
    if (command != nullptr) {
        (void)command->ReadDirect(raw);
    }
    return raw;
}

// A signed value of the width its data-type code gives: the fast read hands
// narrow values over zero-extended.
std::int64_t ActionSourceSigned(std::uint64_t raw, std::uint8_t code)
{
    switch (code) {
    case DataType::S8:
    case DataType::ArrayS8:
        return static_cast<std::int8_t>(raw);
    case DataType::S16:
    case DataType::ArrayS16:
        return static_cast<std::int16_t>(raw);
    case DataType::S32:
    case DataType::ArrayS32:
        return static_cast<std::int32_t>(raw);
    default:
        return static_cast<std::int64_t>(raw);
    }
}

std::uint64_t ReadElement(CCommand* command, std::uint16_t index)
{
    std::uint64_t raw = 0;
    if (command != nullptr) {
        (void)command->ReadElementDirect(index, raw);
    }
    return raw;
}

}  // namespace

CActionSource::CActionSource(CBlock& block) : CActionTableBlockHandler(block)
{
    if (const auto* record = block.GetParameterRecord<SActSourceParameters>()) {
        SetInputs(record->input, nullptr);
    }
}

void CActionSource::SetCycleTick(const std::uint32_t* tick)
{
    g_cycle_tick = tick;
}

const std::uint32_t* CActionSource::GetCycleTick()
{
    return g_cycle_tick;
}

std::unique_ptr<CActionSource> CActionSource::Create(CBlock& block)
{
    const auto* record = block.GetParameterRecord<SActSourceParameters>();
    if (record == nullptr) {
        return std::make_unique<CActionSourceNone>(block);
    }
    using R = CActionSourceKeyword::EReadAs;
    const std::uint32_t id = record->id;
    const std::int64_t parameter = ActionSourceTruncate(record->parameter);
    auto keyword = [&](auto tag, const char* pattern, R read_as, std::uint64_t mask = 0) {
        using THandler = typename decltype(tag)::type;
        CCommand* command = ActionSourceLookup(pattern, RequiredId(id));
        return std::unique_ptr<CActionSource>(std::make_unique<THandler>(block, command, read_as, mask));
    };
    // A safety kind whose parameter (or id) picks one of its keywords.
    auto safety = [&](auto tag, std::int64_t selector, std::uint16_t instance, std::initializer_list<const char*> names,
                      Log::ELevel level = Log::Error) {
        using THandler = typename decltype(tag)::type;
        const std::size_t which = ActionSourceSelect(selector, names.size(), level);
        CCommand* command = ActionSourceLookup(names.begin()[which], instance);
        return std::unique_ptr<CActionSource>(std::make_unique<THandler>(block, command, R::Byte));
    };
    auto running = [&] {
        const std::uint16_t instance = RequiredId(id);
        return CMotionTaskRunning(MotionTask(record->parameter), ActionSourceLookup("AXIS#.MT.RUNNINGTASK", instance),
                                  ActionSourceLookup("AXIS#.MT.RUNNING", instance));
    };
    switch (record->kind) {
    case 0:
        return std::make_unique<CActionSourceNone>(block);
    case 1:
        return std::make_unique<CActionSourceMainsReady>(block, LookupId(CBusVoltage::ID_VBUS_IN_RANGE, 1),
                                                         LookupId(ID_CURRENT_OFFSETS_ADJUSTED, 1));
    case 2:
        return keyword(Tag<CActionSourceDIN>{}, "DIN#.STATE", R::Integer);
    case 3:
        return keyword(Tag<CActionSourceDio>{}, "DIO#.STATE", R::Integer);
    case 4:
        return keyword(Tag<CActionSourceVL_FB>{}, "AXIS#.VL.FB", R::Int32);
    case 5:
        return std::make_unique<CActionSourceAxisFault>(block, FindAxis(RequiredId(id)));
    case 6:
        return keyword(Tag<CActionSourceHomingComplete>{}, "AXIS#.MOTIONSTAT", R::AllOfBits, MOTION_STATUS_HOMED);
    case 7: {
        const std::uint16_t instance = RequiredId(id);
        return std::make_unique<CActionSourceMotionTaskInPosition>(block, MotionTask(record->parameter),
                                                                   ActionSourceLookup("AXIS#.MOTIONSTAT", instance),
                                                                   LookupId(ID_MOTION_TASK_FLAGS, instance));
    }
    case 8:
        return keyword(Tag<CActionSourceControlledStopActive>{}, "AXIS#.CS.STATE", R::Byte);
    case 9:
        return keyword(Tag<CActionSourceSoftwareLimit>{}, "AXIS#.SWLS.STATE", R::AnyOfBits, SOFTWARE_LIMIT_ACTIVE);
    case 10:
        return std::make_unique<CActionSourceMtNotRunning>(block, running());
    case 11:
        return keyword(Tag<CActionSourcePL_ERR>{}, "AXIS#.PL.ERR", R::AbsoluteInteger);
    case 12:
        return keyword(Tag<CActionSourceAxisEnabled>{}, "AXIS#.ACTIVE", R::ByteIsOne);
    case 13: {
        const IModelHost* host = CModel::GetHost();
        const CAnalogInput* input = nullptr;
        if (host != nullptr && id <= 0xFF) {
            input = host->FindLinkedAnalogInput(static_cast<std::uint8_t>(id));
        }
        return std::make_unique<CActionSourceAIN>(block, input);
    }
    case 14:
        return keyword(Tag<CActionSourceIL_CMD>{}, "AXIS#.IL.CMD", R::Integer16Range);
    case 15:
        return keyword(Tag<CActionSourceVL_ERR>{}, "AXIS#.VL.ERR", R::Int32);
    case 16: {
        CCommand* command = ActionSourceLookup("AXIS#.VL.CMD", RequiredId(id));
        VRX_ASSERT_AT(command == nullptr || command->IsAvailable(), LOG_PATH, VL_CMD_ASSERT_LINE);
        return std::make_unique<CActionSourceVL_CMD>(block, command, R::Int32);
    }
    case 17:
        return keyword(Tag<CActionSourcePL_FB>{}, "AXIS#.PL.FB", R::Integer);
    case 18:
        return std::make_unique<CActionSourceAxisDisableImmediately>(block, FindAxis(RequiredId(id)));
    case 19:
        return keyword(Tag<CActionSourceBrakeState>{}, "BRAKE#.STATE", R::Byte);
    case 20:
        return std::make_unique<CActionSourceReadyToOperate>(block, WatchedAxes(static_cast<std::uint16_t>(id)));
    case 21: {
        const IModelHost* host = CModel::GetHost();
        CDigitalIoManager* digital_io = host != nullptr ? host->GetDigitalIoManager() : nullptr;
        return std::make_unique<CActionSourceCompareDigitalInputs>(
            block, digital_io != nullptr ? digital_io->GetRearrangers().inputs.GetWordAddress() : nullptr,
            static_cast<std::uint32_t>(parameter));
    }
    case 22: {
        const std::uint16_t feedback_id = RequiredId(id);
        const IModelHost* host = CModel::GetHost();
        const IFeedbackManager* feedbacks = host != nullptr ? host->GetFeedbacks() : nullptr;
        return std::make_unique<CActionSourceFeedbackFault>(
            block, feedbacks != nullptr ? feedbacks->FindFeedback(feedback_id) : nullptr);
    }
    case 23:
        return keyword(Tag<CActionSourceUserVariable>{}, "USER.INT#", R::Int16);
    case 24: {
        // A row beyond the 32 bits of the running word matches no bit.
        const std::uint16_t row = RequiredId(id);
        const std::uint64_t mask = row <= 32 ? (std::uint64_t{1} << (row - 1U)) : 0;
        return std::make_unique<CActionSourceActionRowRunning>(block, ActionSourceLookup("ACTION.RUNNING", 1), R::AnyOfBits,
                                                               mask);
    }
    case 25:
        return keyword(Tag<CActionSourceCurrentFeedback>{}, "AXIS#.IL.FB", R::Int32);
    case 26:
        return std::make_unique<CActionSourceRecordableParameter>(block, record->binding);
    case 27:
        return std::make_unique<CActionSourceDriveInitialized>(block);
    case 28: {
        const std::uint16_t instance = RequiredId(id);
        return std::make_unique<CActionSourceMoveComplete>(block, running(), ActionSourceLookup("AXIS#.MOTIONSTAT", instance));
    }
    case 100:
        return std::make_unique<CActionSourceEventActiveBits>(block, ActionSourceLookup("SEQ1.ACTIVEEVENTS", 1), R::MaskedUnsigned,
                                                              static_cast<std::uint32_t>(parameter));
    case 101:
        return std::make_unique<CActionSourceSequencerState>(block, ActionSourceLookup("SEQ1.STATE", 1), R::Byte);
    case 102:
        return std::make_unique<CActionSourceTimer>(block);
    case 200:
        return safety(Tag<CActionSourceSIN>{}, id, 1, {"SIN1.STATE", "SIN2.STATE", "SIN3.STATE", "SIN4.STATE"});
    case 201:
        return safety(Tag<CActionSourceSINDUAL>{}, id, 1, {"SINDUAL1.STATE", "SINDUAL2.STATE"});
    case 202:
        return safety(Tag<CActionSourceSOUT>{}, id, 1, {"SOUT1.STATE", "SOUT2.STATE", "SOUT3.STATE", "SOUT4.STATE"});
    case 203:
        return safety(Tag<CActionSourceSOUTDUAL>{}, id, 1, {"SOUTDUAL1.STATE", "SOUTDUAL2.STATE"});
    case 204:
        return keyword(Tag<CActionSourceSTO>{}, "AXIS#.SAFE.STO.ACTIVE", R::Byte);
    case 205: {
        // "AXIS#.SAFE.SS1_1.ACTIVE" to "AXIS#.SAFE.SS1_3.ACTIVE" by id: a
        // card without safe stops registers the ids without names.
        const std::uint16_t instance = RequiredId(id);
        const std::size_t which = ActionSourceSelect(parameter, 3, Log::Error);
        const auto ss1 = static_cast<std::uint16_t>(Safety::CSafeMotionMonitor::ID_SS1_1_ACTIVE + which);
        return std::make_unique<CActionSourceSS1>(block, LookupId(ss1, instance), R::Byte);
    }
    case 206:
        return safety(Tag<CActionSourceSS2>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SS2_1.ACTIVE", "AXIS#.SAFE.SS2_2.ACTIVE"});
    case 207: {
        const std::uint16_t instance = RequiredId(id);
        const std::size_t which = ActionSourceSelect(parameter, 2, Log::Warning);
        CCommand* command =
            which == 0 ? LookupId(ID_SAFE_SOS_1, instance) : ActionSourceLookup("AXIS#.SAFE.SOS_2.ACTIVE", instance);
        return std::make_unique<CActionSourceSOS>(block, command, R::Byte);
    }
    case 208:
        return std::make_unique<CActionSourceSBC>(block, ActionSourceLookup("AXIS#.SAFE.SBC.ACTIVE", 1), R::Byte);
    case 209:
        return safety(Tag<CActionSourceSLS>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SLS_1.ACTIVE", "AXIS#.SAFE.SLS_2.ACTIVE", "AXIS#.SAFE.SLS_3.ACTIVE"});
    case 210:
        return safety(Tag<CActionSourceSSM>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SSM_1.INRANGE", "AXIS#.SAFE.SSM_2.INRANGE"});
    case 211:
        return safety(Tag<CActionSourceSSR>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SSR_1.ACTIVE", "AXIS#.SAFE.SSR_2.ACTIVE", "AXIS#.SAFE.SSR_3.ACTIVE"});
    case 212:
        return std::make_unique<CActionSourceSDIn>(block, ActionSourceLookup("AXIS#.SAFE.SDIN.MOTIONACTIVE", 1), R::Byte);
    case 213:
        return std::make_unique<CActionSourceSDIp>(block, ActionSourceLookup("AXIS#.SAFE.SDIP.MOTIONACTIVE", 1), R::Byte);
    case 214:
        return std::make_unique<CActionSourceSLA>(block, ActionSourceLookup("AXIS#.SAFE.SLA.ACTIVE", 1), R::Byte);
    case 215:
        return safety(Tag<CActionSourceSAR>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SAR_1.ACTIVE", "AXIS#.SAFE.SAR_2.ACTIVE", "AXIS#.SAFE.SAR_3.ACTIVE"});
    case 216:
        return safety(Tag<CActionSourceSLI>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SLI_1.ACTIVE", "AXIS#.SAFE.SLI_2.ACTIVE", "AXIS#.SAFE.SLI_3.ACTIVE"});
    case 217:
        return safety(Tag<CActionSourceSLP>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SLP_1.ACTIVE", "AXIS#.SAFE.SLP_2.ACTIVE", "AXIS#.SAFE.SLP_3.ACTIVE"});
    case 218:
        return safety(Tag<CActionSourceSCA>{}, parameter, RequiredId(id),
                      {"AXIS#.SAFE.SCA_1.INRANGE", "AXIS#.SAFE.SCA_2.INRANGE", "AXIS#.SAFE.SCA_3.INRANGE"});
    default:
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s", TEXT_TYPE_UNRECOGNIZED);
        return std::make_unique<CActionSourceNone>(block);
    }
}

// ---- keyword sources ----

CActionSourceKeyword::CActionSourceKeyword(CBlock& block, CCommand* command, EReadAs read_as, std::uint64_t mask)
    : CActionSource(block), m_command(command), m_read_as(read_as), m_mask(mask)
{
}

double CActionSourceKeyword::Convert(std::uint64_t raw, EReadAs read_as, std::uint64_t mask)
{
    const auto value = static_cast<std::int64_t>(raw);
    switch (read_as) {
    case EReadAs::Integer:
        return static_cast<double>(value);
    case EReadAs::Byte:
        return static_cast<double>(static_cast<std::uint8_t>(raw));
    case EReadAs::Int32:
        return static_cast<double>(static_cast<std::int32_t>(raw));
    case EReadAs::Int16:
        return static_cast<double>(static_cast<std::int16_t>(raw));
    case EReadAs::Unsigned32:
        return static_cast<double>(static_cast<std::uint32_t>(raw));
    case EReadAs::AnyOfBits:
        return (raw & mask) != 0 ? 1.0 : 0.0;
    case EReadAs::AllOfBits:
        return (raw & mask) == mask ? 1.0 : 0.0;
    case EReadAs::MaskedUnsigned:
        return static_cast<double>(raw & mask);
    case EReadAs::AbsoluteInteger:
        // The magnitude of the most negative value is exactly representable.
        return std::fabs(static_cast<double>(value));
    case EReadAs::Integer16Range:
        return value >= -32768 && value <= 32767 ? static_cast<double>(value) : 0.0;
    case EReadAs::ByteIsOne:
        return static_cast<std::uint8_t>(raw) == 1 ? 1.0 : 0.0;
    }
    return 0.0;
}

void CActionSourceKeyword::Execute()
{
    Write(m_command != nullptr ? Convert(ActionSourceRead(m_command), m_read_as, m_mask) : 0.0);
}

// ---- other sources ----

CActionSourceAxisFault::CActionSourceAxisFault(CBlock& block, IAxis* axis) : CActionSource(block), m_axis(axis) {}

void CActionSourceAxisFault::Execute()
{
    Write(m_axis != nullptr && m_axis->AnyFaultActive() ? 1.0 : 0.0);
}

CActionSourceAxisDisableImmediately::CActionSourceAxisDisableImmediately(CBlock& block, const IAxis* axis)
    : CActionSource(block), m_axis(axis)
{
}

void CActionSourceAxisDisableImmediately::Execute()
{
    Write(m_axis != nullptr && m_axis->IsDisableImmediatelyRequested() ? 1.0 : 0.0);
}

CActionSourceReadyToOperate::CActionSourceReadyToOperate(CBlock& block, std::vector<IAxis*> axes)
    : CActionSource(block), m_axes(std::move(axes))
{
}

void CActionSourceReadyToOperate::Execute()
{
    bool ready = !m_axes.empty();
    bool faulted = false;
    for (IAxis* axis : m_axes) {
        ready = ready && axis->IsReadyToOperate();
        faulted = faulted || axis->AnyFaultActive();
    }
    Write(ready && !faulted ? 1.0 : 0.0);
}

CActionSourceCompareDigitalInputs::CActionSourceCompareDigitalInputs(CBlock& block, const std::uint32_t* states,
                                                                     std::uint32_t mask)
    : CActionSource(block), m_states(states), m_mask(mask)
{
}

void CActionSourceCompareDigitalInputs::Execute()
{
    Write(m_states != nullptr ? static_cast<double>(*m_states & m_mask) : 0.0);
}

CActionSourceFeedbackFault::CActionSourceFeedbackFault(CBlock& block, const IPositionFeedback* feedback)
    : CActionSource(block), m_feedback(feedback)
{
}

void CActionSourceFeedbackFault::Execute()
{
    Write(m_feedback != nullptr && m_feedback->GetFaultBits() != 0 ? 1.0 : 0.0);
}

CActionSourceAIN::CActionSourceAIN(CBlock& block, const CAnalogInput* input) : CActionSource(block), m_input(input)
{
}

void CActionSourceAIN::Execute()
{
    Write(m_input != nullptr ? static_cast<double>(m_input->ApplyDeadband()) : 0.0);
}

CActionSourceMainsReady::CActionSourceMainsReady(CBlock& block, CCommand* window, CCommand* offsets)
    : CActionSource(block), m_window(window), m_offsets(offsets)
{
}

void CActionSourceMainsReady::Execute()
{
    // The offset state answers through its typed read, not through a getter.
    const bool adjusted = m_offsets != nullptr && m_offsets->GetInt64() != 0;
    Write(ActionSourceRead(m_window) != 0 && adjusted ? 1.0 : 0.0);
}

CActionSourceMotionTaskInPosition::CActionSourceMotionTaskInPosition(CBlock& block, std::uint16_t task,
                                                                     CCommand* status, CCommand* flags)
    : CActionSource(block), m_task(task), m_status(status), m_flags(flags)
{
}

void CActionSourceMotionTaskInPosition::Execute()
{
    if (m_task == ANY_TASK) {
        Write((ActionSourceRead(m_status) & MOTION_STATUS_IN_POSITION) != 0 ? 1.0 : 0.0);
    } else {
        Write(static_cast<double>(static_cast<std::uint8_t>(ReadElement(m_flags, m_task))));
    }
}

CMotionTaskRunning::CMotionTaskRunning(std::uint16_t task, CCommand* running_task, CCommand* running)
    : m_task(task), m_running_task(running_task), m_running(running)
{
}

bool CMotionTaskRunning::IsRunning() const
{
    if (m_task == ANY_TASK) {
        // Without the keyword no task is seen running.
        return m_running_task != nullptr && static_cast<std::uint8_t>(ActionSourceRead(m_running_task)) != ANY_TASK;
    }
    return static_cast<std::uint8_t>(ReadElement(m_running, m_task)) == 1;
}

CActionSourceMtNotRunning::CActionSourceMtNotRunning(CBlock& block, const CMotionTaskRunning& running)
    : CActionSource(block), m_running(running)
{
}

void CActionSourceMtNotRunning::Execute()
{
    const bool running = m_running.IsRunning();
    if (m_latch || running) {
        m_latch = true;
        Write(running ? 0.0 : 1.0);
    } else {
        Write(0.0);
    }
}

CActionSourceMoveComplete::CActionSourceMoveComplete(CBlock& block, const CMotionTaskRunning& running,
                                                     CCommand* status)
    : CActionSource(block), m_running(running), m_status(status)
{
    Write(0.0);
}

void CActionSourceMoveComplete::Execute()
{
    const bool running = m_running.IsRunning();
    m_latch = m_latch || running;
    if (Output() != 1.0) {
        const bool complete = (ActionSourceRead(m_status) & MOTION_STATUS_MOVE_COMPLETE) != 0;
        Write(m_latch && !running && complete ? 1.0 : 0.0);
    } else {
        Write(running ? 0.0 : 1.0);
    }
}

CActionSourceRecordableParameter::CActionSourceRecordableParameter(CBlock& block,
                                                                   const ActionTable::SourceBinding* binding)
    : CActionSource(block)
{
    if (binding != nullptr) {
        m_command = binding->command;
        m_has_index = binding->has_index != 0;
        m_index = binding->index;
    }
    if (m_command != nullptr) {
        // Integers travel zero- or sign-extended, float and double as the
        // bits of a double.
        switch (m_command->GetDataType()) {
        case DataType::Float:
        case DataType::Double:
        case DataType::ArrayDouble:
            m_representation = ERepresentation::Double;
            break;
        case DataType::U8:
        case DataType::U16:
        case DataType::U32:
        case DataType::U64:
        case DataType::ArrayU8:
        case DataType::ArrayU16:
        case DataType::ArrayU32:
        case DataType::ArrayU64:
            m_representation = ERepresentation::Unsigned;
            break;
        default:
            m_representation = ERepresentation::Signed;
            break;
        }
    }
}

void CActionSourceRecordableParameter::Execute()
{
    if (m_command == nullptr) {
        Write(0.0);
        return;
    }
    // The keyword's fast read first: keywords such as the position command
    // offer their value only at their fast-access address.
    std::uint64_t raw = 0;
    if (!m_command->ReadFastAccessValue(raw)) {
        raw = m_has_index ? ReadElement(m_command, m_index) : ActionSourceRead(m_command);
    }
    switch (m_representation) {
    case ERepresentation::Double:
        Write(std::bit_cast<double>(raw));
        break;
    case ERepresentation::Unsigned:
        Write(static_cast<double>(raw));
        break;
    case ERepresentation::Signed:
        Write(static_cast<double>(ActionSourceSigned(raw, m_command->GetDataType())));
        break;
    }
}

void CActionSourceDriveInitialized::Execute()
{
    Write(IsDriveOperational() ? 1.0 : 0.0);
}

void CActionSourceTimer::Execute()
{
    const std::uint32_t tick = g_cycle_tick != nullptr ? *g_cycle_tick : 0;
    if (m_count != 0 && tick == m_last_tick + 1U) {
        ++m_count;
    } else {
        m_count = 1;
    }
    m_last_tick = tick;
    Write(static_cast<double>(m_count / 4U));
}

}  // namespace Tessaform
