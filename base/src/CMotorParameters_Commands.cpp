// The keywords of the motor parameters of one axis (AXIS#.MOTOR.* and
// AXIS#.LOAD.INERTIA), registered in this order once per axis.
#include <algorithm>

#include "CAxisCommandData.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CCommandRequest.h"
#include "CConvert.h"
#include "CMotorParameters.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteHiddenUntilAccessedCommand.h"
#include "CReadWriteObserved.h"
#include "CReadWriteScaledCommand.h"
#include "CSetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "CUnits.h"
#include "Feedback/CFeedback.h"
#include "ValueConversions.h"

namespace {

using CmdPolicy::Limits;


constexpr std::int32_t NV_GROUP_MOTOR_FIRST = 1;
constexpr std::uint8_t TYPE_TIMEOUT_SECONDS = 10;
constexpr std::uint16_t ID_SBC_ACTIVE = 1314;
constexpr std::uint16_t DISAUTOSET_LAST = 63;
constexpr std::uint16_t SERIAL_NUMBER_MAX_LENGTH = 15;
constexpr std::int32_t IDMAX_MAXIMUM_MILLIAMPS = 1000000;
constexpr std::int32_t LISAT_MINIMUM_MILLIAMPS = 200;
constexpr std::uint32_t LISAT_MAXIMUM = 18812222;
constexpr std::int64_t FRACTION_ONE = 32768;

constexpr const char* NAME_DEFAULT = "empty";

// DISAUTOSET's setter: a client's write of elements (a typed line, a card
// file's line) answers what clearing a flag meets; the reset (every element
// to its default) and the NV restore (the saved elements) write the whole
// array.
class CMotorParametersDisAutoSetSetter : public CSetCmdArrayData<bool>
{
public:
    explicit CMotorParametersDisAutoSetSetter(CMotorParameters* motor) : m_motor(motor) {}
    EStatus Set(const CCommandRequest& request) override
    {
        bool flag = false;
        const EStatus status = CCommandValue(request.value).TryTo(flag);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        return m_motor->SetDisAutoSet(request.GetIndex(), flag, request.operation != CmdOperation::Write);
    }

protected:
    EStatus WriteElement(std::uint16_t index, bool flag) override { return m_motor->SetDisAutoSet(index, flag, true); }

private:
    CMotorParameters* m_motor;
};
constexpr const char* UNITS_MS = " [ms]";
constexpr const char* UNITS_AMPS = " [Arms]";
constexpr const char* UNITS_MH = " [mH]";
constexpr const char* UNITS_MHZ = " [mHz]";
constexpr const char* UNITS_DEGREES = " [deg]";
constexpr const char* UNITS_VRMS = " [Vrms]";
constexpr const char* UNITS_PERCENT = " [%]";
constexpr const char* UNITS_OHM = " [Ohm]";
constexpr const char* UNITS_MM = " [mm]";
constexpr const char* UNITS_PER_AMP = " [1/Arms]";
constexpr const char* MOTOR_PARAMETERS_COMMANDS_UNITS_VOLTS = " [V]";

const EnumDescription FIELD_WEAKENING_DESCRIPTION{"Field Weakening State", {{0, "Disabled"}, {1, "Enabled"}}};

template <typename T>
std::shared_ptr<CCommandLimitsRange<T>> Values(std::initializer_list<T> values)
{
    return std::make_shared<CCommandLimitsRange<T>>(values);
}

template <typename T>
std::shared_ptr<CGetCmdDataReturnType<CMotorParameters, T>> Getter(CMotorParameters* motor, std::function<T(CMotorParameters*)> function)
{
    return std::make_shared<CGetCmdDataReturnType<CMotorParameters, T>>(motor, std::move(function));
}

template <typename T>
std::shared_ptr<CSetCmdDataReturnEStatus<CMotorParameters, T>> Setter(CMotorParameters* motor, std::function<EStatus(CMotorParameters*, T)> function)
{
    return std::make_shared<CSetCmdDataReturnEStatus<CMotorParameters, T>>(motor, std::move(function));
}

// Unsigned fraction, 32768 = 1, user value in thousandths.
std::uint16_t UnsignedFractionToInternal(std::uint32_t user)
{
    std::uint32_t internal = static_cast<std::uint32_t>((std::uint64_t{user} * FRACTION_ONE + 500) / 1000);
    if (user >= 65536) {
        --internal;
    }
    return static_cast<std::uint16_t>(internal);
}
std::uint32_t UnsignedFractionToUser(std::uint16_t internal)
{
    return static_cast<std::uint32_t>((std::uint64_t{internal} * 1000 + 16384) / FRACTION_ONE) & 0x7FFU;
}

// Signed fraction, 32768 = 1, user value in thousandths.
std::int32_t SignedFractionToInternal(std::int32_t user)
{
    std::int64_t internal = (std::int64_t{user} * FRACTION_ONE + 500) / 1000;
    if (user < 0 || user > 65535) {
        --internal;
    }
    return static_cast<std::int32_t>(internal);
}
std::int32_t SignedFractionToUser(std::int32_t internal)
{
    std::int64_t user = (std::int64_t{internal} * 1000 + 16384) / FRACTION_ONE;
    if (internal < 0 || internal > 65535) {
        --user;
    }
    return static_cast<std::int32_t>(user);
}

std::shared_ptr<CConvertCommandData> UnsignedFractionConverter()
{
    return std::make_shared<CConvertCommandDataReturnsValue<std::uint32_t, std::uint16_t>>(
        &UnsignedFractionToInternal, &UnsignedFractionToUser, [] { return 1000.0 / FRACTION_ONE; });
}

std::shared_ptr<CConvertCommandData> SignedFractionConverter()
{
    return std::make_shared<CConvertCommandDataReturnsValue<std::int32_t, std::int32_t>>(
        &SignedFractionToInternal, &SignedFractionToUser, [] { return 1000.0 / FRACTION_ONE; });
}

// Milliamperes <-> current counts of the axis.
template <typename TI>
std::shared_ptr<CConvertCommandData> CurrentConverter(std::uint16_t axis)
{
    return std::make_shared<CConvertCommandDataReturnsValue<std::int32_t, TI>>(
        [axis](std::int32_t user) { return static_cast<TI>(CConvert::ConvertCurrentToInternal(CId(axis), user)); },
        [axis](TI internal) {
            return CConvert::ConvertCurrentToUser(CId(axis), static_cast<std::int32_t>(internal));
        },
        [axis] { return CConvert::ConvertCurrentScale(CId(axis)); });
}

}  // namespace

void CMotorParameters::AddAutoSet(CCommandList& list, CCommand* command, std::uint8_t index)
{
    m_keywords[index] = command;
    list.RegisterCommand(command);
}

void CMotorParameters::RegisterCommands(CCommandList& list, CAxisCommandData& data, CUnits& units)
{
    const std::uint16_t n = m_axis_id;
    RegisterBrakeCommands(list, n);
    RegisterCurrentCommands(list, data, units, n);
    RegisterMotorCommands(list, data, units, n);
    RegisterTuningCommands(list, n);
    // The safe brake control of the axis decides whether BRAKECONTROL may act.
    m_sbc_active = list.IsInstanceAvailable(ID_SBC_ACTIVE, n) ? list.GetCommandInstance(ID_SBC_ACTIVE, n) : nullptr;
}

// AUTOSET, DISAUTOSET and the brake keywords up to TBRAKETO.
void CMotorParameters::RegisterBrakeCommands(CCommandList& list, std::uint16_t n)
{
    // The auto-set switches matter only while the feedback device read a
    // motor memory.
    const auto memory_read = [this] {
        const CFeedback* device = GetFeedbackDevice();
        return device != nullptr && device->WasMemoryRead();
    };
    auto* autoset = new CReadWriteCommand<std::uint8_t>(
        605, "AXIS#.MOTOR.AUTOSET", n, 1, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint8_t>(this, [](CMotorParameters* m) { return static_cast<std::uint8_t>(m->GetAutoSet()); }),
        Setter<std::uint8_t>(this, [](CMotorParameters* m, std::uint8_t value) { return m->SetAutoSet(value != 0); }),
        Limits<std::uint8_t>(0, 1));
    autoset->SetNvOrder(NV_GROUP_MOTOR_FIRST);
    autoset->SetInUseCallback(memory_read);
    list.RegisterCommand(autoset);

    auto* disautoset = new CReadWriteArrayCommand<bool>(
        ID_DISAUTOSET, "AXIS#.MOTOR.DISAUTOSET", n, false, 0, DISAUTOSET_LAST, ATT_NV, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdArrayDataReturnType<CMotorParameters, bool>>(
            this, [](CMotorParameters* m, std::uint16_t index) { return m->GetDisAutoSet(index); }),
        std::make_shared<CMotorParametersDisAutoSetSetter>(this), Limits<bool>(false, true));
    disautoset->SetNvOrder(NV_GROUP_MOTOR_FIRST);
    disautoset->SetInUseCallback(memory_read);
    list.RegisterCommand(disautoset);

    AddAutoSet(list,
               new CReadWriteObserved<BrakeMode>(
                   568, "AXIS#.MOTOR.BRAKE", n, 0, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer,
                   Getter<BrakeMode>(this, &CMotorParameters::GetBrake), Setter<BrakeMode>(this, &CMotorParameters::SetBrake),
                   Values<BrakeMode>({0, 1, 100}),
                   [this](CCommand::ObserverFunction function) {
                       return AddBrakeObserver([function = std::move(function)](CId id) { function(id.Get()); });
                   }),
               0);
    auto* apply = new CReadWriteCommand<std::uint16_t>(
        569, "AXIS#.MOTOR.TBRAKEAPP", n, 75, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, &CMotorParameters::GetBrakeApplyTime), Setter<std::uint16_t>(this, &CMotorParameters::SetBrakeApplyTime),
        Limits<std::uint16_t>(0, 1000));
    apply->SetUnits(UNITS_MS);
    AddAutoSet(list, apply, 22);
    auto* release = new CReadWriteCommand<std::uint16_t>(
        572, "AXIS#.MOTOR.TBRAKERLS", n, 75, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, &CMotorParameters::GetBrakeReleaseTime), Setter<std::uint16_t>(this, &CMotorParameters::SetBrakeReleaseTime),
        Limits<std::uint16_t>(0, 1000));
    release->SetUnits(UNITS_MS);
    AddAutoSet(list, release, 23);

    auto* control = new CReadWriteCommand<BrakeUserCommand>(
        570, "AXIS#.MOTOR.BRAKECONTROL", n, 0, 0, 0, FieldbusDataType::Integer, true,
        Getter<BrakeUserCommand>(this, &CMotorParameters::GetBrakeUserCommand),
        std::make_shared<CSetCmdDataSourceReturnEStatus<CMotorParameters, BrakeUserCommand>>(this, &CMotorParameters::SetBrakeUserCommand),
        Limits<BrakeUserCommand>(0, 2));
    control->SetCheckBlockedStatusFunction(std::make_shared<CCheckBlockedStatusFunctionWithArg<CMotorParameters, int>>(
        this, [](CMotorParameters* m, std::uint16_t source, int) { return m->CheckBrakeUserCommandSource(source); }, 0));
    control->SetInUseCallback([this] { return IsBrakeControlAvailable(); });
    list.RegisterCommand(control);

    auto* timeout = new CReadWriteCommand<std::int32_t>(
        573, "AXIS#.MOTOR.TBRAKETO", n, -1, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::int32_t>(this, &CMotorParameters::GetBrakeTimeout), Setter<std::int32_t>(this, &CMotorParameters::SetBrakeTimeout),
        Limits<std::int32_t>(-1, 30000));
    timeout->SetUnits(UNITS_MS);
    list.RegisterCommand(timeout);
}

// ICONT to LOAD.INERTIA.
void CMotorParameters::RegisterCurrentCommands(CCommandList& list, CAxisCommandData& /*data*/, CUnits& units,
                                               std::uint16_t n)
{
    auto* icont = new CReadWriteCommand<std::uint32_t>(
        ID_ICONT, "AXIS#.MOTOR.ICONT", n, 1000, ATT_NV | ATT_AUTOSET | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetContinuousCurrent), Setter<std::uint32_t>(this, &CMotorParameters::SetContinuousCurrent),
        Limits<std::uint32_t>(100, 500000));
    icont->SetUnits(UNITS_AMPS);
    icont->SetNvOrder(NV_GROUP_MOTOR_FIRST);
    AddAutoSet(list, icont, 5);

    // Whether the feedback device decoded valid motor data; false without one.
    list.RegisterCommand(new CReadOnlyCommand<bool>(575, "AXIS#.MOTOR.IDDATAVALID", n, 0, 0, 0, FieldbusDataType::Integer,
                                                    Getter<bool>(this, [](CMotorParameters* m) {
                                                        const CFeedback* device = m->GetFeedbackDevice();
                                                        return device != nullptr && device->HasValidMotorData();
                                                    })));

    auto* imid = new CReadWriteScaledCommand<std::int32_t, std::uint16_t>(
        ID_IMID, "AXIS#.MOTOR.IMID", n, 0, ATT_NV | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Real,
        Getter<std::uint16_t>(this, &CMotorParameters::GetIMid), Setter<std::uint16_t>(this, &CMotorParameters::SetIMid),
        CurrentConverter<std::uint16_t>(n), Limits<std::uint16_t>(0, CHwInterface::CURRENT_COMMAND_FULL_SCALE));
    imid->SetUnits(UNITS_AMPS);
    list.RegisterCommand(imid);

    auto* inertia = new CReadWriteCommand<std::uint32_t>(
        ID_INERTIA, "AXIS#.MOTOR.INERTIA", n, 0, ATT_NV | ATT_AUTOSET | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetInertia), Setter<std::uint32_t>(this, &CMotorParameters::SetInertia),
        Limits<std::uint32_t>(0, 200000000));
    inertia->SetUnits(units.GetLabel(CUnits::LABEL_KG_CM2));
    AddAutoSet(list, inertia, 7);

    auto* ipeak = new CReadWriteCommand<std::uint32_t>(
        ID_IPEAK, "AXIS#.MOTOR.IPEAK", n, 2000, ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetPeakCurrent), Setter<std::uint32_t>(this, &CMotorParameters::SetPeakCurrent),
        Limits<std::uint32_t>(200, 1000000));
    ipeak->SetUnits(UNITS_AMPS);
    ipeak->SetNvOrder(NV_GROUP_MOTOR_FIRST);
    AddAutoSet(list, ipeak, 8);

    for (const bool q_axis : {true, false}) {
        auto* inductance = new CReadWriteCommand<std::uint32_t>(
            q_axis ? ID_LQLL : ID_LDLL, q_axis ? "AXIS#.MOTOR.LQLL" : "AXIS#.MOTOR.LDLL", n, 4000,
            ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Real, true,
            Getter<std::uint32_t>(this, q_axis ? &CMotorParameters::GetLqll : &CMotorParameters::GetLdll),
            Setter<std::uint32_t>(this, q_axis ? &CMotorParameters::SetLqll : &CMotorParameters::SetLdll), Limits<std::uint32_t>(1, 2147483647));
        inductance->SetUnits(UNITS_MH);
        AddAutoSet(list, inductance, q_axis ? 13 : 11);
    }

    auto* lisat = new CReadWriteScaledCommand<std::int32_t, std::uint32_t>(
        ID_LISAT, "AXIS#.MOTOR.LISAT", n, LISAT_DEFAULT, ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Real,
        Getter<std::uint32_t>(this, &CMotorParameters::GetLisat), Setter<std::uint32_t>(this, &CMotorParameters::SetLisat),
        CurrentConverter<std::uint32_t>(n), Limits<std::uint32_t>(CurrentCounts(LISAT_MINIMUM_MILLIAMPS), LISAT_MAXIMUM));
    lisat->SetUnits(UNITS_AMPS);
    AddAutoSet(list, lisat, 12);

    auto* ctf0 = new CReadWriteCommand<std::uint32_t>(
        ID_CTF0, "AXIS#.MOTOR.CTF0", n, 10000, ATT_NV | ATT_AUTOSET | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetCtf0), Setter<std::uint32_t>(this, &CMotorParameters::SetCtf0),
        Limits<std::uint32_t>(265, 16000000));
    ctf0->SetUnits(UNITS_MHZ);
    AddAutoSet(list, ctf0, 4);

    auto* ke = new CReadWriteCommand<std::uint32_t>(
        ID_KE, "AXIS#.MOTOR.KE", n, 20000, ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetKe), Setter<std::uint32_t>(this, &CMotorParameters::SetKe),
        Limits<std::uint32_t>(0, 100000000));
    ke->SetUnits(units.GetLabel(CUnits::LABEL_VRMS_PER_KRPM));
    AddAutoSet(list, ke, 9);

    auto* kt = new CReadWriteCommand<std::uint32_t>(
        ID_KT, "AXIS#.MOTOR.KT", n, 0, ATT_NV | ATT_AUTOSET | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetKt), Setter<std::uint32_t>(this, &CMotorParameters::SetKt),
        Limits<std::uint32_t>(0, 1000000000));
    kt->SetUnits(units.GetLabel(CUnits::LABEL_NM_PER_ARMS));
    AddAutoSet(list, kt, 10);

    auto* load_inertia = new CReadWriteCommand<std::uint32_t>(
        578, "AXIS#.LOAD.INERTIA", n, 0, ATT_NV | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetLoadInertia), Setter<std::uint32_t>(this, &CMotorParameters::SetLoadInertia),
        Limits<std::uint32_t>(0, 1000000000));
    load_inertia->SetUnits(units.GetLabel(CUnits::LABEL_KG_CM2));
    list.RegisterCommand(load_inertia);
}

// NAME to VOLTMAX.
void CMotorParameters::RegisterMotorCommands(CCommandList& list, CAxisCommandData& data, CUnits& units,
                                             std::uint16_t n)
{
    AddAutoSet(list,
               new CReadWriteCommand<const char*>(
                   586, "AXIS#.MOTOR.NAME", n, NAME_DEFAULT, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Info, false,
                   Getter<const char*>(this, &CMotorParameters::GetName), Setter<const char*>(this, &CMotorParameters::SetName),
                   std::make_shared<CCommandLimitsCharData<>>(static_cast<std::uint16_t>(NAME_LENGTH))),
               14);
    list.RegisterCommand(new CReadOnlyCommand<const char*>(590, "AXIS#.MOTOR.SERIALNUM", n, SERIAL_NUMBER_MAX_LENGTH,
                                                           0, 0, FieldbusDataType::Info,
                                                           Getter<const char*>(this, &CMotorParameters::GetSerialNumber)));

    auto* phase = new CReadWriteScaledCommand<std::uint32_t, std::uint16_t>(
        ID_PHASE, "AXIS#.MOTOR.PHASE", n, 0, ATT_NV | ATT_AUTOSET | ATT_RECORDABLE, 0, FieldbusDataType::Integer,
        Getter<std::uint16_t>(this, &CMotorParameters::GetPhase), Setter<std::uint16_t>(this, &CMotorParameters::SetPhase),
        std::make_shared<CConvertCommandDataReturnsValue<std::uint32_t, std::uint16_t>>(
            // The keyword limits keep the degrees far below 2^31.
            [](std::uint32_t user) { return MotorAngleToInternal(static_cast<std::int32_t>(std::min<std::uint32_t>(user, INT32_MAX))); },
            [](std::uint16_t internal) { return static_cast<std::uint32_t>(MotorAngleToUser(internal)); }, MotorAngleScale),
        Limits<std::uint16_t>(0, PHASE_MAXIMUM));
    phase->SetUnits(UNITS_DEGREES);
    AddAutoSet(list, phase, 15);

    AddAutoSet(list,
               new CReadWriteCommand<std::uint16_t>(ID_POLES, "AXIS#.MOTOR.POLES", n, 6,
                                                    ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED, 0, FieldbusDataType::Integer, true,
                                                    Getter<std::uint16_t>(this, &CMotorParameters::GetPoles),
                                                    Setter<std::uint16_t>(this, &CMotorParameters::SetPoles),
                                                    Limits<std::uint16_t>(0, 510)),
               18);

    auto* voltrated = new CReadWriteCommand<std::uint16_t>(
        ID_VOLTRATED, "AXIS#.MOTOR.VOLTRATED", n, 230, ATT_NV | ATT_SETUP_REQUIRED, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, &CMotorParameters::GetVoltRated), Setter<std::uint16_t>(this, &CMotorParameters::SetVoltRated),
        Limits<std::uint16_t>(50, 1000));
    voltrated->SetUnits(UNITS_VRMS);
    list.RegisterCommand(voltrated);

    auto* vrated = new CReadWriteScaledCommand<std::int64_t, std::int32_t>(
        ID_VRATED, "AXIS#.MOTOR.VRATED", n, 5368800, ATT_NV | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Velocity,
        Getter<std::int32_t>(this, &CMotorParameters::GetVRated), Setter<std::int32_t>(this, &CMotorParameters::SetVRated),
        CConvert::GetVelocityConverter(CId(n)), data.GetLimits().GetVelocityLimits());
    vrated->SetUnits(units.GetLabel(CUnits::LABEL_VELOCITY));
    list.RegisterCommand(vrated);

    auto* voltmin = new CReadWriteCommand<std::uint16_t>(
        ID_VOLTMIN, "AXIS#.MOTOR.VOLTMIN", n, 2, ATT_NV, 0, FieldbusDataType::Integer, true, Getter<std::uint16_t>(this, &CMotorParameters::GetVoltMin),
        Setter<std::uint16_t>(this, &CMotorParameters::SetVoltMin), Limits<std::uint16_t>(0, 100));
    voltmin->SetUnits(UNITS_PERCENT);
    list.RegisterCommand(voltmin);

    auto* r = new CReadWriteCommand<std::uint32_t>(
        ID_R, "AXIS#.MOTOR.R", n, 10000, ATT_NV | ATT_AUTOSET | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetResistance), Setter<std::uint32_t>(this, &CMotorParameters::SetResistance),
        Limits<std::uint32_t>(1, 650000));
    r->SetUnits(UNITS_OHM);
    AddAutoSet(list, r, 19);

    auto* imtr = new CReadWriteCommand<std::uint16_t>(
        ID_IMTR, "AXIS#.MOTOR.IMTR", n, 100, ATT_NV | ATT_SETUP_REQUIRED, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, &CMotorParameters::GetIMtr), Setter<std::uint16_t>(this, &CMotorParameters::SetIMtr),
        Limits<std::uint16_t>(1, 16000));
    imtr->SetUnits(UNITS_MS);
    list.RegisterCommand(imtr);

    AddAutoSet(list,
               new CReadWriteCommand<MotorRType>(597, "AXIS#.MOTOR.RTYPE", n, 0,
                                                 ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED, 0, FieldbusDataType::Integer, true,
                                                 Getter<MotorRType>(this, &CMotorParameters::GetRType),
                                                 Setter<MotorRType>(this, &CMotorParameters::SetRType),
                                                 Values<MotorRType>({0, 1, 2, 3, 4, 5, 6, 7, 8, 127})),
               21);
    auto* rsource = new CReadWriteCommand<MotorRSource>(
        596, "AXIS#.MOTOR.RSOURCE", n, 0, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer, true,
        Getter<MotorRSource>(this, &CMotorParameters::GetRSource), Setter<MotorRSource>(this, &CMotorParameters::SetRSource),
        Values<MotorRSource>({0, 1}));
    rsource->SetInUseCallback([this] { return IsFeedbackMotorType(); });
    AddAutoSet(list, rsource, 20);

    auto* vmax = new CReadWriteCommand<std::uint16_t>(
        ID_VMAX, "AXIS#.MOTOR.VMAX", n, 3000, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, &CMotorParameters::GetVMax), Setter<std::uint16_t>(this, &CMotorParameters::SetVMax),
        Limits<std::uint16_t>(VMAX_MINIMUM, VMAX_MAXIMUM));
    vmax->SetUnits(units.GetLabel(CUnits::LABEL_RPM));
    AddAutoSet(list, vmax, 26);

    auto* tempfault = new CReadWriteCommand<std::uint32_t>(
        601, "AXIS#.MOTOR.TEMPFAULT", n, 2000, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetTempFault), Setter<std::uint32_t>(this, &CMotorParameters::SetTempFault),
        Limits<std::uint32_t>(0, 2000000000));
    tempfault->SetUnits(UNITS_OHM);
    AddAutoSet(list, tempfault, 24);
    auto* tempwarn = new CReadWriteCommand<std::uint32_t>(
        602, "AXIS#.MOTOR.TEMPWARN", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetTempWarn), Setter<std::uint32_t>(this, &CMotorParameters::SetTempWarn),
        Limits<std::uint32_t>(0, 2000000000));
    tempwarn->SetUnits(UNITS_OHM);
    list.RegisterCommand(tempwarn);

    auto* pitch = new CReadWriteCommand<std::uint32_t>(
        ID_PITCH, "AXIS#.MOTOR.PITCH", n, 32000, ATT_NV | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Real, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetPitch), Setter<std::uint32_t>(this, &CMotorParameters::SetPitch),
        Limits<std::uint32_t>(1, 1000000));
    pitch->SetUnits(UNITS_MM);
    list.RegisterCommand(pitch);

    auto* type = new CReadWriteCommand<MotorCombinedType>(
        603, "AXIS#.MOTOR.TYPE", n, 0, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer, true,
        Getter<MotorCombinedType>(this, &CMotorParameters::GetMotorType), Setter<MotorCombinedType>(this, &CMotorParameters::WriteMotorType),
        Values<MotorCombinedType>({MOTOR_TYPE_ROTARY, MOTOR_TYPE_LINEAR, MOTOR_TYPE_INDUCTION_OPEN_LOOP,
                                   MOTOR_TYPE_INDUCTION_CLOSED_LOOP, MOTOR_TYPE_INTERIOR_PM, MOTOR_TYPE_SENSORLESS}));
    type->SetExtendedTimeout(TYPE_TIMEOUT_SECONDS);
    type->SetNvOrder(NV_GROUP_MOTOR_FIRST);
    AddAutoSet(list, type, 25);

    auto* voltmax = new CReadWriteCommand<std::uint16_t>(
        ID_VOLTMAX, "AXIS#.MOTOR.VOLTMAX", n, 480, ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, &CMotorParameters::GetVoltMax), Setter<std::uint16_t>(this, &CMotorParameters::SetVoltMax),
        Limits<std::uint16_t>(0, 900));
    voltmax->SetUnits(UNITS_VRMS);
    AddAutoSet(list, voltmax, 27);
}

// HCTEMPTHRESH to BRAKEPOWERDELAY.
void CMotorParameters::RegisterTuningCommands(CCommandList& list, std::uint16_t n)
{
    auto* threshold = new CReadWriteHiddenUntilAccessedCommand<std::uint32_t>(
        607, "AXIS#.MOTOR.HCTEMPTHRESH", n, 100, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<std::uint32_t>(this, &CMotorParameters::GetHcTempThresh), Setter<std::uint32_t>(this, &CMotorParameters::SetHcTempThresh),
        Limits<std::uint32_t>(50, 3000));
    threshold->SetUnits(UNITS_OHM);
    list.RegisterCommand(threshold);
    auto* boost = new CReadWriteHiddenUntilAccessedCommand<std::uint8_t>(
        608, "AXIS#.MOTOR.HCCONT", n, 0, ATT_NV, 0, FieldbusDataType::Integer, true, Getter<std::uint8_t>(this, &CMotorParameters::GetHcCont),
        Setter<std::uint8_t>(this, &CMotorParameters::SetHcCont), Limits<std::uint8_t>(0, 50));
    boost->SetUnits(UNITS_PERCENT);
    list.RegisterCommand(boost);

    const std::uint32_t idmax_default =
        CurrentCounts(static_cast<std::int32_t>(std::min<std::uint32_t>(m_ipeak / 2, IDMAX_MAXIMUM_MILLIAMPS)));
    auto* idmax = new CReadWriteScaledCommand<std::int32_t, std::uint32_t>(
        ID_IDMAX, "AXIS#.MOTOR.IDMAX", n, idmax_default, ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED | ATT_FLOAT, 0,
        FieldbusDataType::Real, Getter<std::uint32_t>(this, &CMotorParameters::GetIdMax), Setter<std::uint32_t>(this, &CMotorParameters::SetIdMax),
        CurrentConverter<std::uint32_t>(n), Limits<std::uint32_t>(0, CurrentCounts(IDMAX_MAXIMUM_MILLIAMPS)));
    idmax->SetUnits(UNITS_AMPS);
    AddAutoSet(list, idmax, 6);

    for (const bool first : {true, false}) {
        auto* advance = new CReadWriteScaledCommand<std::int32_t, std::int32_t>(
            first ? ID_PHSADVK1 : ID_PHSADVK2, first ? "AXIS#.MOTOR.PHSADVK1" : "AXIS#.MOTOR.PHSADVK2", n, 0,
            ATT_NV | ATT_AUTOSET | ATT_SETUP_REQUIRED | ATT_FLOAT, 0, FieldbusDataType::Real,
            Getter<std::int32_t>(this, first ? &CMotorParameters::GetPhaseAdvanceK1 : &CMotorParameters::GetPhaseAdvanceK2),
            Setter<std::int32_t>(this, first ? &CMotorParameters::SetPhaseAdvanceK1 : &CMotorParameters::SetPhaseAdvanceK2),
            SignedFractionConverter(), Limits<std::int32_t>(-32735, 32768));
        if (!first) {
            advance->SetUnits(UNITS_PER_AMP);
        }
        AddAutoSet(list, advance, first ? 16 : 17);
    }

    // Two current-loop tuning values for maintenance, not saved.
    for (const bool vutil : {true, false}) {
        list.RegisterCommand(new CReadWriteScaledCommand<std::uint32_t, std::uint16_t>(
            vutil ? 612 : 613, vutil ? "AXIS#.MOTOR.VUTIL" : "AXIS#.MOTOR.FLUXFILTERK", n,
            vutil ? std::uint16_t{29491} : std::uint16_t{327}, ATT_FLOAT, ATT_HIGH_MAINTAINER, FieldbusDataType::Real,
            Getter<std::uint16_t>(this, vutil ? &CMotorParameters::GetVUtil : &CMotorParameters::GetFluxFilterK),
            Setter<std::uint16_t>(this, vutil ? &CMotorParameters::SetVUtil : &CMotorParameters::SetFluxFilterK), UnsignedFractionConverter(),
            Limits<std::uint16_t>(0, 32767)));
    }

    auto* weakening = new CReadWriteCommand<FieldWeakening>(
        ID_FIELDWEAKENING, "AXIS#.MOTOR.FIELDWEAKENING", n, 0, ATT_NV | ATT_ENUM, 0, FieldbusDataType::Integer, true,
        Getter<FieldWeakening>(this, &CMotorParameters::GetFieldWeakening), Setter<FieldWeakening>(this, &CMotorParameters::SetFieldWeakening),
        Limits<FieldWeakening>(0, 1));
    weakening->SetEnumDescriptions(&FIELD_WEAKENING_DESCRIPTION);
    weakening->SetInUseCallback([this] {
        return m_type == MOTOR_TYPE_ROTARY || m_type == MOTOR_TYPE_INTERIOR_PM || m_type == MOTOR_TYPE_SENSORLESS;
    });
    list.RegisterCommand(weakening);

    list.RegisterCommand(new CReadWriteCommand<bool>(
        615, "AXIS#.MOTOR.BRAKEIMM", n, false, ATT_NV, 0, FieldbusDataType::Integer, true,
        Getter<bool>(this, &CMotorParameters::GetBrakeImmediate), Setter<bool>(this, &CMotorParameters::SetBrakeImmediate), Limits<bool>(false, true)));
    AddAutoSet(list,
               new CReadWriteCommand<bool>(617, "AXIS#.MOTOR.BRAKEPOWERSAVING", n, true, ATT_NV | ATT_AUTOSET, 0,
                                           FieldbusDataType::Integer, true, Getter<bool>(this, &CMotorParameters::GetBrakePowerSaving),
                                           Setter<bool>(this, &CMotorParameters::SetBrakePowerSaving), Limits<bool>(false, true)),
               3);
    auto* power_low = new CReadWriteScaledCommand<std::uint32_t, std::uint16_t>(
        618, "AXIS#.MOTOR.BRAKEPOWERLOW", n, 2054, ATT_NV | ATT_AUTOSET | ATT_FLOAT, 0, FieldbusDataType::Real,
        Getter<std::uint16_t>(this, &CMotorParameters::GetBrakePowerLow), Setter<std::uint16_t>(this, &CMotorParameters::SetBrakePowerLow),
        std::make_shared<CConvertCommandDataReturnsValue<std::uint32_t, std::uint16_t>>(
            [](std::uint32_t millivolts) { return static_cast<std::uint16_t>(BrakeVoltageToCode(millivolts)); },
            [](std::uint16_t code) { return static_cast<std::uint32_t>(BrakeCodeToVoltage(code)); }),
        Limits<std::uint16_t>(BRAKE_POWER_LOW_MINIMUM, BRAKE_POWER_LOW_MAXIMUM));
    power_low->SetUnits(MOTOR_PARAMETERS_COMMANDS_UNITS_VOLTS);
    AddAutoSet(list, power_low, 2);
    auto* power_delay = new CReadWriteCommand<std::uint16_t>(
        619, "AXIS#.MOTOR.BRAKEPOWERDELAY", n, 150, ATT_NV | ATT_AUTOSET, 0, FieldbusDataType::Integer, true,
        Getter<std::uint16_t>(this, &CMotorParameters::GetBrakePowerDelay), Setter<std::uint16_t>(this, &CMotorParameters::SetBrakePowerDelay),
        Limits<std::uint16_t>(0, 2000));
    power_delay->SetUnits(UNITS_MS);
    AddAutoSet(list, power_delay, 1);
}
