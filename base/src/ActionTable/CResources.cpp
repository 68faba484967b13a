#include "ActionTable/CResources.h"

#include <algorithm>

#include "CAnalogIoManager.h"
#include "CDigitalIoManager.h"
#include "CHwInterface.h"
#include "IAxis.h"
#include "IAxisManager.h"
#include "IFeedbackManager.h"
#include "IPositionFeedback.h"
#include "Log.h"
#include "Safety/CSafetySystem.h"

namespace ActionTable {

namespace {

constexpr EStatus STATUS_UNKNOWN_OUTPUT = CmdStatus::InvalidData;

std::shared_ptr<CResources::IdList> Ids(std::vector<unsigned char> ids)
{
    return std::make_shared<CResources::IdList>(std::move(ids));
}

std::shared_ptr<CResources::IdList> Sequence(unsigned char first, unsigned char last)
{
    std::vector<unsigned char> ids;
    for (unsigned value = first; value <= last; ++value) {
        ids.push_back(static_cast<unsigned char>(value));
    }
    return Ids(std::move(ids));
}

std::shared_ptr<CResources::IdList> Numbers(const CDigitalIoManager::NumberList& list)
{
    return Ids(list != nullptr ? std::vector<unsigned char>(list->begin(), list->end()) : std::vector<unsigned char>{});
}

std::shared_ptr<CResources::IdList> Numbers(const std::shared_ptr<CCommandLimitsRange<std::uint8_t>>& list)
{
    std::vector<unsigned char> ids;
    if (list != nullptr) {
        for (std::uint64_t value : list->GetValues()) {
            ids.push_back(static_cast<unsigned char>(value));
        }
    }
    return Ids(std::move(ids));
}

template <typename T>
std::shared_ptr<CCommandLimitsRange<T>> Sorted(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return std::make_shared<CCommandLimitsRange<T>>(std::move(values));
}

}  // namespace

CResources::CResources(const SResourceReferences& references)
    : m_references(references),
      m_safety_instances_two(std::make_shared<Range>(1.0, 2.0)),
      m_safety_instances_three(std::make_shared<Range>(1.0, 3.0))
{
    std::vector<unsigned char> axes;
    std::vector<unsigned char> axes_with_none{0};
    const unsigned axis_count = references.axes != nullptr ? references.axes->GetAxisCount() : 0;
    for (unsigned id = 1; id <= axis_count; ++id) {
        axes.push_back(static_cast<unsigned char>(id));
        axes_with_none.push_back(static_cast<unsigned char>(id));
    }
    m_axis_ids = Ids(std::move(axes));
    m_axis_ids_with_none = Ids(std::move(axes_with_none));
    m_feedback_ids = Ids(references.feedbacks != nullptr ? references.feedbacks->GetFeedbackIds(false)
                                                         : std::vector<unsigned char>{});
    m_row_ids = Sequence(1, 32);
    m_safe_io_ids = Sequence(1, 4);
    m_safe_dual_io_ids = Sequence(1, 2);
    m_user_variable_ids = Sequence(1, 10);
    if (references.digital_io != nullptr) {
        m_digital_input_ids = Numbers(references.digital_io->GetInputNumbers());
        m_digital_output_ids = Numbers(references.digital_io->GetOutputNumbers());
        m_dio_ids = Numbers(references.digital_io->GetDioNumbers());
    } else {
        m_digital_input_ids = Ids({});
        m_digital_output_ids = Ids({});
        m_dio_ids = Ids({});
    }
    if (references.analog_io != nullptr) {
        m_analog_input_ids = Numbers(references.analog_io->GetInputNumbers());
        m_analog_output_ids = Numbers(references.analog_io->GetOutputNumbers());
    } else {
        m_analog_input_ids = Ids({});
        m_analog_output_ids = Ids({});
    }
}

CResources::~CResources() = default;

CUnits* CResources::GetAxisUnits(CId axis) { return m_references.axes->Axis(axis)->GetUnits(); }

CAxisLimits* CResources::GetAxisVelocityLimits(CId axis)
{
    return &m_references.axes->Axis(axis)->GetAxisLimits();
}

std::uint8_t CResources::GetAxisBrakeControl(CId axis)
{
    return m_references.axes->Axis(axis)->GetBrakeUserCommand();
}

bool CResources::HasDigitalInputs() { return !m_digital_input_ids->GetValues().empty(); }
bool CResources::HasDigitalOutputs() { return !m_digital_output_ids->GetValues().empty(); }
bool CResources::HasDios() { return !m_dio_ids->GetValues().empty(); }
bool CResources::HasAnalogInputs() { return !m_analog_input_ids->GetValues().empty(); }
bool CResources::HasAnalogOutputs() { return !m_analog_output_ids->GetValues().empty(); }

std::uint8_t CResources::GetDefaultOutputId()
{
    if (m_references.hw != nullptr && m_references.hw->GetVariantByte() == 2) {
        return 9;
    }
    return m_references.digital_io != nullptr ? m_references.digital_io->GetDefaultFaultOutput() : 0;
}

CDigitalIo* CResources::FindDigitalOutput(CId dout) const
{
    return m_references.digital_io != nullptr ? m_references.digital_io->FindOutput(dout.Get()) : nullptr;
}

CDigitalIo* CResources::FindDio(CId dio) const
{
    CDigitalIo* found = m_references.digital_io != nullptr ? m_references.digital_io->FindDio(dio.Get()) : nullptr;
    if (found == nullptr) {
        VRX_LOG_AT(418, CDigitalIoManager::SOURCE_PATH, Log::Thread, Log::Error, TEXT_NO_DIO, static_cast<int>(dio.Get()));
    }
    return found;
}

bool CResources::GetAnalogOutputSource(CId aout, std::uint8_t& source) const
{
    if (m_references.analog_io == nullptr) {
        return false;
    }
    for (const auto& output : m_references.analog_io->GetOutputs()) {
        if (output->GetNumber() == aout.Get()) {
            source = output->GetSource();
            return true;
        }
    }
    return false;
}

bool CResources::IsDioInGpioMode(CId dio)
{
    const CDigitalIo* found = FindDio(dio);
    return found != nullptr && found->IsConnectorInGpioMode();
}

bool CResources::IsDioOutput(CId dio)
{
    const CDigitalIo* found = FindDio(dio);
    return found != nullptr && found->GetDirection() == 1;
}

bool CResources::IsDioInput(CId dio)
{
    const CDigitalIo* found = FindDio(dio);
    return found != nullptr && found->GetDirection() == 0;
}

bool CResources::IsSafeInputConfigured(std::uint8_t index, bool dual)
{
    Safety::CSafetySystem* safety = m_references.safety;
    if (safety == nullptr) {
        return false;
    }
    if (dual) {
        return safety->IsSinDualEnabled(index);
    }
    if (index == 1 || index == 2) {
        return !safety->IsSinDualEnabled(1);
    }
    if (index == 3 || index == 4) {
        return !safety->IsSinDualEnabled(2);
    }
    return false;
}

bool CResources::IsSafeOutputConfigured(std::uint8_t index, bool dual)
{
    Safety::CSafetySystem* safety = m_references.safety;
    if (safety == nullptr) {
        return false;
    }
    if (dual) {
        return safety->IsSoutDualEnabled(index);
    }
    if (index == 1 || index == 2) {
        return !safety->IsSoutDualEnabled(1);
    }
    if (index == 3 || index == 4) {
        return !safety->IsSoutDualEnabled(2);
    }
    return false;
}

bool CResources::HasSafeMotionMonitor()
{
    return m_references.safety != nullptr &&
           m_references.safety->GetCardType() == Safety::CSafetySystem::CARD_SAFE_MOTION_MONITOR;
}

bool CResources::HasPassThroughPlus()
{
    return m_references.safety != nullptr &&
           m_references.safety->GetCardType() == Safety::CSafetySystem::CARD_PASS_THROUGH_PLUS;
}

bool CResources::HasPassThrough()
{
    return m_references.safety != nullptr &&
           m_references.safety->GetCardType() == Safety::CSafetySystem::CARD_PASS_THROUGH;
}

bool CResources::IsGantryActive() { return m_references.axes != nullptr && m_references.axes->IsGantryActive(); }

bool CResources::IsFeedbackInFeedbackMode(CId feedback)
{
    const IPositionFeedback* found =
        m_references.feedbacks != nullptr ? m_references.feedbacks->FindFeedback(feedback.Get()) : nullptr;
    return found != nullptr && found->IsConnectorActive();
}

std::string CResources::GetFeedbackModeKeyword(CId feedback) const
{
    const IPositionFeedback* found =
        m_references.feedbacks != nullptr ? m_references.feedbacks->FindFeedback(feedback.Get()) : nullptr;
    return found != nullptr ? found->GetConnectorModeKeyword() : std::string();
}

std::uint8_t CResources::GetSafetyFirmwareGeneration()
{
    return m_references.safety != nullptr ? m_references.safety->GetFirmwareGeneration() : 0;
}

std::uint64_t CResources::GetAttributes(std::uint16_t id) const
{
    const auto it = m_attributes.find(id);
    if (it == m_attributes.end()) {
        VRX_LOG_AT(456, SOURCE_PATH, Log::Thread, Log::Error, TEXT_NO_ATTRIBUTE, static_cast<int>(id));
        return 0;
    }
    return it->second;
}

std::string CResources::GetDioModeKeyword(CId dio) const
{
    const CDigitalIo* found = FindDio(dio);
    std::string keyword = "X";
    if (found != nullptr) {
        keyword += found->GetConnectorName();
    }
    return keyword + ".MODE";
}

bool CResources::OwnsDigitalOutput(CId dout, std::uint8_t value)
{
    const CDigitalIo* output = FindDigitalOutput(dout);
    return output != nullptr && output->GetSource() == value;
}

bool CResources::OwnsDio(CId dio, std::uint8_t value)
{
    const CDigitalIo* channel = FindDio(dio);
    return channel != nullptr && channel->GetSource() == value;
}

bool CResources::OwnsAnalogOutput(CId aout, std::uint8_t value)
{
    std::uint8_t source = 0;
    return GetAnalogOutputSource(aout, source) && source == value;
}

EStatus CResources::ClaimDigitalOutputFor(CId dout, std::uint8_t value)
{
    CDigitalIo* output = FindDigitalOutput(dout);
    return output != nullptr ? output->SetOutputSource(value) : STATUS_UNKNOWN_OUTPUT;
}

bool CResources::HasAxes() const { return !m_axis_ids->GetValues().empty(); }

CConfigConflictReasons CResources::OutputConflict(const char* pattern, CId id, bool owned)
{
    std::string name(pattern);
    name.replace(name.find('#'), 1, std::to_string(id.Get()));
    return {CConfigConflictReason{name, owned ? CONFLICT_NONE : CONFLICT_NOT_ACTION_TABLE, -1}};
}

void CResources::BuildSourceGroups(bool sequencer)
{
    const bool axes = HasAxes();
    const bool ain = HasAnalogInputs();
    std::vector<SourceType> analog{SOURCE_NONE, SOURCE_USER_VARIABLE};
    if (axes) {
        analog.insert(analog.end(), {SOURCE_VELOCITY_FEEDBACK, SOURCE_POSITION_ERROR, SOURCE_CURRENT_COMMAND,
                                     SOURCE_VELOCITY_ERROR, SOURCE_VELOCITY_COMMAND, SOURCE_POSITION_FEEDBACK,
                                     SOURCE_CURRENT_FEEDBACK});
    }
    if (ain) {
        analog.push_back(SOURCE_ANALOG_INPUT);
    }
    const std::vector<SourceType> analog_no_parameter = analog;
    analog.push_back(SOURCE_RECORDABLE_PARAMETER);

    std::vector<SourceType> analog_input{SOURCE_NONE};
    if (ain) {
        analog_input.push_back(SOURCE_ANALOG_INPUT);
    }

    std::vector<SourceType> digital{SOURCE_NONE,          SOURCE_MAINS_READY,        SOURCE_DIGITAL_INPUT,
                                    SOURCE_READY_TO_OPERATE, SOURCE_COMPARE_DIGITAL_INPUTS, SOURCE_ACTION_ROW_RUNNING,
                                    SOURCE_DRIVE_INITIALIZED};
    if (HasDios()) {
        digital.push_back(SOURCE_DIGITAL_DIO);
    }
    if (axes) {
        digital.insert(digital.end(),
                       {SOURCE_AXIS_FAULTED, SOURCE_FEEDBACK_FAULT, SOURCE_HOME_COMPLETE, SOURCE_MT_IN_POSITION,
                        SOURCE_CONTROLLED_STOP_ACTIVE, SOURCE_SOFTWARE_LIMIT, SOURCE_MT_NOT_RUNNING,
                        SOURCE_MOVE_COMPLETE, SOURCE_AXIS_ENABLED, SOURCE_AXIS_DISABLE_IMMEDIATE, SOURCE_BRAKE_STATE,
                        SOURCE_STO_ACTIVE});
    }
    if (HasSafeMotionMonitor()) {
        digital.insert(digital.end(), {SOURCE_SAFE_INPUT, SOURCE_SAFE_DUAL_INPUT, SOURCE_SAFE_OUTPUT,
                                       SOURCE_SAFE_DUAL_OUTPUT, SOURCE_SBC_ACTIVE, SOURCE_SS1_ACTIVE});
    }
    if (HasPassThroughPlus()) {
        digital.insert(digital.end(), {SOURCE_SAFE_INPUT, SOURCE_SAFE_DUAL_INPUT});
    }
    if (m_references.safety != nullptr && m_references.safety->GetSafetyOption() == 3) {
        digital.insert(digital.end(), {SOURCE_SS2_ACTIVE, SOURCE_SOS_ACTIVE});
        for (unsigned kind = SOURCE_SLS_ACTIVE; kind <= SOURCE_SCA_IN_RANGE; ++kind) {
            digital.push_back(static_cast<SourceType>(kind));
        }
    }
    if (sequencer) {
        digital.push_back(SOURCE_EVENT_ACTIVE_BITS);
        analog.insert(analog.end(), {SOURCE_SEQUENCER_STATE, SOURCE_TIMER});
    }

    std::vector<SourceType> all = analog;
    all.insert(all.end(), digital.begin(), digital.end());
    all.insert(all.end(), analog_input.begin(), analog_input.end());
    m_source_kinds = Sorted(std::move(all));
    m_analog_source_kinds = Sorted(std::move(analog));
    m_analog_input_source_kinds = Sorted(std::move(analog_input));
    m_analog_source_kinds_no_parameter = Sorted(analog_no_parameter);
}

void CResources::BuildTaskKinds(const std::vector<TaskType>& own)
{
    std::vector<TaskType> kinds{TASK_NONE,    TASK_DOUT_FROM_SOURCE, TASK_SET_DOUT,   TASK_CLEAR_DOUT,
                                TASK_CLEAR_FAULTS, TASK_DIO_FROM_SOURCE, TASK_SET_DIO, TASK_CLEAR_DIO,
                                TASK_USER_VARIABLE_BITS};
    if (HasAxes()) {
        kinds.insert(kinds.end(),
                     {TASK_MOTION_TASK, TASK_HOME, TASK_STOP, TASK_START_JOG, TASK_STOP_DISABLE_REENABLE,
                      TASK_STOP_DISABLE, TASK_STOP_STAY_ENABLED, TASK_ENABLE_AXIS, TASK_DISABLE_AXIS,
                      TASK_ACTIVATE_GEARING, TASK_ADD_GEARING_POSITION, TASK_MT_FEEDRATE, TASK_FAULT_AXIS,
                      TASK_BRAKE_RELEASE, TASK_CMD_SOURCE_OP_MODE, TASK_CLEAR_FAULTS_KEEP_ENABLE, TASK_MT_SELECT_BIT,
                      TASK_MT_START_SELECTED});
    }
    if (HasAnalogOutputs()) {
        kinds.push_back(TASK_ANALOG_OUTPUT);
    }
    if (HasSafeMotionMonitor()) {
        kinds.push_back(TASK_SAFE_BRAKE_TEST);
    }
    kinds.insert(kinds.end(), own.begin(), own.end());
    m_task_kinds = Sorted(std::move(kinds));
}

void CResources::BuildConditionGroups(bool sequencer)
{
    std::vector<ConditionType> level{CONDITION_INVERTS, CONDITION_FOLLOWS};
    std::vector<ConditionType> edge{CONDITION_RISING_EDGE, CONDITION_RISING_EDGE_FIRST_HIGH, CONDITION_FALLING_EDGE,
                                    CONDITION_FALLING_EDGE_FIRST_LOW};
    std::vector<ConditionType> pair;
    std::vector<ConditionType> single;
    std::vector<ConditionType> level_equal;
    std::vector<ConditionType> edge_equal;
    if (sequencer) {
        for (unsigned type : {102U, 103U, 106U, 107U}) {
            level.push_back(static_cast<ConditionType>(type));
        }
        for (unsigned type : {100U, 101U, 104U, 105U}) {
            edge.push_back(static_cast<ConditionType>(type));
        }
        pair = {static_cast<ConditionType>(109), static_cast<ConditionType>(110)};
        single = {CONDITION_STATE_MATCH};
    } else {
        level_equal = {CONDITION_LESS_THAN, CONDITION_GREATER_THAN, CONDITION_IS_EQUAL};
        edge_equal = {CONDITION_RISES_ABOVE, CONDITION_FALLS_BELOW, CONDITION_BECOMES_EQUAL};
    }
    const std::vector<ConditionType> analog_edge{CONDITION_RISES_ABOVE, CONDITION_FALLS_BELOW};
    const std::vector<ConditionType> analog_level{CONDITION_LESS_THAN, CONDITION_GREATER_THAN};
    const std::vector<ConditionType> none{CONDITION_ALWAYS_TRUE};
    const std::vector<ConditionType> first_high{CONDITION_RISING_EDGE_FIRST_HIGH};

    std::vector<ConditionType> all;
    const std::vector<ConditionType>* groups[] = {&level, &edge,   &analog_edge, &analog_level, &none,
                                                  &first_high, &pair, &single, &level_equal, &edge_equal};
    for (const std::vector<ConditionType>* group : groups) {
        all.insert(all.end(), group->begin(), group->end());
    }
    m_digital_level_condition_kinds = Sorted(level);
    m_digital_edge_condition_kinds = Sorted(edge);
    m_first_high_condition_kinds = Sorted(first_high);
    m_analog_edge_condition_kinds = Sorted(analog_edge);
    m_analog_level_condition_kinds = Sorted(analog_level);
    m_none_condition_kinds = Sorted(none);
    m_sequencer_pair_condition_kinds = Sorted(pair);
    m_sequencer_single_condition_kinds = Sorted(single);
    m_analog_level_equal_condition_kinds = Sorted(level_equal);
    m_analog_edge_equal_condition_kinds = Sorted(edge_equal);
    m_condition_kinds = Sorted(std::move(all));
}

}  // namespace ActionTable
