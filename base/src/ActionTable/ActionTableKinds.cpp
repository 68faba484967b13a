#include "ActionTable/ActionTableKinds.h"

#include <array>
#include <cmath>

#include "CAnalogInput.h"
#include "CCommand.h"
#include "Tessaform/TfBlockCommands.h"

namespace ActionTable {

bool IsSourceKind(unsigned value)
{
    return value <= SOURCE_MOVE_COMPLETE || (value >= SOURCE_EVENT_ACTIVE_BITS && value <= SOURCE_TIMER) ||
           (value >= SOURCE_SAFE_INPUT && value <= SOURCE_SCA_IN_RANGE);
}

const EnumDescription& SourceDescription()
{
    static const EnumDescription table{
        "Source Description",
        {{0, "No Source"},
         {1, "Mains Ready"},
         {2, "Digital Input"},
         {3, "Digital Dio"},
         {4, "Velocity Feedback"},
         {5, "Axis Faulted"},
         {6, "Home Complete"},
         {7, "Motion Task In Position"},
         {8, "Controlled Stop Active"},
         {9, "Software Limit"},
         {10, "MT Not Running"},
         {11, "Position Error, Absolute"},
         {12, "Axis Enabled"},
         {13, "Analog Input"},
         {14, "Current Command"},
         {15, "Velocity Error"},
         {16, "Velocity Command"},
         {17, "Position Feedback"},
         {18, "Axis Disable Immediate"},
         {19, "Brake State"},
         {20, "Ready To Operate (RTO/BTB)"},
         {21, "Compare Digital Inputs"},
         {22, "Feedback Fault"},
         {23, "User Variable"},
         {24, "Action Row Running"},
         {25, "Current Feedback"},
         {26, "Recordable Parameter"},
         {27, "Drive Initialized"},
         {28, "Move Complete"},
         {100, "Event Active Bits"},
         {101, "Sequencer State"},
         {102, "Timer (ms)"},
         {200, "Safe Input"},
         {201, "Safe Dual Input"},
         {202, "Safe Output"},
         {203, "Safe Dual Output"},
         {204, "STO Active"},
         {205, "SS1 Active"},
         {206, "SS2 Active"},
         {207, "SOS Active"},
         {208, "SBC Active"},
         {209, "SLS Active"},
         {210, "SSM in Range"},
         {211, "SSR Active"},
         {212, "SDIn in Motion"},
         {213, "SDIp in Motion"},
         {214, "SLA Active"},
         {215, "SAR Active"},
         {216, "SLI Active"},
         {217, "SLP Active"},
         {218, "SCA in Range"}}};
    return table;
}

const EnumDescription& ConditionDescription()
{
    static const EnumDescription table{"Condition Description",
                                       {{0, "Always True"},
                                        {1, "Inverts"},
                                        {2, "Follows"},
                                        {3, "Less Than"},
                                        {4, "Greater Than"},
                                        {5, "Rising Edge"},
                                        {6, "Falling Edge"},
                                        {7, "Rises Above Threshold"},
                                        {8, "Falls Below Threshold"},
                                        {9, "Rising Edge (Triggers on High at Start)"},
                                        {10, "Falling Edge (Triggers on Low at Start)"},
                                        {11, "Is Equal To"},
                                        {12, "Becomes Equal To"}}};
    return table;
}

const EnumDescription& TaskDescription()
{
    static const EnumDescription table{
        "Task Description",
        {{0, "No Task"},
         {1, "Digital Output From Source, Continuous"},
         {2, "Set Digital Output, Edge-triggered"},
         {3, "Clear Digital Output, Edge-triggered"},
         {5, "Motion Task, Edge-triggered"},
         {6, "Home Task, Edge-triggered"},
         {7, "Stop, Edge-triggered"},
         {8, "Start Jog, Edge-triggered"},
         {9, "Controlled stop then disable with re-enable"},
         {10, "Controlled stop then disable"},
         {11, "Controlled stop and stay enabled"},
         {12, "Clear Faults, Edge-triggered"},
         {13, "Enable Axis, Edge-triggered"},
         {15, "Set Analog Output"},
         {16, "Disable Axis, Edge-triggered"},
         {17, "Start Safe Brake Test, Edge-triggered"},
         {18, "Activate Gearing, Edge-triggered"},
         {19, "Add Gearing Position, Edge-triggered"},
         {20, "Set Motion Task Feedrate"},
         {21, "Digital DIO From Source, Continuous"},
         {22, "Set Digital DIO, Edge-triggered"},
         {23, "Clear Digital DIO, Edge-triggered"},
         {24, "Fault Axis"},
         {25, "Release brake on axis"},
         {26, "Command Buffer"},
         {27, "Set Axis Command-Source and Op-Mode"},
         {28, "Clear Faults - Software Enable Unchanged, Edge-triggered"},
         {29, "Motion Task Select Bit, Continuous"},
         {30, "Motion Task Start Selected, Edge-triggered"},
         {31, "Set User Variable Bits, Continuous"},
         {100, "Mark if Event Active"}}};
    return table;
}

namespace Limits {

namespace {

constexpr double ACTION_TABLE_KINDS_U32_MAX = 4294967295.0;

}  // namespace

std::shared_ptr<CCommandLimits> MakeRange(double minimum, double maximum)
{
    return std::make_shared<CCommandLimitsMinMax<double>>(minimum, maximum);
}

std::uint8_t FirstValue(const std::shared_ptr<CCommandLimits>& limits)
{
    CCommandRequest request;
    request.operation = CmdOperation::ValueList;
    if (limits->Query(request) != STATUS_SUCCESS || request.GetListCount() == 0) {
        return 0;
    }
    return static_cast<std::uint8_t>(*static_cast<const std::uint64_t*>(request.GetListAddress()));
}

std::shared_ptr<CCommandLimits> InitialSourceId()
{
    static const auto limits = std::make_shared<CCommandLimitsRange<unsigned char>>(std::vector<unsigned char>{0});
    return limits;
}
std::shared_ptr<CCommandLimits> InitialSourceParameter()
{
    static const auto limits = MakeRange(0.0, 0.0);
    return limits;
}
std::shared_ptr<CCommandLimits> CompareInputsMask()
{
    static const auto limits = MakeRange(0.0, ACTION_TABLE_KINDS_U32_MAX);
    return limits;
}
std::shared_ptr<CCommandLimits> EventBitsMask()
{
    static const auto limits = MakeRange(0.0, ACTION_TABLE_KINDS_U32_MAX);
    return limits;
}
std::shared_ptr<CCommandLimits> ThirtyTwoBitOperation()
{
    static const auto limits = MakeRange(0.0, ACTION_TABLE_KINDS_U32_MAX);
    return limits;
}
std::shared_ptr<CCommandLimits> AnalogInputThreshold()
{
    static const auto limits = MakeRange(std::round(-static_cast<double>(CAnalogInput::COUNTS_PER_10_VOLTS)),
                                          std::round(static_cast<double>(CAnalogInput::COUNTS_PER_10_VOLTS)));
    return limits;
}
std::shared_ptr<CCommandLimits> InitialConditionValue()
{
    static const auto limits = MakeRange(0.0, 0.0);
    return limits;
}
std::shared_ptr<CCommandLimits> WideAnalog()
{
    // +-2^53, the range of the block model's wide values (the observer
    // matrices' elements).
    constexpr double wide = Tessaform::TfObserverMatrixCommand::LIMIT;
    static const auto limits = MakeRange(-wide, wide);
    return limits;
}
std::shared_ptr<CCommandLimits> DataTypeRange(std::uint8_t code)
{
    constexpr double wide = Tessaform::TfObserverMatrixCommand::LIMIT;
    // By code, from s8 to u64.
    static const std::array<std::shared_ptr<CCommandLimits>, 8> ranges{
        MakeRange(-128.0, 127.0),
        MakeRange(0.0, 255.0),
        MakeRange(-32768.0, 32767.0),
        MakeRange(0.0, 65535.0),
        MakeRange(-2147483648.0, 2147483647.0),
        MakeRange(0.0, ACTION_TABLE_KINDS_U32_MAX),
        MakeRange(-wide, wide),
        MakeRange(0.0, wide),
    };
    std::uint8_t element = code;
    if (code == DataType::ArrayS64) {
        element = DataType::S64;
    } else if (code == DataType::ArrayU64) {
        element = DataType::U64;
    } else if (code >= DataType::ArrayS8 && code <= DataType::ArrayU32) {
        element = static_cast<std::uint8_t>(code - DataType::ArrayS8 + DataType::S8);
    }
    if (element >= DataType::S8 && element <= DataType::U64) {
        return ranges[element - DataType::S8];
    }
    return WideAnalog();
}
std::shared_ptr<CCommandLimits> InitialTaskId()
{
    static const auto limits = std::make_shared<CCommandLimitsRange<unsigned char>>(std::vector<unsigned char>{0});
    return limits;
}
std::shared_ptr<CCommandLimits> InitialTaskParameter()
{
    static const auto limits = MakeRange(0.0, 0.0);
    return limits;
}
std::shared_ptr<CCommandLimits> MotionTaskNumber()
{
    static const auto limits = MakeRange(0.0, 31.0);
    return limits;
}
std::shared_ptr<CCommandLimits> CommandSourceOpMode()
{
    static const auto limits = std::make_shared<CCommandLimitsRange<double>>(std::vector<double>{
        0, 1, 2, 9, 10, 11, 12, 19, 22, 30, 31, 32, 39, 49, 90, 91, 92});
    return limits;
}

}  // namespace Limits

void UpdateParamKeywordOf(CCommand& keyword, bool value_list, const char* units)
{
    if (value_list) {
        keyword.AddFlags(ATT_VALUE_LIST);
    } else {
        keyword.ClearFlags(ATT_VALUE_LIST);
    }
    keyword.SetUnits(units);
}

}  // namespace ActionTable
