#include "CControl.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>

#include "AxisModelSignals.h"
#include "CAnalogInput.h"
#include "CAxis.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CConvert.h"
#include "CConvertCommandData.h"
#include "CConvertVelocity.h"
#include "CCurrentFeedback.h"
#include "CDebugVariable.h"
#include "CFpgaCurrentLoop.h"
#include "CGetCommandData.h"
#include "CHwInterface.h"
#include "CMotion.h"
#include "CMotorControlManager.h"
#include "NvParameterActivity.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "RangeChecks.h"
#include "CSetCommandData.h"
#include "CPowerFactoryParams.h"
#include "CSystemInfo.h"
#include "CTessaformDrive.h"
#include "CUnits.h"
#include "CWakeAndShake.h"
#include "IPositionFeedback.h"

namespace
{

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Setter;
using CmdPolicy::Store;

constexpr const char* CONTROL_DEBUG_CLASS = "CControl";
constexpr const char* LOOPS_DEBUG_CLASS = "Loops";

constexpr std::uint32_t CONTROL_HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
// A further attribute bit of the loop-signal keywords (high word 0x1).
constexpr std::uint32_t HIGH_SIGNAL = 0x1;


// Masked command words: torque and velocity from the service channel or the
// fieldbus.
constexpr std::uint16_t SERVICE_VELOCITY = 0x102;
constexpr std::uint16_t FIELDBUS_TORQUE = 0x201;
constexpr std::uint16_t FIELDBUS_VELOCITY = 0x202;

constexpr double CONTROL_FULL_SCALE_COUNTS = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
constexpr double CURRENT_ANALOG_SCALE_LIMIT = 22.4;
constexpr double POSITION_ANALOG_SCALE_LIMIT = 4398046511104.0;
constexpr double ANALOG_ACCELERATION_DEFAULT = 2796.2026666666666;
constexpr std::int32_t VELOCITY_THRESHOLD_DEFAULT = 0x2222222;
constexpr std::int32_t CHECK_VELOCITY_DEFAULT = 447390;
constexpr std::int32_t CHECK_VELOCITY_MAXIMUM = 0x4000000;
constexpr std::uint16_t CHECK_TIME_MAXIMUM = 10000;
constexpr std::uint16_t CHECK_TIME_DEFAULT = 10;
constexpr std::uint16_t CHECK_TIME_FACTOR = 4;
constexpr std::uint32_t LOAD_INERTIA_RATIO_MAXIMUM = 100000;
// Trajectory generators take a limit only up to four times 0x8000000.
constexpr std::uint32_t GENERATOR_LIMIT_MAXIMUM = 0x20000000;
// Control word bits the dynamic brake sets in the current loop.
constexpr std::uint16_t DYNAMIC_BRAKE_CONTROL_BITS = 3;

template <typename T>
std::shared_ptr<CGetCommandData> Cell(const T* field)
{
    return std::make_shared<CGetCmdDataDirect<T>>(field);
}

// A getter over a field without a fast-access address.
template <typename T>
std::shared_ptr<CGetCommandData> Value(CControl* control, const T* field)
{
    return std::make_shared<CGetCmdDataReturnType<CControl, T>>(control, [field](CControl*) { return *field; });
}

template <typename T>
std::shared_ptr<CSetCommandData> ControlStore(T* field)
{
    return std::make_shared<CSetCmdDataDirect<T>>(field);
}

template <typename T>
std::shared_ptr<CCommandLimits> Callback(CControl* control, std::function<T(CControl*)> minimum, std::function<T(CControl*)> maximum)
{
    return std::make_shared<CCommandLimitsMinMaxCallback<CControl, T>>(control, std::move(minimum), std::move(maximum));
}

double PerCountFactor(double scale)
{
    return scale / 1000.0 * 10000.0 / CAnalogInput::COUNTS_PER_10_VOLTS;
}

template <typename Command>
Command* WithUnits(Command* command, const char* units)
{
    command->SetUnits(units);
    return command;
}

// The analog sources of the current and velocity loops accept only the
// allowed sources but do not present them as a value list, so their help
// shows no range line at all; the position loop's source does (its help
// lists the sources).
class CControl_PlainSourceLimits : public CCommandLimitsRange<std::uint8_t>
{
public:
    using CCommandLimitsRange<std::uint8_t>::CCommandLimitsRange;
    std::uint64_t GetTypeFlags() const override { return CmdTypeFlags<std::uint8_t>(); }
};
} // namespace

// "AXIS#.VL.AINSCALE": the velocity analog scale, stored in internal velocity
// per volt and shown in user units, within the analog velocity-scale range.
class CControl::VLAinScaleCommand : public CReadWriteCommand<std::int64_t>
{
public:
    VLAinScaleCommand(CControl& control, CUnits& units)
        : CReadWriteCommand<std::int64_t>(
              727, "AXIS#.VL.AINSCALE", control.m_axis_id, 0, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity, false,
              Getter<std::int64_t>(&control, [](CControl* c) { return std::llround(c->m_velocity_analog_scale); }),
              Store<std::int64_t>(&control,
                                   [](CControl* c, std::int64_t value) { c->SetVelocityAnalogScale(static_cast<double>(value)); }),
              Callback<std::int64_t>(
                  &control, [](CControl* c) { return c->m_analog_velocity_scale_minimum; },
                  [](CControl* c) { return c->m_analog_velocity_scale_maximum; })),
          m_control(control), m_units(units)
    {
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: {
            double factor = 0.0;
            (void)VelocityUserScale(&factor, m_units);
            request.value = CCommandValue::From<std::int64_t>(std::llround(factor * m_control.m_velocity_analog_scale));
            return STATUS_SUCCESS;
        }
        case CmdOperation::Write: {
            const auto value = static_cast<std::int64_t>(request.value);
            const EStatus status =
                CheckRangeInt64(value, m_control.m_analog_velocity_scale_minimum, m_control.m_analog_velocity_scale_maximum);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            m_control.SetVelocityAnalogScale(static_cast<double>(value) * GetVelocityScaleFactor(m_units));
            return STATUS_SUCCESS;
        }
        case CmdOperation::ReadInternal:
        case CmdOperation::WriteInternal:
        case CmdOperation::Maximum:
        case CmdOperation::Minimum:
        case CmdOperation::Default: return CReadWriteCommand<std::int64_t>::Execute(request);
        default: return CmdStatus::InvalidData;
        }
    }

    std::uint64_t GetMin() override { return Internal(m_control.m_analog_velocity_scale_minimum); }
    std::uint64_t GetMax() override { return Internal(m_control.m_analog_velocity_scale_maximum); }
    EStatus ToUser(std::int64_t internal, std::int64_t* user) override
    {
        const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            internal, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        return ConvertVelocityToUser(clamped, user, m_units);
    }
    EStatus ToInternal(std::int64_t user, std::int64_t* internal) override
    {
        std::int32_t converted = 0;
        const EStatus status = ConvertVelocityToInternal(user, &converted, m_units);
        *internal = converted;
        return status;
    }

private:
    std::uint64_t Internal(std::int64_t user) const
    {
        std::int32_t converted = 0;
        (void)ConvertVelocityToInternal(user, &converted, m_units);
        return CCommandValue::From<std::int64_t>(converted);
    }

    CControl& m_control;
    CUnits& m_units;
};

// Nameless keyword 1241 of axis 1: every request is answered as an unknown
// keyword; its typed read (1 or 0) tells whether axis 1's phase-current
// offsets are adjusted (U and V of the first stage, and of the second stage
// if any). The action table's "mains ready" source reads it.
class CControl::IsIOffsetsAdjustedCommand : public CCommand
{
public:
    explicit IsIOffsetsAdjustedCommand(CCurrentFeedback& feedback)
        : CCommand(1241, nullptr, 1, ATT_HIDDEN | ATT_ACTION, 0, 0), m_feedback(feedback)
    {
    }
    EStatus Execute(CCommandRequest& /*request*/) override { return CmdStatus::NotFound; }
    std::int64_t GetInt64() override { return m_feedback.AreOffsetsAdjusted() ? 1 : 0; }

private:
    CCurrentFeedback& m_feedback;
};

bool CControl::IsCurrentOffsetCalibrationDone() const
{
    return m_current_regulator.GetCurrentFeedback().AreOffsetsAdjusted();
}

CControl::CControl(std::uint16_t axis_id, CHwInterface& hw, CCommandState& command_state, CTessaformDrive& tessaform,
                   const SStopRecord& stop_record)
    : m_bode_plot(axis_id), m_control_loops(axis_id, tessaform), m_vel_feedback_generator(axis_id),
      m_tessaform(&tessaform), m_hw(&hw), m_current_regulator(hw, axis_id, command_state),
      m_stop_record(stop_record), m_axis_id(axis_id), m_axis_index(static_cast<std::uint16_t>(axis_id - 1U)),
      m_axis_limits(std::make_unique<CAxisLimits>()), m_command_state(command_state)
{
    m_vel_feedback_generator.Reset();
    m_current_regulator.SetCurrentFeedForwardCell(&m_control_loops.GetSignals().current_feedforward);
    RegisterDebugVariables();
    // Not registered: the first target of the velocity-feedback keyword.
    m_placeholder = std::make_unique<CReadWriteCommand<std::int32_t>>(
        0, "", 0, 0, 0, 0, 0, true, Cell(&m_placeholder_value), ControlStore(&m_placeholder_value), Limits<std::int32_t>(0, 0));
    m_vl_fb_command = m_placeholder.get();
}

CControl::~CControl() = default;

void CControl::RegisterDebugVariables()
{
    const auto n = static_cast<std::uint8_t>(m_axis_id);
    auto add = [n](const char* name, auto* field) { CDebugVariable::RegisterIndexed(CONTROL_DEBUG_CLASS, n, name, field); };
    add("m_s64_positionMinimum", &m_s64_positionMinimum);
    add("m_s64_positionMaximum", &m_s64_positionMaximum);
    add("m_s64_velocityMinimum", &m_s64_velocityMinimum);
    add("m_s64_velocityMaximum", &m_s64_velocityMaximum);
    add("m_s64_velocityMinimum4Khz", &m_s64_velocityMinimum4Khz);
    add("m_s64_velocityMaximum4khz", &m_s64_velocityMaximum4khz);
    add("m_u64_accelMinimum", &m_u64_accelMinimum);
    add("m_u64_accelMaximum", &m_u64_accelMaximum);
    CDebugVariable::RegisterIndexed(CONTROL_DEBUG_CLASS, n, "dbl_accelMaximum", &dbl_accelMaximum, CDebugVariable::TYPE_DBL);
    add("bodeIAMP", &bodeIAMP);
    add("tComWin", &tComWin);
    add("vComThresh", &vComThresh);
    add("specialMode", &specialMode);
    add("rampState", &rampState);
    add("vcmdff", &vcmdff);
    add("velfb", &velfb);
    add("overspeed_velocity", &overspeed_velocity);
    add("overspeed_mode", &overspeed_mode);
    add("pcmd", &pcmd);
    add("pact", &pact);
    add("fbus_velocity_command", &fbus_velocity_command);
    add("position_latch", &position_latch);
    add("position_requested", &position_requested);
    add("m_limit_direction", &m_limit_direction);
    add("vcmd", &vcmd);
    add("vact", &vact);
    add("ms16icmd", &ms16icmd);
    add("vcmd_intermediate", &vcmd_intermediate);
    add("ComFailedTimer", &ComFailedTimer);
    add("ComCurrent", &ComCurrent);
    add("ComVelocity", &ComVelocity);
    add("ComAcceleration", &ComAcceleration);
    add("PosAfterDrvEn", &PosAfterDrvEn);
    add("m_s64_pos_err_nom", &m_s64_pos_err_nom);
    add("m_s32_vel_delta", &m_s32_vel_delta);
    add("m_limit_switch_state", &m_limit_switch_state);
    add("m_hold_latched_position", &m_hold_latched_position);
    add("m_prelimits_current_or_velocity", &m_prelimits_current_or_velocity);
    add("m_local_current_cmd", &m_local_current_cmd);
    add("m_user_current_command", &m_user_current_command);
    add("m_wake_and_shake_current_command", &m_wake_and_shake_current_command);
    add("m_user_velocity_command", &m_user_velocity_command);
    CDebugVariable::RegisterIndexed(CONTROL_DEBUG_CLASS, n, "m_s16_current_limit_pos",
                                    m_current_regulator.StoredPositiveLimitCell(), CDebugVariable::TYPE_S16);
    CDebugVariable::RegisterIndexed(CONTROL_DEBUG_CLASS, n, "m_s16_current_limit_neg",
                                    m_current_regulator.StoredNegativeLimitCell(), CDebugVariable::TYPE_S16);
    add("m_s16_combined_current_limit_pos", m_current_regulator.EffectivePositiveLimitCell());
    add("m_s16_combined_current_limit_neg", m_current_regulator.EffectiveNegativeLimitCell());
    add("smm_command", &smm_command);
}

// ---- registration ----

void CControl::RegisterCommands(CCommandList& list, CUnits& units)
{
    m_current_regulator.RegisterCommands(list, units);
    m_bode_plot.RegisterCommands(list);
    if (m_axis_id == 1) {
        list.RegisterCommand(new IsIOffsetsAdjustedCommand(m_current_regulator.GetCurrentFeedback()));
    }
    if (m_analog_inputs != nullptr && !m_analog_inputs->empty()) {
        RegisterAnalogCommands(list, units);
    }
    RegisterSignalCommands(list, units);
    RegisterSettingCommands(list, units);
}

void CControl::RegisterAnalogCommands(CCommandList& list, CUnits& units)
{
    const std::uint16_t n = m_axis_id;
    const CId id(n);
    m_allowed_sources.assign(1, 0);
    for (const CAnalogInput* input : *m_analog_inputs) {
        m_allowed_sources.push_back(input->GetId());
    }
    const char* acceleration_label = units.GetLabel(CUnits::LABEL_ACCELERATION);
    const auto acceleration = CConvert::GetConverter(CConvert::KIND_FAST_ACCELERATION_DOUBLE, id);
    for (const bool deceleration : {false, true}) {
        double* field = deceleration ? &m_analog_deceleration : &m_analog_acceleration;
        list.RegisterCommand(WithUnits(
            new CReadWriteScaledCommand<double, double>(
                deceleration ? 731 : 726, deceleration ? "AXIS#.VL.AINDEC" : "AXIS#.VL.AINACC", n,
                ANALOG_ACCELERATION_DEFAULT, ATT_NV, 0, FieldbusDataType::Acceleration16kHz, Cell(field), ControlStore(field),
                acceleration, m_axis_limits->GetAccelerationLimitsDouble()),
            acceleration_label));
    }
    // Amperes per volt of the axis's full-scale current, fixed at registration.
    const auto current = std::make_shared<CConvertCommandDataWithObjectReturnsValue<CControl, double, double>>(
        this,
        [](CControl* c, double user) {
            const double scale = c->DriveCurrentScale();
            return scale == 0.0 ? 0.0 : user * CONTROL_FULL_SCALE_COUNTS / scale;
        },
        [](CControl* c, double internal) { return c->DriveCurrentScale() * internal / CONTROL_FULL_SCALE_COUNTS; });
    const double current_limit =
        DriveCurrentScale() == 0.0 ? 0.0 : CURRENT_ANALOG_SCALE_LIMIT * CONTROL_FULL_SCALE_COUNTS / DriveCurrentScale();
    list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<double, double>(
                                       80, "AXIS#.IL.AINSCALE", n, 0.0, ATT_NV, 0, FieldbusDataType::Real,
                                       Cell(&m_current_analog_scale),
                                       Store<double>(this, [](CControl* c, double v) { c->SetCurrentAnalogScale(v); }),
                                       current, Limits<double>(-current_limit, current_limit)),
                                   " [Arms/V]"));
    auto sources = [this] { return std::make_shared<CCommandLimitsRange<std::uint8_t>>(m_allowed_sources); };
    auto plain_sources = [this] { return std::make_shared<CControl_PlainSourceLimits>(m_allowed_sources); };
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(81, "AXIS#.IL.AINSOURCE", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
                                                             Value(this, &m_current_loop_source),
                                                             ControlStore(&m_current_loop_source), plain_sources()));
    list.RegisterCommand(
        WithUnits(new VLAinScaleCommand(*this, units), units.GetLabel(CUnits::LABEL_VELOCITY_PER_VOLT)));
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(728, "AXIS#.VL.AINSOURCE", n, 0, ATT_NV, 0, FieldbusDataType::Integer,
                                                             true, Value(this, &m_velocity_loop_source),
                                                             ControlStore(&m_velocity_loop_source), plain_sources()));
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<double, double>(
            780, "AXIS#.PL.AINSCALE", n, 0.0, ATT_NV, 0, FieldbusDataType::Position, Value(this, &m_position_analog_scale),
            Store<double>(this, [](CControl* c, double v) { c->SetPositionAnalogScale(v); }),
            CConvert::GetConverter(CConvert::KIND_POSITION_DOUBLE, id),
            Limits<double>(-POSITION_ANALOG_SCALE_LIMIT, POSITION_ANALOG_SCALE_LIMIT)),
        units.GetLabel(CUnits::LABEL_POSITION_PER_VOLT)));
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(781, "AXIS#.PL.AINSOURCE", n, 0, ATT_NV, 0, FieldbusDataType::Integer,
                                                             true, Value(this, &m_position_loop_source),
                                                             ControlStore(&m_position_loop_source), sources()));
}

void CControl::RegisterSignalCommands(CCommandList& list, CUnits& units)
{
    const std::uint16_t n = m_axis_id;
    const CId id(n);
    const std::uint16_t automatic = CCommandList::AUTOMATIC_ID;
    AxisModelSignals& signals = m_control_loops.GetSignals();
    const char* velocity_label = units.GetLabel(CUnits::LABEL_VELOCITY);
    const char* position_label = units.GetLabel(CUnits::LABEL_POSITION);
    const auto velocity = CConvert::GetVelocityConverter(id);
    const auto velocity_double = CConvert::GetConverter(CConvert::KIND_VELOCITY_DOUBLE, id);
    const auto position = CConvert::GetPositionConverter(id);
    const auto acceleration = CConvert::GetConverter(CConvert::KIND_ACCELERATION_SIGNED, id);

    list.RegisterCommand(WithUnits(new CReadOnlyCommand<std::int32_t>(automatic, "AXIS#.VL.CMDINTERNAL", n, 0,
                                                                      ATT_RECORDABLE, CONTROL_HIGH_NOLIST, FieldbusDataType::Integer,
                                                                      Value(this, &vcmd)),
                                   " [Counts/sample]"));
    list.RegisterCommand(WithUnits(new CReadOnlyCommand<std::int32_t>(automatic, "AXIS#.VL.FBINTERNAL", n, 0,
                                                                      ATT_RECORDABLE, CONTROL_HIGH_NOLIST, FieldbusDataType::Integer,
                                                                      Value(this, &vact)),
                                   " [Counts/sample]"));
    list.RegisterCommand(WithUnits(new CReadOnlyCommand<std::int16_t>(automatic, "AXIS#.IL.CMDINTERNAL", n, 0,
                                                                      ATT_RECORDABLE, CONTROL_HIGH_NOLIST, FieldbusDataType::Integer,
                                                                      Value(this, &ms16icmd)),
                                   " [Icmd Counts]"));
    list.RegisterCommand(WithUnits(
        new CReadOnlyCommand<std::int16_t>(automatic, "AXIS#.IL.CMDSCALEINTERNAL", n, 0, 0, CONTROL_HIGH_NOLIST, FieldbusDataType::Integer,
                                           Getter<std::int16_t>(this, [](CControl*) { return CHwInterface::CURRENT_COMMAND_FULL_SCALE; })),
        " [Icmd Counts]"));
    list.RegisterCommand(WithUnits(
        new CReadOnlyCommand<std::int16_t>(automatic, "AXIS#.IL.FBSCALEINTERNAL", n, 0, 0, CONTROL_HIGH_NOLIST, FieldbusDataType::Integer,
                                           Getter<std::int16_t>(this, [](CControl*) { return CHwInterface::CURRENT_FEEDBACK_FULL_SCALE; })),
        " [Ifb Counts]"));
    list.RegisterCommand(new CReadWriteCommand<std::int16_t>(
        1248, "", n, 0, 0, 0, FieldbusDataType::Integer, true, Value(this, &smm_command), ControlStore(&smm_command),
        Limits<std::int16_t>(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max())));
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        102, "", n, 0, 0, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, [](CControl* c) { return c->GetFieldbusCurrentLimitPermille(); }),
        Store<std::uint16_t>(this,
                              [](CControl* c, std::uint16_t v) { c->m_current_regulator.SetFieldbusCurrentLimitPermille(v); }),
        Callback<std::uint16_t>(
            this, [](CControl*) { return std::uint16_t{0}; },
            [](CControl* c) { return c->GetFieldbusCurrentLimitPermilleMaximum(); })));

    // The loop signals of the block model, most of them read through their
    // fast-access address into the axis's record.
    auto velocity_signal = [&](std::uint16_t cid, const char* name, std::uint32_t high, std::uint64_t low,
                               std::shared_ptr<CGetCommandData> getter) {
        auto* command = new CReadOnlyScaledCommand<std::int64_t, std::int32_t>(cid, name, n, low, high, FieldbusDataType::Velocity,
                                                                               std::move(getter), velocity);
        command->SetUnits(velocity_label);
        list.RegisterCommand(command);
        return command;
    };
    m_vl_cmd_command = velocity_signal(729, "AXIS#.VL.CMD", HIGH_SIGNAL, ATT_RECORDABLE | ATT_FLOAT,
                                       Cell(&signals.velocity_command));
    m_vl_fb_command = velocity_signal(732, "AXIS#.VL.FB", HIGH_SIGNAL, ATT_RECORDABLE | ATT_FLOAT,
                                      Cell(&signals.velocity_feedback));
    velocity_signal(735, "AXIS#.VL.FBFILTER", 0, ATT_RECORDABLE | ATT_FLOAT,
                    Cell(static_cast<const std::int32_t*>(m_vel_feedback_generator.GetFilteredVelocityAddress())));
    list.RegisterCommand(WithUnits(
        new CReadOnlyScaledCommand<std::int64_t, std::int32_t>(
            736, "AXIS#.VL.ACCFILTERED", n, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Acceleration,
            Cell(static_cast<const std::int32_t*>(m_vel_feedback_generator.GetFilteredAccelerationAddress())),
            acceleration),
        units.GetLabel(CUnits::LABEL_ACCELERATION)));
    velocity_signal(734, "AXIS#.VL.FBUNFILTERED", 0, ATT_RECORDABLE | ATT_FLOAT, Cell(&velfb));
    m_vl_err_command = velocity_signal(741, "AXIS#.VL.ERR", HIGH_SIGNAL, ATT_RECORDABLE | ATT_FLOAT,
                                       Cell(&signals.velocity_error));
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
            745, "AXIS#.VL.THRESH", n, VELOCITY_THRESHOLD_DEFAULT, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
            Value(this, &m_overspeed_threshold),
            Store<std::int32_t>(this,
                                [](CControl* c, std::int32_t v) {
                                    c->m_overspeed_threshold_set = true;
                                    c->SetVelocityThreshold(v);
                                }),
            velocity,
            m_axis_limits->GetVelocityLimits()),
        velocity_label));
    velocity_signal(749, "AXIS#.VL.FF", HIGH_SIGNAL, ATT_RECORDABLE | ATT_FLOAT, Cell(&signals.velocity_feedforward));
    velocity_signal(746, "AXIS#.VL.VFTHRESH", 0, ATT_FLOAT, Value(this, &m_effective_overspeed_threshold));
    list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
        740, "AXIS#.VL.LMJR", n, 0, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true, Cell(&m_load_inertia_ratio),
        ControlStore(&m_load_inertia_ratio), Limits<std::uint32_t>(0, LOAD_INERTIA_RATIO_MAXIMUM)));
    auto* limit_positive = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        738, "AXIS#.VL.LIMITP", n, CMotorControl::MAXIMUM_VELOCITY, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Cell(&m_velocity_limit_positive),
        Setter<std::int32_t>(this, [](CControl* c, std::int32_t v) { return c->SetVelocityLimitPositive(v); }), velocity,
        Callback<std::int32_t>(
            this, [](CControl*) { return std::int32_t{0}; }, [](CControl* c) { return c->GetVelocityLimitMaximum(); }));
    limit_positive->SetUnits(velocity_label);
    m_vl_limitp_command = limit_positive;
    list.RegisterCommand(limit_positive);
    auto* limit_negative = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        739, "AXIS#.VL.LIMITN", n, -CMotorControl::MAXIMUM_VELOCITY, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Cell(&m_velocity_limit_negative),
        Setter<std::int32_t>(this, [](CControl* c, std::int32_t v) { return c->SetVelocityLimitNegative(v); }), velocity,
        Callback<std::int32_t>(
            this, [](CControl* c) { return c->GetVelocityLimitMinimum(); }, [](CControl*) { return std::int32_t{0}; }));
    limit_negative->SetUnits(velocity_label);
    m_vl_limitn_command = limit_negative;
    list.RegisterCommand(limit_negative);
    list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<double, double>(
                                       793, "AXIS#.PL.KITHRESH", n, 134217728.0, ATT_NV | ATT_TUNING, 0, FieldbusDataType::Velocity,
                                       Cell(&m_pl_integrator_threshold), ControlStore(&m_pl_integrator_threshold),
                                       velocity_double, m_axis_limits->GetNonNegativeVelocityLimitsDouble()),
                                   velocity_label));
    CDebugVariable::RegisterIndexed(LOOPS_DEBUG_CLASS, static_cast<std::uint8_t>(n), "pl_kithresh",
                                    &m_pl_integrator_threshold, CDebugVariable::TYPE_DBL);

    auto position_signal = [&](std::uint16_t cid, const char* name, std::uint32_t high, std::int64_t* cell) {
        auto* command = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
            cid, name, n, ATT_RECORDABLE | ATT_FLOAT, high, FieldbusDataType::Position, Cell(static_cast<const std::int64_t*>(cell)),
            position);
        command->SetUnits(position_label);
        list.RegisterCommand(command);
        return command;
    };
    m_pl_loopfb_command =
        position_signal(782, "AXIS#.PL.LOOPFB", CONTROL_HIGH_NOLIST | HIGH_SIGNAL, &signals.position_loop_feedback);
    m_pl_err_command = position_signal(798, "AXIS#.PL.ERR", HIGH_SIGNAL, &signals.position_error);
    for (const bool trajectory : {false, true}) {
        double* cell = trajectory ? &signals.trajectory_velocity_command : &signals.position_integrator_output;
        list.RegisterCommand(WithUnits(new CReadOnlyScaledCommand<double, double>(
                                           trajectory ? 778 : 799, trajectory ? "AXIS#.TRAJ.VCMD" : "AXIS#.PL.INTOUT",
                                           n, ATT_RECORDABLE, CONTROL_HIGH_NOLIST | HIGH_SIGNAL, FieldbusDataType::Velocity,
                                           Cell(static_cast<const double*>(cell)), velocity_double),
                                       velocity_label));
    }
    struct Counts
    {
        std::uint16_t id;
        const char* name;
        const char* units;
        const std::int32_t* cell;
    };
    const Counts counts[] = {
        {141, "AXIS#.IL.PREBODEEXCITATION", " [Icmd Counts]", &signals.pre_bode_current},
        {771, "AXIS#.VL.OPENLOOPFBINTERNAL", " [Counts/sample]", &signals.open_loop_velocity_feedback},
        {772, "AXIS#.VL.PIOUTINTERNAL", " [Icmd Counts]", &signals.velocity_pi_output},
        {775, "AXIS#.PL.PIOUTINTERNAL", " [Icmd Counts]", &signals.position_pi_output},
    };
    for (const Counts& entry : counts) {
        list.RegisterCommand(WithUnits(new CReadOnlyCommand<std::int32_t>(entry.id, entry.name, n, 0, ATT_RECORDABLE,
                                                                          CONTROL_HIGH_NOLIST | HIGH_SIGNAL, FieldbusDataType::Integer,
                                                                          Cell(entry.cell)),
                                       entry.units));
    }
}

void CControl::RegisterSettingCommands(CCommandList& list, CUnits& units)
{
    const std::uint16_t n = m_axis_id;
    const CId id(n);
    AxisModelSignals& signals = m_control_loops.GetSignals();
    const char* velocity_label = units.GetLabel(CUnits::LABEL_VELOCITY);
    const char* position_label = units.GetLabel(CUnits::LABEL_POSITION);
    const auto velocity = CConvert::GetVelocityConverter(id);
    const auto velocity_double = CConvert::GetConverter(CConvert::KIND_VELOCITY_DOUBLE, id);
    const auto position = CConvert::GetPositionConverter(id);
    const auto current = CConvert::GetCurrentConverter(id);
    const auto current_double = CConvert::GetConverter(CConvert::KIND_CURRENT_AMPS, id);

    // Commutation check after a search.
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        934, "AXIS#.WS.CHECKMODE", n, CommutationCheckWakeAndShake, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint8_t>(this, [](CControl* c) { return c->GetCommutationCheckMode(); }),
        Store<std::uint8_t>(this, [](CControl* c, std::uint8_t m) { c->SetCommutationCheckMode(m); }),
        Limits<std::uint8_t>(CommutationCheckOff, CommutationCheckLoops)));
    list.RegisterCommand(WithUnits(
        new CReadWriteCommand<std::uint16_t>(
            935, "AXIS#.WS.CHECKT", n, CHECK_TIME_DEFAULT, ATT_NV, 0, FieldbusDataType::Integer, true,
            Getter<std::uint16_t>(this, [](CControl* c) { return static_cast<std::uint16_t>(c->tComWin / CHECK_TIME_FACTOR); }),
            Store<std::uint16_t>(this,
                                  [](CControl* c, std::uint16_t ms) {
                                      c->tComWin = static_cast<std::uint16_t>(ms * CHECK_TIME_FACTOR);
                                  }),
            Limits<std::uint16_t>(0, CHECK_TIME_MAXIMUM)),
        " [ms]"));
    list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
                                       936, "AXIS#.WS.CHECKV", n, CHECK_VELOCITY_DEFAULT, ATT_NV | ATT_FLOAT, 0,
                                       FieldbusDataType::Velocity, Value(this, &vComThresh), ControlStore(&vComThresh), velocity,
                                       Limits<std::int32_t>(0, CHECK_VELOCITY_MAXIMUM)),
                                   velocity_label));
    for (const bool warning : {false, true}) {
        std::int64_t* field = warning ? &m_position_error_warning_threshold : &m_position_error_fault_threshold;
        list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
                                           warning ? 808 : 807, warning ? "AXIS#.PL.ERRWTHRESH" : "AXIS#.PL.ERRFTHRESH",
                                           n, warning ? 0 : std::int64_t{1} << 32, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Position,
                                           Value(this, static_cast<const std::int64_t*>(field)), ControlStore(field),
                                           position, m_axis_limits->GetNonNegativePositionLimits()),
                                       position_label));
    }

    // The four excitation settings whose limits come from the regulator and
    // the axis limits.
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            23, "AXIS#.BODE.IAMP", n, 0, ATT_FLOAT, CONTROL_HIGH_NOLIST, FieldbusDataType::Real,
            Value(this, static_cast<const std::int32_t*>(m_bode_plot.GetCurrentAmplitudeAddress())),
            ControlStore(m_bode_plot.GetCurrentAmplitudeAddress()), current,
            Callback<std::int32_t>(
                this, [](CControl* c) { return std::int32_t{c->m_current_regulator.GetEffectiveNegativeLimit()}; },
                [](CControl* c) { return std::int32_t{c->m_current_regulator.GetEffectivePositiveLimit()}; })),
        " [A]"));
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            25, "AXIS#.BODE.IFTHRESH", n, 0, ATT_FLOAT, CONTROL_HIGH_NOLIST, FieldbusDataType::Real,
            Value(this, static_cast<const std::int32_t*>(m_bode_plot.GetSettleCurrentThresholdAddress())),
            ControlStore(m_bode_plot.GetSettleCurrentThresholdAddress()), current,
            Callback<std::int32_t>(
                this, [](CControl*) { return std::int32_t{0}; },
                [](CControl* c) { return std::int32_t{c->m_current_regulator.GetEffectivePositiveLimit()}; })),
        " [A]"));
    for (const bool threshold : {false, true}) {
        std::int32_t* field =
            threshold ? m_bode_plot.GetSettleVelocityThresholdAddress() : m_bode_plot.GetVelocityAmplitudeAddress();
        list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
                                           threshold ? 32 : 30, threshold ? "AXIS#.BODE.VFTHRESH" : "AXIS#.BODE.VAMP",
                                           n, 0, ATT_FLOAT, CONTROL_HIGH_NOLIST, FieldbusDataType::Velocity,
                                           Value(this, static_cast<const std::int32_t*>(field)), ControlStore(field),
                                           velocity, m_axis_limits->GetNonNegativeVelocityLimits()),
                                       velocity_label));
    }
    m_control_loops.RegisterCommands(list);

    list.RegisterCommand(new CReadOnlyCommand<bool>(
        777, "AXIS#.ZEROREACHED", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        Getter<bool>(this, [](CControl* c) { return c->m_vel_feedback_generator.IsZeroVelocityReached(); })));
    list.RegisterCommand(new CReadOnlyCommand<bool>(779, "", n, 0, 0, 0, FieldbusDataType::Integer, Cell(&m_flag_779)));
    list.RegisterCommand(new CReadOnlyCommand<std::int32_t>(
        810, "", n, 0, 0, 0, FieldbusDataType::Integer, Getter<std::int32_t>(this, [](CControl* c) { return c->GetAnalogVelocityCommand(); })));

    // Feed-forwards and offsets the block model takes from the fieldbus and
    // from the keywords.
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            137, "AXIS#.FBUS.IL.FF", n, 0, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Real,
            Value(this, static_cast<const std::int32_t*>(&signals.fieldbus_current_feedforward)),
            ControlStore(&signals.fieldbus_current_feedforward), current,
            Limits<std::int32_t>(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())),
        " [A]"));
    if (auto current_limits = std::dynamic_pointer_cast<ICommandLimitsMinMax<double>>(CConvert::GetCurrentLimitsDouble(id));
        current_limits != nullptr && current_double != nullptr) {
        list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<double, double>(
                                           104, "AXIS#.IL.TFFF", n, 0.0, ATT_RECORDABLE, 0, FieldbusDataType::Real,
                                           Value(this, static_cast<const double*>(&signals.tf_current_feedforward)),
                                           ControlStore(&signals.tf_current_feedforward), current_double, current_limits),
                                       " [A]"));
    }
    list.RegisterCommand(WithUnits(
        new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
            138, "AXIS#.FBUS.VL.FF", n, 0, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Velocity,
            Value(this, static_cast<const std::int32_t*>(&signals.fieldbus_velocity_feedforward)),
            ControlStore(&signals.fieldbus_velocity_feedforward), velocity, m_axis_limits->GetVelocityLimits()),
        velocity_label));
    for (const bool offset : {false, true}) {
        double* field = offset ? &signals.tf_velocity_feedback_offset : &signals.tf_velocity_feedforward;
        list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<double, double>(
                                           offset ? 733 : 748, offset ? "AXIS#.VL.FB.TFOFFSET" : "AXIS#.VL.TFFF", n,
                                           0.0, ATT_RECORDABLE, 0, FieldbusDataType::Velocity,
                                           Value(this, static_cast<const double*>(field)), ControlStore(field),
                                           velocity_double, m_axis_limits->GetVelocityLimitsDouble()),
                                       velocity_label));
    }
    struct Offset
    {
        std::uint16_t id;
        const char* name;
        std::int64_t* cell;
    };
    const Offset offsets[] = {
        {797, "AXIS#.PL.CMD.FBUSOFFSET", &signals.fieldbus_position_command_offset},
        {795, "AXIS#.PL.CMD.TFOFFSET", &signals.tf_position_command_offset},
        {784, "AXIS#.PL.FB.TFOFFSET", &signals.tf_position_feedback_offset},
    };
    for (const Offset& entry : offsets) {
        list.RegisterCommand(WithUnits(new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
                                           entry.id, entry.name, n, 0, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Position,
                                           Value(this, static_cast<const std::int64_t*>(entry.cell)), ControlStore(entry.cell),
                                           position, m_axis_limits->GetPositionLimits()),
                                       position_label));
    }
    list.RegisterCommand(WithUnits(new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
                                       794, "AXIS#.PL.CMD.OFFSET", n, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Position,
                                       Value(this, static_cast<const std::int64_t*>(&signals.position_command_offset)),
                                       position),
                                   position_label));
}

// ---- commands ----

std::uint16_t CControl::MaskedCommandWord() const
{
    return static_cast<std::uint16_t>(m_command_state.GetCommandWord() & CCommandState::APPLIED_MASK);
}

EStatus CControl::SetFieldbusCurrentCommand(std::int32_t current)
{
    if (MaskedCommandWord() != FIELDBUS_TORQUE) {
        return CmdStatus::WrongOperationMode;
    }
    if (current > m_current_regulator.GetEffectivePositiveLimit()) {
        return CmdStatus::AboveMaximum;
    }
    if (current < m_current_regulator.GetEffectiveNegativeLimit()) {
        return CmdStatus::BelowMinimum;
    }
    m_fbus_current_command = static_cast<std::int16_t>(current);
    return STATUS_SUCCESS;
}

EStatus CControl::ResetFieldbusVelocityCommand()
{
    if (MaskedCommandWord() != FIELDBUS_VELOCITY) {
        return CmdStatus::WrongOperationMode;
    }
    if (m_velocity_limit_positive < 0) {
        return CmdStatus::AboveMaximum;
    }
    if (m_velocity_limit_negative > 0) {
        return CmdStatus::BelowMinimum;
    }
    fbus_velocity_command = 0;
    return STATUS_SUCCESS;
}

void CControl::SetFieldbusVelocityCommand(std::int32_t value, std::uint8_t valid)
{
    // FaultAction 0, 2 and 3 fault, 4 warns, 1 and anything above 4 do nothing.
    auto react = [this](std::uint8_t action, std::uint32_t fault, std::uint32_t warning) {
        if (action == 0 || action == 2 || action == 3) {
            m_fault_bits |= fault;
        } else if (action == 4) {
            m_warning_bits |= warning;
        }
    };
    if (value > m_velocity_limit_positive) {
        react(m_fbus_velocity_positive_action, FAULT_FIELDBUS_VELOCITY_ABOVE, WARNING_FIELDBUS_VELOCITY_ABOVE);
    }
    if (value < m_velocity_limit_negative) {
        react(m_fbus_velocity_negative_action, FAULT_FIELDBUS_VELOCITY_BELOW, WARNING_FIELDBUS_VELOCITY_BELOW);
    }
    fbus_velocity_command = value;
    m_fbus_velocity_valid = valid;
}

EStatus CControl::ResetServiceVelocityCommand()
{
    if (m_wake_and_shake != nullptr && m_wake_and_shake->IsRunning()) {
        return CmdStatus::WakeAndShakeActive;
    }
    if (MaskedCommandWord() != SERVICE_VELOCITY) {
        return CmdStatus::WrongOperationMode;
    }
    // The in-limit velocity nearest 0.
    std::int32_t nearest = 0;
    if (m_velocity_limit_positive < 0) {
        nearest = m_velocity_limit_positive;
    } else if (m_velocity_limit_negative > 0) {
        nearest = m_velocity_limit_negative;
    }
    m_service_velocity_reset_value = nearest;
    m_user_velocity_command = nearest;
    if (m_velocity_limit_positive < 0) {
        return CmdStatus::AboveMaximum;
    }
    return m_velocity_limit_negative > 0 ? CmdStatus::BelowMinimum : STATUS_SUCCESS;
}

// ---- limits ----

void CControl::SetVelocityThreshold(std::int32_t velocity)
{
    m_overspeed_threshold = velocity;
    if (m_motor_control != nullptr) {
        UpdateSpeedLimit(m_motor_control->GetOverspeedLimit());
    }
}

std::int32_t CControl::GetVelocityLimitMaximum() const
{
    // While parameters load, the motor type restored before the limits (a
    // parameter file applies it at once) bounds them as little as their
    // setter does: a limit a later type change left above the type's maximum
    // was kept and saved, and comes back as it was. A strategy whose maximum
    // lies above the stored limit's own bound (the setter keeps four times
    // the limit inside 32 bits) shows that bound: every value in the range
    // shown is taken as written.
    return m_motor_control != nullptr && NvParameters::IsNoLoadOrSaveRunning()
               ? std::min(m_motor_control->GetMaximumVelocity(), CMotorControl::MAXIMUM_VELOCITY)
               : CMotorControl::MAXIMUM_VELOCITY;
}

bool CControl::LimitsVelocityCommand(std::int32_t& velocity) const
{
    // A load restores the limits as they were saved: the motor type it
    // restores sets its maximum only when the load has finished, and a
    // limit a type change left above that maximum was kept as it was.
    return m_motor_control != nullptr && NvParameters::IsNoLoadOrSaveRunning() &&
           m_motor_control->LimitVelocityCommand(velocity);
}

EStatus CControl::SetVelocityLimitPositive(std::int32_t velocity)
{
    EStatus status = STATUS_SUCCESS;
    if (LimitsVelocityCommand(velocity)) {
        status = CmdStatus::AboveMaximum;
        m_warning_bits |= WARNING_VELOCITY_LIMIT_REDUCED;
    } else {
        m_warning_bits &= ~WARNING_VELOCITY_LIMIT_REDUCED;
    }
    if (velocity > CMotorControl::MAXIMUM_VELOCITY) {
        m_velocity_limit_positive = CMotorControl::MAXIMUM_VELOCITY;
        status = CmdStatus::AboveMaximum;
    } else if (velocity < 0) {
        m_velocity_limit_positive = 0;
        status = CmdStatus::BelowMinimum;
    } else {
        m_velocity_limit_positive = velocity;
    }
    // The motion object takes four times the stored limit: a raw write beyond
    // the limits must not overflow the product nor leave the motion object
    // and the generator apart from the loops.
    ApplyMotionVelocityLimit(true, m_velocity_limit_positive * 4);
    return status;
}

EStatus CControl::SetVelocityLimitNegative(std::int32_t velocity)
{
    EStatus status = STATUS_SUCCESS;
    if (LimitsVelocityCommand(velocity)) {
        status = CmdStatus::BelowMinimum;
        m_warning_bits |= WARNING_VELOCITY_LIMIT_REDUCED;
    } else {
        m_warning_bits &= ~WARNING_VELOCITY_LIMIT_REDUCED;
    }
    if (velocity < -CMotorControl::MAXIMUM_VELOCITY) {
        m_velocity_limit_negative = -CMotorControl::MAXIMUM_VELOCITY;
        status = CmdStatus::BelowMinimum;
    } else if (velocity > 0) {
        m_velocity_limit_negative = 0;
        status = CmdStatus::AboveMaximum;
    } else {
        m_velocity_limit_negative = velocity;
    }
    ApplyMotionVelocityLimit(false, m_velocity_limit_negative * 4);
    return status;
}

void CControl::ApplyMotionVelocityLimit(bool positive, std::int32_t velocity)
{
    if (m_motion == nullptr) {
        return;
    }
    CMotion::SVelocityLimits& limits = m_motion->VelocityLimits();
    (positive ? limits.positive : limits.negative) = velocity;
    (positive ? limits.positive_copy : limits.negative_copy) = velocity;
    if (limits.mode == 1) {
        limits.update_pending = 1;
    }
    // The generator holds the negative limit as a magnitude.
    const auto magnitude = static_cast<std::uint32_t>(positive ? velocity : -velocity);
    if (magnitude <= GENERATOR_LIMIT_MAXIMUM) {
        CTrajGenerator& generator = m_motion->GetTrajGenerator();
        const auto value = static_cast<std::int32_t>(magnitude);
        if (positive) {
            generator.SetVelocityLimits(value, generator.GetNegativeVelocityLimit());
        } else {
            generator.SetVelocityLimits(generator.GetPositiveVelocityLimit(), value);
        }
    }
}

// ---- analog inputs ----

std::int32_t CControl::GetAnalogVelocityCommand() const
{
    if (m_analog_command_suppressed != 0 || m_velocity_loop_source == 0 || m_analog_inputs == nullptr) {
        return 0;
    }
    for (const CAnalogInput* input : *m_analog_inputs) {
        if (input->GetId() == m_velocity_loop_source) {
            return static_cast<std::int32_t>(std::lround(input->ApplyDeadband() * m_velocity_analog_factor));
        }
    }
    return 0;
}

void CControl::SetCurrentAnalogScale(double scale)
{
    m_current_analog_scale = scale;
    m_current_analog_factor = PerCountFactor(scale);
}

void CControl::SetVelocityAnalogScale(double scale)
{
    m_velocity_analog_scale = scale;
    m_velocity_analog_factor = PerCountFactor(scale);
}

void CControl::SetPositionAnalogScale(double scale)
{
    m_position_analog_scale = scale;
    m_position_analog_factor = PerCountFactor(scale);
}

double CControl::DriveCurrentScale() const
{
    return CConvert::GetDriveData(CId(m_axis_id)).peak_current;
}

// ---- velocity filter, commutation check, dynamic brake ----

void CControl::SetVelocityFilterMode(std::uint16_t mode)
{
    overspeed_mode = mode;
    if (mode == m_previous_overspeed_mode) {
        return;
    }
    m_previous_overspeed_mode = mode;
    if (mode != 2) {
        return;
    }
    std::uint16_t bandwidth = 0;
    std::int32_t position = 0;
    if (m_velocity_feedback != nullptr) {
        bandwidth = static_cast<std::uint16_t>(m_velocity_feedback->GetResolution() & 0xFFFFU);
        if (const std::int64_t* address = m_velocity_feedback->GetPositionAddress(); address != nullptr) {
            position = static_cast<std::int32_t>(static_cast<std::uint32_t>(*address & 0xFFFFFFFF));
        }
    }
    if (bandwidth == 0 || bandwidth >= CVelFeedbackGenerator::DEFAULT_BANDWIDTH) {
        bandwidth = CVelFeedbackGenerator::DEFAULT_BANDWIDTH;
    }
    m_vel_feedback_generator.SetAutoFilterBandwidth(bandwidth);
    m_vel_feedback_generator.SeedAutoFilter(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(m_current_regulator.GetDirectionSign()) * static_cast<std::uint32_t>(position)));
}

void CControl::SetCommutationCheckMode(std::uint8_t mode)
{
    if (m_wake_and_shake != nullptr) {
        m_wake_and_shake->SetActiveChecks(mode == CommutationCheckWakeAndShake);
    }
    m_commutation_check = mode == CommutationCheckLoops ? 1 : 0;
}

std::uint8_t CControl::GetCommutationCheckMode() const
{
    if (m_wake_and_shake != nullptr && m_wake_and_shake->GetActiveChecks()) {
        return CommutationCheckWakeAndShake;
    }
    return m_commutation_check != 0 ? CommutationCheckLoops : CommutationCheckOff;
}

void CControl::WriteFpgaCurrentLimit()
{
    const double scale = DriveCurrentScale();
    const double counts_per_amp = scale == 0.0 ? 0.0 : CONTROL_FULL_SCALE_COUNTS / scale;
    const std::uint32_t milliamps = m_axis != nullptr ? m_axis->GetDbiLimit() : 0;
    const auto limit = static_cast<std::uint32_t>(counts_per_amp * milliamps * 0.001);
    const auto fold = static_cast<std::uint16_t>(m_current_regulator.GetFoldbackManager().GetFoldCurrent());
    const std::uint16_t value = std::min(fold, static_cast<std::uint16_t>(limit));
    if (CFpgaCurrentLoop* loop = m_current_regulator.GetFirstLoop(); loop != nullptr) {
        loop->EngageCurrentLimit(value, DYNAMIC_BRAKE_CONTROL_BITS);
    }
}

void CControl::SetDynamicBrakeCurrentLimit(std::uint32_t milliamps)
{
    // A stage without a current-loop record keeps its register as it is.
    if (CFpgaCurrentLoop* loop = m_current_regulator.GetFirstLoop(); loop != nullptr) {
        (void)loop->SetDeadbandCurrentLimit(
            static_cast<std::uint16_t>(std::min<std::uint32_t>(milliamps, std::numeric_limits<std::uint16_t>::max())));
    }
}

void CControl::DisableFpgaCurrentLoops()
{
    for (CFpgaCurrentLoop* loop : {m_current_regulator.GetFirstLoop(), m_current_regulator.GetSecondLoop()}) {
        if (loop != nullptr) {
            loop->ClearEnableBits();
        }
    }
}

// ---- fieldbus per-mille current limit ----

std::uint16_t CControl::GetFieldbusCurrentLimitPermille() const
{
    const auto limit = static_cast<std::int16_t>(
        std::min<std::int32_t>(m_current_regulator.GetEffectivePositiveLimit(),
                               std::abs(static_cast<std::int32_t>(m_current_regulator.GetEffectiveNegativeLimit()))));
    const std::int64_t mantissa = m_permille_mantissa;
    const std::uint16_t shift = m_permille_shift;
    const std::int64_t product = mantissa * limit;
    if (shift == 0) {
        return static_cast<std::uint16_t>(product);
    }
    if (shift > 62) {
        return 0;
    }
    return static_cast<std::uint16_t>(((std::int64_t{1} << (shift - 1)) + product) >> shift);
}

std::uint16_t CControl::GetFieldbusCurrentLimitPermilleMaximum() const
{
    const CCurrentLoopCfgFactoryGroup::IlConfig* record =
        m_hw->GetSystemInfo().GetPowerFactoryParams().CurrentLoops().FindRecord(CId(m_axis_id));
    if (record == nullptr || record->ICont == 0) {
        return 0;  // no continuous current for this axis: nothing to scale against
    }
    const double maximum = DriveCurrentScale() * 1000.0 / record->ICont * 1000.0;
    return static_cast<std::uint16_t>(std::clamp(maximum, 0.0, 65535.0));
}
