// The kinds of a table row's source, condition and task, with the texts the
// drive shows for them, the traits of each task kind, and the limits objects
// that sources, conditions and tasks share. Constant data, built once.
#pragma once

#include <cstdint>
#include <memory>

#include "CCommandLimits.h"
#include "EnumDescription.h"

class CCommand;

namespace ActionTable {

enum SourceType : std::uint8_t
{
    SOURCE_NONE = 0,
    SOURCE_MAINS_READY = 1,
    SOURCE_DIGITAL_INPUT = 2,
    SOURCE_DIGITAL_DIO = 3,
    SOURCE_VELOCITY_FEEDBACK = 4,
    SOURCE_AXIS_FAULTED = 5,
    SOURCE_HOME_COMPLETE = 6,
    SOURCE_MT_IN_POSITION = 7,
    SOURCE_CONTROLLED_STOP_ACTIVE = 8,
    SOURCE_SOFTWARE_LIMIT = 9,
    SOURCE_MT_NOT_RUNNING = 10,
    SOURCE_POSITION_ERROR = 11,
    SOURCE_AXIS_ENABLED = 12,
    SOURCE_ANALOG_INPUT = 13,
    SOURCE_CURRENT_COMMAND = 14,
    SOURCE_VELOCITY_ERROR = 15,
    SOURCE_VELOCITY_COMMAND = 16,
    SOURCE_POSITION_FEEDBACK = 17,
    SOURCE_AXIS_DISABLE_IMMEDIATE = 18,
    SOURCE_BRAKE_STATE = 19,
    SOURCE_READY_TO_OPERATE = 20,
    SOURCE_COMPARE_DIGITAL_INPUTS = 21,
    SOURCE_FEEDBACK_FAULT = 22,
    SOURCE_USER_VARIABLE = 23,
    SOURCE_ACTION_ROW_RUNNING = 24,
    SOURCE_CURRENT_FEEDBACK = 25,
    SOURCE_RECORDABLE_PARAMETER = 26,
    SOURCE_DRIVE_INITIALIZED = 27,
    SOURCE_MOVE_COMPLETE = 28,
    SOURCE_EVENT_ACTIVE_BITS = 100,
    SOURCE_SEQUENCER_STATE = 101,
    SOURCE_TIMER = 102,
    SOURCE_SAFE_INPUT = 200,
    SOURCE_SAFE_DUAL_INPUT = 201,
    SOURCE_SAFE_OUTPUT = 202,
    SOURCE_SAFE_DUAL_OUTPUT = 203,
    SOURCE_STO_ACTIVE = 204,
    SOURCE_SS1_ACTIVE = 205,
    SOURCE_SS2_ACTIVE = 206,
    SOURCE_SOS_ACTIVE = 207,
    SOURCE_SBC_ACTIVE = 208,
    SOURCE_SLS_ACTIVE = 209,
    SOURCE_SSM_IN_RANGE = 210,
    SOURCE_SSR_ACTIVE = 211,
    SOURCE_SDIN_IN_MOTION = 212,
    SOURCE_SDIP_IN_MOTION = 213,
    SOURCE_SLA_ACTIVE = 214,
    SOURCE_SAR_ACTIVE = 215,
    SOURCE_SLI_ACTIVE = 216,
    SOURCE_SLP_ACTIVE = 217,
    SOURCE_SCA_IN_RANGE = 218,
};

enum ConditionType : std::uint8_t
{
    CONDITION_ALWAYS_TRUE = 0,
    CONDITION_INVERTS = 1,
    CONDITION_FOLLOWS = 2,
    CONDITION_LESS_THAN = 3,
    CONDITION_GREATER_THAN = 4,
    CONDITION_RISING_EDGE = 5,
    CONDITION_FALLING_EDGE = 6,
    CONDITION_RISES_ABOVE = 7,
    CONDITION_FALLS_BELOW = 8,
    CONDITION_RISING_EDGE_FIRST_HIGH = 9,
    CONDITION_FALLING_EDGE_FIRST_LOW = 10,
    CONDITION_IS_EQUAL = 11,
    CONDITION_BECOMES_EQUAL = 12,
    // The sequencer's handler-side types (no display text).
    CONDITION_SEQUENCER_EDGE = 104,
    CONDITION_STATE_MATCH = 108,
    CONDITION_STATE_PAIR = 109,
};

enum TaskType : std::uint8_t
{
    TASK_NONE = 0,
    TASK_DOUT_FROM_SOURCE = 1,
    TASK_SET_DOUT = 2,
    TASK_CLEAR_DOUT = 3,
    TASK_MOTION_TASK = 5,
    TASK_HOME = 6,
    TASK_STOP = 7,
    TASK_START_JOG = 8,
    TASK_STOP_DISABLE_REENABLE = 9,
    TASK_STOP_DISABLE = 10,
    TASK_STOP_STAY_ENABLED = 11,
    TASK_CLEAR_FAULTS = 12,
    TASK_ENABLE_AXIS = 13,
    TASK_ANALOG_OUTPUT = 15,
    TASK_DISABLE_AXIS = 16,
    TASK_SAFE_BRAKE_TEST = 17,
    TASK_ACTIVATE_GEARING = 18,
    TASK_ADD_GEARING_POSITION = 19,
    TASK_MT_FEEDRATE = 20,
    TASK_DIO_FROM_SOURCE = 21,
    TASK_SET_DIO = 22,
    TASK_CLEAR_DIO = 23,
    TASK_FAULT_AXIS = 24,
    TASK_BRAKE_RELEASE = 25,
    TASK_COMMAND_BUFFER = 26,
    TASK_CMD_SOURCE_OP_MODE = 27,
    TASK_CLEAR_FAULTS_KEEP_ENABLE = 28,
    TASK_MT_SELECT_BIT = 29,
    TASK_MT_START_SELECTED = 30,
    TASK_USER_VARIABLE_BITS = 31,
    TASK_EVENT_ACTIVE = 100,
    TASK_SEQUENCER_STATE_TRANSITION = 101,
};

// True for the values that are a source kind (0-28, 100-102, 200-218).
bool IsSourceKind(unsigned value);

// "Source Description", "Condition Description", "Task Description".
const EnumDescription& SourceDescription();
const EnumDescription& ConditionDescription();
const EnumDescription& TaskDescription();

// Per task kind: whether it acts on an edge of its condition and whether it
// consumes the source value itself. Asking for a kind without traits is a
// broken invariant.
class TaskKindTraits
{
public:
    static constexpr std::size_t ENTRIES = 32;
    static bool IsEdgeTriggered(std::uint8_t task);
    static bool TakesSourceValue(std::uint8_t task);
    // Whether the kind has traits at all.
    static bool Has(std::uint8_t task);
};

// The limits objects the rows share.
namespace Limits {
// A range of doubles.
std::shared_ptr<CCommandLimits> MakeRange(double minimum, double maximum);
// The first entry of a value list (operation 8), else 0: the id a source
// or task starts with.
std::uint8_t FirstValue(const std::shared_ptr<CCommandLimits>& limits);
std::shared_ptr<CCommandLimits> InitialSourceId();
std::shared_ptr<CCommandLimits> InitialSourceParameter();
std::shared_ptr<CCommandLimits> CompareInputsMask();
std::shared_ptr<CCommandLimits> EventBitsMask();
std::shared_ptr<CCommandLimits> ThirtyTwoBitOperation();
std::shared_ptr<CCommandLimits> AnalogInputThreshold();
std::shared_ptr<CCommandLimits> InitialConditionValue();
std::shared_ptr<CCommandLimits> WideAnalog();
// The values a keyword's integer data-type code holds (an array's by its
// element type), within the wide range; the wide range for any other code.
std::shared_ptr<CCommandLimits> DataTypeRange(std::uint8_t code);
std::shared_ptr<CCommandLimits> InitialTaskId();
std::shared_ptr<CCommandLimits> InitialTaskParameter();
std::shared_ptr<CCommandLimits> MotionTaskNumber();
// The 17 command-source and op-mode codes of the set-command-source task.
std::shared_ptr<CCommandLimits> CommandSourceOpMode();
}  // namespace Limits

// A row's parameter keyword shows the value list and units of the row's
// source or task parameter: the value-list attribute while `value_list`.
void UpdateParamKeywordOf(CCommand& keyword, bool value_list, const char* units);

}  // namespace ActionTable
