#include "CMotorParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCommand.h"
#include "CConvert.h"
#include "CMotionProtection.h"
#include "CMotorDataFileNone.h"
#include "ValueConversions.h"
#include "CRequiredParametersManager.h"
#include "CmdStatus.h"
#include "DriveOperational.h"
#include "Feedback/CFeedback.h"
#include "IPositionFeedback.h"
#include "Log.h"
#include "NvParameterActivity.h"

namespace {


constexpr std::uint8_t MOTOR_RTYPE_NONE = 127;
constexpr std::uint8_t MOTOR_RTYPE_UNSET = 255;
constexpr std::uint8_t DISAUTOSET_RESERVED_FIRST = 29;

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

// ---- auto-set from the feedback's motor memory ----

namespace {

constexpr const char* MOTOR_PARAMETERS_LOG_PATH = "base/src/CMotorParameters";

// Auto-set indexes, in alphabetical order of the keywords.
enum EAutoSetIndex : std::uint8_t
{
    AS_BRAKE = 0,
    AS_BRAKEPOWERDELAY = 1,
    AS_BRAKEPOWERLOW = 2,
    AS_BRAKEPOWERSAVING = 3,
    AS_CTF0 = 4,
    AS_ICONT = 5,
    AS_IDMAX = 6,
    AS_INERTIA = 7,
    AS_IPEAK = 8,
    AS_KE = 9,
    AS_KT = 10,
    AS_LDLL = 11,
    AS_LISAT = 12,
    AS_LQLL = 13,
    AS_NAME = 14,
    AS_PHASE = 15,
    AS_PHSADVK1 = 16,
    AS_PHSADVK2 = 17,
    AS_POLES = 18,
    AS_R = 19,
    AS_RSOURCE = 20,
    AS_RTYPE = 21,
    AS_TBRAKEAPP = 22,
    AS_TBRAKERLS = 23,
    AS_TEMPFAULT = 24,
    AS_TYPE = 25,
    AS_VMAX = 26,
    AS_VOLTMAX = 27,
    AS_DBILIMIT = 28,
};

// The change bit a refused parameter leaves in the failure mask (BRAKE leaves none).
constexpr std::int8_t NO_FAILURE_BIT = -1;
constexpr std::array<std::int8_t, CMotorParameters::AUTOSET_INDEX_COUNT> FAILURE_BITS{
    NO_FAILURE_BIT, 43, 42, 41, 21, 6, 16, 8, 5, 10, 9, 14, 15, 13, 1, 4, 17, 18, 3, 12, 31, 30, 27, 28, 32, 0, 11, 7, 44};

// The order in which the memory's values are taken.
constexpr std::array<std::uint8_t, CMotorParameters::AUTOSET_INDEX_COUNT> TAKE_ORDER{
    AS_TYPE,    AS_NAME,      AS_POLES,     AS_PHASE,      AS_IPEAK,   AS_ICONT,     AS_DBILIMIT,
    AS_VOLTMAX, AS_INERTIA,   AS_KT,        AS_KE,         AS_VMAX,    AS_R,         AS_LQLL,
    AS_LDLL,    AS_LISAT,     AS_IDMAX,     AS_PHSADVK1,   AS_PHSADVK2, AS_CTF0,     AS_BRAKE,
    AS_TBRAKEAPP, AS_TBRAKERLS, AS_RTYPE,   AS_RSOURCE,    AS_TEMPFAULT, AS_BRAKEPOWERSAVING,
    AS_BRAKEPOWERDELAY, AS_BRAKEPOWERLOW};

// The memory version from which a memory gives each parameter; the
// dynamic-brake current's source follows the continuous current, whatever
// the version.
constexpr std::array<std::uint8_t, CMotorParameters::AUTOSET_INDEX_COUNT> FROM_VERSION{
    2, 4, 4, 4, 1, 1, 3, 1, 1, 1, 1, 1, 3, 1, 1, 2, 3, 3, 1, 1, 4, 1, 2, 2, 1, 3, 2, 2, 0};

// Parameters whose memory may hold no value (status 3) without that being a failure.
bool MayBeEmptyInMemory(std::uint8_t index)
{
    return index == AS_TBRAKEAPP || index == AS_TBRAKERLS || index == AS_BRAKEPOWERDELAY ||
           index == AS_BRAKEPOWERLOW;
}

}  // namespace

CMotorParameters::STakeResult CMotorParameters::TakeFromMemory(std::uint8_t index, const CMotorDataFileNone& file)
{
    // Runs the setter with the accessor's value when the accessor succeeded.
    const auto take = [](const auto& value, auto setter) {
        STakeResult result;
        result.accessor = value.GetStatus();
        if (value.HasValue()) {
            result.setter = setter(value.Value());
        }
        return result;
    };
    switch (index) {
    case AS_BRAKE:
        return take(file.GetBrakeCharacteristics(),
                    [this](std::uint16_t word) { return SetBrake(word != 0 ? 1 : 0); });
    case AS_BRAKEPOWERDELAY:
        return take(file.GetBrakeNormalVoltageTime(), [this](std::uint16_t ms) { return SetBrakePowerDelay(ms); });
    case AS_BRAKEPOWERLOW:
        return take(file.GetBrakeReducedVoltage(), [this](std::uint16_t millivolts) {
            return SetBrakePowerLow(static_cast<std::uint16_t>(BrakeVoltageToCode(millivolts)));
        });
    case AS_BRAKEPOWERSAVING:
        return take(file.HasBrakeHold(), [this](bool hold) { return SetBrakePowerSaving(hold); });
    case AS_CTF0:
        return take(file.GetCoilThermalConstant(), [this](std::uint32_t value) { return SetCtf0(value); });
    case AS_ICONT:
        return take(file.GetContinuousCurrent(), [this](std::uint32_t ma) { return SetContinuousCurrent(ma); });
    case AS_IDMAX:
        return take(file.GetMaxDAxisCurrent(), [this](std::int32_t ma) { return SetIdMax(CurrentCounts(ma)); });
    case AS_INERTIA:
        return take(file.GetInertia(), [this](std::uint32_t value) { return SetInertia(value); });
    case AS_IPEAK:
        return take(file.GetPeakCurrent(), [this](std::uint32_t ma) { return SetPeakCurrent(ma); });
    case AS_KE:
        return take(file.GetBackEmfConstant(), [this](std::uint32_t value) { return SetKe(value); });
    case AS_KT:
        return take(file.GetTorqueConstant(), [this](std::uint32_t value) { return SetKt(value); });
    case AS_LDLL:
        return take(file.GetDAxisInductance(), [this](std::uint32_t value) { return SetLdll(value); });
    case AS_LISAT:
        return take(file.GetQAxisSaturationCurrent(), [this](std::int32_t ma) { return SetLisat(CurrentCounts(ma)); });
    case AS_LQLL:
        return take(file.GetQAxisInductance(), [this](std::uint32_t value) { return SetLqll(value); });
    case AS_NAME: {
        std::string name;
        STakeResult result;
        result.accessor = file.GetMotorName(name);
        if (result.accessor == STATUS_SUCCESS) {
            result.setter = SetName(name.c_str());
        }
        return result;
    }
    case AS_PHASE:
        return take(file.GetPhase(), [this](std::uint16_t phase) { return SetPhase(phase); });
    case AS_PHSADVK1:
        return take(file.GetPhaseAdvanceConstant1(), [this](std::int32_t value) { return SetPhaseAdvanceK1(value); });
    case AS_PHSADVK2:
        return take(file.GetPhaseAdvanceConstant2(), [this](std::int32_t value) { return SetPhaseAdvanceK2(value); });
    case AS_POLES:
        return take(file.GetPoles(), [this](std::uint16_t poles) { return SetPoles(poles); });
    case AS_R:
        return take(file.GetResistance(), [this](std::uint32_t value) { return SetResistance(value); });
    case AS_RSOURCE:
        return take(file.GetThermalSensorConnection(), [this](std::uint8_t value) { return SetRSource(value); });
    case AS_RTYPE:
        return take(file.GetThermalSensorType(), [this](std::uint8_t value) { return SetRType(value); });
    case AS_TBRAKEAPP:
        return take(file.GetBrakeApplyDelay(), [this](std::uint16_t ms) { return SetBrakeApplyTime(ms); });
    case AS_TBRAKERLS:
        return take(file.GetBrakeReleaseDelay(), [this](std::uint16_t ms) { return SetBrakeReleaseTime(ms); });
    case AS_TEMPFAULT:
        return take(file.GetThermalSensorFaultThreshold(), [this](std::uint32_t ohm) { return SetTempFault(ohm); });
    case AS_TYPE:
        return take(file.GetMotorType(), [this](std::uint8_t type) { return SetMotorType(type); });
    case AS_VMAX:
        return take(file.GetMaxSpeed(), [this](std::uint16_t value) { return SetVMax(value); });
    case AS_VOLTMAX:
        return take(file.GetMaxVoltage(), [this](std::uint16_t volts) { return SetVoltMax(volts); });
    case AS_DBILIMIT: {
        // The dynamic-brake current follows the continuous current, not the memory.
        STakeResult result;
        result.setter = SetDbiLimitSource(static_cast<std::uint16_t>(m_icont & 0xFFFFU));
        return result;
    }
    default: return STakeResult{CmdStatus::InvalidIndex, STATUS_SUCCESS};
    }
}

CMotorParameters::STakeResult CMotorParameters::TakeOwnedFromMemory(std::uint8_t index, const CMotorDataFileNone& file)
{
    STakeResult result = TakeFromMemory(index, file);
    if (result.accessor != STATUS_SUCCESS) {
        // The memory owns the value but holds none: the value is its
        // keyword's default, which every start, load and reset gives it then.
        CCommand* keyword = GetKeyword(index);
        result.setter = keyword != nullptr ? keyword->ResetToDefault() : STATUS_SUCCESS;
    }
    return result;
}

CFeedback* CMotorParameters::GetFeedbackDevice() const
{
    return m_position_feedback != nullptr ? m_position_feedback->GetDevice() : nullptr;
}

const CFeedback* CMotorParameters::GetMotorDataDevice() const
{
    // A device the channel holds but did not identify (its encoder is absent
    // or its connector serves something else) has no memory to give.
    const CFeedback* device = GetFeedbackDevice();
    if (device == nullptr || m_position_feedback->GetDeviceState() == 0 || !device->HasValidMotorData()) {
        return nullptr;
    }
    return device;
}

const CMotorDataFileNone* CMotorParameters::GetOwningMemory(std::uint8_t& version) const
{
    const CFeedback* device = GetMotorDataDevice();
    if (device == nullptr) {
        return nullptr;
    }
    const CMotorDataFileNone& file = device->GetMotorDataFile();
    const CExpected<std::uint8_t> stored = file.GetMemoryVersion();
    if (!stored.HasValue()) {
        return nullptr;
    }
    version = stored.Value();
    return &file;
}

bool CMotorParameters::MemoryGives(std::uint8_t index, std::uint8_t version)
{
    // Every valid memory gives the first version's parameters (the ideal
    // feedback's memory has version 0).
    return index < AUTOSET_INDEX_COUNT && (FROM_VERSION[index] <= 1 || version >= FROM_VERSION[index]);
}

bool CMotorParameters::IsOwnedByMemory(std::uint8_t index) const
{
    std::uint8_t version = 0;
    return IsAutomatic(index) && GetOwningMemory(version) != nullptr && MemoryGives(index, version);
}

EStatus CMotorParameters::SetFromFeedbackMemory()
{
    if (!m_change_allowed) {
        return CmdStatus::InvalidData;
    }
    const EStatus allowed = AskHook(Bit(BIT_FROM_FEEDBACK_MEMORY));
    if (allowed != STATUS_SUCCESS) {
        return allowed;
    }
    // SERIALNUM shows the identification text of the memory in place: a
    // device without a valid memory, or none at all, gives none, as on a
    // drive that started with it.
    CFeedback* device = GetFeedbackDevice();
    if (device == nullptr) {
        m_serial_number.fill('\0');
        return CmdStatus::UnknownFault;
    }
    if (!m_autoset) {
        return CmdStatus::InvalidData;
    }
    if (device->WasMemoryRead() && !device->HasValidMotorData()) {
        m_serial_number.fill('\0');
        m_position_feedback->RaiseMotorDataFault();
        return CmdStatus::UnknownFault;
    }
    if (GetMotorDataDevice() == nullptr) {
        m_serial_number.fill('\0');
        return CmdStatus::InvalidData;
    }
    const CMotorDataFileNone& file = device->GetMotorDataFile();
    const CExpected<std::uint8_t> stored = file.GetMemoryVersion();
    if (!stored.HasValue()) {
        return stored.GetStatus();
    }
    const CMotorDataFileNone* memory = &file;

    m_notifier.BeginGroup();
    std::uint64_t failures = 0;
    for (const std::uint8_t index : TAKE_ORDER) {
        // Only what the memory owns: a parameter its version lacks stays the
        // user's, with the value the user gave it.
        if (IsOwnedByMemory(index)) {
            const STakeResult result = TakeOwnedFromMemory(index, *memory);
            if (result.setter != STATUS_SUCCESS && FAILURE_BITS[index] != NO_FAILURE_BIT) {
                failures |= std::uint64_t{1} << FAILURE_BITS[index];
            }
        }
        if (index == AS_NAME) {
            // The identification text goes into SERIALNUM whatever the flags say.
            std::string text;
            m_serial_number.fill('\0');
            if (memory->GetMotorIdText(text) == STATUS_SUCCESS) {
                std::memcpy(m_serial_number.data(), text.data(), std::min(text.size(), SERIAL_NUMBER_LENGTH));
            }
        }
    }
    EStatus result = STATUS_SUCCESS;
    if (failures != 0) {
        m_position_feedback->RaiseMotorDataFault();
        VRX_LOG(MOTOR_PARAMETERS_LOG_PATH, Log::Thread, Log::Error, "Unable to set motor parameters from feedback memory. Mask = 0x%llx",
                static_cast<unsigned long long>(failures));
        result = CmdStatus::UnknownFault;
    }
    m_notifier.AddPending(Bit(BIT_FROM_FEEDBACK_MEMORY));
    m_notifier.EndGroup();
    return result;
}

void CMotorParameters::LockKeyword(std::uint8_t index)
{
    CCommand* keyword = GetKeyword(index);
    if (keyword == nullptr) {
        return;
    }
    keyword->AddFlags(ATT_READONLY);
    keyword->ClearFlags(ATT_NV);
}

void CMotorParameters::FreeKeyword(std::uint8_t index)
{
    CCommand* keyword = GetKeyword(index);
    if (keyword == nullptr) {
        return;
    }
    keyword->ClearFlags(ATT_READONLY);
    keyword->AddFlags(ATT_NV);
}

void CMotorParameters::ReleaseAutoSetAttributes()
{
    for (std::uint8_t index = 0; index < AUTOSET_INDEX_COUNT; ++index) {
        FreeKeyword(index);
    }
}

void CMotorParameters::ApplyAutoSetAttributes()
{
    // The dynamic-brake current's keyword is the axis's to lock or free.
    for (std::uint8_t index = 0; index < AS_DBILIMIT; ++index) {
        if (IsOwnedByMemory(index)) {
            LockKeyword(index);
        } else {
            FreeKeyword(index);
        }
    }
}

void CMotorParameters::UpdateAutoSetAttributes()
{
    if (!m_autoset) {
        ReleaseAutoSetAttributes();
        return;
    }
    if (m_position_feedback == nullptr) {
        VRX_LOG(MOTOR_PARAMETERS_LOG_PATH, Log::Thread, Log::Error, "Position feedback pointer is null");
        ReleaseAutoSetAttributes();
        return;
    }
    // No encoder, an encoder that is absent or whose memory failed its
    // checks: nothing gives the motor values, the user owns them all.
    const CFeedback* device = GetMotorDataDevice();
    if (device == nullptr) {
        ReleaseAutoSetAttributes();
        return;
    }
    const CExpected<std::uint8_t> version = device->GetMotorDataFile().GetMemoryVersion();
    if (!version.HasValue()) {
        VRX_LOG(MOTOR_PARAMETERS_LOG_PATH, Log::Thread, Log::Error, "Motor memory version status bad, status = %d",
                static_cast<int>(version.GetStatus()));
        ReleaseAutoSetAttributes();
        return;
    }
    // Which values the memory of that version owns: the one owner rule.
    ApplyAutoSetAttributes();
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
        case MOTOR_TYPE_ROTARY:
        case MOTOR_TYPE_LINEAR:
        case MOTOR_TYPE_INDUCTION_OPEN_LOOP:
        case MOTOR_TYPE_INDUCTION_CLOSED_LOOP:
        case MOTOR_TYPE_INTERIOR_PM:
        case MOTOR_TYPE_SENSORLESS: return STATUS_SUCCESS;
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
        return (poles % 2) != 0 ? CmdStatus::NotEven : STATUS_SUCCESS;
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
    // The dynamic-brake current follows, in place before bit 6 tells the
    // axis, which takes it from there; a refusal puts the old one back.
    const std::uint16_t previous_source = m_dbilimit_source;
    m_dbilimit_source = static_cast<std::uint16_t>(milliamps);
    const EStatus status = Set(m_icont, milliamps, Bit(BIT_ICONT), SETUP_ICONT,
                               [milliamps] { return Within<std::uint32_t>(milliamps, 100, 500000); });
    if (status != STATUS_SUCCESS) {
        m_dbilimit_source = previous_source;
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
    return Set(m_vmax, vmax, Bit(BIT_VMAX), SETUP_VMAX, [vmax] { return Within<std::uint16_t>(vmax, VMAX_MINIMUM, VMAX_MAXIMUM); });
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
    // A motor type written later keeps the setting, and a save holds both: a
    // load (the NV restore or a parameter file) takes the setting back
    // whatever type it restored.
    return Set(m_fieldweakening, value, Bit(BIT_FIELDWEAKENING), NO_SETUP_BIT, [this, value] {
        return value == 1 && m_type != MOTOR_TYPE_ROTARY && m_type != MOTOR_TYPE_INTERIOR_PM &&
                       NvParameters::IsNoLoadOrSaveRunning()
                   ? CmdStatus::WrongMotorType
                   : STATUS_SUCCESS;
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
        return CmdStatus::SbcActive;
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
    return Set(m_imid, counts, Bit(BIT_IMID), SETUP_IMID, [counts] { return Above(counts > CHwInterface::CURRENT_COMMAND_FULL_SCALE); });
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

EStatus CMotorParameters::SetDisAutoSet(std::uint16_t index, bool flag, bool whole_array)
{
    const EStatus status = AskHook(Bit(BIT_AUTOSET));
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (index >= AUTOSET_FLAG_COUNT) {
        return CmdStatus::InvalidIndex;
    }
    if (index >= DISAUTOSET_RESERVED_FIRST) {
        return flag ? CmdStatus::ReservedParameter : STATUS_SUCCESS;
    }
    if (m_disautoset[index] == flag) {
        return STATUS_SUCCESS;
    }
    m_disautoset[index] = flag;
    const auto parameter = static_cast<std::uint8_t>(index);
    if (flag) {
        FreeKeyword(parameter);
        return STATUS_SUCCESS;
    }
    // Auto-set again: the memory's value, with AUTOSET 0 too; the keyword is
    // locked while the memory owns the value (AUTOSET 1), otherwise it stays
    // the user's. The flag stays cleared whatever the outcome.
    //
    // In the reset or the restore of the whole array while a load runs, a
    // value the memory cannot give (no feedback, a failing accessor) is no
    // failure: the reset ends at its first failing element and the restore
    // reports the array failed, so a failure here would leave the flags
    // after it unreset and fail a load of a state the drive had. A client's
    // write of an element (a card file's line too) answers it, as typed.
    const bool loading = whole_array && !NvParameters::IsNoLoadOrSaveRunning();
    const auto unavailable = [loading](EStatus status) { return loading ? STATUS_SUCCESS : status; };
    if (m_position_feedback == nullptr) {
        return unavailable(CmdStatus::UnknownFault);
    }
    if (parameter == AS_DBILIMIT) {
        // The dynamic-brake current follows the continuous current, not the
        // memory.
        return TakeFromMemory(parameter, CMotorDataFileNone()).setter;
    }
    // Nothing is read from a device that is absent or whose memory failed
    // its checks, nor what the memory's version does not give.
    std::uint8_t version = 0;
    const CMotorDataFileNone* memory = GetOwningMemory(version);
    if (memory == nullptr) {
        return unavailable(CmdStatus::InvalidData);
    }
    if (!MemoryGives(parameter, version)) {
        return unavailable(CmdStatus::VersionLacksParameter);
    }
    if (IsOwnedByMemory(parameter)) {
        // The memory's value, or its keyword's default where it holds none,
        // as every load gives it: the memory owns it either way.
        const STakeResult result = TakeOwnedFromMemory(parameter, *memory);
        if (result.setter != STATUS_SUCCESS) {
            return result.setter;
        }
        LockKeyword(parameter);
        return STATUS_SUCCESS;
    }
    const STakeResult result = TakeFromMemory(parameter, *memory);
    if (result.setter != STATUS_SUCCESS) {
        return result.setter;
    }
    if (result.accessor != STATUS_SUCCESS &&
        !(result.accessor == CmdStatus::InvalidData && MayBeEmptyInMemory(parameter))) {
        return unavailable(result.accessor);
    }
    return STATUS_SUCCESS;
}

// The brake voltage is the motor value kept in the feedback memory: the
// code is its converted form, the millivolts its stored form.
std::int64_t CMotorParameters::BrakeVoltageToCode(std::int64_t millivolts)
{
    return FeedbackMemoryValueToUser(static_cast<std::int32_t>(std::clamp<std::int64_t>(millivolts, INT32_MIN, INT32_MAX)));
}

std::int64_t CMotorParameters::BrakeCodeToVoltage(std::int64_t code)
{
    return FeedbackMemoryValueToInternal(static_cast<std::int32_t>(std::clamp<std::int64_t>(code, INT32_MIN, INT32_MAX)));
}
