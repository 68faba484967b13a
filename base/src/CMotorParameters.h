// The motor parameters of one axis: motor type, nameplate currents and
// electrical constants, poles and commutation phase, limits, thermal sensor,
// brake settings and a few current-loop tuning values, all in internal units.
// Every accepted change is announced as one bit of a 64-bit change mask
// through a grouped notifier; a permission hook installed by the axis may
// refuse changes (while the axis is enabled).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "CGroupedNotifier.h"
#include "CHwInterface.h"
#include "CId.h"
#include "CNotifier.h"
#include "EStatus.h"

class CAxisCommandData;
class CCommand;
class CCommandList;
class CFeedback;
class CRequiredParametersManager;
class CMotionProtection;
class CMotorDataFileNone;
class CUnits;
class IPositionFeedback;

class CMotorParameters
{
public:
    using ChangeNotifier = CGroupedNotifier<std::uint64_t, 8>;
    using BrakeNotifier = CNotifier<CId, 8>;
    using MotorCombinedType = std::uint8_t;
    using MotorRType = std::uint8_t;
    using MotorRSource = std::uint8_t;
    using BrakeMode = std::uint8_t;
    using BrakeUserCommand = std::uint8_t;
    using FieldWeakening = std::uint8_t;

    // Command ids of the motor keywords that the motor-control strategies
    // list (AXIS#.MOTOR.SUPPORTEDPARAMS).
    static constexpr std::uint16_t ID_ICONT = 574;
    static constexpr std::uint16_t ID_IMID = 576;
    static constexpr std::uint16_t ID_INERTIA = 577;
    static constexpr std::uint16_t ID_IPEAK = 579;
    static constexpr std::uint16_t ID_LQLL = 580;
    static constexpr std::uint16_t ID_LDLL = 581;
    static constexpr std::uint16_t ID_LISAT = 582;
    static constexpr std::uint16_t ID_CTF0 = 583;
    static constexpr std::uint16_t ID_KE = 584;
    static constexpr std::uint16_t ID_KT = 585;
    static constexpr std::uint16_t ID_PHASE = 587;
    static constexpr std::uint16_t ID_PITCH = 588;
    static constexpr std::uint16_t ID_POLES = 589;
    static constexpr std::uint16_t ID_VOLTRATED = 591;
    static constexpr std::uint16_t ID_VRATED = 592;
    static constexpr std::uint16_t ID_VOLTMIN = 593;
    static constexpr std::uint16_t ID_R = 594;
    static constexpr std::uint16_t ID_IMTR = 595;
    static constexpr std::uint16_t ID_VMAX = 598;
    static constexpr std::uint16_t ID_VOLTMAX = 604;
    static constexpr std::uint16_t ID_IDMAX = 609;
    static constexpr std::uint16_t ID_PHSADVK1 = 610;
    static constexpr std::uint16_t ID_PHSADVK2 = 611;
    static constexpr std::uint16_t ID_FIELDWEAKENING = 614;
    // Command id of AXIS#.MOTOR.DISAUTOSET.
    static constexpr std::uint16_t ID_DISAUTOSET = 606;

    // MOTOR.TYPE: rotary and linear permanent-magnet motors, induction motors
    // in open and closed loop, interior permanent magnets, and a rotary
    // permanent-magnet motor without a position feedback.
    static constexpr std::uint8_t MOTOR_TYPE_ROTARY = 0;
    static constexpr std::uint8_t MOTOR_TYPE_LINEAR = 1;
    static constexpr std::uint8_t MOTOR_TYPE_INDUCTION_OPEN_LOOP = 2;
    static constexpr std::uint8_t MOTOR_TYPE_INDUCTION_CLOSED_LOOP = 4;
    static constexpr std::uint8_t MOTOR_TYPE_INTERIOR_PM = 6;
    static constexpr std::uint8_t MOTOR_TYPE_SENSORLESS = 10;
    static constexpr std::uint16_t PHASE_MAXIMUM = 65353;
    // MOTOR.VMAX's range, in rpm.
    static constexpr std::uint16_t VMAX_MINIMUM = 100;
    static constexpr std::uint16_t VMAX_MAXIMUM = 40000;
    static constexpr std::size_t NAME_LENGTH = 20;
    static constexpr std::size_t SERIAL_NUMBER_LENGTH = 14;
    static constexpr std::size_t AUTOSET_FLAG_COUNT = 64;
    static constexpr std::uint8_t AUTOSET_INDEX_COUNT = 29;
    static constexpr std::uint8_t PARAMETER_DBILIMIT = 28;
    static constexpr std::uint16_t BRAKE_POWER_LOW_MINIMUM = 187;
    static constexpr std::uint16_t BRAKE_POWER_LOW_MAXIMUM = 4096;
    // MOTOR.LISAT's default: 1000 times the full-scale current, in counts.
    static constexpr std::uint32_t LISAT_DEFAULT = CHwInterface::CURRENT_COMMAND_FULL_SCALE * 1000U;

    // Change bits, one per parameter.
    enum EChangeBit : std::uint8_t
    {
        BIT_TYPE = 0,
        BIT_NAME = 1,
        BIT_AUTOSET = 2,
        BIT_POLES = 3,
        BIT_PHASE = 4,
        BIT_IPEAK = 5,
        BIT_ICONT = 6,
        BIT_VOLTMAX = 7,
        BIT_INERTIA = 8,
        BIT_KT = 9,
        BIT_KE = 10,
        BIT_VMAX = 11,
        BIT_R = 12,
        BIT_LQLL = 13,
        BIT_LDLL = 14,
        BIT_LISAT = 15,
        BIT_IDMAX = 16,
        BIT_PHSADVK1 = 17,
        BIT_PHSADVK2 = 18,
        BIT_VUTIL = 19,
        BIT_FLUXFILTERK = 20,
        BIT_CTF0 = 21,
        BIT_FIELDWEAKENING = 22,
        BIT_PITCH = 23,
        BIT_BRAKE = 24,
        BIT_BRAKECONTROL = 25,
        BIT_BRAKEIMM = 26,
        BIT_TBRAKEAPP = 27,
        BIT_TBRAKERLS = 28,
        BIT_TBRAKETO = 29,
        BIT_RTYPE = 30,
        BIT_RSOURCE = 31,
        BIT_TEMPFAULT = 32,
        BIT_TEMPWARN = 33,
        BIT_IMID = 34,
        BIT_IMTR = 35,
        BIT_HCCONT = 36,
        BIT_HCTEMPTHRESH = 37,
        BIT_VOLTMIN = 38,
        BIT_VOLTRATED = 39,
        BIT_VRATED = 40,
        BIT_BRAKEPOWERSAVING = 41,
        BIT_BRAKEPOWERLOW = 42,
        BIT_BRAKEPOWERDELAY = 43,
        BIT_DBILIMIT_SOURCE = 44,
        BIT_FROM_FEEDBACK_MEMORY = 45,
        BIT_SENSORLESS = 46,
    };
    static constexpr std::uint64_t Bit(EChangeBit bit) { return std::uint64_t{1} << bit; }
    static constexpr std::uint64_t CHANGE_MOTOR_TYPE = std::uint64_t{1} << BIT_TYPE;
    static constexpr std::uint64_t CHANGE_PHASE = std::uint64_t{1} << BIT_PHASE;

    // Answers whether the parameters of the change bits may change now (0
    // allows it).
    class ParameterChangeAllowedBase
    {
    public:
        virtual ~ParameterChangeAllowedBase() = default;
        virtual EStatus IsChangeAllowed(std::uint64_t bits) = 0;
    };
    template <typename TOwner>
    class ParameterChangeAllowedCallback : public ParameterChangeAllowedBase
    {
    public:
        using Method = EStatus (TOwner::*)(std::uint64_t);
        ParameterChangeAllowedCallback(TOwner& owner, Method method) : m_owner(owner), m_method(method) {}
        EStatus IsChangeAllowed(std::uint64_t bits) override { return (m_owner.*m_method)(bits); }

    private:
        TOwner& m_owner;
        Method m_method;
    };

    // `protection` holds the owners of the axis (its disable-source word),
    // which rank the requests to BRAKECONTROL.
    CMotorParameters(std::uint16_t axis_id, CRequiredParametersManager& required, CMotionProtection& protection);
    ~CMotorParameters();
    CMotorParameters(const CMotorParameters&) = delete;
    CMotorParameters& operator=(const CMotorParameters&) = delete;

    // ---- wiring ----
    // Replaces the permission hook (the previous one is deleted).
    template <typename TOwner>
    void SetParameterChangeAllowedCallback(TOwner& owner, typename ParameterChangeAllowedCallback<TOwner>::Method method)
    {
        m_change_allowed = std::make_unique<ParameterChangeAllowedCallback<TOwner>>(owner, method);
    }
    ChangeNotifier& GetNotifier() { return m_notifier; }
    // Attaches a change observer, which the notifier then owns; false (and
    // the observer deleted) when it is attached already or all places are
    // taken. Observers run on the thread that made the change.
    bool AttachChangeObserver(std::unique_ptr<ChangeNotifier::CObserver> observer);
    // Puts a brake observer at the head of the brake list; false, and the
    // function dropped, when 8 are attached already.
    bool AddBrakeObserver(std::function<void(CId)> function);
    // The axis's current-loop feedback (null when none is connected).
    void SetPositionFeedback(IPositionFeedback* feedback) { m_position_feedback = feedback; }
    IPositionFeedback* GetPositionFeedback() const { return m_position_feedback; }

    // The AXIS#.MOTOR.* keywords and AXIS#.LOAD.INERTIA; runs on the
    // registering thread once per axis.
    void RegisterCommands(CCommandList& list, CAxisCommandData& data, CUnits& units);

    // Takes the parameters the memory owns (IsOwnedByMemory) from the motor
    // memory of the current-loop feedback's device, those it holds no value
    // for at their keyword's default, inside one notification group that
    // ends with change bit 45. 0 when every offered value was
    // accepted; 1 when one was refused (its change bit goes into the logged
    // mask), without feedback, or for a memory that was read but is invalid;
    // 3 without permission hook, with AUTOSET 0 or without valid motor data.
    EStatus SetFromFeedbackMemory();
    // Who owns each motor value: the motor memory of the current-loop
    // feedback owns a parameter while that feedback's device is identified
    // and holds valid motor data, the memory's version gives the parameter,
    // AUTOSET is 1 and the parameter's DISAUTOSET flag is clear; otherwise
    // the user does. Locks (read-only, not saved) the keywords the memory
    // owns and frees the others, logging why a memory owns nothing where
    // one would. A value the memory owns but holds none for reads its
    // keyword's default (SetFromFeedbackMemory, SetDisAutoSet).
    void UpdateAutoSetAttributes();
    // Locks the keywords the memory owns (IsOwnedByMemory, which reads the
    // memory's version itself), frees the rest; AXIS#.DBILIMIT the axis
    // locks or frees.
    void ApplyAutoSetAttributes();
    // The memory owns the parameter of auto-set index `index` now.
    bool IsOwnedByMemory(std::uint8_t index) const;
    // Frees every keyword of the auto-set table.
    void ReleaseAutoSetAttributes();

    // The auto-set keyword table keyed by auto-set index; the axis enters
    // its AXIS#.DBILIMIT under 28.
    void SetKeyword(std::uint8_t index, CCommand* command) { m_keywords[index] = command; }
    CCommand* GetKeyword(std::uint8_t index) const
    {
        const auto it = m_keywords.find(index);
        return it != m_keywords.end() ? it->second : nullptr;
    }
    // Whether a parameter follows the motor memory: AUTOSET is on and its
    // DISAUTOSET flag is clear.
    bool IsAutomatic(std::uint8_t index) const
    {
        return m_autoset && (index >= AUTOSET_FLAG_COUNT || !m_disautoset[index]);
    }
    // The user took the dynamic-brake current over from the automatic value
    // (DISAUTOSET element 28).
    bool IsDynamicBrakeUser() const { return m_disautoset[PARAMETER_DBILIMIT]; }
    void SetDynamicBrakeUser(bool user) { m_disautoset[PARAMETER_DBILIMIT] = user; }
    bool GetDisAutoSet(std::uint16_t index) const { return index < AUTOSET_FLAG_COUNT && m_disautoset[index]; }
    // 60 for an index above 63; 350 for setting a reserved flag (29 to 63).
    // Clearing a flag answers what keeps the memory's value from being
    // taken, but not in a write of the whole array (`whole_array`: the
    // reset's, the NV restore's) while a load runs.
    EStatus SetDisAutoSet(std::uint16_t index, bool flag, bool whole_array = false);

    // ---- getters ----
    MotorCombinedType GetMotorType() const { return m_type; }
    const char* GetName() const { return m_name.data(); }
    const char* GetSerialNumber() const { return m_serial_number.data(); }
    bool GetAutoSet() const { return m_autoset; }
    std::uint16_t GetPoles() const { return m_poles; }
    std::uint16_t GetPhase() const { return m_phase; }
    std::uint32_t GetPeakCurrent() const { return m_ipeak; }
    std::uint32_t GetContinuousCurrent() const { return m_icont; }
    std::uint16_t GetVoltMax() const { return m_voltmax; }
    std::uint32_t GetInertia() const { return m_inertia; }
    std::uint32_t GetLoadInertia() const { return m_load_inertia; }
    std::uint32_t GetKt() const { return m_kt; }
    std::uint32_t GetKe() const { return m_ke; }
    std::uint16_t GetVMax() const { return m_vmax; }
    std::uint32_t GetResistance() const { return m_r; }
    std::uint32_t GetLqll() const { return m_lqll; }
    std::uint32_t GetLdll() const { return m_ldll; }
    std::uint32_t GetLisat() const { return m_lisat; }
    std::uint32_t GetIdMax() const { return m_idmax; }
    std::int32_t GetPhaseAdvanceK1() const { return m_phsadvk1; }
    std::int32_t GetPhaseAdvanceK2() const { return m_phsadvk2; }
    std::uint16_t GetVUtil() const { return m_vutil; }
    std::uint16_t GetFluxFilterK() const { return m_fluxfilterk; }
    std::uint32_t GetCtf0() const { return m_ctf0; }
    FieldWeakening GetFieldWeakening() const { return m_fieldweakening; }
    std::uint32_t GetPitch() const { return m_pitch; }
    BrakeMode GetBrake() const { return m_brake; }
    // 0: no brake user command ("AXIS#.MOTOR.BRAKECONTROL").
    BrakeUserCommand GetBrakeUserCommand() const { return m_brakecontrol; }
    bool GetBrakeImmediate() const { return m_brakeimm; }
    std::uint16_t GetBrakeApplyTime() const { return m_tbrakeapp; }
    std::uint16_t GetBrakeReleaseTime() const { return m_tbrakerls; }
    std::int32_t GetBrakeTimeout() const { return m_tbraketo; }
    MotorRType GetRType() const { return m_rtype; }
    MotorRSource GetRSource() const { return m_rsource; }
    std::uint32_t GetTempFault() const { return m_tempfault; }
    std::uint32_t GetTempWarn() const { return m_tempwarn; }
    std::uint16_t GetIMid() const { return m_imid; }
    std::uint16_t GetIMtr() const { return m_imtr; }
    std::uint8_t GetHcCont() const { return m_hccont; }
    std::uint32_t GetHcTempThresh() const { return m_hctempthresh; }
    std::uint16_t GetVoltMin() const { return m_voltmin; }
    std::uint16_t GetVoltRated() const { return m_voltrated; }
    std::int32_t GetVRated() const { return m_vrated; }
    bool GetBrakePowerSaving() const { return m_brakepowersaving; }
    std::uint16_t GetBrakePowerLow() const { return m_brakepowerlow; }
    std::uint16_t GetBrakePowerDelay() const { return m_brakepowerdelay; }
    std::uint16_t GetDbiLimitSource() const { return m_dbilimit_source; }
    bool IsAutoSetApplied() const { return m_autoset_applied; }
    bool IsLinear() const { return m_type == MOTOR_TYPE_LINEAR; }
    // Motor types 2 and 10 need no commutation feedback.
    bool IsFeedbackMotorType() const
    {
        return m_type != MOTOR_TYPE_INDUCTION_OPEN_LOOP && m_type != MOTOR_TYPE_SENSORLESS;
    }

    // ---- setters (internal units; 0 or the refusal, which changes nothing) ----
    EStatus SetMotorType(MotorCombinedType type);
    // The keyword's write: once TYPE was written, the unchanged value does nothing.
    EStatus WriteMotorType(MotorCombinedType type);
    EStatus SetName(const char* name);
    EStatus SetAutoSet(bool autoset);
    EStatus SetPoles(std::uint16_t poles);
    // Also the entry of the commutation search, which runs while the axis is
    // enabled: no permission hook.
    EStatus SetPhase(std::uint16_t phase);
    EStatus SetPeakCurrent(std::uint32_t milliamps);
    EStatus SetContinuousCurrent(std::uint32_t milliamps);
    EStatus SetVoltMax(std::uint16_t volts);
    EStatus SetInertia(std::uint32_t inertia);
    EStatus SetLoadInertia(std::uint32_t inertia);
    EStatus SetKt(std::uint32_t kt);
    EStatus SetKe(std::uint32_t ke);
    EStatus SetVMax(std::uint16_t vmax);
    EStatus SetResistance(std::uint32_t milliohm);
    EStatus SetLqll(std::uint32_t value);
    EStatus SetLdll(std::uint32_t value);
    EStatus SetLisat(std::uint32_t counts);
    EStatus SetIdMax(std::uint32_t counts);
    EStatus SetPhaseAdvanceK1(std::int32_t value);
    EStatus SetPhaseAdvanceK2(std::int32_t value);
    EStatus SetVUtil(std::uint16_t value);
    EStatus SetFluxFilterK(std::uint16_t value);
    EStatus SetCtf0(std::uint32_t value);
    EStatus SetFieldWeakening(FieldWeakening value);
    EStatus SetPitch(std::uint32_t micrometres);
    EStatus SetBrake(BrakeMode mode);
    // `source` is the one-hot command source of the request.
    EStatus SetBrakeUserCommand(std::uint16_t source, BrakeUserCommand command);
    // The ranking of SetBrakeUserCommand alone (the keyword's blocked check).
    EStatus CheckBrakeUserCommandSource(std::uint16_t source) const;
    EStatus SetBrakeImmediate(bool value);
    EStatus SetBrakeApplyTime(std::uint16_t ms);
    EStatus SetBrakeReleaseTime(std::uint16_t ms);
    EStatus SetBrakeTimeout(std::int32_t ms);
    EStatus SetRType(MotorRType type);
    EStatus SetRSource(MotorRSource source);
    EStatus SetTempFault(std::uint32_t ohm);
    EStatus SetTempWarn(std::uint32_t ohm);
    EStatus SetIMid(std::uint16_t counts);
    EStatus SetIMtr(std::uint16_t ms);
    EStatus SetHcCont(std::uint8_t percent);
    EStatus SetHcTempThresh(std::uint32_t ohm);
    EStatus SetVoltMin(std::uint16_t percent);
    EStatus SetVoltRated(std::uint16_t volts);
    EStatus SetVRated(std::int32_t velocity);
    EStatus SetBrakePowerSaving(bool value);
    EStatus SetBrakePowerLow(std::uint16_t code);
    EStatus SetBrakePowerDelay(std::uint16_t ms);
    EStatus SetDbiLimitSource(std::uint16_t milliamps);

    // Brake voltage code <-> millivolts, to the nearest integer.
    static std::int64_t BrakeVoltageToCode(std::int64_t millivolts);
    static std::int64_t BrakeCodeToVoltage(std::int64_t code);

private:
    static constexpr std::int8_t NO_SETUP_BIT = -1;

    // The common steps of a setter: hook, check, store, setup bit, notify.
    template <typename T, typename Check>
    EStatus Set(T& field, T value, std::uint64_t bits, std::int8_t setup_bit, Check check);
    EStatus AskHook(std::uint64_t bits);
    void ClearSetupBit(std::int8_t setup_bit);
    // Whether AXIS#.SAFE.SBC.ACTIVE is absent or reads 0.
    bool IsBrakeControlAvailable() const;
    // The device of the connected current-loop feedback; null without one.
    CFeedback* GetFeedbackDevice() const;
    // That device while it is identified and holds valid motor data; null
    // otherwise.
    const CFeedback* GetMotorDataDevice() const;
    // Its motor memory and the memory's version; null without such a
    // device or when the version cannot be read.
    const CMotorDataFileNone* GetOwningMemory(std::uint8_t& version) const;
    // The memory of version `version` gives the parameter of index `index`.
    static bool MemoryGives(std::uint8_t index, std::uint8_t version);
    std::uint32_t CurrentCounts(std::int32_t milliamps) const;

    void RegisterBrakeCommands(CCommandList& list, std::uint16_t n);
    void RegisterCurrentCommands(CCommandList& list, CAxisCommandData& data, CUnits& units, std::uint16_t n);
    void RegisterMotorCommands(CCommandList& list, CAxisCommandData& data, CUnits& units, std::uint16_t n);
    void RegisterTuningCommands(CCommandList& list, std::uint16_t n);
    void AddAutoSet(CCommandList& list, CCommand* command, std::uint8_t index);
    // Auto-set index `index` from the memory: the accessor's status, and the
    // setter's (0 when the accessor failed and no setter ran).
    struct STakeResult
    {
        EStatus accessor = STATUS_SUCCESS;
        EStatus setter = STATUS_SUCCESS;
    };
    STakeResult TakeFromMemory(std::uint8_t index, const CMotorDataFileNone& file);
    // The same for a parameter the memory owns: where the memory holds no
    // value (the accessor failed), its keyword's default (the setter's
    // status is the default's).
    STakeResult TakeOwnedFromMemory(std::uint8_t index, const CMotorDataFileNone& file);
    // Read-only and not saved / writable and saved.
    void LockKeyword(std::uint8_t index);
    void FreeKeyword(std::uint8_t index);

    std::uint16_t m_axis_id;
    std::unique_ptr<ParameterChangeAllowedBase> m_change_allowed;
    ChangeNotifier m_notifier;
    BrakeNotifier m_brake_notifier;
    IPositionFeedback* m_position_feedback = nullptr;
    CRequiredParametersManager& m_required;
    CMotionProtection& m_protection;

    MotorCombinedType m_type = 0;
    std::array<char, NAME_LENGTH + 1> m_name{};
    std::array<char, SERIAL_NUMBER_LENGTH + 1> m_serial_number{};
    bool m_autoset = true;
    std::uint16_t m_poles = 6;
    std::uint16_t m_phase = 0;
    std::uint32_t m_ipeak = 2000;
    std::uint32_t m_icont = 1000;
    std::uint16_t m_voltmax = 480;
    std::uint32_t m_inertia = 0;
    std::uint32_t m_load_inertia = 0;
    std::uint32_t m_kt = 0;
    std::uint32_t m_ke = 20000;
    std::uint16_t m_vmax = 3000;
    std::uint32_t m_r = 10000;
    std::uint32_t m_lqll = 4000;
    std::uint32_t m_ldll = 4000;
    std::uint32_t m_lisat = LISAT_DEFAULT;
    std::uint32_t m_idmax = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_phsadvk1 = 0;
    std::int32_t m_phsadvk2 = 0;
    std::uint16_t m_vutil = 29491;
    std::uint16_t m_fluxfilterk = 327;
    std::uint32_t m_ctf0 = 10000;
    FieldWeakening m_fieldweakening = 0;
    std::uint32_t m_pitch = 32000;
    BrakeMode m_brake = 0;
    BrakeUserCommand m_brakecontrol = 0;
    bool m_brakeimm = false;
    std::uint16_t m_tbrakeapp = 75;
    std::uint16_t m_tbrakerls = 75;
    std::int32_t m_tbraketo = -1;
    MotorRType m_rtype = 0;
    MotorRSource m_rsource = 0;
    std::uint32_t m_tempfault = 0;
    std::uint32_t m_tempwarn = 0;
    std::uint16_t m_imid = 0;
    std::uint16_t m_imtr = 100;
    std::uint8_t m_hccont = 0;
    std::uint32_t m_hctempthresh = 100;
    std::uint16_t m_voltmin = 2;
    std::uint16_t m_voltrated = 230;
    std::int32_t m_vrated = 5368800;
    bool m_brakepowersaving = true;
    std::uint16_t m_brakepowerlow = 2054;
    std::uint16_t m_brakepowerdelay = 150;
    // Starts at the ICONT default; ICONT and the auto-set write it.
    std::uint16_t m_dbilimit_source = 1000;
    bool m_autoset_applied = false;
    std::array<bool, AUTOSET_FLAG_COUNT> m_disautoset{};
    bool m_type_written = false;

    // The AXIS#.SAFE.SBC.ACTIVE keyword of the axis (null when absent).
    CCommand* m_sbc_active = nullptr;
    // Auto-set index -> keyword (0 to 27 this object's, 28 the axis's DBILIMIT).
    std::map<std::uint8_t, CCommand*> m_keywords;
};
