// A table's only path to the drive: axes, feedbacks, digital and analog I/O,
// the safety card and the command interpreter. It also holds the table's
// keyword ids and attribute words, its keyword prefix, the lists of kinds
// and ids its rows may choose, and which output-source value makes an
// output the table's. CActionTableResources and CSequencerResources fill in
// what differs between the two tables. Built on main, read on
// service_thread; nothing here is locked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ActionTable/ActionTableKinds.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CId.h"
#include "EStatus.h"

class CAnalogIoManager;
class CAxisLimits;
class CCheckBlockedStatusFunction;
class CDigitalIo;
class CDigitalIoManager;
class CHwInterface;
class CService;
class CUnits;
class IAxisManager;
class IFeedbackManager;
namespace Safety {
class CSafetySystem;
}

namespace ActionTable {

// The seven components a table reaches; any of them may be absent.
struct SResourceReferences
{
    IAxisManager* axes = nullptr;
    IFeedbackManager* feedbacks = nullptr;
    CDigitalIoManager* digital_io = nullptr;
    CAnalogIoManager* analog_io = nullptr;
    Safety::CSafetySystem* safety = nullptr;
    CHwInterface* hw = nullptr;
    CService* service = nullptr;
};

class CResources
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/ActionTable/CResources";
    static constexpr const char* TEXT_NO_ATTRIBUTE = "No such attribute in this object's resources: %d";
    static constexpr const char* TEXT_NO_DIO = "No digital dio found with id %d";

    // Conflict templates of the command interpreter.
    static constexpr std::uint16_t CONFLICT_NONE = 0;
    static constexpr std::uint16_t CONFLICT_NOT_ACTION_TABLE = 1;
    static constexpr std::uint16_t CONFLICT_NOT_OUTPUT = 2;
    static constexpr std::uint16_t CONFLICT_NOT_INPUT = 3;
    static constexpr std::uint16_t CONFLICT_NOT_GPIO = 4;
    static constexpr std::uint16_t CONFLICT_GANTRY = 7;
    static constexpr std::uint16_t CONFLICT_BRAKE_FORCED = 8;
    static constexpr std::uint16_t CONFLICT_DUAL_CHANNEL = 12;
    static constexpr std::uint16_t CONFLICT_NOT_DUAL_CHANNEL = 13;
    static constexpr std::uint16_t CONFLICT_NO_SMM = 14;

    using IdList = CCommandLimitsRange<unsigned char>;
    using Range = CCommandLimitsMinMax<double>;

    explicit CResources(const SResourceReferences& references);
    virtual ~CResources();
    CResources(const CResources&) = delete;
    CResources& operator=(const CResources&) = delete;

    // ---- axes (the ids come from the axis lists) ----
    virtual CUnits* GetAxisUnits(CId axis);
    // The axis's limits object; the velocity conditions and the jog task
    // take their value limits from it.
    virtual CAxisLimits* GetAxisVelocityLimits(CId axis);
    // "AXIS#.MOTOR.BRAKECONTROL"; non-zero forces the brake state.
    virtual std::uint8_t GetAxisBrakeControl(CId axis);
    // ---- digital and analog I/O ----
    virtual std::shared_ptr<IdList> GetDigitalInputIds() { return m_digital_input_ids; }
    virtual bool HasDigitalInputs();
    virtual std::shared_ptr<IdList> GetDigitalOutputIds() { return m_digital_output_ids; }
    virtual bool HasDigitalOutputs();
    virtual std::shared_ptr<IdList> GetDioIds() { return m_dio_ids; }
    virtual bool HasDios();
    // The output row 1 drives by default; 0 for none.
    virtual std::uint8_t GetDefaultOutputId();
    virtual std::shared_ptr<IdList> GetSafeIoIds() { return m_safe_io_ids; }
    virtual std::shared_ptr<IdList> GetSafeDualIoIds() { return m_safe_dual_io_ids; }
    virtual std::shared_ptr<Range> GetSafetyInstancesTwo() { return m_safety_instances_two; }
    virtual std::shared_ptr<Range> GetSafetyInstancesThree() { return m_safety_instances_three; }
    virtual bool IsDioInGpioMode(CId dio);
    virtual bool IsDioOutput(CId dio);
    virtual bool IsDioInput(CId dio);
    virtual std::shared_ptr<IdList> GetAnalogInputIds() { return m_analog_input_ids; }
    virtual bool HasAnalogInputs();
    virtual std::shared_ptr<IdList> GetAnalogOutputIds() { return m_analog_output_ids; }
    virtual bool HasAnalogOutputs();
    // ---- safety card ----
    virtual bool IsSafeInputConfigured(std::uint8_t index, bool dual);
    virtual bool IsSafeOutputConfigured(std::uint8_t index, bool dual);
    virtual bool HasSafeMotionMonitor();
    virtual bool HasPassThroughPlus();
    virtual bool HasPassThrough();
    // ---- the table's own ----
    virtual bool IsDigitalOutputOwned(CId dout) = 0;
    virtual CConfigConflictReasons GetDigitalOutputConflictReasons(CId dout) = 0;
    virtual bool IsDioOwned(CId dio) = 0;
    virtual bool IsAnalogOutputOwned(CId aout) = 0;
    virtual CConfigConflictReasons GetAnalogOutputConflictReasons(CId aout) = 0;
    virtual EStatus ClaimDigitalOutput(CId dout) = 0;
    virtual void BuildSourceTypeLimits() = 0;
    virtual void BuildTaskTypeLimits() = 0;
    virtual void BuildConditionTypeLimits() = 0;
    virtual void BuildAttributes() = 0;
    virtual void GetPrefix(std::string& prefix) const = 0;
    virtual std::uint8_t GetDefaultEdgeConditionKind() const { return CONDITION_RISING_EDGE; }
    virtual std::uint8_t GetDefaultLevelConditionKind() const { return CONDITION_FOLLOWS; }
    virtual std::shared_ptr<CCheckBlockedStatusFunction> GetBlockedCheck() { return m_blocked_check; }
    virtual void SetBlockedCheck(std::shared_ptr<CCheckBlockedStatusFunction> check)
    {
        m_blocked_check = std::move(check);
    }
    // Whether the axis manager runs the two axes as a gantry.
    virtual bool IsGantryActive();
    // Whether the feedback of an id is in feedback mode (its connector is
    // switched to feedback use), and the name of its connector's mode
    // keyword ("X<n>.MODE"). An id without a feedback is not in feedback
    // mode and has no keyword name.
    virtual bool IsFeedbackInFeedbackMode(CId feedback);
    std::string GetFeedbackModeKeyword(CId feedback) const;
    // The safety card's firmware generation (0 without a card).
    virtual std::uint8_t GetSafetyFirmwareGeneration();

    // The attribute word of a row keyword id; 0 (and a log line) for others.
    std::uint64_t GetAttributes(std::uint16_t id) const;
    // "X" + the connector name of the I/O + ".MODE".
    std::string GetDioModeKeyword(CId dio) const;

    std::shared_ptr<IdList> GetAxisIds() const { return m_axis_ids; }
    std::shared_ptr<IdList> GetAxisIdsWithNone() const { return m_axis_ids_with_none; }
    std::shared_ptr<IdList> GetFeedbackIds() const { return m_feedback_ids; }
    std::shared_ptr<IdList> GetUserVariableIds() const { return m_user_variable_ids; }
    std::shared_ptr<IdList> GetRowIds() const { return m_row_ids; }
    std::shared_ptr<CCommandLimitsRange<TaskType>> GetTaskKinds() const { return m_task_kinds; }
    std::shared_ptr<CCommandLimitsRange<SourceType>> GetSourceKinds() const { return m_source_kinds; }
    std::shared_ptr<CCommandLimitsRange<SourceType>> GetAnalogSourceKinds() const { return m_analog_source_kinds; }
    std::shared_ptr<CCommandLimitsRange<SourceType>> GetAnalogInputSourceKinds() const
    {
        return m_analog_input_source_kinds;
    }
    std::shared_ptr<CCommandLimitsRange<SourceType>> GetAnalogSourceKindsNoParameter() const
    {
        return m_analog_source_kinds_no_parameter;
    }
    using ConditionList = CCommandLimitsRange<ConditionType>;
    std::shared_ptr<ConditionList> GetConditionKinds() const { return m_condition_kinds; }
    std::shared_ptr<ConditionList> GetDigitalLevelConditionKinds() const { return m_digital_level_condition_kinds; }
    std::shared_ptr<ConditionList> GetDigitalEdgeConditionKinds() const { return m_digital_edge_condition_kinds; }
    std::shared_ptr<ConditionList> GetFirstHighConditionKinds() const { return m_first_high_condition_kinds; }
    std::shared_ptr<ConditionList> GetAnalogEdgeConditionKinds() const { return m_analog_edge_condition_kinds; }
    std::shared_ptr<ConditionList> GetAnalogLevelConditionKinds() const { return m_analog_level_condition_kinds; }
    std::shared_ptr<ConditionList> GetNoneConditionKinds() const { return m_none_condition_kinds; }
    std::shared_ptr<ConditionList> GetSequencerPairConditionKinds() const { return m_sequencer_pair_condition_kinds; }
    std::shared_ptr<ConditionList> GetSequencerSingleConditionKinds() const
    {
        return m_sequencer_single_condition_kinds;
    }
    std::shared_ptr<ConditionList> GetAnalogLevelEqualConditionKinds() const
    {
        return m_analog_level_equal_condition_kinds;
    }
    std::shared_ptr<ConditionList> GetAnalogEdgeEqualConditionKinds() const
    {
        return m_analog_edge_equal_condition_kinds;
    }
    CService* GetService() const { return m_references.service; }
    IFeedbackManager* GetFeedbackManager() const { return m_references.feedbacks; }

    // The keyword identity block of the table's row keywords.
    std::uint16_t m_source_id = 0;
    std::uint16_t m_source_id_id = 0;
    std::uint16_t m_source_param_id = 0;
    std::uint16_t m_condition_id = 0;
    std::uint16_t m_condition_value_id = 0;
    std::uint16_t m_task_id = 0;
    std::uint16_t m_task_id_id = 0;
    std::uint16_t m_task_param_id = 0;
    std::uint16_t m_active_id = 0;
    std::uint16_t m_errors_id = 0;
    std::uint16_t m_error_id = 0;

protected:
    // The source kind groups both tables share; `sequencer` adds its own.
    void BuildSourceGroups(bool sequencer);
    // The common task kinds followed by the table's own.
    void BuildTaskKinds(const std::vector<TaskType>& own);
    // The condition groups of both tables; the sequencer's extend them.
    void BuildConditionGroups(bool sequencer);
    // The output (digital output or DIO) of an id, or none.
    CDigitalIo* FindDigitalOutput(CId dout) const;
    CDigitalIo* FindDio(CId dio) const;
    // The source setting of an analog output; none for an unknown id.
    bool GetAnalogOutputSource(CId aout, std::uint8_t& source) const;
    bool HasAxes() const;
    // The ownership checks of both tables, by their output-source value.
    bool OwnsDigitalOutput(CId dout, std::uint8_t value);
    bool OwnsDio(CId dio, std::uint8_t value);
    bool OwnsAnalogOutput(CId aout, std::uint8_t value);
    EStatus ClaimDigitalOutputFor(CId dout, std::uint8_t value);
    // One conflict entry naming the output-source keyword of `pattern`
    // ("DOUT#.SOURCE", "AOUT#.SOURCE") for the output id.
    static CConfigConflictReasons OutputConflict(const char* pattern, CId id, bool owned);

    SResourceReferences m_references;
    std::map<std::uint16_t, std::uint64_t> m_attributes;
    std::shared_ptr<CCheckBlockedStatusFunction> m_blocked_check;

    std::shared_ptr<IdList> m_axis_ids;
    std::shared_ptr<IdList> m_axis_ids_with_none;
    std::shared_ptr<IdList> m_feedback_ids;
    std::shared_ptr<IdList> m_user_variable_ids;
    std::shared_ptr<IdList> m_row_ids;
    std::shared_ptr<IdList> m_safe_io_ids;
    std::shared_ptr<IdList> m_safe_dual_io_ids;
    std::shared_ptr<Range> m_safety_instances_two;
    std::shared_ptr<Range> m_safety_instances_three;
    std::shared_ptr<IdList> m_digital_input_ids;
    std::shared_ptr<IdList> m_digital_output_ids;
    std::shared_ptr<IdList> m_dio_ids;
    std::shared_ptr<IdList> m_analog_input_ids;
    std::shared_ptr<IdList> m_analog_output_ids;

    std::shared_ptr<CCommandLimitsRange<TaskType>> m_task_kinds;
    std::shared_ptr<CCommandLimitsRange<SourceType>> m_source_kinds;
    std::shared_ptr<CCommandLimitsRange<SourceType>> m_analog_source_kinds;
    std::shared_ptr<CCommandLimitsRange<SourceType>> m_analog_input_source_kinds;
    std::shared_ptr<CCommandLimitsRange<SourceType>> m_analog_source_kinds_no_parameter;
    std::shared_ptr<ConditionList> m_condition_kinds;
    std::shared_ptr<ConditionList> m_digital_level_condition_kinds;
    std::shared_ptr<ConditionList> m_digital_edge_condition_kinds;
    std::shared_ptr<ConditionList> m_first_high_condition_kinds;
    std::shared_ptr<ConditionList> m_analog_edge_condition_kinds;
    std::shared_ptr<ConditionList> m_analog_level_condition_kinds;
    std::shared_ptr<ConditionList> m_none_condition_kinds;
    std::shared_ptr<ConditionList> m_sequencer_pair_condition_kinds;
    std::shared_ptr<ConditionList> m_sequencer_single_condition_kinds;
    std::shared_ptr<ConditionList> m_analog_level_equal_condition_kinds;
    std::shared_ptr<ConditionList> m_analog_edge_equal_condition_kinds;
};

}  // namespace ActionTable
