#include "CMotorParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCommand.h"
#include "CConvert.h"
#include "CMotionProtection.h"
#include "CRequiredParametersManager.h"
#include "CmdStatus.h"
#include "DriveOperational.h"

namespace {

constexpr EStatus STATUS_ODD_POLES = 13;
constexpr EStatus STATUS_MOTOR_TYPE = 104;
constexpr EStatus STATUS_SBC_ACTIVE = 318;
constexpr EStatus STATUS_RESERVED_PARAMETER = 350;

constexpr std::uint8_t MOTOR_RTYPE_NONE = 127;
constexpr std::uint8_t MOTOR_RTYPE_UNSET = 255;
constexpr std::uint8_t DISAUTOSET_RESERVED_FIRST = 29;
constexpr double BRAKE_CODE_PER_MILLIVOLT = 0.2917378917378917;  // 1024 / 3510
constexpr std::int64_t BRAKE_MILLIVOLT_OFFSET = 9960;

constexpr std::int8_t SETUP_IPEAK = 0;
constexpr std::int8_t SETUP_ICONT = 1;
constexpr std::int8_t SETUP_VMAX = 2;
constexpr std::int8_t SETUP_POLES = 3;
constexpr std::int8_t SETUP_PHASE = 4;
constexpr std::int8_t SETUP_LDLL = 6;
constexpr std::int8_t SETUP_LQLL = 7;
constexpr std::int8_t SETUP_KE = 8;
constexpr std::int8_t SETUP_IMTR = 9;
constexpr std::int8_t SETUP_IMID = 10;
constexpr std::int8_t SETUP_VOLTRATED = 11;
constexpr std::int8_t SETUP_VRATED = 12;
constexpr std::int8_t SETUP_LISAT = 13;
constexpr std::int8_t SETUP_PHSADVK1 = 14;
constexpr std::int8_t SETUP_PHSADVK2 = 15;
constexpr std::int8_t SETUP_IDMAX = 16;
constexpr std::int8_t SETUP_PITCH = 17;
constexpr std::int8_t SETUP_VOLTMAX = 18;

EStatus Above(bool above) { return above ? CmdStatus::AboveMaximum : STATUS_SUCCESS; }

// Bounds check in the order minimum, maximum.
template <typename T>
EStatus Within(T value, T minimum, T maximum)
{
    if (value < minimum) {
        return CmdStatus::BelowMinimum;
    }
    return Above(value > maximum);
}

// Bounds check in the order maximum, minimum.
template <typename T>
EStatus WithinUpperFirst(T value, T minimum, T maximum)
{
    if (value > maximum) {
        return CmdStatus::AboveMaximum;
    }
    return value < minimum ? CmdStatus::BelowMinimum : STATUS_SUCCESS;
}

EStatus NoCheck() { return STATUS_SUCCESS; }

}  // namespace

CMotorParameters::CMotorParameters(std::uint16_t axis_id, CRequiredParametersManager& required,
                                   CMotionProtection& protection)
    : m_axis_id(axis_id), m_required(required), m_protection(protection)
{
    for (std::uint8_t index = 0; index < AUTOSET_INDEX_COUNT; ++index) {
        m_keywords[index] = nullptr;
    }
}

CMotorParameters::~CMotorParameters() = default;

bool CMotorParameters::AttachChangeObserver(std::unique_ptr<ChangeNotifier::CObserver> observer)
{
    if (observer == nullptr || m_notifier.Contains(observer.get()) || !m_notifier.AppendObserver(observer.get())) {
        return false;
    }
    (void)observer.release();
    return true;
}

bool CMotorParameters::AddBrakeObserver(std::function<void(CId)> function)
{
    auto observer = std::make_unique<BrakeNotifier::CCustomisedObserverStdFunction>(std::move(function));
    if (!m_brake_notifier.PrependObserver(observer.get())) {
        return false;
    }
    (void)observer.release();
    return true;
}

void CMotorParameters::SetFromFeedbackMemory()
{
    m_notifier.BeginGroup();
    m_notifier.EndGroup();
}

// ---- common steps ----

EStatus CMotorParameters::AskHook(std::uint64_t bits)
{
    return m_change_allowed ? m_change_allowed->IsChangeAllowed(bits) : CmdStatus::InvalidData;
}

void CMotorParameters::ClearSetupBit(std::int8_t setup_bit)
{
    if (setup_bit != NO_SETUP_BIT) {
        m_required.ClearPending(std::uint32_t{1} << setup_bit);
    }
}

template <typename T, typename Check>
EStatus CMotorParameters::Set(T& field, T value, std::uint64_t bits, std::int8_t setup_bit, Check check)
{
    EStatus status = AskHook(bits);
    if (status == STATUS_SUCCESS) {
        status = check();
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    field = value;
    ClearSetupBit(setup_bit);
    m_notifier.Notify(bits);
    return STATUS_SUCCESS;
}

std::uint32_t CMotorParameters::CurrentCounts(std::int32_t milliamps) const
{
    return static_cast<std::uint32_t>(CConvert::ConvertCurrentToInternal(CId(m_axis_id), milliamps));
}

// ---- setters ----

EStatus CMotorParameters::SetMotorType(MotorCombinedType type)
{
    const std::uint64_t bits = Bit(BIT_TYPE) | (type == MOTOR_TYPE_SENSORLESS ? Bit(BIT_SENSORLESS) : 0);
    return Set(m_type, type, bits, NO_SETUP_BIT, [type] {
        switch (type) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 6:
        case 10: return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    });
}

EStatus CMotorParameters::WriteMotorType(MotorCombinedType type)
{
    if (m_type_written && type == m_type) {
        return STATUS_SUCCESS;
    }
    m_type_written = true;
    return SetMotorType(type);
}

EStatus CMotorParameters::SetName(const char* name)
{
    EStatus status = AskHook(Bit(BIT_NAME));
    if (status == STATUS_SUCCESS && name == nullptr) {
        status = CmdStatus::UnknownFault;
    }
    // A name that does not fit is refused whole; the stored name stays.
    if (status == STATUS_SUCCESS && strnlen(name, NAME_LENGTH + 1) > NAME_LENGTH) {
        status = CmdStatus::TooManyCharacters;
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_name.fill('\0');
    std::memcpy(m_name.data(), name, strnlen(name, NAME_LENGTH));
    m_notifier.Notify(Bit(BIT_NAME));
    return STATUS_SUCCESS;
}

EStatus CMotorParameters::SetAutoSet(bool autoset)
{
    if (autoset == m_autoset && m_autoset_applied) {
        return STATUS_SUCCESS;
    }
    const EStatus status = AskHook(Bit(BIT_AUTOSET));
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_autoset = autoset;
    m_notifier.AddPending(Bit(BIT_AUTOSET));
    if (m_position_feedback != nullptr) {
        if (autoset && IsDriveOperational()) {
            SetFromFeedbackMemory();
            m_autoset_applied = true;
        } else if (!autoset) {
            m_autoset_applied = false;
        }
    }
    m_notifier.Notify(0);
    return STATUS_SUCCESS;
}

EStatus CMotorParameters::SetPoles(std::uint16_t poles)
{
    return Set(m_poles, poles, Bit(BIT_POLES), SETUP_POLES, [poles] {
        if (poles > 510) {
            return CmdStatus::AboveMaximum;
        }
        return (poles % 2) != 0 ? STATUS_ODD_POLES : STATUS_SUCCESS;
    });
}

EStatus CMotorParameters::SetPhase(std::uint16_t phase)
{
    if (phase > PHASE_MAXIMUM) {
        return CmdStatus::AboveMaximum;
    }
    m_phase = phase;
    ClearSetupBit(SETUP_PHASE);
    m_notifier.Notify(Bit(BIT_PHASE));
    return STATUS_SUCCESS;
}

EStatus CMotorParameters::SetPeakCurrent(std::uint32_t milliamps)
{
    return Set(m_ipeak, milliamps, Bit(BIT_IPEAK), SETUP_IPEAK,
               [milliamps] { return Within<std::uint32_t>(milliamps, 200, 1000000); });
}

EStatus CMotorParameters::SetContinuousCurrent(std::uint32_t milliamps)
{
    const EStatus status = Set(m_icont, milliamps, Bit(BIT_ICONT), SETUP_ICONT,
                               [milliamps] { return Within<std::uint32_t>(milliamps, 100, 500000); });
    // The dynamic-brake current follows; bit 6 tells the axis.
    if (status == STATUS_SUCCESS) {
        m_dbilimit_source = static_cast<std::uint16_t>(milliamps);
    }
    return status;
}

EStatus CMotorParameters::SetVoltMax(std::uint16_t volts)
{
    return Set(m_voltmax, volts, Bit(BIT_VOLTMAX), SETUP_VOLTMAX, [volts] { return Above(volts > 900); });
}

EStatus CMotorParameters::SetInertia(std::uint32_t inertia)
{
    return Set(m_inertia, inertia, Bit(BIT_INERTIA), NO_SETUP_BIT, [inertia] { return Above(inertia > 200000000U); });
}

EStatus CMotorParameters::SetLoadInertia(std::uint32_t inertia)
{
    if (inertia > 1000000000U) {
        return CmdStatus::AboveMaximum;
    }
    m_load_inertia = inertia;
    return STATUS_SUCCESS;
}

EStatus CMotorParameters::SetKt(std::uint32_t kt)
{
    return Set(m_kt, kt, Bit(BIT_KT), NO_SETUP_BIT, [kt] { return Above(kt > 1000000000U); });
}

EStatus CMotorParameters::SetKe(std::uint32_t ke)
{
    EStatus status = AskHook(Bit(BIT_KE));
    if (status == STATUS_SUCCESS) {
        status = Above(ke > 100000000U);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_ke = ke;
    m_notifier.Notify(Bit(BIT_KE));
    // A back-EMF constant of 0 leaves it to be set up.
    if (ke != 0) {
        ClearSetupBit(SETUP_KE);
    }
    return STATUS_SUCCESS;
}

EStatus CMotorParameters::SetVMax(std::uint16_t vmax)
{
    return Set(m_vmax, vmax, Bit(BIT_VMAX), SETUP_VMAX, [vmax] { return Within<std::uint16_t>(vmax, 100, 40000); });
}

EStatus CMotorParameters::SetResistance(std::uint32_t milliohm)
{
    return Set(m_r, milliohm, Bit(BIT_R), NO_SETUP_BIT,
               [milliohm] { return Within<std::uint32_t>(milliohm, 1, 650000); });
}

EStatus CMotorParameters::SetLqll(std::uint32_t value)
{
    return Set(m_lqll, value, Bit(BIT_LQLL), SETUP_LQLL, [value] {
        return value == 0 ? CmdStatus::BelowMinimum : Above(static_cast<std::int32_t>(value) < 0);
    });
}

EStatus CMotorParameters::SetLdll(std::uint32_t value)
{
    return Set(m_ldll, value, Bit(BIT_LDLL), SETUP_LDLL, [value] {
        return value == 0 ? CmdStatus::BelowMinimum : Above(static_cast<std::int32_t>(value) < 0);
    });
}

EStatus CMotorParameters::SetLisat(std::uint32_t counts)
{
    const std::uint32_t minimum = CurrentCounts(200);
    return Set(m_lisat, counts, Bit(BIT_LISAT), SETUP_LISAT,
               [counts, minimum] { return Within<std::uint32_t>(counts, minimum, 18812222); });
}

EStatus CMotorParameters::SetIdMax(std::uint32_t counts)
{
    const std::uint32_t maximum = CurrentCounts(1000000);
    return Set(m_idmax, counts, Bit(BIT_IDMAX), SETUP_IDMAX, [counts, maximum] { return Above(counts > maximum); });
}

EStatus CMotorParameters::SetPhaseAdvanceK1(std::int32_t value)
{
    return Set(m_phsadvk1, value, Bit(BIT_PHSADVK1), SETUP_PHSADVK1,
               [value] { return Within<std::int32_t>(value, -32735, 32768); });
}

EStatus CMotorParameters::SetPhaseAdvanceK2(std::int32_t value)
{
    return Set(m_phsadvk2, value, Bit(BIT_PHSADVK2), SETUP_PHSADVK2,
               [value] { return Within<std::int32_t>(value, -32735, 32768); });
}

EStatus CMotorParameters::SetVUtil(std::uint16_t value)
{
    return Set(m_vutil, value, Bit(BIT_VUTIL), NO_SETUP_BIT, [value] { return Above((value & 0x8000U) != 0); });
}

EStatus CMotorParameters::SetFluxFilterK(std::uint16_t value)
{
    return Set(m_fluxfilterk, value, Bit(BIT_FLUXFILTERK), NO_SETUP_BIT,
               [value] { return Above((value & 0x8000U) != 0); });
}

EStatus CMotorParameters::SetCtf0(std::uint32_t value)
{
    return Set(m_ctf0, value, Bit(BIT_CTF0), NO_SETUP_BIT,
               [value] { return Within<std::uint32_t>(value, 265, 16000000); });
}

EStatus CMotorParameters::SetFieldWeakening(FieldWeakening value)
{
    return Set(m_fieldweakening, value, Bit(BIT_FIELDWEAKENING), NO_SETUP_BIT, [this, value] {
        return value == 1 && m_type != 0 && m_type != 6 ? STATUS_MOTOR_TYPE : STATUS_SUCCESS;
    });
}

EStatus CMotorParameters::SetPitch(std::uint32_t micrometres)
{
    return Set(m_pitch, micrometres, Bit(BIT_PITCH), SETUP_PITCH,
               [micrometres] { return Within<std::uint32_t>(micrometres, 1, 1000000); });
}

EStatus CMotorParameters::SetBrake(BrakeMode mode)
{
    const EStatus status = Set(m_brake, mode, Bit(BIT_BRAKE), NO_SETUP_BIT,
                               [mode] { return Above(mode != 0 && mode != 1 && mode != 100); });
    if (status == STATUS_SUCCESS) {
        m_brake_notifier.Notify(CId(1));
    }
    return status;
}

EStatus CMotorParameters::CheckBrakeUserCommandSource(std::uint16_t source) const
{
    return m_protection.Check(source);
}

bool CMotorParameters::IsBrakeControlAvailable() const
{
    if (m_sbc_active == nullptr) {
        return true;
    }
    std::uint64_t active = 0;
    return m_sbc_active->GetValue(active) == STATUS_SUCCESS && active == 0;
}

EStatus CMotorParameters::SetBrakeUserCommand(std::uint16_t source, BrakeUserCommand command)
{
    EStatus status = CheckBrakeUserCommandSource(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (command > 2) {
        return CmdStatus::AboveMaximum;
    }
    if (command != 0 && !IsBrakeControlAvailable()) {
        return STATUS_SBC_ACTIVE;
    }
    m_brakecontrol = command;
    m_notifier.Notify(Bit(BIT_BRAKECONTROL));
    return STATUS_SUCCESS;
}

EStatus CMotorParameters::SetBrakeImmediate(bool value)
{
    return Set(m_brakeimm, value, Bit(BIT_BRAKEIMM), NO_SETUP_BIT, NoCheck);
}

EStatus CMotorParameters::SetBrakeApplyTime(std::uint16_t ms)
{
    return Set(m_tbrakeapp, ms, Bit(BIT_TBRAKEAPP), NO_SETUP_BIT, [ms] { return Above(ms > 1000); });
}

EStatus CMotorParameters::SetBrakeReleaseTime(std::uint16_t ms)
{
    return Set(m_tbrakerls, ms, Bit(BIT_TBRAKERLS), NO_SETUP_BIT, [ms] { return Above(ms > 1000); });
}

EStatus CMotorParameters::SetBrakeTimeout(std::int32_t ms)
{
    return Set(m_tbraketo, ms, Bit(BIT_TBRAKETO), NO_SETUP_BIT, [ms] { return Within<std::int32_t>(ms, -1, 30000); });
}

EStatus CMotorParameters::SetRType(MotorRType type)
{
    if (type == MOTOR_RTYPE_UNSET) {
        type = MOTOR_RTYPE_NONE;
    }
    return Set(m_rtype, type, Bit(BIT_RTYPE), NO_SETUP_BIT,
               [type] { return type <= 8 || type == MOTOR_RTYPE_NONE ? STATUS_SUCCESS : CmdStatus::InvalidData; });
}

EStatus CMotorParameters::SetRSource(MotorRSource source)
{
    return Set(m_rsource, source, Bit(BIT_RSOURCE), NO_SETUP_BIT,
               [source] { return source <= 1 ? STATUS_SUCCESS : CmdStatus::InvalidData; });
}

EStatus CMotorParameters::SetTempFault(std::uint32_t ohm)
{
    return Set(m_tempfault, ohm, Bit(BIT_TEMPFAULT), NO_SETUP_BIT, [ohm] { return Above(ohm > 2000000000U); });
}

EStatus CMotorParameters::SetTempWarn(std::uint32_t ohm)
{
    return Set(m_tempwarn, ohm, Bit(BIT_TEMPWARN), NO_SETUP_BIT, [ohm] { return Above(ohm > 2000000000U); });
}

EStatus CMotorParameters::SetIMid(std::uint16_t counts)
{
    return Set(m_imid, counts, Bit(BIT_IMID), SETUP_IMID, [counts] { return Above(counts > 16931); });
}

EStatus CMotorParameters::SetIMtr(std::uint16_t ms)
{
    return Set(m_imtr, ms, Bit(BIT_IMTR), SETUP_IMTR, [ms] { return Within<std::uint16_t>(ms, 1, 16000); });
}

EStatus CMotorParameters::SetHcCont(std::uint8_t percent)
{
    return Set(m_hccont, percent, Bit(BIT_HCCONT), NO_SETUP_BIT, [percent] { return Above(percent > 50); });
}

EStatus CMotorParameters::SetHcTempThresh(std::uint32_t ohm)
{
    return Set(m_hctempthresh, ohm, Bit(BIT_HCTEMPTHRESH), NO_SETUP_BIT,
               [ohm] { return WithinUpperFirst<std::uint32_t>(ohm, 50, 3000); });
}

EStatus CMotorParameters::SetVoltMin(std::uint16_t percent)
{
    return Set(m_voltmin, percent, Bit(BIT_VOLTMIN), NO_SETUP_BIT, [percent] { return Above(percent > 100); });
}

EStatus CMotorParameters::SetVoltRated(std::uint16_t volts)
{
    return Set(m_voltrated, volts, Bit(BIT_VOLTRATED), SETUP_VOLTRATED,
               [volts] { return WithinUpperFirst<std::uint16_t>(volts, 50, 1000); });
}

EStatus CMotorParameters::SetVRated(std::int32_t velocity)
{
    return Set(m_vrated, velocity, Bit(BIT_VRATED), SETUP_VRATED, NoCheck);
}

EStatus CMotorParameters::SetBrakePowerSaving(bool value)
{
    return Set(m_brakepowersaving, value, Bit(BIT_BRAKEPOWERSAVING), NO_SETUP_BIT, NoCheck);
}

EStatus CMotorParameters::SetBrakePowerLow(std::uint16_t code)
{
    code = std::clamp(code, BRAKE_POWER_LOW_MINIMUM, BRAKE_POWER_LOW_MAXIMUM);
    return Set(m_brakepowerlow, code, Bit(BIT_BRAKEPOWERLOW), NO_SETUP_BIT, NoCheck);
}

EStatus CMotorParameters::SetBrakePowerDelay(std::uint16_t ms)
{
    return Set(m_brakepowerdelay, ms, Bit(BIT_BRAKEPOWERDELAY), NO_SETUP_BIT, NoCheck);
}

EStatus CMotorParameters::SetDbiLimitSource(std::uint16_t milliamps)
{
    return Set(m_dbilimit_source, milliamps, Bit(BIT_DBILIMIT_SOURCE), NO_SETUP_BIT,
               [milliamps] { return milliamps < 100 ? CmdStatus::BelowMinimum : STATUS_SUCCESS; });
}

EStatus CMotorParameters::SetDisAutoSet(std::uint16_t index, bool flag)
{
    const EStatus status = AskHook(Bit(BIT_AUTOSET));
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (index >= AUTOSET_FLAG_COUNT) {
        return CmdStatus::InvalidIndex;
    }
    if (index >= DISAUTOSET_RESERVED_FIRST) {
        return flag ? STATUS_RESERVED_PARAMETER : STATUS_SUCCESS;
    }
    m_disautoset[index] = flag;
    return STATUS_SUCCESS;
}

std::int64_t CMotorParameters::BrakeVoltageToCode(std::int64_t millivolts)
{
    return static_cast<std::int64_t>(
        std::round(static_cast<double>(millivolts - BRAKE_MILLIVOLT_OFFSET) * BRAKE_CODE_PER_MILLIVOLT));
}

std::int64_t CMotorParameters::BrakeCodeToVoltage(std::int64_t code)
{
    return static_cast<std::int64_t>(std::round(static_cast<double>(code) / BRAKE_CODE_PER_MILLIVOLT)) +
           BRAKE_MILLIVOLT_OFFSET;
}
