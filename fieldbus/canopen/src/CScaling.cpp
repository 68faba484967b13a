#include "CScaling.h"

#include <cmath>
#include <limits>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CConvertCommandData.h"
#include "CDebugVariable.h"
#include "CEmptyCommand.h"
#include "CHwInterface.h"
#include "CGetCommandData.h"
#include "CObjectDictionaryHelper.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CSystemInfo.h"
#include "Utilities.h"

namespace CanOpen {

namespace {

bool Scaling_IsDouble(const CCommand& command) { return (command.GetFlags() & ATT_DOUBLE_IEEE) != 0; }

// A value divided by the factor; a factor of 0 has no inverse and gives 0.
double Scaling_Divide(double value, double factor) { return factor != 0.0 ? value / factor : 0.0; }

}  // namespace

std::int64_t RoundToInt64(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is the first double beyond the range.
    if (value >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return std::llround(value);
}

std::int32_t RoundToInt32(double value)
{
    const std::int64_t rounded = RoundToInt64(value);
    if (rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (rounded < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

CScale::CScale(const double* factor, const bool* unit_mode, std::string name,
               const std::shared_ptr<CConvertCommandData>* converter)
    : m_factor(factor), m_unit_mode(unit_mode), m_name(std::move(name)), m_converter(converter)
{
}

CScale::~CScale() = default;

CConvertCommandData* CScale::Converter() const { return m_converter != nullptr ? m_converter->get() : nullptr; }

std::int64_t CScale::ToFieldbus(std::int64_t value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(static_cast<double>(value) * GetFactor());
    }
    if (Scaling_IsDouble(command)) {
        std::int32_t user = 0;
        (void)command.ToUser(static_cast<double>(value), &user);
        return user;
    }
    std::int64_t thousandths = 0;
    (void)command.ToUser(value, &thousandths);
    return RoundToInt64(static_cast<double>(thousandths) / 1000.0);
}

double CScale::ToFieldbusFloat(double value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return value * GetFactor();
    }
    if (Scaling_IsDouble(command)) {
        std::int32_t user = 0;
        (void)command.ToUser(value, &user);
        return user;
    }
    std::int64_t thousandths = 0;
    (void)command.ToUser(RoundToInt64(value), &thousandths);
    return static_cast<double>(thousandths) / 1000.0;
}

std::int64_t CScale::FromFieldbus(std::int64_t value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(Scaling_Divide(static_cast<double>(value), GetFactor()));
    }
    if (Scaling_IsDouble(command)) {
        double internal = 0.0;
        (void)command.ToInternal(static_cast<std::int32_t>(value), &internal);
        return RoundToInt64(internal);
    }
    std::int64_t internal = 0;
    (void)command.ToInternal(static_cast<std::int64_t>(static_cast<double>(value) * 1000.0), &internal);
    return internal;
}

double CScale::FromFieldbusFloat(double value, CCommand& command) const
{
    if (!UsesUnitConversion()) {
        return Scaling_Divide(value, GetFactor());
    }
    if (Scaling_IsDouble(command)) {
        double internal = 0.0;
        (void)command.ToInternal(RoundToInt32(value), &internal);
        return internal;
    }
    std::int64_t internal = 0;
    (void)command.ToInternal(static_cast<std::int64_t>(std::trunc(value * 1000.0)), &internal);
    return static_cast<double>(internal);
}

std::int64_t CScale::ToFieldbusAxis(std::int64_t value) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(static_cast<double>(value) * GetFactor());
    }
    std::uint64_t word = static_cast<std::uint64_t>(value);
    if (CConvertCommandData* converter = Converter(); converter != nullptr) {
        (void)converter->ToUserInPlace(word);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
}

std::int64_t CScale::FromFieldbusAxis(std::int64_t value) const
{
    if (!UsesUnitConversion()) {
        return RoundToInt64(Scaling_Divide(static_cast<double>(value), GetFactor()));
    }
    std::uint64_t word = static_cast<std::uint64_t>(value);
    if (CConvertCommandData* converter = Converter(); converter != nullptr) {
        (void)converter->ToInternalInPlace(word);
    }
    return static_cast<std::int64_t>(word);
}

namespace {

// The registered keyword at (id, instance); a missing one is an assertion.
CCommand& Scaling_Keyword(const CCommandList& list, std::uint16_t id, std::uint16_t instance)
{
    const std::vector<CCommand*>& places = list.InstancesOf(id);
    CCommand* command = instance != 0 && instance <= places.size() ? places[instance - 1] : nullptr;
    VRX_ASSERT_AT(command != nullptr && dynamic_cast<CEmptyCommand*>(command) == nullptr, CCommand::ASSERT_PATH,
                  CCommand::INSTANCE_ASSERT_LINE);
    return *command;
}

// The five additional records in object order: index of axis 1, header
// name, and the sub-index wording (after the ordinal).
struct ScalingAdditionalRecord
{
    std::uint16_t index;
    const char* header;
    const char* sub_index;
};

constexpr ScalingAdditionalRecord kScaling_AdditionalHeaders[] = {
    {0x60E9, "Additional feed constant - feed - Axis #", " additional feed constant - feed - Axis #"},
    {0x60EE, "Additional feed constant - driving shaft revolutions - Axis #",
     " additional feed constant - driving shaft revolutions - Axis #"},
    {0x60E8, "Additional gear ratio - motor shaft revolutions - Axis #",
     " additional gear ratio - motor shaft revolutions - Axis #"},
    {0x60ED, "Additional gear ratio - driving shaft revolutions - Axis #",
     " additional gear ratio - driving shaft revolutions - Axis #"},
    {0x60F1, "Additional encoder inversion - Axis #", " additional encoder inversion - Axis #"},
};

using ScalingSetter = void (CPositionModeScaling::*)(std::uint32_t);
using ScalingStatusSetter = EStatus (CPositionModeScaling::*)(std::uint32_t);

// A read-write UNSIGNED32 parameter keyword of the axis: limits 1 to
// 0xFFFFFFFF, non-volatile.
CCommand* Scaling_ParameterKeyword(std::uint16_t id, const std::string& name,
                                   std::uint16_t instance, std::uint32_t default_value, std::uint32_t* variable,
                                   std::shared_ptr<CSetCommandData> setter)
{
    return new CReadWriteCommand<std::uint32_t>(
        id, name.c_str(), instance, default_value, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataDirect<std::uint32_t>>(variable), std::move(setter),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1, 0xFFFFFFFFU));
}

std::shared_ptr<CSetCommandData> Scaling_VoidSetter(CPositionModeScaling& scaling, ScalingSetter setter)
{
    return std::make_shared<CSetCmdDataReturnVoid<CPositionModeScaling, std::uint32_t>>(
        &scaling, [setter](CPositionModeScaling* s, std::uint32_t value) { (s->*setter)(value); });
}

std::shared_ptr<CSetCommandData> Scaling_StatusSetter(CPositionModeScaling& scaling, ScalingStatusSetter setter)
{
    return std::make_shared<CSetCmdDataReturnEStatus<CPositionModeScaling, std::uint32_t>>(
        &scaling, [setter](CPositionModeScaling* s, std::uint32_t value) { return (s->*setter)(value); });
}

}  // namespace

CPositionModeScaling::CPositionModeScaling(CId axis, const bool* unit_mode, std::uint8_t set_number)
    : m_position_scale(&m_scale_factor_position, unit_mode, "Position",
                       CConvert::GetConverterSlot(CConvert::KIND_POSITION, axis)),
      m_velocity_scale(&m_scale_factor_speed, unit_mode, "Velocity",
                       CConvert::GetConverterSlot(CConvert::KIND_VELOCITY, axis)),
      m_acceleration_scale(&m_scale_factor_acceleration, unit_mode, "Acceleration",
                           CConvert::GetConverterSlot(CConvert::KIND_ACCELERATION, axis)),
      m_acceleration_16khz_scale(&m_scale_factor_acceleration_16kHz, unit_mode, "Acceleration 16Khz",
                                 CConvert::GetConverterSlot(CConvert::KIND_FAST_ACCELERATION_DOUBLE, axis)),
      m_unit_mode(unit_mode),
      m_axis_id(axis.Get()),
      m_set_number(set_number)
{
    UpdateScaleFactors();
    if (set_number == 0) {
        const auto instance = static_cast<std::uint8_t>(m_axis_id);
        CDebugVariable::RegisterIndexed(DEBUG_CLASS, instance, "m_scale_factor_position", &m_scale_factor_position,
                                        CDebugVariable::TYPE_DBL);
        CDebugVariable::RegisterIndexed(DEBUG_CLASS, instance, "m_scale_factor_speed", &m_scale_factor_speed,
                                        CDebugVariable::TYPE_DBL);
        CDebugVariable::RegisterIndexed(DEBUG_CLASS, instance, "m_scale_factor_acceleration",
                                        &m_scale_factor_acceleration, CDebugVariable::TYPE_DBL);
        CDebugVariable::RegisterIndexed(DEBUG_CLASS, instance, "m_scale_factor_acceleration_16kHz",
                                        &m_scale_factor_acceleration_16kHz, CDebugVariable::TYPE_DBL);
    }
}

void CPositionModeScaling::UpdateScaleFactors()
{
    if (m_unit_mode != nullptr && *m_unit_mode) {
        return;
    }
    const double feed = static_cast<double>(m_feed) / static_cast<double>(m_feed_shaft_revolutions);
    const double gear = static_cast<double>(m_gear_motor_revolutions) / static_cast<double>(m_gear_shaft_revolutions);
    const double velocity = static_cast<double>(m_velocity_numerator) / static_cast<double>(m_velocity_divisor);
    const double acceleration =
        static_cast<double>(m_acceleration_numerator) / static_cast<double>(m_acceleration_divisor);
    m_scale_factor_position = feed / (gear * COUNTS_PER_REVOLUTION);
    m_scale_factor_speed = m_scale_factor_position * CHwInterface::SAMPLE_RATE_HZ * velocity;
    m_scale_factor_acceleration_16kHz = m_scale_factor_position * CHwInterface::SAMPLE_RATE_HZ *
                                         CHwInterface::SAMPLE_RATE_HZ * velocity * acceleration;
    m_scale_factor_acceleration = m_scale_factor_position * 4000.0 * 4000.0 * velocity * acceleration;
}

void CPositionModeScaling::SetParameter(std::uint32_t& parameter, std::uint32_t value)
{
    if (parameter == value) {
        return;
    }
    parameter = value;
    UpdateScaleFactors();
}

void CPositionModeScaling::SetFeed(std::uint32_t value) { SetParameter(m_feed, value); }
void CPositionModeScaling::SetFeedShaftRevolutions(std::uint32_t value) { SetParameter(m_feed_shaft_revolutions, value); }
void CPositionModeScaling::SetGearMotorRevolutions(std::uint32_t value) { SetParameter(m_gear_motor_revolutions, value); }
void CPositionModeScaling::SetGearShaftRevolutions(std::uint32_t value) { SetParameter(m_gear_shaft_revolutions, value); }

EStatus CPositionModeScaling::SetVelocityNumerator(std::uint32_t value)
{
    SetParameter(m_velocity_numerator, value);
    return STATUS_SUCCESS;
}

EStatus CPositionModeScaling::SetVelocityDivisor(std::uint32_t value)
{
    SetParameter(m_velocity_divisor, value);
    return STATUS_SUCCESS;
}

EStatus CPositionModeScaling::SetAccelerationNumerator(std::uint32_t value)
{
    SetParameter(m_acceleration_numerator, value);
    return STATUS_SUCCESS;
}

EStatus CPositionModeScaling::SetAccelerationDivisor(std::uint32_t value)
{
    SetParameter(m_acceleration_divisor, value);
    return STATUS_SUCCESS;
}

EStatus CPositionModeScaling::SetEncoderDirection(std::uint8_t value)
{
    if (value > 1) {
        return CmdStatus::InvalidData;
    }
    m_encoder_direction = value == 1 ? DIRECTION_INVERTED : DIRECTION_NORMAL;
    return STATUS_SUCCESS;
}

CId CPositionModeScaling::GetAxisId() const
{
    VRX_ASSERT_AT(m_axis_id != 0, CAxisScaling::ASSERT_PATH, __LINE__);
    return CId(m_axis_id);
}

std::uint16_t CPositionModeScaling::GetKeywordInstance() const
{
    if (m_set_number == 0) {
        return m_axis_id;
    }
    return static_cast<std::uint16_t>((m_set_number - 1) * CConvert::AXIS_COUNT + m_axis_id);
}

void CPositionModeScaling::RegisterCommands(CCommandList& list)
{
    using Self = CPositionModeScaling;
    const std::uint16_t instance = GetKeywordInstance();
    if (m_set_number == 0) {
        const auto name = [](const char* part) { return std::string("AXIS#.CANOPEN.") + part; };
        list.RegisterCommand(Scaling_ParameterKeyword(ID_FC_PRIMARY_FEED, name("FCPRIMARY.FEED"), instance,
                                                      65536, &m_feed, Scaling_VoidSetter(*this, &Self::SetFeed)));
        list.RegisterCommand(Scaling_ParameterKeyword(ID_FC_PRIMARY_SHAFTREV, name("FCPRIMARY.SHAFTREV"),
                                                      instance, 1, &m_feed_shaft_revolutions,
                                                      Scaling_VoidSetter(*this, &Self::SetFeedShaftRevolutions)));
        list.RegisterCommand(Scaling_ParameterKeyword(ID_GEAR_PRIMARY_MOTORREV, name("GEARPRIMARY.MOTORREV"),
                                                      instance, 1, &m_gear_motor_revolutions,
                                                      Scaling_VoidSetter(*this, &Self::SetGearMotorRevolutions)));
        list.RegisterCommand(Scaling_ParameterKeyword(ID_GEAR_PRIMARY_SHAFTREV, name("GEARPRIMARY.SHAFTREV"),
                                                      instance, 1, &m_gear_shaft_revolutions,
                                                      Scaling_VoidSetter(*this, &Self::SetGearShaftRevolutions)));
        list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
            ID_PSCALE, "AXIS#.CANOPEN.PSCALE", instance, 20, ATT_NV, 0, FieldbusDataType::Integer, true,
            std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&m_position_scale_value),
            std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_position_scale_value),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 32)));
        list.RegisterCommand(Scaling_ParameterKeyword(ID_VEL_SCALE_NUM, name("VELSCALENUM"), instance, 1,
                                                      &m_velocity_numerator,
                                                      Scaling_StatusSetter(*this, &Self::SetVelocityNumerator)));
        list.RegisterCommand(Scaling_ParameterKeyword(ID_VEL_SCALE_DENOM, name("VELSCALEDENOM"), instance, 1,
                                                      &m_velocity_divisor,
                                                      Scaling_StatusSetter(*this, &Self::SetVelocityDivisor)));
        list.RegisterCommand(Scaling_ParameterKeyword(ID_ACC_SCALE_NUM, name("ACCSCALENUM"), instance, 1,
                                                      &m_acceleration_numerator,
                                                      Scaling_StatusSetter(*this, &Self::SetAccelerationNumerator)));
        list.RegisterCommand(Scaling_ParameterKeyword(ID_ACC_SCALE_DENOM, name("ACCSCALEDENOM"), instance, 1,
                                                      &m_acceleration_divisor,
                                                      Scaling_StatusSetter(*this, &Self::SetAccelerationDivisor)));
        return;
    }
    // The names carry the axis already: the instance differs from it.
    const std::string prefix = "AXIS" + std::to_string(m_axis_id) + ".CANOPEN.";
    const std::string n = std::to_string(m_set_number);
    list.RegisterCommand(Scaling_ParameterKeyword(ID_FC_FEED, prefix + "FC" + n + ".FEED", instance, 65536,
                                                  &m_feed, Scaling_VoidSetter(*this, &Self::SetFeed)));
    list.RegisterCommand(Scaling_ParameterKeyword(ID_FC_SHAFTREV, prefix + "FC" + n + ".SHAFTREV", instance, 1,
                                                  &m_feed_shaft_revolutions,
                                                  Scaling_VoidSetter(*this, &Self::SetFeedShaftRevolutions)));
    list.RegisterCommand(Scaling_ParameterKeyword(ID_GEAR_MOTORREV, prefix + "GEAR" + n + ".MOTORREV",
                                                  instance, 1, &m_gear_motor_revolutions,
                                                  Scaling_VoidSetter(*this, &Self::SetGearMotorRevolutions)));
    list.RegisterCommand(Scaling_ParameterKeyword(ID_GEAR_SHAFTREV, prefix + "GEAR" + n + ".SHAFTREV",
                                                  instance, 1, &m_gear_shaft_revolutions,
                                                  Scaling_VoidSetter(*this, &Self::SetGearShaftRevolutions)));
    const std::string direction = prefix + "FB" + n + ".DIR";
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        ID_FB_DIR, direction.c_str(), instance, 0, ATT_NV | ATT_GROUPED, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataReturnType<Self, std::uint8_t>>(this,
                                                                   [](Self* s) { return s->GetEncoderDirection(); }),
        std::make_shared<CSetCmdDataReturnEStatus<Self, std::uint8_t>>(
            this, [](Self* s, std::uint8_t value) { return s->SetEncoderDirection(value); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1)));
}

void CPositionModeScaling::CreateObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    using Helper = CObjectDictionaryHelper;
    const std::uint16_t axis = m_axis_id;
    const std::uint16_t instance = GetKeywordInstance();
    const auto object = [&](std::uint16_t index, std::uint8_t sub_index, const std::string& name, std::uint16_t id,
                            bool setting, bool byte) {
        CCommand& command = Scaling_Keyword(list, id, instance);
        const std::uint16_t axis_index = Helper::AxisObjectIndex(index, axis);
        if (byte) {
            Helper::AddCommandObject<std::uint8_t>(dictionary, name, axis_index, sub_index, ACCESS_READ_WRITE,
                                                   PDO_MAPPING_NONE, command, axis, 0, setting, false);
        } else {
            Helper::AddCommandObject<std::uint32_t>(dictionary, name, axis_index, sub_index, ACCESS_READ_WRITE,
                                                    PDO_MAPPING_NONE, command, axis, 0, setting, false);
        }
    };
    if (m_set_number == 0) {
        struct Record
        {
            std::uint16_t index;
            const char* name;
            const char* first;
            std::uint16_t first_id;
            const char* second;
            std::uint16_t second_id;
            bool setting;
        };
        const Record records[] = {
            {0x6091, "Gear ratio - Axis #", "Motor revolutions - Axis #", ID_GEAR_PRIMARY_MOTORREV,
             "Shaft revolutions - Axis #", ID_GEAR_PRIMARY_SHAFTREV, false},
            {0x6092, "Feed constant - Axis #", "Feed - Axis #", ID_FC_PRIMARY_FEED, "Shaft revolutions - Axis #",
             ID_FC_PRIMARY_SHAFTREV, true},
            {0x6096, "Velocity factor - Axis #", "Numerator - Axis #", ID_VEL_SCALE_NUM, "Divisor - Axis #",
             ID_VEL_SCALE_DENOM, false},
            {0x6097, "Acceleration factor - Axis #", "Numerator - Axis #", ID_ACC_SCALE_NUM, "Divisor - Axis #",
             ID_ACC_SCALE_DENOM, false},
        };
        for (const Record& record : records) {
            Helper::AddNumElementsObject(dictionary, record.name, Helper::AxisObjectIndex(record.index, axis),
                                         OBJECT_CODE_ARRAY, axis);
            object(record.index, 1, record.first, record.first_id, record.setting, false);
            object(record.index, 2, record.second, record.second_id, record.setting, false);
        }
        return;
    }
    const std::string ordinal = OrdinalText(m_set_number);
    const std::uint8_t n = m_set_number;
    object(0x60E8, n, ordinal + kScaling_AdditionalHeaders[2].sub_index, ID_GEAR_MOTORREV, false, false);
    object(0x60ED, n, ordinal + kScaling_AdditionalHeaders[3].sub_index, ID_GEAR_SHAFTREV, false, false);
    object(0x60E9, n, ordinal + kScaling_AdditionalHeaders[0].sub_index, ID_FC_FEED, false, false);
    object(0x60EE, n, ordinal + kScaling_AdditionalHeaders[1].sub_index, ID_FC_SHAFTREV, false, false);
    object(0x60F1, n, ordinal + kScaling_AdditionalHeaders[4].sub_index, ID_FB_DIR, false, true);
}

CTorqueScale::CTorqueScale(const CSystemInfo& system_info, CId axis)
    : m_current_scale(&m_current_factor, nullptr, "Current"),
      m_torque_scale(&m_torque_factor, nullptr, "Torque"),
      m_axis_id(axis.Get())
{
    // A board without a record for the axis keeps the factors 0 instead of
    // dividing by a current of 0.
    const SCurrentLoopFactoryConfig* record = system_info.GetPowerFactoryParams().CurrentLoops().FindRecord(axis);
    const double peak = record != nullptr ? static_cast<double>(record->IPeak) : 0.0;
    const std::uint32_t continuous = record != nullptr ? record->ICont : 0;
    constexpr std::int16_t command_counts = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    m_current_factor = peak / command_counts;
    // The divisor is a 32-bit unsigned product divided as an integer.
    const std::uint32_t divisor = continuous * static_cast<std::uint32_t>(command_counts) / 1000U;
    m_torque_factor = divisor != 0 ? peak / static_cast<double>(divisor) : 0.0;
    // 1000 / 12924 (0.0773754255648406), from the feedback full scale.
    constexpr double per_feedback_count = 1000.0 / CHwInterface::CURRENT_FEEDBACK_FULL_SCALE;
    m_third_factor = continuous != 0 ? peak * per_feedback_count / static_cast<double>(continuous) : 0.0;
    m_fourth_factor = continuous != 0 ? 1000.0 / (static_cast<double>(continuous) / 1000.0) : 0.0;
}

CTorqueScale::~CTorqueScale() = default;

CAxisScaling::CAxisScaling(CId axis, const bool* unit_mode, const CSystemInfo& system_info)
    : m_primary(axis, unit_mode, 0), m_torque(system_info, axis), m_unit_mode(unit_mode), m_axis_id(axis.Get())
{
    for (std::uint8_t n = 1; n <= CPositionModeScaling::ADDITIONAL_SETS; ++n) {
        m_additional[n - 1] = std::make_unique<CPositionModeScaling>(axis, unit_mode, n);
    }
}

CAxisScaling::~CAxisScaling() = default;

CPositionModeScaling& CAxisScaling::GetAdditionalScaling(std::uint8_t n)
{
    VRX_ASSERT_AT(n >= 1 && n <= CPositionModeScaling::ADDITIONAL_SETS, ASSERT_PATH, LINE_BAD_SET);
    return *m_additional[n - 1];
}

void CAxisScaling::RegisterCommands(CCommandList& list)
{
    m_primary.RegisterCommands(list);
    for (const auto& scaling : m_additional) {
        scaling->RegisterCommands(list);
    }
}

void CAxisScaling::CreateObjects(CObjectDictionary& dictionary, CCommandList& list)
{
    m_primary.CreateObjects(dictionary, list);
    for (const ScalingAdditionalRecord& header : kScaling_AdditionalHeaders) {
        CObjectDictionaryHelper::AddNumElementsObject(dictionary, header.header,
                                                      CObjectDictionaryHelper::AxisObjectIndex(header.index, m_axis_id),
                                                      OBJECT_CODE_ARRAY, m_axis_id);
    }
    for (const auto& scaling : m_additional) {
        scaling->CreateObjects(dictionary, list);
    }
}

void CAxisScaling::UpdateScaleFactors()
{
    m_primary.UpdateScaleFactors();
    for (const auto& scaling : m_additional) {
        scaling->UpdateScaleFactors();
    }
}

}  // namespace CanOpen
