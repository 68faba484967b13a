#include "ActionTable/CCondition.h"

#include <bit>
#include <cmath>
#include <limits>

#include "ActionTable/CResources.h"
#include "CAnalogInput.h"
#include "CAxisLimits.h"
#include "CCommand.h"
#include "CConvert.h"
#include "CConvertPosition.h"
#include "CConvertVelocity.h"
#include "CHwInterface.h"
#include "CUnits.h"
#include "Log.h"
#include "NvParameters/TypeConversions.h"
#include "Tessaform/ActParameterRecords.h"

namespace ActionTable {

namespace {

constexpr double ANALOG_INPUT_VOLTS = 10.0;
constexpr std::uint8_t TYPE_DOUBLE = 14;

std::shared_ptr<CCommandLimits> UserVariableLimits()
{
    static const auto limits = Limits::MakeRange(-32768.0, 32767.0);
    return limits;
}

std::shared_ptr<CCommandLimits> ConditionStateLimits()
{
    static const auto limits = Limits::MakeRange(1.0, 255.0);
    return limits;
}

std::shared_ptr<CCommandLimits> AnalogTypes(CResources& r, bool edge)
{
    return edge ? r.GetAnalogEdgeConditionKinds() : r.GetAnalogLevelConditionKinds();
}

ConditionType AnalogDefault(bool edge) { return edge ? CONDITION_FALLS_BELOW : CONDITION_LESS_THAN; }

std::shared_ptr<CCommandLimits> EqualTypes(CResources& r, bool edge)
{
    return edge ? r.GetAnalogEdgeEqualConditionKinds() : r.GetAnalogLevelEqualConditionKinds();
}

ConditionType EqualDefault(bool edge) { return edge ? CONDITION_BECOMES_EQUAL : CONDITION_IS_EQUAL; }

// The type a bound keyword's converter takes user values in: a scaled
// keyword records it; any other converts within its own type.
std::uint8_t UserTypeOf(const CCommand& command)
{
    const std::uint8_t user = command.GetScaledUserType();
    return user != DataType::None ? user : command.GetDataType();
}

template <typename T>
EStatus NarrowDouble(double value, std::uint64_t& word)
{
    const double whole = std::trunc(value);
    // One past the largest value, exact as a double for every width.
    constexpr double above = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    if (std::isnan(whole)) {
        return CmdStatus::InvalidData;
    }
    if (whole >= above) {
        return CmdStatus::AboveMaximum;
    }
    if (whole < lowest) {
        return CmdStatus::BelowMinimum;
    }
    word = CCommandValue::From<T>(static_cast<T>(whole));
    return STATUS_SUCCESS;
}

// A double as a value of a data-type code: an integer type takes it
// truncated toward zero and refuses one it cannot hold (4 above, 6 below),
// never wrapping or clipping it; a floating type takes it as it is.
EStatus DoubleToWord(double value, std::uint8_t code, std::uint64_t& word)
{
    switch (code) {
    case DataType::S8: return NarrowDouble<std::int8_t>(value, word);
    case DataType::U8: return NarrowDouble<std::uint8_t>(value, word);
    case DataType::S16: return NarrowDouble<std::int16_t>(value, word);
    case DataType::U16: return NarrowDouble<std::uint16_t>(value, word);
    case DataType::S32: return NarrowDouble<std::int32_t>(value, word);
    case DataType::U32: return NarrowDouble<std::uint32_t>(value, word);
    case DataType::S64: return NarrowDouble<std::int64_t>(value, word);
    case DataType::U64: return NarrowDouble<std::uint64_t>(value, word);
    default:
        word = std::bit_cast<std::uint64_t>(value);
        return NvParameters::ConvertValueByTypeCode(word, TYPE_DOUBLE, code);
    }
}

EStatus WordToDouble(std::uint64_t word, std::uint8_t code, double& value)
{
    const EStatus status = NvParameters::ConvertValueByTypeCode(word, code, TYPE_DOUBLE);
    if (status == STATUS_SUCCESS) {
        value = std::bit_cast<double>(word);
    }
    return status;
}

// A value through a bound keyword's converter, from the data type `from` to
// the data type `to`, each held as a double.
EStatus ConvertThrough(CConvertCommandData& converter, bool to_internal, std::uint8_t from, std::uint8_t to,
                       double& value)
{
    std::uint64_t word = 0;
    EStatus status = DoubleToWord(value, from, word);
    if (status == STATUS_SUCCESS) {
        status = to_internal ? converter.ToInternalInPlace(word) : converter.ToUserInPlace(word);
    }
    return status != STATUS_SUCCESS ? status : WordToDouble(word, to, value);
}

// A converter that overflows its internal type near the ends of a range gives
// a value that reads back far from the one written (with the other sign, or
// at the other end), where rounding moves it by at most a step of the
// internal unit: such a value is refused as past the bound on its side,
// never stored wrapped.
EStatus CheckReadsBack(CConvertCommandData& converter, std::uint8_t user, std::uint8_t internal, double written,
                       double converted)
{
    if (internal < DataType::S8 || internal > DataType::U64) {
        return STATUS_SUCCESS;
    }
    double back = converted;
    double one = 1.0;
    double zero = 0.0;
    double step = 0.0;
    if (ConvertThrough(converter, false, internal, user, one) == STATUS_SUCCESS &&
        ConvertThrough(converter, false, internal, user, zero) == STATUS_SUCCESS) {
        step = std::fabs(one - zero);
    }
    if (ConvertThrough(converter, false, internal, user, back) != STATUS_SUCCESS ||
        std::fabs(back - std::trunc(written)) > std::fabs(written) / 2.0 + step) {
        return written < 0.0 ? CmdStatus::BelowMinimum : CmdStatus::AboveMaximum;
    }
    return STATUS_SUCCESS;
}

template <typename T>
bool PastTypeEnd(double value)
{
    // The ends as doubles: a 64-bit maximum rounds up to one past it.
    constexpr auto lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<T>::max());
    return (lowest < 0.0 && value <= lowest) || value >= highest;
}

// Whether a value of an integer data-type code lies at an end of its type's
// range, where a converter that saturates holds every result past it.
bool AtIntegerTypeEnd(double value, std::uint8_t code)
{
    switch (code) {
    case DataType::S8: return PastTypeEnd<std::int8_t>(value);
    case DataType::U8: return PastTypeEnd<std::uint8_t>(value);
    case DataType::S16: return PastTypeEnd<std::int16_t>(value);
    case DataType::U16: return PastTypeEnd<std::uint16_t>(value);
    case DataType::S32: return PastTypeEnd<std::int32_t>(value);
    case DataType::U32: return PastTypeEnd<std::uint32_t>(value);
    case DataType::S64: return PastTypeEnd<std::int64_t>(value);
    case DataType::U64: return PastTypeEnd<std::uint64_t>(value);
    default: return false;
    }
}

// Whether the converter shows an internal value as a user value of the same
// sign that it takes back as that internal value (give or take its rounding).
// A reading held at an end of the user type (other than the internal value
// itself) is a result the converter saturated: a value past what it shows.
bool ShowsAndTakesBack(CConvertCommandData& converter, std::uint8_t user, std::uint8_t internal, double value)
{
    double shown = value;
    if (ConvertThrough(converter, false, internal, user, shown) != STATUS_SUCCESS || (shown < 0.0) != (value < 0.0) ||
        (shown > 0.0) != (value > 0.0) || (AtIntegerTypeEnd(shown, user) && shown != value)) {
        return false;
    }
    double back = shown;
    return ConvertThrough(converter, true, user, internal, back) == STATUS_SUCCESS &&
           CheckReadsBack(converter, user, internal, shown, back) == STATUS_SUCCESS;
}

// The internal values a bound keyword's converter shows and takes back: its
// internal type's range, an end drawn in to the outermost value the converter
// still shows with its sign and takes back where it overflows near that end
// (an angle shown as 360 degrees at 65535 that would be taken as 0, a voltage
// whose user value passes its type's range).
std::shared_ptr<CCommandLimits> ConvertedRange(const CCommand& command, CConvertCommandData& converter)
{
    std::shared_ptr<CCommandLimits> range = Limits::DataTypeRange(command.GetDataType());
    const std::uint8_t user = UserTypeOf(command);
    const std::uint8_t internal = command.GetDataType();
    double ends[2] = {std::bit_cast<double>(range->GetMinimum()), std::bit_cast<double>(range->GetMaximum())};
    bool drawn_in = false;
    for (double& end : ends) {
        if (end == 0.0 || ShowsAndTakesBack(converter, user, internal, end)) {
            continue;
        }
        // Between zero (taken) and the end (not taken), halving the gap.
        double taken = 0.0;
        double refused = end;
        while (std::fabs(refused - taken) > 1.0) {
            const double middle = std::trunc((taken + refused) / 2.0);
            if (middle == taken || middle == refused) {
                // Neighbouring doubles: no whole number between them.
                break;
            }
            (ShowsAndTakesBack(converter, user, internal, middle) ? taken : refused) = middle;
        }
        end = taken;
        drawn_in = true;
    }
    return drawn_in ? Limits::MakeRange(ends[0], ends[1]) : range;
}

}  // namespace

// ---- CCondition ----

CCondition::CCondition(CResources& resources, std::shared_ptr<CCommandLimits> type_limits, ConditionType default_type)
    : m_type(default_type),
      m_default_type(default_type),
      m_resources(&resources),
      m_type_limits(std::move(type_limits)),
      m_value_limits(Limits::InitialConditionValue())
{
}

EStatus CCondition::SetValue(double value)
{
    if (IsValueInteger() && std::trunc(value) != value) {
        return CmdStatus::InvalidData;
    }
    m_value = value;
    return STATUS_SUCCESS;
}

// ---- the classes ----

CConditionNone::CConditionNone(CResources& r) : CCondition(r, r.GetNoneConditionKinds(), CONDITION_ALWAYS_TRUE) {}

CConditionBoolean::CConditionBoolean(CResources& r)
    : CCondition(r, r.GetDigitalLevelConditionKinds(), CONDITION_FOLLOWS)
{
}

CConditionEdgeTriggeredDigital::CConditionEdgeTriggeredDigital(CResources& r)
    : CCondition(r, r.GetDigitalEdgeConditionKinds(), CONDITION_RISING_EDGE)
{
}

CConditionRisingEdgeFirstHighOnly::CConditionRisingEdgeFirstHighOnly(CResources& r)
    : CCondition(r, r.GetFirstHighConditionKinds(), CONDITION_RISING_EDGE_FIRST_HIGH)
{
}

CConditionAnalogBase::CConditionAnalogBase(CResources& r, bool edge)
    : CCondition(r, AnalogTypes(r, edge), AnalogDefault(edge))
{
}

CConditionVelocity::CConditionVelocity(CResources& r, bool edge) : CConditionAnalogBase(r, edge)
{
    CConditionVelocity::SetSourceId(1);
}
void CConditionVelocity::SetSourceId(std::uint8_t id)
{
    CCondition::SetSourceId(id);
    SetValueLimits(Resources().GetAxisVelocityLimits(CId(id))->GetVelocityLimitsDouble());
}
EStatus CConditionVelocity::ValueToInternal(double& value) const
{
    return ConvertVelocityToInternalDouble(value, &value, *Resources().GetAxisUnits(CId(GetSourceId())));
}
EStatus CConditionVelocity::ValueToUser(double& value) const
{
    return ConvertVelocityToUserDouble(value, &value, *Resources().GetAxisUnits(CId(GetSourceId())));
}
const char* CConditionVelocity::GetValueUnits() const
{
    return Resources().GetAxisUnits(CId(GetSourceId()))->GetLabel(CUnits::LABEL_VELOCITY);
}

CConditionPosition::CConditionPosition(CResources& r, bool edge, bool non_negative)
    : CConditionAnalogBase(r, edge), m_non_negative(non_negative)
{
    CConditionPosition::SetSourceId(1);
}
void CConditionPosition::SetSourceId(std::uint8_t id)
{
    CCondition::SetSourceId(id);
    CAxisLimits* limits = Resources().GetAxisVelocityLimits(CId(id));
    SetValueLimits(m_non_negative ? limits->GetNonNegativePositionLimitsDouble() : limits->GetPositionLimitsDouble());
}
EStatus CConditionPosition::ValueToInternal(double& value) const
{
    return PositionToInternalDouble(value, &value, *Resources().GetAxisUnits(CId(GetSourceId())));
}
EStatus CConditionPosition::ValueToUser(double& value) const
{
    return PositionToUserDouble(value, &value, *Resources().GetAxisUnits(CId(GetSourceId())));
}
const char* CConditionPosition::GetValueUnits() const
{
    return Resources().GetAxisUnits(CId(GetSourceId()))->GetLabel(CUnits::LABEL_POSITION);
}

CConditionAnalogInput::CConditionAnalogInput(CResources& r, bool edge) : CConditionAnalogBase(r, edge)
{
    SetValueLimits(Limits::AnalogInputThreshold());
}
EStatus CConditionAnalogInput::ValueToInternal(double& value) const
{
    value = value * CAnalogInput::COUNTS_PER_10_VOLTS / ANALOG_INPUT_VOLTS;
    return STATUS_SUCCESS;
}
EStatus CConditionAnalogInput::ValueToUser(double& value) const
{
    value = value * ANALOG_INPUT_VOLTS / CAnalogInput::COUNTS_PER_10_VOLTS;
    return STATUS_SUCCESS;
}

CConditionCurrent::CConditionCurrent(CResources& r, bool edge) : CConditionAnalogBase(r, edge)
{
    CConditionCurrent::SetSourceId(1);
}
void CConditionCurrent::SetSourceId(std::uint8_t id)
{
    CCondition::SetSourceId(id);
    std::shared_ptr<CCommandLimits> limits = CConvert::GetCurrentLimitsDouble(CId(id));
    SetValueLimits(limits != nullptr ? limits : Limits::WideAnalog());
}
EStatus CConditionCurrent::ValueToInternal(double& value) const
{
    value = CConvert::CurrentAmpsToInternal(CId(GetSourceId()), value);
    return STATUS_SUCCESS;
}
EStatus CConditionCurrent::ValueToUser(double& value) const
{
    value = CConvert::CurrentAmpsToUser(CId(GetSourceId()), value);
    return STATUS_SUCCESS;
}
EStatus CConditionCurrentFeedback::ValueToInternal(double& value) const
{
    value = CConvert::Current12924AmpsToInternal(CId(GetSourceId()), value);
    return STATUS_SUCCESS;
}
EStatus CConditionCurrentFeedback::ValueToUser(double& value) const
{
    value = CConvert::Current12924AmpsToUser(CId(GetSourceId()), value);
    return STATUS_SUCCESS;
}

CConditionAnalog::CConditionAnalog(CResources& r, bool edge) : CConditionAnalogBase(r, edge)
{
    SetValueLimits(Limits::WideAnalog());
}

CCondition32BitOperation::CCondition32BitOperation(CResources& r, bool edge)
    : CCondition(r, edge ? r.GetDigitalEdgeConditionKinds() : r.GetDigitalLevelConditionKinds(),
                 static_cast<ConditionType>(edge ? r.GetDefaultEdgeConditionKind() : r.GetDefaultLevelConditionKind()))
{
    SetValueLimits(Limits::ThirtyTwoBitOperation());
}
double CCondition32BitOperation::GetValue() const { return std::trunc(CCondition::GetValue()); }

CConditionUserVariable::CConditionUserVariable(CResources& r, bool edge)
    : CCondition(r, EqualTypes(r, edge), EqualDefault(edge))
{
    SetValueLimits(UserVariableLimits());
}

CConditionRecordableParameter::CConditionRecordableParameter(CResources& r, bool edge)
    : CCondition(r, EqualTypes(r, edge), EqualDefault(edge))
{
}
std::shared_ptr<CCommandLimits> CConditionRecordableParameter::GetValueLimits() const
{
    const CCommand* command = GetBinding() != nullptr ? GetBinding()->command : nullptr;
    if (command == nullptr) {
        return CCondition::GetValueLimits();
    }
    std::shared_ptr<CCommandLimits> limits = command->GetLimits();
    if (limits != nullptr && (limits->GetTypeFlags() & ATT_DOUBLE_IEEE) != 0) {
        return limits;
    }
    if (const std::shared_ptr<CConvertCommandData> converter = command->GetOwnConverter()) {
        return ConvertedRange(*command, *converter);
    }
    return Limits::DataTypeRange(command->GetDataType());
}

void CConditionRecordableParameter::BindRecordableParameter(const SourceBinding* binding)
{
    CCondition::BindRecordableParameter(binding);
    if (binding == nullptr || binding->command == nullptr) {
        return;
    }
    // A value held for the keyword bound before stays a value the new one's
    // type holds.
    if (const auto bounds = std::dynamic_pointer_cast<ICommandLimitsMinMax<double>>(GetValueLimits())) {
        std::uint64_t word = std::bit_cast<std::uint64_t>(GetValue());
        bounds->ClampToBounds(word);
        (void)SetValue(std::bit_cast<double>(word));
    }
}

double CConditionRecordableParameter::GetValue() const
{
    double value = CCondition::GetValue();
    if (GetBinding() == nullptr || GetBinding()->command == nullptr) {
        return value;
    }
    if (const auto bounds = std::dynamic_pointer_cast<ICommandLimitsMinMax<double>>(GetValueLimits())) {
        std::uint64_t word = std::bit_cast<std::uint64_t>(value);
        bounds->ClampToBounds(word);
        value = std::bit_cast<double>(word);
    }
    return value;
}

EStatus CConditionRecordableParameter::ValueToInternal(double& value) const
{
    const CCommand* command = GetBinding() != nullptr ? GetBinding()->command : nullptr;
    if (command == nullptr) {
        return CmdStatus::NoBoundKeyword;
    }
    if ((command->GetFlags() & ATT_FLOAT) != 0) {
        // To the nearest thousandth, as the keyword reads a number it is given.
        value = std::round(value * 1000.0);
    }
    if (std::shared_ptr<CConvertCommandData> converter = command->GetOwnConverter()) {
        const std::uint8_t user = UserTypeOf(*command);
        const double written = value;
        const EStatus status = ConvertThrough(*converter, true, user, command->GetDataType(), value);
        return status != STATUS_SUCCESS ? status : CheckReadsBack(*converter, user, command->GetDataType(), written, value);
    }
    return STATUS_SUCCESS;
}
EStatus CConditionRecordableParameter::ValueToUser(double& value) const
{
    const CCommand* command = GetBinding() != nullptr ? GetBinding()->command : nullptr;
    if (command == nullptr) {
        return CmdStatus::NoBoundKeyword;
    }
    if (std::shared_ptr<CConvertCommandData> converter = command->GetOwnConverter()) {
        const EStatus status = ConvertThrough(*converter, false, command->GetDataType(), UserTypeOf(*command), value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    if ((command->GetFlags() & ATT_FLOAT) != 0) {
        value /= 1000.0;
    }
    return STATUS_SUCCESS;
}
const char* CConditionRecordableParameter::GetValueUnits() const
{
    const CCommand* command = GetBinding() != nullptr ? GetBinding()->command : nullptr;
    return command != nullptr ? command->GetOwnUnits() : "";
}

CConditionStateMatch::CConditionStateMatch(CResources& r, bool edge)
    : CCondition(r, edge ? r.GetSequencerPairConditionKinds() : r.GetSequencerSingleConditionKinds(),
                 edge ? CONDITION_STATE_PAIR : CONDITION_STATE_MATCH)
{
    SetValueLimits(ConditionStateLimits());
}

// ---- CConditionManager ----

CConditionManager::CConditionManager(CResources& resources)
    : CActionBlock("Condition"), m_resources(resources), m_condition(std::make_unique<CConditionNone>(resources))
{
}

std::unique_ptr<CCondition> CConditionManager::MakeCondition(CResources& r, std::uint8_t source, std::uint8_t task)
{
    if (TaskKindTraits::TakesSourceValue(task)) {
        return std::make_unique<CConditionNone>(r);
    }
    const bool edge = TaskKindTraits::IsEdgeTriggered(task);
    if (!IsSourceKind(source)) {
        return nullptr;
    }
    switch (source) {
    case SOURCE_NONE: return std::make_unique<CConditionNone>(r);
    case SOURCE_DRIVE_INITIALIZED:
        if (edge) {
            return std::make_unique<CConditionRisingEdgeFirstHighOnly>(r);
        }
        return std::make_unique<CConditionBoolean>(r);
    case SOURCE_VELOCITY_FEEDBACK:
    case SOURCE_VELOCITY_ERROR:
    case SOURCE_VELOCITY_COMMAND: return std::make_unique<CConditionVelocity>(r, edge);
    case SOURCE_POSITION_ERROR: return std::make_unique<CConditionPosition>(r, edge, true);
    case SOURCE_POSITION_FEEDBACK: return std::make_unique<CConditionPosition>(r, edge, false);
    case SOURCE_ANALOG_INPUT: return std::make_unique<CConditionAnalogInput>(r, edge);
    case SOURCE_CURRENT_COMMAND: return std::make_unique<CConditionCurrent>(r, edge);
    case SOURCE_CURRENT_FEEDBACK: return std::make_unique<CConditionCurrentFeedback>(r, edge);
    case SOURCE_COMPARE_DIGITAL_INPUTS:
    case SOURCE_EVENT_ACTIVE_BITS: return std::make_unique<CCondition32BitOperation>(r, edge);
    case SOURCE_USER_VARIABLE: return std::make_unique<CConditionUserVariable>(r, edge);
    case SOURCE_RECORDABLE_PARAMETER: return std::make_unique<CConditionRecordableParameter>(r, edge);
    case SOURCE_SEQUENCER_STATE: return std::make_unique<CConditionStateMatch>(r, edge);
    case SOURCE_TIMER: return std::make_unique<CConditionAnalog>(r, edge);
    default:
        if (edge) {
            return std::make_unique<CConditionEdgeTriggeredDigital>(r);
        }
        return std::make_unique<CConditionBoolean>(r);
    }
}

void CConditionManager::CreateCondition(std::uint8_t source, std::uint8_t task)
{
    if (!TaskKindTraits::TakesSourceValue(task) && !IsSourceKind(source)) {
        // The edge lookup comes first, as for every source kind.
        (void)TaskKindTraits::IsEdgeTriggered(task);
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_NOT_RECOGNIZED, static_cast<int>(source));
        return;
    }
    std::unique_ptr<CCondition> condition = MakeCondition(m_resources, source, task);
    if (condition == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_NOT_CREATED, static_cast<int>(source));
        return;
    }
    m_condition = std::move(condition);
    UpdateBlockRecord();
}

EStatus CConditionManager::SetConditionType(std::uint8_t type)
{
    m_condition->SetType(static_cast<ConditionType>(type));
    m_notifier.Notify(ParameterType::Type);
    return STATUS_SUCCESS;
}

EStatus CConditionManager::SetConditionValue(double value)
{
    const EStatus status = m_condition->SetValue(value);
    if (status == STATUS_SUCCESS) {
        m_notifier.Notify(ParameterType::Value);
    }
    return status;
}

void CConditionManager::UpdateBlockRecord()
{
    if (CHwInterface::IsStartupOverrideActive()) {
        return;
    }
    // A table whose model is not loaded has no block: its configuration
    // stays in the row's objects.
    auto* record = BoundRecord<Tessaform::SActConditionParameters>(SOURCE_PATH, 580);
    if (record == nullptr) {
        return;
    }
    record->type = m_condition->GetType();
    record->value = m_condition->GetValue();
    record->value_used = m_condition->IsValueUsed() ? 1 : 0;
}

}  // namespace ActionTable
