// The keyword registration of the axis and the operations its keywords call.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

#include "AxisCommandClasses.h"
#include "CActionCommand.h"
#include "CAxis.h"
#include "CAxisManager.h"

#include "AxisModelSignals.h"
#include "CCommandPolicies.h"
#include "Compare/CCompare.h"
#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CConvert.h"
#include "CConvertVelocity.h"
#include "CFeedbackManager.h"
#include "CHwInterface.h"
#include "CInfoCommand.h"
#include "CInternalStructCommand.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteScaledCommand.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "IPositionFeedback.h"
#include "Log.h"
#include "NvParameterActivity.h"
#include "Safety/CSafetySystem.h"
#include "TfLoader.h"
#include "CVelFeedbackGenerator.h"

const EnumDescription CAxis::ENABLE_DISABLE_DESCRIPTION{"Enable/Disable Description", {{0, "Disabled"}, {1, "Enabled"}}};
const EnumDescription CAxis::AXIS_DIRECTION_DESCRIPTION{"Axis Direction Description",
                                                        {{0, "Positive Commutation"}, {1, "Negative Commutation"}}};
const EnumDescription CAxis::MULTITURN_MODE_DESCRIPTION{"Multiturn Mode Description",
                                                        {{0, "Homing State Retained"}, {1, "Always Homed"}}};
const EnumDescription CAxis::SINGLETURN_MODE_DESCRIPTION{"Singleturn Mode Description",
                                                         {{0, "Not Homed on Start-Up"}, {1, "Homing State Retained"}}};

namespace {

using CmdPolicy::Limits;

using A = CAxis;

constexpr std::uint32_t AXIS_COMMANDS_HIGH_NOLIST = static_cast<std::uint32_t>(ATT_NOLIST >> 32);
constexpr std::uint32_t AXIS_COMMANDS_HIGH_ROLE_REQUIRED = static_cast<std::uint32_t>(ATT_MAINTAINER >> 32);
constexpr std::uint8_t NV_GROUP_UNITS = 1;
constexpr const char* AXIS_COMMANDS_UNITS_AMPS = " [Arms]";
constexpr const char* AXIS_COMMANDS_UNITS_MS = " [ms]";
constexpr const char* AXIS_COMMANDS_UNITS_DEGREES = " [deg]";
constexpr const char* AXIS_COMMANDS_UNITS_CURRENT = " [A]";

constexpr std::uint32_t COGGING_FIELDBUS_BIT = 2;

constexpr std::uint32_t ANGLE_USER_TURN = 360000;
constexpr std::uint32_t ANGLE_INTERNAL_TURN = 65536;
constexpr std::uint32_t STANDSTILL_CYCLES_PER_MS = 16;
constexpr std::uint32_t DBILIMIT_MAXIMUM = 65535;

template <typename T>
std::shared_ptr<CGetCmdDataReturnType<A, T>> AxisCommandsGetter(A* axis, std::function<T(A*)> function)
{
    return std::make_shared<CGetCmdDataReturnType<A, T>>(axis, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCmdDataReturnEStatus<A, T>> AxisCommandsSetter(A* axis, std::function<EStatus(A*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnEStatus<A, T>>(axis, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCmdDataReturnVoid<A, T>> AxisCommandsStore(A* axis, std::function<void(A*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnVoid<A, T>>(axis, std::move(function));
}

// A blocked-status check that asks one axis's guard with the requester.
std::shared_ptr<CCheckBlockedStatusFunction> Guard(A* axis, std::function<EStatus(A*, std::uint16_t)> guard)
{
    return std::make_shared<CCheckBlockedStatusFunctionWithArg<A, int>>(
        axis, [guard = std::move(guard)](A* owner, std::uint16_t requester, int) { return guard(owner, requester); },
        0);
}

std::shared_ptr<CCheckBlockedStatusFunction> MotionProtectionGuard(A* axis)
{
    return Guard(axis, [](A* a, std::uint16_t requester) { return a->CheckMotionProtection(requester); });
}

// Settle velocity: the velocity conversion, stored four times larger.
EStatus SettleVelocityToInternal(std::int64_t user, std::int32_t* internal, const CUnits& units)
{
    std::int32_t velocity = 0;
    const EStatus status = ConvertVelocityToInternal(user, &velocity, units);
    if (status == STATUS_SUCCESS) {
        *internal = static_cast<std::int32_t>(static_cast<std::int64_t>(velocity) * 4);
    }
    return status;
}

EStatus SettleVelocityToUser(std::int32_t internal, std::int64_t* user, const CUnits& units)
{
    return ConvertVelocityToUser(internal / 4, user, units);
}

std::uint8_t FaultActionReaction(std::uint8_t action)
{
    switch (action) {
    case 0: return CFaultHandler::REACTION_DISABLE;
    case 2: return CFaultHandler::REACTION_CONTROLLED_STOP;
    case 3: return CFaultHandler::REACTION_DYNAMIC_BRAKE;
    default: return CFaultHandler::REACTION_NONE;
    }
}

}  // namespace

// ---- registration ----

void CAxis::Register(CCommandList& list, CCommand* command)
{
    list.RegisterCommand(command);
}

void CAxis::RegisterCommands(CCommandList& list, CFeedbackManager& feedbacks)
{
    // 1. The axis's shared unit converters.
    m_position_converter = CConvert::GetPositionConverter(m_axis_id);
    m_velocity_converter = CConvert::GetVelocityConverter(m_axis_id);
    m_acceleration_converter = CConvert::GetAccelerationConverter(m_axis_id);
    VRX_ASSERT_AT(m_position_converter && m_velocity_converter && m_acceleration_converter, SOURCE_PATH, __LINE__);
    m_command_list = &list;
    // The unit-dependent ranges (the control loops' analog velocity-scale
    // range among them) before the keywords that check against them.
    UpdateUnitScales();
    // 2. to 9. The parts.
    m_required_parameters.SetCommandList(&list);
    m_control.RegisterCommands(list, m_units);
    m_fault_handler.RegisterCommands(list);
    m_motor_parameters.RegisterCommands(list, *m_axis_command_data, m_units);
    m_motion->RegisterCommands(list, *m_axis_command_data, m_hw.GetSystemInfo(),
                               m_fieldbus != nullptr ? m_fieldbus->GetType() : 0);
    m_wake_and_shake->RegisterCommands(list, *m_axis_command_data, m_units);
    m_motor_temp.RegisterCommands(list, &feedbacks);
    m_sw_limit_switch.RegisterCommands(list, *m_axis_command_data);
    // 10. and 11. The axis's own keywords with the cogging compensation after
    // "AXIS#.SWLS.STATE". 12. The fault actions.
    RegisterOwnCommands(list);
    m_cogging.RegisterCommands(list, *m_axis_command_data);
    RegisterFaultActionCommands(list);
    RegisterCurrentOffsetCommand(list);
}

// "AXIS#.IL.OFFSET", kept apart from the axis's own step: the block models'
// record of the axis takes it once the model keywords are registered, and the
// axis reads the offset back through that record.
void CAxis::RegisterCurrentOffsetCommand(CCommandList& list)
{
    const auto converter = CConvert::GetConverter(CConvert::KIND_CURRENT_AMPS, m_axis_id);
    const auto limits = CConvert::GetCurrentLimitsDouble(m_axis_id);
    VRX_ASSERT_AT(converter && limits, SOURCE_PATH, __LINE__);
    auto* offset = new CReadWriteScaledCommand<double, double>(
        TfLoader::ID_CURRENT_OFFSET, "AXIS#.IL.OFFSET", m_axis_id.Get(), 0.0, ATT_NV, 0, FieldbusDataType::Real,
        std::make_shared<CGetCmdDataDirect<double>>(&m_current_loop_offset),
        std::make_shared<CSetCmdDataDirect<double>>(&m_current_loop_offset), converter, limits);
    offset->SetUnits(AXIS_COMMANDS_UNITS_CURRENT);
    list.RegisterCommand(offset);
}

double CAxis::GetCurrentLoopOffset() const
{
    CCommand* keyword = m_tessaform.GetAxisSignals(m_axis_id.Get() - 1U).currentOffsetKeyword;
    std::uint64_t raw = 0;
    if (keyword == nullptr || keyword->GetRawValue(raw) != STATUS_SUCCESS) {
        return 0.0;
    }
    return CCommandValue(raw).ToDouble();
}

void CAxis::RegisterOwnCommands(CCommandList& list)
{
    RegisterStateCommands(list);
    RegisterCurrentAndFieldbusCommands(list);
    RegisterUnitCommands(list);
    RegisterDisableCommands(list);
    RegisterPositionCommands(list);
}

// From id 1235 to "AXIS#.WARNINGSINTERNAL".
void CAxis::RegisterStateCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id.Get();
    CSystemInfo& info = m_hw.GetSystemInfo();
    const std::uint8_t fieldbus_type = m_fieldbus != nullptr ? m_fieldbus->GetType() : 0;

    Register(list, new ControlledStopCommand(this));
    Register(list, new ControlledStopClearCommand(this));
    Register(list, new CInfoCommand<A>(
                       79, "AXIS#.TUNINGPARAMS", n, this,
                       [](A* a, CCharBuf& out) { return a->m_core_services.PrintTuningParameters(out, a->GetNumber()); },
                       0, AXIS_COMMANDS_HIGH_NOLIST));
    Register(list, new CReadWriteCommand<bool>(
                       571, nullptr, n, false, 0, 0, FieldbusDataType::Integer, true,
                       AxisCommandsGetter<bool>(this, [](A* a) { return a->m_brake_controls.front()->GetReleaseRequests() != 0; }),
                       AxisCommandsStore<bool>(this,
                                   [](A* a, bool value) {
                                       for (const auto& brake : a->m_brake_controls) {
                                           value ? brake->RequestRelease() : brake->WithdrawRelease();
                                       }
                                   }),
                       Limits<bool>(false, true)));
    Register(list, new CReadOnlyCommand<ActiveState>(Safety::CSafetySystem::ID_AXIS_ACTIVE, "AXIS#.ACTIVE", n, 0,
                                                     ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                                     AxisCommandsGetter<ActiveState>(this, [](A* a) -> ActiveState {
                                                         const auto& stage =
                                                             a->m_control.GetCurrentRegulator().GetPowerStageState();
                                                         if (stage.flag_1 == 0) {
                                                             return 0;
                                                         }
                                                         return stage.flag_2 != 0 ? 3 : 1;
                                                     })));
    auto* pl_cmd = new PlCmdCommand(this, m_position_converter, m_units.GetLabel(CUnits::LABEL_POSITION));
    pl_cmd->SetFastAccessAddress(m_tessaform.GetAxisSignals(n - 1U).GetPositionCommand());
    m_pl_cmd_command = pl_cmd;
    Register(list, pl_cmd);
    auto* pl_fb = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
        783, "AXIS#.PL.FB", n, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Position,
        std::make_shared<CGetCmdDataDirect<std::int64_t>>(&m_s64_4kHz_modulo_position), m_position_converter);
    pl_fb->SetUnits(m_units.GetLabel(CUnits::LABEL_POSITION));
    pl_fb->SetFastAccessAddress(&m_s64_4kHz_modulo_position);
    Register(list, pl_fb);
    Register(list, new CReadWriteCommand<bool>(
                       35, nullptr, n, false, ATT_GROUPED, 0, FieldbusDataType::Integer, true,
                       AxisCommandsGetter<bool>(this,
                                    [](A* a) {
                                        return std::any_of(a->m_brake_controls.begin(), a->m_brake_controls.end(),
                                                           [](const auto& brake) {
                                                               return brake->GetState() == CBrakeControl::STATE_FLAGGED;
                                                           });
                                    }),
                       AxisCommandsStore<bool>(this,
                                   [](A* a, bool value) {
                                       for (const auto& brake : a->m_brake_controls) {
                                           value ? brake->SetFlag() : brake->ClearFlag();
                                       }
                                   }),
                       Limits<bool>(false, true)));

    // The drive-wide lists go with axis 1, once.
    if (n == 1) {
        Register(list, new WarningsExistCommand(this));
        Register(list, new CInfoCommand<CFaultHandler>(
                           301, "DRV.FAULTLIST", 1, &m_fault_handler,
                           [](CFaultHandler* h, CCharBuf& out) { return h->PrintFaultList(out); }, 0,
                           AXIS_COMMANDS_HIGH_ROLE_REQUIRED));
        Register(list, new CInfoCommand<CFaultHandler>(
                           302, "DRV.FAULTACTIONS", 1, &m_fault_handler,
                           [](CFaultHandler* h, CCharBuf& out) { return h->PrintFaultActions(out); }, 0,
                           AXIS_COMMANDS_HIGH_ROLE_REQUIRED));
        Register(list, new CInfoCommand<CWarningHandler>(
                           213, "DRV.WARNINGLIST", 1, &m_warning_handler,
                           [](CWarningHandler* h, CCharBuf& out) { return h->PrintWarningList(out); }, 0,
                           AXIS_COMMANDS_HIGH_ROLE_REQUIRED));
    }
    Register(list, new CInfoCommand<A>(
                       1266, "AXIS#.FAULTS", n, this,
                       [](A* a, CCharBuf& out) {
                           if (!a->m_fault_handler.AnyFaultActive()) {
                               out << "No faults active";
                               return STATUS_SUCCESS;
                           }
                           return a->m_fault_handler.PrintFaults(out, false);
                       },
                       0, 0));
    Register(list, new AxisxFaultsInternalCommand(this));
    Register(list, new CReadOnlyCommand<bool>(1288, "AXIS#.FAULTED", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                              AxisCommandsGetter<bool>(this, [](A* a) { return a->m_enable.faulted != 0; })));
    using Protected = std::function<EStatus(A*, std::uint16_t)>;
    const auto protected_action = [&](std::uint16_t id, const char* name, Protected operation) {
        auto* command = new CActionCommand(
            id, name, n, 0, std::make_shared<CSimpleActionCommandDataWithMotionProtection<A>>(this, std::move(operation)));
        Register(list, command);
        return command;
    };
    protected_action(1243, nullptr, [](A* a, std::uint16_t requester) {
        a->m_motion_protection.AddOwner(requester);
        return STATUS_SUCCESS;
    });
    protected_action(1244, nullptr, [](A* a, std::uint16_t requester) {
        a->m_motion_protection.RemoveOwner(requester);
        return STATUS_SUCCESS;
    });
    protected_action(1246, nullptr, [](A* a, std::uint16_t) -> EStatus {
        if (a->special_mode != 0) {
            return CmdStatus::WrongOperationMode;
        }
        a->special_mode = 4;
        a->m_control.SetModeBytes(0, 4);
        return STATUS_SUCCESS;
    });
    protected_action(1247, nullptr, [](A* a, std::uint16_t) {
        a->special_mode = 0;
        a->m_control.SetModeBytes(0, 0);
        return STATUS_SUCCESS;
    });
    Register(list, new CReadWriteCommand<HardwareEnableMode>(
                       829, "AXIS#.HWEN.MODE", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
                       AxisCommandsGetter<std::uint8_t>(this, [](A* a) { return a->m_hw_enable_mode; }),
                       std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_hw_enable_mode),
                       Limits<std::uint8_t>(0, 1)));
    Register(list, new CReadOnlyCommand<bool>(830, "AXIS#.HWEN.STATE", n, 0, 0, 0, FieldbusDataType::Integer,
                                              AxisCommandsGetter<bool>(this, [](A* a) { return a->m_hw_enable_state != 0; })));
    protected_action(886, "AXIS#.SM.MOVE", [](A* a, std::uint16_t s) { return a->StartServiceMotion(s); })
        ->SetCheckBlockedStatusFunction(MotionProtectionGuard(this));
    for (const bool positive : {false, true}) {
        auto* jog = protected_action(positive ? 875 : 874, positive ? "AXIS#.JOG.MOVEP" : "AXIS#.JOG.MOVEN",
                                     positive ? Protected([](A* a, std::uint16_t s) { return a->JogPositive(s); })
                                              : Protected([](A* a, std::uint16_t s) { return a->JogNegative(s); }));
        jog->SetCheckBlockedStatusFunction(MotionProtectionGuard(this));
        jog->SetInUseCallback([this] { return IsJogInUse(); });
    }
    const std::uint8_t axis_count = info.GetAxisCount();
    if (axis_count > 1 && n > 1) {
        CHoming* homing = &m_motion->GetHoming();
        auto* source = new CReadWriteCommand<std::uint8_t>(
            534, "AXIS#.HOME.AXISSOURCE", n, 1, ATT_NV, 0, FieldbusDataType::Integer, true,
            std::make_shared<CGetCmdDataReturnType<CHoming, std::uint8_t>>(
                homing, [](CHoming* h) { return static_cast<std::uint8_t>(h->GetSourceAxis()); }),
            std::make_shared<CSetCmdDataReturnVoid<CHoming, std::uint8_t>>(
                homing, [](CHoming* h, std::uint8_t axis) { h->SetSourceAxis(axis); }),
            Limits<std::uint8_t>(1, axis_count));
        source->SetInUseCallback([] { return false; });
        Register(list, source);
    }
    if (info.IsPositionIndexer()) {
        auto* move = new CActionArrayCommand(
            CAxisManager::ID_MT_MOVE, "AXIS#.MT.MOVE", n, 0, 31, 0,
            std::make_shared<CArrayActionCommandDataWithMotionProtection<A>>(
                this, [](A* a, std::uint16_t requester, std::uint16_t task) {
                    return a->StartMotionTask(requester, static_cast<std::uint8_t>(task));
                }));
        move->SetCheckBlockedStatusFunction(MotionProtectionGuard(this));
        Register(list, move);
        if (fieldbus_type != 0) {
            protected_action(669, nullptr, [](A* a, std::uint16_t s) {
                return a->StartMotionTask(s, CMotionTask::FieldbusTaskNumber);
            })->SetCheckBlockedStatusFunction(MotionProtectionGuard(this));
        }
    }
    Register(list, new CReadOnlyCommand<std::uint32_t>(
                       1256, "AXIS#.MOTIONSTAT", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                       std::make_shared<CGetCmdDataDirect<std::uint32_t>>(m_motion->GetMotionStatusAddress())));
    Register(list, new AskMotionProtectionCommand(this));
    Register(list, new CInfoCommand<CAxisWarningsCommand>(
                       1251, "AXIS#.WARNINGS", std::make_unique<CAxisWarningsCommand>(this),
                       [](CAxisWarningsCommand* w, CCharBuf& out) { return w->Print(out); }, n, 0, 0));
    auto* alerts = new CInternalStructCommand(1252, "AXIS#.WARNINGSINTERNAL", n, &m_warning_handler.Words(),
                                              ATT_INFO, AXIS_COMMANDS_HIGH_NOLIST);
    alerts->SetFieldbusType(FieldbusDataType::Structure);
    Register(list, alerts);
}

// From "AXIS#.IL.CMDU" to "AXIS#.FBUS.IL.CMD".
void CAxis::RegisterCurrentAndFieldbusCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id.Get();
    const auto current = CConvert::GetCurrentConverter(m_axis_id);
    const auto current_limits = CConvert::GetCurrentLimits(m_axis_id);
    VRX_ASSERT_AT(current && current_limits, SOURCE_PATH, __LINE__);
    const char* position_label = m_units.GetLabel(CUnits::LABEL_POSITION);
    const char* velocity_label = m_units.GetLabel(CUnits::LABEL_VELOCITY);
    CAxisLimits& limits = m_control.GetAxisLimits();
    const auto torque_command_in_use = [this] {
        return m_command_state.GetOpMode() == CCommandState::Torque && m_control.GetCurrentCommandMode() == 0;
    };

    auto* il_cmdu = new IlCmdUCommand(this);
    il_cmdu->SetInUseCallback(torque_command_in_use);
    m_control.SetIlCmdUCommand(il_cmdu);
    Register(list, il_cmdu);

    auto* d_command = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
        91, "AXIS#.IL.DCMDU", n, 0, ATT_FLOAT, AXIS_COMMANDS_HIGH_ROLE_REQUIRED, FieldbusDataType::Real,
        AxisCommandsGetter<std::int32_t>(this,
                             [](A* a) {
                                 const CCurrentRegulator& regulator = a->m_control.GetCurrentRegulator();
                                 return regulator.GetDCurrentCommand() * regulator.GetDirectionSign();
                             }),
        AxisCommandsSetter<std::int32_t>(this, [](A* a, std::int32_t value) { return a->SetDCurrentCommand(value); }), current,
        current_limits);
    d_command->SetUnits(AXIS_COMMANDS_UNITS_AMPS);
    // Direct readers take the stored command itself, without the direction sign.
    d_command->SetFastAccessAddress(m_control.GetCurrentRegulator().GetDCurrentCommandAddress());
    d_command->SetInUseCallback(torque_command_in_use);
    Register(list, d_command);
    for (const bool phase_u : {true, false}) {
        std::int32_t* phase = phase_u ? &m_phase_u_command : &m_phase_v_command;
        auto* command = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            phase_u ? 94 : 95, phase_u ? "AXIS#.IL.IUCMDU" : "AXIS#.IL.IVCMDU", n, 0, ATT_FLOAT, 0, FieldbusDataType::Real,
            AxisCommandsGetter<std::int32_t>(this, [phase](A*) { return *phase; }),
            std::make_shared<CSetCmdDataDirect<std::int32_t>>(phase), current, current_limits);
        command->SetUnits(AXIS_COMMANDS_UNITS_AMPS);
        command->SetInUseCallback([this] { return CheckTorqueCurrentMode() == STATUS_SUCCESS; });
        Register(list, command);
    }
    auto* set_command = new CActionCommand(
        96, "AXIS#.IL.SETCMD", n, 0,
        std::make_shared<CSimpleActionCommandDataWithMotionProtection<A>>(
            this, [](A* a, std::uint16_t s) { return a->SetPhaseCurrentCommand(s); }));
    set_command->SetCheckBlockedStatusFunction(Guard(this, [](A* a, std::uint16_t) { return a->CheckTorqueCurrentMode(); }));
    Register(list, set_command);
    auto* angle = new CReadOnlyScaledCommand<std::uint32_t, std::uint16_t>(
        144, "AXIS#.IL.COMMANGLE", n, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Real,
        AxisCommandsGetter<std::uint16_t>(this, [](A* a) { return a->GetCommandAngle(); }),
        std::make_shared<CConvertCommandDataReturnsValue<std::uint32_t, std::uint16_t>>(
            [](std::uint32_t user) {
                return static_cast<std::uint16_t>(std::uint64_t{user} * ANGLE_INTERNAL_TURN / ANGLE_USER_TURN);
            },
            [](std::uint16_t internal) {
                return static_cast<std::uint32_t>(std::uint64_t{internal} * ANGLE_USER_TURN / ANGLE_INTERNAL_TURN);
            },
            [] { return static_cast<double>(ANGLE_USER_TURN) / ANGLE_INTERNAL_TURN; }));
    angle->SetUnits(AXIS_COMMANDS_UNITS_DEGREES);
    Register(list, angle);
    auto* velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        730, "AXIS#.VL.CMDU", n, 0, ATT_FLOAT, 0, FieldbusDataType::Velocity,
        AxisCommandsGetter<std::int32_t>(this, [](A* a) { return a->m_control.GetServiceVelocityCommand(); }),
        std::make_shared<CSetCmdDataSourceReturnEStatus<A, std::int32_t>>(
            this, [](A* a, std::uint16_t s, std::int32_t v) { return a->SetServiceVelocityCommand(s, v); }),
        m_velocity_converter, limits.GetVelocityLimits());
    velocity->SetUnits(velocity_label);
    Register(list, velocity);

    // The homing current's upper limit is that of the current limits, read once.
    std::uint64_t current_maximum = 0;
    current_limits->GetMax(current_maximum);
    auto* home_peak = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
        538, "AXIS#.HOME.IPEAK", n, 0, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real,
        AxisCommandsGetter<std::int32_t>(this, [](A* a) { return a->m_motion->GetHoming().GetActiveParameters().peak_current; }),
        AxisCommandsStore<std::int32_t>(this,
                            [](A* a, std::int32_t value) {
                                CHoming& homing = a->m_motion->GetHoming();
                                homing.GetOwnParameters().peak_current = static_cast<std::uint16_t>(value);
                                const CHoming::SParameters& active = homing.GetActiveParameters();
                                if (CHoming::NeedsPeakCurrent(active.mode) && active.peak_current == 0) {
                                    a->m_warning_bits |= WARNING_HOMING_PEAK_CURRENT;
                                } else {
                                    a->m_warning_bits &= ~WARNING_HOMING_PEAK_CURRENT;
                                }
                            }),
        current, Limits<std::int32_t>(0, static_cast<std::int32_t>(current_maximum)));
    home_peak->SetUnits(AXIS_COMMANDS_UNITS_AMPS);
    Register(list, home_peak);
    auto* auto_move = new CReadWriteCommand<std::uint8_t>(
        533, "AXIS#.HOME.AUTOMOVE", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        AxisCommandsGetter<std::uint8_t>(this, [](A* a) { return a->m_motion->GetHomeAutoMove(); }),
        AxisCommandsStore<std::uint8_t>(this, [](A* a, std::uint8_t value) { a->m_motion->SetHomeAutoMove(value); }),
        Limits<std::uint8_t>(0, 1));
    auto_move->SetInUseCallback([this] { return !m_command_state.IsGantrySource(); });
    Register(list, auto_move);
    Register(list, new CReadOnlyCommand<std::int32_t>(122, nullptr, n, 0, 0, 0, FieldbusDataType::Integer,
                                                      AxisCommandsGetter<std::int32_t>(this, [](A* a) {
                                                          if (a->m_il_feedback == nullptr) {
                                                              return std::int32_t{0};
                                                          }
                                                          const std::int32_t* value =
                                                              a->m_il_feedback->GetCurrentLoopValueAddress();
                                                          return value != nullptr ? *value : 0;
                                                      })));
    Register(list, new CInfoCommand<A>(
                       616, "AXIS#.MOTOR.SUPPORTEDPARAMS", n, this,
                       [](A* a, CCharBuf& out) {
                           a->m_core_services.PrintKeywordList(a->m_motor_control.GetSupportedParameters(), out);
                           return STATUS_SUCCESS;
                       },
                       0, 0));
    Register(list, new CInfoCommand<CRequiredParametersManager>(
                       1292, "AXIS#.SETUPREQLIST", n, &m_required_parameters,
                       [n](CRequiredParametersManager* m, CCharBuf& out) { return m->PrintRequiredList(out, n); }, 0,
                       0));
    Register(list, new CReadOnlyCommand<std::uint32_t>(
                       1293, "AXIS#.SETUPREQBITS", n, 0, 0, 0, FieldbusDataType::Integer,
                       AxisCommandsGetter<std::uint32_t>(this, [](A* a) { return a->m_required_parameters.GetUnconfigured(); })));
    Register(list, new CReadOnlyCommand<std::uint32_t>(1294, nullptr, n, 0, 0, 0, FieldbusDataType::Integer,
                                                       std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_value_1294)));
    using HomingMethod = CanOpen::CAxisStateMachine::DS402HomingMethod;
    Register(list, new CReadWriteCommand<HomingMethod>(
                       953, nullptr, n, 37, 0, 0, FieldbusDataType::Integer, true,
                       AxisCommandsGetter<HomingMethod>(this, [](A* a) { return a->m_homing_method; }),
                       AxisCommandsSetter<HomingMethod>(this, [](A* a, HomingMethod m) { return a->SetDs402HomingMethod(m); }),
                       Limits<HomingMethod>(-4, 37)));
    auto* fieldbus_position = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
        811, "AXIS#.FBUS.PL.CMD", n, 0, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Position,
        AxisCommandsGetter<std::int64_t>(this, [](A* a) { return a->m_motion->GetFieldbusPositionCommand(); }),
        AxisCommandsStore<std::int64_t>(this, [](A* a, std::int64_t p) { a->SetFieldbusPositionCommand(p); }),
        m_position_converter, limits.GetPositionLimits());
    fieldbus_position->SetUnits(position_label);
    Register(list, fieldbus_position);
    for (const bool first : {true, false}) {
        auto* command = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
            first ? 812 : 813, nullptr, n, 0, first ? ATT_FLOAT : 0, 0, first ? FieldbusDataType::Velocity : FieldbusDataType::Integer,
            AxisCommandsGetter<std::int32_t>(this, [](A* a) { return a->m_control.GetFieldbusVelocityCommand(); }),
            AxisCommandsStore<std::int32_t>(this, [first](A* a, std::int32_t v) { a->SetFieldbusVelocityCommand(v, first ? 1 : 0); }),
            m_velocity_converter, limits.GetVelocityLimits());
        command->SetUnits(velocity_label);
        Register(list, command);
    }
    Register(list, new CReadWriteCommand<bool>(816, nullptr, n, false, 0, 0, FieldbusDataType::Integer, true,
                                               AxisCommandsGetter<bool>(this, [](A* a) { return a->m_control.Flag816() != 0; }),
                                               AxisCommandsStore<bool>(this, [](A* a, bool v) { a->m_control.Flag816() = v ? 1 : 0; }),
                                               Limits<bool>(false, true)));
    auto* fieldbus_current = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
        815, "AXIS#.FBUS.IL.CMD", n, 0, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Real,
        AxisCommandsGetter<std::int32_t>(this, [](A* a) { return a->m_control.GetFieldbusCurrentCommand(); }),
        AxisCommandsSetter<std::int32_t>(this, [](A* a, std::int32_t value) { return a->SetFieldbusCurrent(value); }), current,
        current_limits);
    fieldbus_current->SetUnits(AXIS_COMMANDS_UNITS_AMPS);
    Register(list, fieldbus_current);
}

// The nine "AXIS#.UNIT.*" keywords (NV group 1) and "AXIS#.GUI.PARAM01" to 10.
void CAxis::RegisterUnitCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id.Get();
    struct SMode
    {
        std::uint16_t id;
        const char* name;
        std::uint8_t initial;
        std::uint8_t maximum;
        std::uint64_t tuning;
        std::uint8_t (CUnits::*get)() const;
        void (CUnits::*set)(std::uint8_t);
        void (CUnits::*refresh)();
    };
    static const SMode MODES[] = {
        {925, "AXIS#.UNIT.ACCLINEAR", 1, 3, 0, &CUnits::GetLinearAccelerationMode, &CUnits::SetLinearAccelerationMode,
         &CUnits::UpdateLinearAccelerationLabels},
        {930, "AXIS#.UNIT.ACCROTARY", 0, 4, 0, &CUnits::GetRotaryAccelerationMode, &CUnits::SetRotaryAccelerationMode,
         &CUnits::UpdateRotaryAccelerationLabels},
        {927, "AXIS#.UNIT.VLINEAR", 1, 3, ATT_TUNING, &CUnits::GetLinearVelocityMode, &CUnits::SetLinearVelocityMode,
         &CUnits::UpdateLinearVelocityLabels},
        {932, "AXIS#.UNIT.VROTARY", 0, 4, ATT_TUNING, &CUnits::GetRotaryVelocityMode, &CUnits::SetRotaryVelocityMode,
         &CUnits::UpdateRotaryVelocityLabels},
        {926, "AXIS#.UNIT.PLINEAR", 1, 4, 0, &CUnits::GetLinearPositionMode, &CUnits::SetLinearPositionMode,
         &CUnits::UpdateLinearPositionLabels},
        {931, "AXIS#.UNIT.PROTARY", 4, 4, 0, &CUnits::GetRotaryPositionMode, &CUnits::SetRotaryPositionMode,
         &CUnits::UpdateRotaryPositionLabels},
    };
    CUnits* units = &m_units;
    const auto unit_keyword = [&](CCommand* command) {
        command->SetNvOrder(NV_GROUP_UNITS);
        Register(list, command);
    };
    for (const SMode& mode : MODES) {
        unit_keyword(new CReadWriteCommand<std::uint8_t>(
            mode.id, mode.name, n, mode.initial, ATT_NV | mode.tuning, 0, FieldbusDataType::Integer, true,
            std::make_shared<CGetCmdDataReturnType<CUnits, std::uint8_t>>(
                units, [get = mode.get](CUnits* u) { return (u->*get)(); }),
            std::make_shared<CSetCmdDataReturnVoid<CUnits, std::uint8_t>>(
                units,
                [this, set = mode.set, refresh = mode.refresh](CUnits* u, std::uint8_t value) {
                    (u->*set)(value);
                    (u->*refresh)();
                    UpdateUnitScales();
                }),
            Limits<std::uint8_t>(0, mode.maximum)));
    }
    // A new user unit changes every label that names it.
    const auto refresh_all = [](CUnits* u) {
        u->UpdateLinearAccelerationLabels();
        u->UpdateRotaryAccelerationLabels();
        u->UpdateLinearVelocityLabels();
        u->UpdateRotaryVelocityLabels();
        u->UpdateLinearPositionLabels();
        u->UpdateRotaryPositionLabels();
    };
    for (const bool numerator : {true, false}) {
        unit_keyword(new CReadWriteCommand<std::uint32_t>(
            numerator ? 928 : 929, numerator ? "AXIS#.UNIT.PIN" : "AXIS#.UNIT.POUT", n, numerator ? 100U : 20U,
            ATT_NV | ATT_TUNING, 0, FieldbusDataType::Integer, true,
            std::make_shared<CGetCmdDataReturnType<CUnits, std::uint32_t>>(
                units, [numerator](CUnits* u) { return numerator ? u->GetUserNumerator() : u->GetUserDenominator(); }),
            std::make_shared<CSetCmdDataReturnVoid<CUnits, std::uint32_t>>(
                units,
                [this, numerator, refresh_all](CUnits* u, std::uint32_t value) {
                    numerator ? u->SetUserNumerator(value) : u->SetUserDenominator(value);
                    refresh_all(u);
                    UpdateUnitScales();
                }),
            Limits<std::uint32_t>(1, 0xFFFFFFFFU)));
    }
    unit_keyword(new CReadWriteCommand<const char*>(
        924, "AXIS#.UNIT.LABEL", n, "PIN/POUT", ATT_NV | ATT_TUNING, 0, FieldbusDataType::Info, true,
        std::make_shared<CGetCmdDataReturnType<CUnits, const char*>>(units,
                                                                     [](CUnits* u) { return u->GetUserUnitName(); }),
        std::make_shared<CSetCmdDataReturnEStatus<CUnits, const char*>>(
            units,
            [this](CUnits* u, const char* text) {
                const EStatus status = u->SetUserUnitName(text);
                if (status == STATUS_SUCCESS) {
                    UpdateUnitScales();
                }
                return status;
            }),
        std::make_shared<CCommandLimitsCharData<>>(CUnits::USER_UNIT_NAME_MAX + 1)));

    static const char* const GUI_NAMES[GUI_PARAMETER_COUNT] = {
        "AXIS#.GUI.PARAM01", "AXIS#.GUI.PARAM02", "AXIS#.GUI.PARAM03", "AXIS#.GUI.PARAM04", "AXIS#.GUI.PARAM05",
        "AXIS#.GUI.PARAM06", "AXIS#.GUI.PARAM07", "AXIS#.GUI.PARAM08", "AXIS#.GUI.PARAM09", "AXIS#.GUI.PARAM10"};
    for (std::size_t i = 0; i < GUI_PARAMETER_COUNT; ++i) {
        Register(list, new CReadWriteCommand<std::int32_t>(
                           static_cast<std::uint16_t>(522 + i), GUI_NAMES[i], n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
                           AxisCommandsGetter<std::int32_t>(this, [i](A* a) { return a->m_gui_parameters[i]; }),
                           std::make_shared<CSetCmdDataDirect<std::int32_t>>(&m_gui_parameters[i]),
                           Limits<std::int32_t>(INT32_MIN, INT32_MAX)));
    }
}

// From "AXIS#.CLRWARNINGS" to "AXIS#.NAME".
void CAxis::RegisterDisableCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id.Get();
    CAxisLimits& limits = m_control.GetAxisLimits();
    const char* acceleration_label = m_units.GetLabel(CUnits::LABEL_ACCELERATION);
    const char* velocity_label = m_units.GetLabel(CUnits::LABEL_VELOCITY);
    const char* position_label = m_units.GetLabel(CUnits::LABEL_POSITION);

    Register(list, new CActionCommand(1265, "AXIS#.CLRWARNINGS", n, 0,
                                      std::make_shared<CSimpleActionCommandDataWithMotionProtection<A>>(
                                          this, [](A* a, std::uint16_t s) { return a->ClearWarnings(s); })));
    // The drive's default current, as far as the present ceiling allows it.
    (void)SetDbiLimit(GetDriveDefaultCurrent());
    auto* dbilimit = new CReadWriteCommand<std::uint32_t>(
        1295, "AXIS#.DBILIMIT", n, GetDriveDefaultCurrent(), ATT_NV | ATT_AUTOSET | ATT_FLOAT, 0, FieldbusDataType::Real, false,
        AxisCommandsGetter<std::uint32_t>(this, [](A* a) { return a->m_dbi_limit; }),
        AxisCommandsSetter<std::uint32_t>(this, [](A* a, std::uint32_t value) { return a->SetDbiLimit(value); }),
        std::make_shared<CCommandLimitsMinMaxCallback<A, std::uint32_t>>(
            this, [](A*) { return std::uint32_t{0}; }, [](A* a) { return a->GetDbiLimitCeiling(); }));
    dbilimit->SetUnits(AXIS_COMMANDS_UNITS_AMPS);
    m_dbilimit_command = dbilimit;
    m_motor_parameters.SetKeyword(CMotorParameters::PARAMETER_DBILIMIT, dbilimit);
    Register(list, dbilimit);
    auto* dbi_actual = new CReadOnlyCommand<std::uint32_t>(
        1296, "AXIS#.DBILIMITACTUAL", n, 0, ATT_FLOAT, 0, FieldbusDataType::Real, AxisCommandsGetter<std::uint32_t>(this, [](A* a) {
            return std::min({a->m_dbi_limit, a->GetDriveDefaultCurrent(), a->m_motor_parameters.GetContinuousCurrent()});
        }));
    dbi_actual->SetUnits(AXIS_COMMANDS_UNITS_AMPS);
    Register(list, dbi_actual);
    Register(list, new CReadWriteCommand<DisableMode>(
                       1297, "AXIS#.DISMODE", n, 2, ATT_NV, 0, FieldbusDataType::Integer, true,
                       AxisCommandsGetter<DisableMode>(this, [](A* a) { return a->m_disable_mode; }),
                       AxisCommandsSetter<DisableMode>(this, [](A* a, DisableMode mode) { return a->SetDisableMode(mode); }),
                       Limits<std::uint8_t>(0, 3)));
    Register(list, new CReadOnlyCommand<std::uint16_t>(
                       1298, "AXIS#.DISSOURCES", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                       std::make_shared<CGetCmdDataDirect<std::uint16_t>>(&m_enable.m_u16_disable_sources)));
    Register(list, new CReadOnlyCommand<std::uint16_t>(
                       1299, "AXIS#.DISSOURCESMASK", n, 0, 0, 0, FieldbusDataType::Integer,
                       AxisCommandsGetter<std::uint16_t>(this, [](A* a) { return a->m_enable.disable_sources_mask; })));
    auto* timeout = new CReadWriteCommand<std::uint32_t>(
        ID_DISABLE_TIMEOUT, "AXIS#.DISTO", n, 1000, ATT_NV, 0, FieldbusDataType::Integer, true,
        AxisCommandsGetter<std::uint32_t>(this, [](A* a) { return a->m_u32_emrg_time_limit; }),
        std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&m_u32_emrg_time_limit), Limits<std::uint32_t>(1, 120000));
    timeout->SetUnits(AXIS_COMMANDS_UNITS_MS);
    Register(list, timeout);
    Register(list, new CReadWriteCommand<std::uint8_t>(1305, "AXIS#.ENDEFAULT", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
                                                       AxisCommandsGetter<std::uint8_t>(this, [](A* a) { return a->m_enable_default; }),
                                                       std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&m_enable_default),
                                                       Limits<std::uint8_t>(0, 1)));
    auto* icont = new CReadOnlyCommand<std::int32_t>(
        1306, "AXIS#.ICONT", n, 0, ATT_FLOAT, 0, FieldbusDataType::Real,
        AxisCommandsGetter<std::int32_t>(this, [](A* a) { return static_cast<std::int32_t>(a->GetDriveDefaultCurrent()); }));
    icont->SetUnits(AXIS_COMMANDS_UNITS_AMPS);
    Register(list, icont);
    Register(list, new CReadOnlyCommand<std::uint16_t>(
                       1308, "AXIS#.MOTIONDISSOURCES", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                       AxisCommandsGetter<std::uint16_t>(this, [](A* a) { return a->m_enable.m_motion_dissources; })));
    static const char* const WARNING_NAMES[] = {"AXIS#.WARNING1", "AXIS#.WARNING2", "AXIS#.WARNING3"};
    for (std::size_t place = 0; place < 3; ++place) {
        Register(list, new CReadOnlyCommand<WarningNumber>(
                           static_cast<std::uint16_t>(1309 + place), WARNING_NAMES[place], n, 0,
                           place == 0 ? ATT_RECORDABLE : 0, 0, FieldbusDataType::Integer, AxisCommandsGetter<WarningNumber>(this, [place](A* a) {
                               std::array<std::uint16_t, CWarningHandler::ACTIVE_LIST_SIZE> numbers{};
                               (void)a->m_warning_handler.GetActiveWarnings(numbers);
                               return numbers[place];
                           })));
    }
    auto* jog_velocity = new CReadWriteCommand<std::int32_t>(
        1219, nullptr, n, 0, 0, 0, FieldbusDataType::Integer, true, AxisCommandsGetter<std::int32_t>(this, [](A*) { return std::int32_t{0}; }),
        std::make_shared<CSetCmdDataSourceReturnEStatus<A, std::int32_t>>(
            this, [](A* a, std::uint16_t s, std::int32_t v) { return a->JogAtVelocity(s, v); }),
        Limits<std::int32_t>(INT32_MIN, INT32_MAX));
    jog_velocity->SetCheckBlockedStatusFunction(MotionProtectionGuard(this));
    Register(list, jog_velocity);
    auto* stop_decel = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
        2, "AXIS#.CS.DEC", n, 44739, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Acceleration,
        AxisCommandsGetter<std::uint32_t>(this, [](A* a) { return a->m_controlled_stop_decel; }),
        AxisCommandsSetter<std::uint32_t>(this,
                              [](A* a, std::uint32_t value) {
                                  const EStatus status = a->CheckAllowedDisableState();
                                  if (status == STATUS_SUCCESS) {
                                      a->m_controlled_stop_decel = value;
                                  }
                                  return status;
                              }),
        m_acceleration_converter, limits.GetAccelerationLimits());
    stop_decel->SetUnits(acceleration_label);
    Register(list, stop_decel);
    Register(list, new CReadOnlyCommand<bool>(3, "AXIS#.CS.STATE", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                              AxisCommandsGetter<bool>(this, [](A* a) {
                                                  const std::uint8_t state = a->m_enable.m_u8_active_disable_state;
                                                  return state == 2 || state == 3;
                                              })));
    for (const bool listed : {false, true}) {
        auto* standstill_time = new CReadWriteCommand<std::uint32_t>(
            listed ? 1302 : 1301, listed ? "AXIS#.ZEROT" : "AXIS#.DISTVTHRESH", n,
            CVelFeedbackGenerator::STANDSTILL_SAMPLES / STANDSTILL_CYCLES_PER_MS, listed ? ATT_NV : 0,
            listed ? 0 : AXIS_COMMANDS_HIGH_NOLIST, FieldbusDataType::Integer, true,
            AxisCommandsGetter<std::uint32_t>(this,
                                  [](A* a) {
                                      return a->m_control.GetVelFeedbackGenerator().GetStandstillSamples() /
                                             STANDSTILL_CYCLES_PER_MS;
                                  }),
            AxisCommandsSetter<std::uint32_t>(this,
                                  [](A* a, std::uint32_t ms) {
                                      const EStatus status = a->CheckAllowedDisableState();
                                      if (status == STATUS_SUCCESS) {
                                          a->m_control.GetVelFeedbackGenerator().SetStandstillSamples(
                                              ms * STANDSTILL_CYCLES_PER_MS);
                                      }
                                      return status;
                                  }),
            Limits<std::uint32_t>(1, 30000));
        standstill_time->SetUnits(AXIS_COMMANDS_UNITS_MS);
        Register(list, standstill_time);
    }
    CVelFeedbackGenerator& generator = m_control.GetVelFeedbackGenerator();
    for (const bool listed : {false, true}) {
        auto* standstill_velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
            listed ? 1304 : 1303, listed ? "AXIS#.ZEROV" : "AXIS#.DISVTHRESH", n, CVelFeedbackGenerator::VELOCITY_ZERO,
            (listed ? ATT_NV : 0) | ATT_FLOAT, listed ? 0 : AXIS_COMMANDS_HIGH_NOLIST, FieldbusDataType::Velocity,
            AxisCommandsGetter<std::int32_t>(this, [threshold = generator.GetZeroVelocityAddress()](A*) { return *threshold; }),
            std::make_shared<CSetCmdDataDirect<std::int32_t>>(generator.GetZeroVelocityAddress()), m_velocity_converter,
            limits.GetNonNegativeVelocityLimits());
        standstill_velocity->SetUnits(velocity_label);
        Register(list, standstill_velocity);
    }
    auto* standstill_acceleration = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
        1336, "AXIS#.ZEROACC", n, 0, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Acceleration,
        AxisCommandsGetter<std::uint32_t>(
            this, [](A* a) { return a->m_control.GetVelFeedbackGenerator().GetAccelerationThreshold(); }),
        AxisCommandsStore<std::uint32_t>(
            this, [](A* a, std::uint32_t value) { a->m_control.GetVelFeedbackGenerator().SetAccelerationThreshold(value); }),
        m_acceleration_converter, limits.GetNonNegativeAccelerationLimits());
    standstill_acceleration->SetUnits(acceleration_label);
    Register(list, standstill_acceleration);
    CMotionTask& tasks = m_motion->GetMotionTask();
    auto* settle_position = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
        670, "AXIS#.SETTLE.P", n, 0x80000000LL, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Position,
        AxisCommandsGetter<std::int64_t>(this, [](A* a) { return a->m_motion->GetMotionTask().SettlePosition(); }),
        std::make_shared<CSetCmdDataDirect<std::int64_t>>(&tasks.SettlePosition()), m_position_converter,
        limits.GetNonNegativePositionLimits());
    settle_position->SetUnits(position_label);
    Register(list, settle_position);
    auto* settle_velocity = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        671, "AXIS#.SETTLE.V", n, 1073741, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::TaskVelocity,
        AxisCommandsGetter<std::int32_t>(this, [](A* a) { return a->m_motion->GetMotionTask().SettleVelocity(); }),
        std::make_shared<CSetCmdDataDirect<std::int32_t>>(&tasks.SettleVelocity()),
        std::make_shared<CConvertCommandDataUnitsReturnsEStatus<std::int64_t, std::int32_t>>(
            &m_units, &SettleVelocityToInternal, &SettleVelocityToUser),
        limits.GetNonNegativeVelocityLimits());
    settle_velocity->SetUnits(velocity_label);
    Register(list, settle_velocity);
    Register(list, new CReadWriteCommand<const char*>(
                       1312, "AXIS#.NAME", n, static_cast<const char*>(m_default_name), ATT_NV, 0, FieldbusDataType::Info, false,
                       AxisCommandsGetter<const char*>(this, [](A* a) { return static_cast<const char*>(a->m_name); }),
                       AxisCommandsStore<const char*>(this,
                                          [](A* a, const char* text) {
                                              std::memset(a->m_name, 0, sizeof a->m_name);
                                              std::strncpy(a->m_name, text, NAME_LENGTH);
                                          }),
                       std::make_shared<CCommandLimitsCharData<>>(NAME_LENGTH)));
}

// From "AXIS#.PL.MODP1" to "AXIS#.SWLS.STATE".
void CAxis::RegisterPositionCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id.Get();
    CAxisLimits& limits = m_control.GetAxisLimits();
    const char* position_label = m_units.GetLabel(CUnits::LABEL_POSITION);
    const auto position_keyword = [&](std::uint16_t id, const char* name, std::int64_t initial, std::uint64_t flags,
                                      std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                                      std::shared_ptr<CCommandLimits> range) {
        auto* command = new CReadWriteScaledCommand<std::int64_t, std::int64_t>(
            id, name, n, initial, flags | ATT_FLOAT, 0, FieldbusDataType::Position, std::move(getter), std::move(setter),
            m_position_converter, std::move(range));
        command->SetUnits(position_label);
        Register(list, command);
        return command;
    };

    for (const bool first : {true, false}) {
        position_keyword(first ? 842 : 843, first ? "AXIS#.PL.MODP1" : "AXIS#.PL.MODP2", 0, ATT_NV,
                         AxisCommandsGetter<std::int64_t>(this, [first](A* a) { return first ? a->m_modulo_p1 : a->m_modulo_p2; }),
                         AxisCommandsStore<std::int64_t>(this,
                                             [first](A* a, std::int64_t value) {
                                                 a->SetModuloBound(first ? a->m_modulo_p1 : a->m_modulo_p2, value);
                                             }),
                         limits.GetPositionLimits());
    }
    Register(list, new CReadWriteCommand<bool>(844, "AXIS#.PL.MODPEN", n, false, ATT_NV, 0, FieldbusDataType::Integer, true,
                                               AxisCommandsGetter<bool>(this, [](A* a) { return a->m_modulo_enabled != 0; }),
                                               AxisCommandsStore<bool>(this,
                                                           [](A* a, bool on) {
                                                               a->m_modulo_enabled = on ? 1 : 0;
                                                               a->ApplyModuloSettings();
                                                           }),
                                               Limits<bool>(false, true)));
    Register(list, new CReadWriteCommand<Pl_ModPDir_Values>(
                       845, "AXIS#.PL.MODPDIR", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
                       AxisCommandsGetter<Pl_ModPDir_Values>(this, [](A* a) { return a->m_motion->GetModuloDirection(); }),
                       AxisCommandsStore<Pl_ModPDir_Values>(this, [](A* a, std::uint8_t mode) { a->m_motion->SetModuloDirection(mode); }),
                       Limits<std::uint8_t>(0, 3)));
    auto* feedback_ratio = new CReadWriteCommand<double>(
        CAxisManager::ID_PL_KFB, "AXIS#.PL.KFB", n, 1.0, ATT_NV, 0, FieldbusDataType::Real, true,
        AxisCommandsGetter<double>(this, [](A* a) { return a->GetPositionFeedbackRatio(); }),
        AxisCommandsSetter<double>(this, [](A* a, double ratio) { return a->SetPositionFeedbackRatio(ratio); }),
        Limits<double>(FEEDBACK_RATIO_MINIMUM, FEEDBACK_RATIO_MAXIMUM));
    feedback_ratio->SetCheckBlockedStatusFunction(
        Guard(this, [](A* a, std::uint16_t) { return a->IsEnabled() ? CmdStatus::AxisEnabled : STATUS_SUCCESS; }));
    Register(list, feedback_ratio);
    Register(list, new CReadWriteCommand<bool>(960, "AXIS#.SAFE.STO.REPORTFAULT", n, true, ATT_NV, 0, FieldbusDataType::Integer, true,
                                               AxisCommandsGetter<bool>(this, [](A* a) { return a->m_sto_report_fault != 0; }),
                                               AxisCommandsStore<bool>(this, [](A* a, bool v) { a->m_sto_report_fault = v ? 1 : 0; }),
                                               Limits<bool>(false, true)));
    Register(list, new CActionCommand(349, "AXIS#.GEAR.MOVE", n, 0,
                                      std::make_shared<CSimpleActionCommandData<A>>(this, [](A* a) { return a->StartGearing(); })));
    CElectronicGearing& gearing = m_motion->GetGearing();
    auto* autostart = new CReadWriteCommand<std::uint8_t>(
        343, "AXIS#.GEAR.AUTOSTART", n, 1, ATT_NV, 0, FieldbusDataType::Integer, true,
        std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&gearing.AutoStart()),
        std::make_shared<CSetCmdDataDirect<std::uint8_t>>(&gearing.AutoStart()), Limits<std::uint8_t>(0, 1));
    autostart->SetEnumDescriptions(&ENABLE_DISABLE_DESCRIPTION);
    Register(list, autostart);
    Register(list, new CReadOnlyCommand<std::uint32_t>(954, nullptr, n, 0, 0, 0, FieldbusDataType::Integer,
                                                       std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&m_value_954)));
    for (const bool positive : {true, false}) {
        Register(list, new CReadOnlyCommand<bool>(
                           positive ? 824 : 825, positive ? "AXIS#.HWLS.POSSTATE" : "AXIS#.HWLS.NEGSTATE", n, 0,
                           ATT_RECORDABLE, 0, FieldbusDataType::Integer, AxisCommandsGetter<bool>(this, [positive](A* a) { return a->GetLimitSwitchState(positive); })));
    }
    if (m_fieldbus != nullptr && m_fieldbus->GetType() != 0) {
        Register(list, new CReadOnlyCommand<bool>(
                           1289, "AXIS#.FBUS.BLOCKING", n, 0, 0, 0, FieldbusDataType::Integer,
                           std::make_shared<CGetCmdDataReturnTypeWithArg<A, bool, std::uint32_t>>(
                               this,
                               [](A* a, std::uint32_t mask) { return (a->m_motion_protection.GetMask() & mask) != 0; },
                               COGGING_FIELDBUS_BIT)));
    }
    Register(list, new CReadWriteCommand<bool>(1290, "AXIS#.FBUS.PROTECTION", n, false, ATT_NV, 0, FieldbusDataType::Integer, true,
                                               AxisCommandsGetter<bool>(this, [](A* a) { return a->m_fieldbus_protection != 0; }),
                                               AxisCommandsStore<bool>(this, [](A* a, bool v) { a->m_fieldbus_protection = v ? 1 : 0; }),
                                               Limits<bool>(false, true)));
    auto* direction = new CReadWriteCommand<AxisDirection>(
        1335, "AXIS#.DIR", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        AxisCommandsGetter<AxisDirection>(this, [](A* a) { return static_cast<AxisDirection>(a->m_control.GetCurrentRegulator().GetDirectionSign() == -1 ? 1 : 0); }),
        AxisCommandsSetter<AxisDirection>(this, [](A* a, AxisDirection value) { return a->SetDirection(value); }),
        Limits<std::uint8_t>(0, 1));
    direction->SetEnumDescriptions(&AXIS_DIRECTION_DESCRIPTION);
    Register(list, direction);
    for (const bool reenable : {true, false}) {
        auto* stop = new CReadWriteScaledCommand<std::uint64_t, std::uint32_t>(
            reenable ? 1236 : 1237, nullptr, n, 44739, 0, 0, FieldbusDataType::Integer,
            AxisCommandsGetter<std::uint32_t>(this, [](A* a) { return a->m_controlled_stop_decel_actual; }),
            std::make_shared<CSetCmdDataSourceReturnEStatus<A, std::uint32_t>>(
                this,
                [reenable](A* a, std::uint16_t s, std::uint32_t deceleration) {
                    // Keyword 1236 records whether the requester is 256.
                    return reenable ? a->RequestFieldbusStop(s, deceleration)
                                    : a->RequestStopWithDeceleration(s, deceleration, 3);
                }),
            m_acceleration_converter, limits.GetAccelerationLimits());
        Register(list, stop);
    }
    position_keyword(809, "AXIS#.PL.OFFSET", 0, ATT_NV,
                     AxisCommandsGetter<std::int64_t>(this, [](A* a) { return a->m_position.user_offset; }),
                     AxisCommandsSetter<std::int64_t>(this,
                                          [](A* a, std::int64_t offset) -> EStatus {
                                              if (a->IsEnabled()) {
                                                  return CmdStatus::AxisEnabled;
                                              }
                                              a->m_position.user_offset = offset;
                                              if (a->m_compare != nullptr) {
                                                  a->m_compare->RefreshSources(a->m_axis_id.Get());
                                              }
                                              return STATUS_SUCCESS;
                                          }),
                     limits.GetPositionLimits());
    auto* home_offset = new CReadOnlyScaledCommand<std::int64_t, std::int64_t>(
        549, "AXIS#.HOME.OFFSET", n, ATT_RECORDABLE | ATT_FLOAT, 0, FieldbusDataType::Position,
        AxisCommandsGetter<std::int64_t>(this, [](A* a) { return a->m_position.home_offset; }), m_position_converter);
    home_offset->SetUnits(position_label);
    Register(list, home_offset);
    Register(list, new HomeUserOffsetCommand(this, m_position_converter, position_label));
    position_keyword(551, "AXIS#.HOME.OFFSETUSERLIMIT", SAxisPosition::HOMING_OFFSET_LIMIT, ATT_NV,
                     AxisCommandsGetter<std::int64_t>(this, [](A* a) { return a->m_position.homing_offset_limit; }),
                     AxisCommandsStore<std::int64_t>(this,
                                         [](A* a, std::int64_t bound) {
                                             SAxisPosition& p = a->m_position;
                                             p.homing_offset_limit = bound;
                                             p.user_homing_offset = std::clamp(p.user_homing_offset, -bound, bound);
                                         }),
                     limits.GetNonNegativePositionLimits());
    for (const bool multiturn : {true, false}) {
        auto* mode = new CReadWriteCommand<std::uint8_t>(
            multiturn ? 552 : 553, multiturn ? "AXIS#.HOME.MULTITURNMODE" : "AXIS#.HOME.SINGLETURNMODE", n, 0, ATT_NV,
            0, FieldbusDataType::Integer, true,
            AxisCommandsGetter<std::uint8_t>(this, [multiturn](A* a) { return multiturn ? a->m_multiturn_mode : a->m_singleturn_mode; }),
            AxisCommandsStore<std::uint8_t>(this,
                                [multiturn](A* a, std::uint8_t value) {
                                    (multiturn ? a->m_multiturn_mode : a->m_singleturn_mode) = value;
                                    a->SynchronizePositionCommands();
                                }),
            Limits<std::uint8_t>(0, 1));
        mode->SetEnumDescriptions(multiturn ? &MULTITURN_MODE_DESCRIPTION : &SINGLETURN_MODE_DESCRIPTION);
        Register(list, mode);
    }
    for (const bool first : {true, false}) {
        std::uint8_t* fault = first ? &m_test_fault_1 : &m_test_fault_2;
        Register(list, new CReadWriteCommand<std::uint8_t>(first ? 822 : 823, first ? "AXIS#.TEST.FAULT1" : "AXIS#.TEST.FAULT2",
                                                           n, 0, 0, AXIS_COMMANDS_HIGH_NOLIST, FieldbusDataType::Integer, true,
                                                           std::make_shared<CGetCmdDataDirect<std::uint8_t>>(fault),
                                                           std::make_shared<CSetCmdDataDirect<std::uint8_t>>(fault),
                                                           Limits<std::uint8_t>(0, 1)));
    }
    Register(list, new CReadOnlyCommand<std::uint8_t>(847, "AXIS#.SWLS.STATE", n, 0, ATT_RECORDABLE, 0, FieldbusDataType::Integer,
                                                      AxisCommandsGetter<std::uint8_t>(this, [](A* a) {
                                                          const auto state = [&](std::size_t index) {
                                                              return a->m_tessaform.GetAxisValues(index).sw_limit_state;
                                                          };
                                                          if (a->GantryLimitsCombined()) {
                                                              return static_cast<std::uint8_t>(state(0) | state(1));
                                                          }
                                                          return state(a->GetNumber() - 1U);
                                                      })));
}

void CAxis::RegisterFaultActionCommands(CCommandList& list)
{
    const std::uint16_t n = m_axis_id.Get();
    struct SAction
    {
        std::uint16_t id;
        const char* name;
        FaultAction initial;
    };
    static const SAction ACTIONS[] = {{353, "AXIS#.FAULT6004.ACTION", 0},
                                      {354, "AXIS#.FAULT7015.ACTION", 1},
                                      {355, "AXIS#.FAULT7016.ACTION", 1}};
    for (const SAction& action : ACTIONS) {
        const std::uint16_t id = action.id;
        Register(list, new CReadWriteCommand<FaultAction>(
                           id, action.name, n, action.initial, ATT_NV, 0, FieldbusDataType::Integer, true,
                           AxisCommandsGetter<FaultAction>(this,
                                               [id](A* a) -> FaultAction {
                                                   switch (id) {
                                                   case 353: return a->m_motion->GetFault6004Action();
                                                   case 354: return a->m_control.Fault7015Action();
                                                   default: return a->m_control.Fault7016Action();
                                                   }
                                               }),
                           AxisCommandsSetter<FaultAction>(this, [id](A* a, FaultAction value) { return a->SetFaultAction(id, value); }),
                           Limits<std::uint8_t>(0, 4)));
    }
}

// ---- keyword setters and readers ----

EStatus CAxis::SetFaultAction(std::uint16_t keyword_id, std::uint8_t action)
{
    const std::uint32_t reaction = FaultActionReaction(action);
    switch (keyword_id) {
    case 353:
        m_motion->SetFault6004Action(action);
        return m_fault_handler.SetFaultReaction(4, 0x20, reaction);
    case 354:
        m_control.Fault7015Action() = action;
        return m_fault_handler.SetFaultReaction(2, 0x80000, reaction);
    default:
        m_control.Fault7016Action() = action;
        return m_fault_handler.SetFaultReaction(2, 0x100000, reaction);
    }
}

EStatus CAxis::CheckAllowedDisableState() const
{
    switch (m_enable.m_u8_active_disable_state) {
    case 6:
    case 7:
    case 9:
    case 10:
    case 11: return STATUS_SUCCESS;
    default: return CmdStatus::ActiveDisableInProcess;
    }
}

EStatus CAxis::SetDisableMode(std::uint8_t mode)
{
    if (mode > 3) {
        return CmdStatus::AboveMaximum;
    }
    switch (m_disable_mode_state) {
    case 0:
        m_disable_mode = 2;
        m_disable_mode_state = 2;
        return STATUS_SUCCESS;
    case 2: m_pending_disable_mode = mode; return STATUS_SUCCESS;
    default:
        if (IsEnabled()) {
            return CmdStatus::AxisEnabled;
        }
        m_disable_mode = mode;
        ApplyDisableMode();
        return STATUS_SUCCESS;
    }
}

EStatus CAxis::SetDirection(std::uint8_t value)
{
    if (IsEnabled()) {
        return CmdStatus::AxisEnabled;
    }
    if (value > 1) {
        return CmdStatus::InvalidData;
    }
    const std::int8_t factor = value == 0 ? 1 : -1;
    CCurrentRegulator& loops = m_control.GetCurrentRegulator();
    if (factor != loops.GetDirectionSign()) {
        loops.SetDirectionSign(factor);
        m_position.direction = factor;
        SynchronizePositionCommands();
    }
    return STATUS_SUCCESS;
}

void CAxis::SetModuloBound(std::int64_t& bound, std::int64_t value)
{
    bound = value;
    m_modulo_low = std::min(m_modulo_p1, m_modulo_p2);
    m_modulo_high = std::max(m_modulo_p1, m_modulo_p2);
    m_modulo_range = m_modulo_high - m_modulo_low;
    ApplyModuloSettings();
}

// The motion part wraps its absolute motion-task targets with the bounds
// while modulo is on and the bounds span a range.
void CAxis::ApplyModuloSettings()
{
    CMotionTask& task = m_motion->GetMotionTask();
    if (m_modulo_enabled == 0) {
        m_motion->SetModuloRange(0);
        task.ClearModulo();
        return;
    }
    m_motion->SetModuloRange(m_modulo_range);
    if (m_modulo_low < m_modulo_high) {
        task.SetModulo(true, m_modulo_low, m_modulo_high);
    } else {
        task.ClearModulo();
    }
}

std::int64_t CAxis::ApplyModulo(std::int64_t position) const
{
    std::uint8_t status = 0;
    return ApplyModulo(position, status);
}

std::int64_t CAxis::ApplyModulo(std::int64_t position, std::uint8_t& status) const
{
    status = 0;
    if (m_modulo_enabled == 0 || m_modulo_range <= 0) {
        return position;
    }
    constexpr std::int64_t LIMIT = (std::int64_t{1} << 62) + ((std::int64_t{1} << 62) - (std::int64_t{1} << 57));
    if (position >= LIMIT || position < -LIMIT) {
        status = 1;
    }
    // The distance to the low bound; a position so far out that it does not
    // fit in 64 bits is left as it is.
    std::int64_t offset = 0;
    if (__builtin_sub_overflow(position, m_modulo_low, &offset)) {
        status = 2;
        return position;
    }
    if (offset >= LIMIT || offset < -LIMIT) {
        status = 2;
    }
    const std::int64_t rest = offset % m_modulo_range;
    if (position >= m_modulo_high) {
        return m_modulo_low + rest;
    }
    if (position < m_modulo_low) {
        const std::int64_t wrapped = m_modulo_low + rest + m_modulo_range;
        return wrapped == m_modulo_high ? m_modulo_low : wrapped;
    }
    return position;
}

void CAxis::BindModelInputs(AxisModelSignals& signals) const
{
    signals.positionFeedback = &m_axis_position;
    // The velocity feedback is the record's own cell, the one AXIS#.VL.FB
    // shows.
    signals.velocityFeedback = &signals.velocity_feedback;
    signals.currentCommand = &m_model_inputs.current_command;
    signals.axisCurrentCommand = &m_model_inputs.axis_current_command;
    signals.currentSaturated = &m_model_inputs.current_saturated;
    signals.velocitySaturated = &m_model_inputs.velocity_saturated;
}

void CAxis::SetFeedbackScale(const std::int64_t* numerator, const std::int64_t* denominator,
                             std::shared_ptr<CCommandLimits> numerator_limits,
                             std::shared_ptr<CCommandLimits> denominator_limits)
{
    m_kfb_numerator = numerator;
    m_kfb_denominator = denominator;
    m_kfb_numerator_limits = std::move(numerator_limits);
    m_kfb_denominator_limits = std::move(denominator_limits);
}

double CAxis::FeedbackRatio(std::int64_t numerator, std::int64_t denominator)
{
    const auto divisor = static_cast<double>(denominator);
    // A zero denominator has no ratio; the neutral one is shown.
    return divisor != 0.0 ? static_cast<double>(numerator) / divisor : 1.0;
}

double CAxis::GetPositionFeedbackRatio() const
{
    if (m_kfb_numerator == nullptr || m_kfb_denominator == nullptr) {
        return 1.0;
    }
    return FeedbackRatio(*m_kfb_numerator, *m_kfb_denominator);
}

namespace {

// The last value from `valid` toward `invalid` for which `holds` is true,
// where it is true from `valid` up to a single edge.
template <typename F>
std::int64_t AxisCommandsLastHolding(std::int64_t valid, std::int64_t invalid, F holds)
{
    for (;;) {
        const std::int64_t middle = std::midpoint(valid, invalid);
        if (middle == valid) {
            return valid;
        }
        (holds(middle) ? valid : invalid) = middle;
    }
}

}  // namespace

void CAxis::GetFeedbackScaleFactorRange(bool numerator, std::int64_t& minimum, std::int64_t& maximum) const
{
    const std::shared_ptr<CCommandLimits>& own = numerator ? m_kfb_numerator_limits : m_kfb_denominator_limits;
    if (own == nullptr) {
        minimum = std::numeric_limits<std::int64_t>::min();
        maximum = std::numeric_limits<std::int64_t>::max();
        return;
    }
    minimum = static_cast<std::int64_t>(own->GetMinimum());
    maximum = static_cast<std::int64_t>(own->GetMaximum());
    if (m_kfb_numerator == nullptr || m_kfb_denominator == nullptr) {
        return;
    }
    const auto holds = [&](std::int64_t value) {
        const double ratio = numerator ? FeedbackRatio(value, *m_kfb_denominator) : FeedbackRatio(*m_kfb_numerator, value);
        return ratio >= FEEDBACK_RATIO_MINIMUM && ratio <= FEEDBACK_RATIO_MAXIMUM;
    };
    if (numerator) {
        // The ratio grows or falls with the numerator and is 0 for 0: the
        // numerators that hold are one span around 0.
        const std::int64_t zero = std::clamp<std::int64_t>(0, minimum, maximum);
        if (holds(zero)) {
            maximum = holds(maximum) ? maximum : AxisCommandsLastHolding(zero, maximum, holds);
            minimum = holds(minimum) ? minimum : AxisCommandsLastHolding(zero, minimum, holds);
        }
        return;
    }
    // The ratio's size shrinks as a positive denominator grows: the
    // denominators that hold run from an edge up to the largest.
    const std::int64_t lowest = std::max<std::int64_t>(minimum, 1);
    if (maximum >= lowest && holds(maximum)) {
        minimum = holds(lowest) ? lowest : AxisCommandsLastHolding(maximum, lowest, holds);
    }
}

EStatus CAxis::SetPositionFeedbackRatio(double ratio)
{
    const std::uint16_t n = m_axis_id.Get();
    if (m_command_list == nullptr) {
        return STATUS_SUCCESS;
    }
    const CExpected<CCommand*> pin = m_command_list->GetCommand(CAxisManager::ID_PL_KFB_PIN, n);
    const CExpected<CCommand*> pout = m_command_list->GetCommand(CAxisManager::ID_PL_KFB_POUT, n);
    if (!pin.HasValue() || !pout.HasValue()) {
        return STATUS_SUCCESS;
    }
    std::int64_t numerator = 0;
    std::int64_t denominator = 0;
    DoubleToFraction(ratio == 0.0 ? 1.0 : ratio, numerator, denominator);
    // The decimal fraction of a large ratio with many decimals needs a
    // numerator past the numerator's limits: the factors take the nearest
    // ratio their limits hold instead, which shows as the value written
    // wherever the limits hold a ratio that near.
    if (m_kfb_numerator_limits != nullptr && m_kfb_denominator_limits != nullptr) {
        const auto lowest = static_cast<std::int64_t>(m_kfb_numerator_limits->GetMinimum());
        const auto highest = static_cast<std::int64_t>(m_kfb_numerator_limits->GetMaximum());
        const auto largest = static_cast<std::int64_t>(m_kfb_denominator_limits->GetMaximum());
        if (numerator < lowest || numerator > highest || denominator > largest) {
            NearestFraction(numerator, denominator, std::min<std::int64_t>(lowest, 0),
                            std::max<std::int64_t>(highest, 0), std::max<std::int64_t>(largest, 1), numerator,
                            denominator);
        }
    }
    const auto first = static_cast<std::uint64_t>(numerator);
    const auto second = static_cast<std::uint64_t>(denominator);
    (void)pin.Value()->WriteDirect(0, &first);
    (void)pout.Value()->WriteDirect(0, &second);
    return STATUS_SUCCESS;
}

bool CAxis::GantryLimitsCombined() const
{
    const std::uint8_t state = m_tessaform.GetGantryControl().GetState();
    return state == 1 || state == 3;
}

std::uint32_t CAxis::GetDrivePeakCurrent() const
{
    const SCurrentLoopFactoryConfig* record =
        m_hw.GetSystemInfo().GetPowerFactoryParams().CurrentLoops().FindRecord(m_axis_id);
    return record != nullptr ? record->IPeak : 0;
}

std::uint32_t CAxis::GetDriveDefaultCurrent() const
{
    const SCurrentLoopFactoryConfig* record =
        m_hw.GetSystemInfo().GetPowerFactoryParams().CurrentLoops().FindRecord(m_axis_id);
    return record != nullptr ? record->ICont : 0;
}

std::uint32_t CAxis::GetDbiLimitCeiling() const
{
    std::uint32_t ceiling = GetDrivePeakCurrent();
    // While parameters are loaded (the NV restore, which resets the keywords
    // first, or a text parameter file) the motor's peak current may not be
    // restored yet: the drive's peak current alone bounds the value then.
    if (m_nv_load_in_progress == 0 && NvParameters::IsNoLoadOrSaveRunning()) {
        ceiling = std::min(ceiling, m_motor_parameters.GetPeakCurrent());
    }
    return std::min(ceiling, DBILIMIT_MAXIMUM);
}

EStatus CAxis::SetDbiLimit(std::uint32_t value)
{
    // The value the axis sets itself is bounded by the motor's peak current
    // during a load as well: the peak current the load restores later sets
    // it again, and one the load leaves as it was must bound it too.
    const bool automatic = m_motor_parameters.IsAutomatic(CMotorParameters::PARAMETER_DBILIMIT);
    const std::uint32_t ceiling =
        automatic ? std::min({GetDrivePeakCurrent(), m_motor_parameters.GetPeakCurrent(), DBILIMIT_MAXIMUM})
                  : GetDbiLimitCeiling();
    if (value > ceiling) {
        if (!automatic) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_DBILIMIT_TOO_LARGE, static_cast<int>(m_axis_id.Get()),
                    static_cast<int>(value), static_cast<int>(GetDrivePeakCurrent()),
                    static_cast<int>(m_motor_parameters.GetPeakCurrent()));
            return CmdStatus::AboveMaximum;
        }
        value = ceiling;
    }
    m_dbi_limit = value;
    m_control.SetDynamicBrakeCurrentLimit(value);
    return STATUS_SUCCESS;
}

void CAxis::ApplyDbiLimitMode()
{
    if (m_motor_parameters.IsAutomatic(CMotorParameters::PARAMETER_DBILIMIT)) {
        (void)SetDbiLimit(m_motor_parameters.GetDbiLimitSource());
    }
    UpdateDbiLimitAttributes();
}

void CAxis::UpdateDbiLimitAttributes()
{
    if (m_dbilimit_command == nullptr) {
        return;
    }
    if (m_motor_parameters.IsAutomatic(CMotorParameters::PARAMETER_DBILIMIT)) {
        m_dbilimit_command->SetReadOnly();
    } else {
        m_dbilimit_command->ClearFlags(ATT_READONLY);
        m_dbilimit_command->AddFlags(ATT_NV);
    }
}

EStatus CAxis::CheckTorqueCurrentMode() const
{
    if (m_command_state.GetOpMode() != CCommandState::Torque) {
        return CmdStatus::WrongOperationMode;
    }
    return m_control.GetCurrentCommandMode() == 1 ? STATUS_SUCCESS : CmdStatus::WrongCurrentMode;
}

bool CAxis::IsJogInUse() const
{
    return m_command_state.GetOpMode() != CCommandState::Torque &&
           m_command_state.GetCommandSource() == CCommandState::Service;
}

std::uint16_t CAxis::GetCommandAngle()
{
    if (IsInDisabledState()) {
        return 0;
    }
    if (CheckTorqueCurrentMode() == STATUS_SUCCESS) {
        return m_command_angle;
    }
    // Outside the phase-current command the motor's electrical angle: the
    // sensorless estimate, else the FPGA commutation's angle register.
    CCurrentRegulator& regulator = m_control.GetCurrentRegulator();
    return regulator.IsSensorlessObserverActive() ? regulator.GetSensorlessAngle()
                                                  : regulator.GetCommutation().ReadCommutationAngle();
}

void CAxis::FillHomingCapabilities()
{
    m_homing_capabilities.fill(0xFFFFFFFFU);
    for (const std::uint16_t type : {11, 21, 111, 121}) {
        m_homing_capabilities[type] = 0x1BD5B;
    }
    for (const std::uint16_t type : {30, 31, 32, 33, 34, 36, 40, 41, 42, 45, 46, 130, 131, 132, 133, 134, 136, 140, 141}) {
        m_homing_capabilities[type] = 0x1B3B7;
    }
    if (m_axis_id.Get() > 1 && m_hw.GetSystemInfo().GetAxisCount() > 1) {
        for (const std::uint16_t type : {11, 21, 111, 121, 30, 31, 32, 33, 34, 36, 40, 41, 42, 45, 46, 130, 131, 132,
                                         133, 134, 136, 140, 141}) {
            m_homing_capabilities[type] |= 0x80000;
        }
        m_motion->GetHoming().GetAllowedModes().push_back(CHoming::MODE_FROM_SOURCE_AXIS);
    }
}

std::uint32_t CAxis::GetHomingCapabilities(std::uint16_t feedback_type) const
{
    return feedback_type < m_homing_capabilities.size() ? m_homing_capabilities[feedback_type] : 0;
}

EStatus CAxis::SetDs402HomingMethod(CanOpen::CAxisStateMachine::DS402HomingMethod method)
{
    struct SMapping
    {
        std::int8_t method;
        std::uint16_t mode;
        std::uint8_t direction;
    };
    // Mode 0xFFFF: 11 or 7 by the feedback's homing capabilities.
    static constexpr std::uint16_t BY_FEEDBACK = 0xFFFF;
    static constexpr SMapping METHODS[] = {{-4, 16, 1}, {-3, 16, 0}, {-2, 8, 1}, {-1, 8, 0}, {1, 2, 0},
                                           {2, 2, 1},   {8, 5, 1},   {12, 5, 0}, {17, 1, 0}, {18, 1, 1},
                                           {24, 4, 1},  {28, 4, 0},  {33, BY_FEEDBACK, 0}, {34, BY_FEEDBACK, 1},
                                           {35, 0, 0},  {37, 0, 0}};
    const SMapping* found = nullptr;
    for (const SMapping& entry : METHODS) {
        if (entry.method == method) {
            found = &entry;
        }
    }
    if (found == nullptr) {
        return CmdStatus::InvalidData;
    }
    std::uint16_t mode = found->mode;
    if (mode == BY_FEEDBACK) {
        const std::uint16_t type = m_pl_feedback != nullptr ? m_pl_feedback->GetType() : 0;
        mode = type > 1 && type < m_homing_capabilities.size() && (m_homing_capabilities[type] & 0x800U) != 0 ? 11 : 7;
    }
    CHoming& homing = m_motion->GetHoming();
    if (homing.GetActiveParameters().mode == CHoming::MODE_FROM_SOURCE_AXIS && m_command_state.IsGantrySource()) {
        return CmdStatus::GantryHoming;
    }
    homing.DisarmMaxDistanceWindow();
    homing.GetOwnParameters().direction = found->direction;
    homing.GetOwnParameters().mode = mode;
    m_homing_method = method;
    return STATUS_SUCCESS;
}

void CAxis::SetFieldbusPositionCommand(std::int64_t position)
{
    if (m_b_allow_cmds == 0) {
        return;
    }
    if (IsEnabled()) {
        m_motion->SetFieldbusPositionCommand(position);
    } else {
        m_motion->SetFieldbusPositionFollow(raw_position_feedback);
    }
}

void CAxis::SetFieldbusVelocityCommand(std::int32_t velocity, std::uint8_t flag)
{
    if (m_b_allow_cmds == 0) {
        return;
    }
    m_control.SetFieldbusVelocityCommand(velocity, flag);
    m_motion->SetFieldbusVelocity(velocity);
}
