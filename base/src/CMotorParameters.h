// The motor parameters of one axis: motor type, poles, phase, pitch and the
// change notifier that tells the axis and its parts which parameters changed.
// A change is refused while the installed change-allowed callback answers a
// status other than 0. The motor keywords, the motor-memory reload and the
// brake and feedback steps join with the motor parameters' own component.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "CGroupedNotifier.h"
#include "EStatus.h"

class CAxisCommandData;
class CCommand;
class CCommandList;
class CRequiredParametersManager;
class CMotionProtection;
class CUnits;

class CMotorParameters
{
public:
    static constexpr std::uint8_t MOTOR_TYPE_LINEAR = 1;
    static constexpr std::uint8_t MOTOR_TYPE_SENSORLESS = 10;
    static constexpr std::uint64_t CHANGE_PHASE = 1ULL << 16;
    static constexpr std::uint64_t CHANGE_MOTOR_TYPE = 0x1;
    static constexpr std::uint16_t PHASE_MAXIMUM = 65353;

    // Answers whether a parameter may change now (0 allows it).
    class ParameterChangeAllowedBase
    {
    public:
        virtual ~ParameterChangeAllowedBase() = default;
        virtual EStatus Check() = 0;
    };
    template <typename TOwner>
    class ParameterChangeAllowedCallback : public ParameterChangeAllowedBase
    {
    public:
        using Method = EStatus (TOwner::*)();
        ParameterChangeAllowedCallback(TOwner& owner, Method method) : m_owner(owner), m_method(method) {}
        EStatus Check() override { return (m_owner.*m_method)(); }

    private:
        TOwner& m_owner;
        Method m_method;
    };

    CMotorParameters(std::uint16_t axis_id, CRequiredParametersManager& required, CMotionProtection& protection);

    CGroupedNotifier& GetNotifier() { return m_notifier; }
    void SetChangeAllowedCallback(std::unique_ptr<ParameterChangeAllowedBase> callback)
    {
        m_change_allowed = std::move(callback);
    }
    // 0 when no callback refuses a change.
    EStatus CheckChangeAllowed();

    std::uint8_t GetMotorType() const { return m_motor_type; }
    EStatus SetMotorType(std::uint8_t type);
    std::uint16_t GetPoles() const { return m_poles; }
    std::uint16_t GetPhase() const { return m_phase; }
    std::uint32_t GetPitch() const { return m_pitch; }
    // Above 65353 answers 4; otherwise stores the phase and notifies its change bit.
    EStatus SetPhase(std::uint16_t phase);
    // Reloads the parameters from the current-loop feedback's motor memory
    // inside one notification group (no feedback memory is read yet).
    void SetFromFeedbackMemory();
    bool IsLinear() const { return m_motor_type == MOTOR_TYPE_LINEAR; }
    // Motor types 2 and 10 need no commutation feedback.
    bool IsFeedbackMotorType() const { return m_motor_type != 2 && m_motor_type != MOTOR_TYPE_SENSORLESS; }
    // Peak and continuous motor current in mA ("AXIS#.MOTOR.IPEAK",
    // "AXIS#.MOTOR.ICONT").
    std::uint32_t GetPeakCurrent() const { return m_peak_current; }
    std::uint32_t GetContinuousCurrent() const { return m_continuous_current; }
    static constexpr std::uint64_t CHANGE_PEAK_CURRENT = 0x20;
    static constexpr std::uint64_t CHANGE_CONTINUOUS_CURRENT = 0x40;
    void SetPeakCurrent(std::uint32_t milliamps)
    {
        m_peak_current = milliamps;
        m_notifier.Notify(CHANGE_PEAK_CURRENT);
    }
    void SetContinuousCurrent(std::uint32_t milliamps)
    {
        m_continuous_current = milliamps;
        m_notifier.Notify(CHANGE_CONTINUOUS_CURRENT);
    }
    // The user took the dynamic-brake current over from the automatic value.
    bool IsDynamicBrakeUser() const { return m_dynamic_brake_user; }
    void SetDynamicBrakeUser(bool user) { m_dynamic_brake_user = user; }
    // 0: no brake user command ("AXIS#.MOTOR.BRAKECONTROL").
    std::uint8_t GetBrakeUserCommand() const { return m_brake_user_command; }
    // The motor's temperature sensor: its type ("AXIS#.MOTOR.RTYPE", 127 no
    // sensor) and the fault and warning resistances in ohms
    // ("AXIS#.MOTOR.TEMPFAULT", "AXIS#.MOTOR.TEMPWARN", 0 off).
    static constexpr std::uint64_t CHANGE_RTYPE = 1ULL << 30;
    static constexpr std::uint64_t CHANGE_TEMPFAULT = 1ULL << 32;
    static constexpr std::uint64_t CHANGE_TEMPWARN = 1ULL << 33;
    std::uint8_t GetRType() const { return m_rtype; }
    std::uint32_t GetTempFault() const { return m_temp_fault; }
    std::uint32_t GetTempWarn() const { return m_temp_warn; }
    void SetRType(std::uint8_t rtype)
    {
        m_rtype = rtype;
        m_notifier.Notify(CHANGE_RTYPE);
    }
    void SetTempFault(std::uint32_t ohms)
    {
        m_temp_fault = ohms;
        m_notifier.Notify(CHANGE_TEMPFAULT);
    }
    void SetTempWarn(std::uint32_t ohms)
    {
        m_temp_warn = ohms;
        m_notifier.Notify(CHANGE_TEMPWARN);
    }

    // The motor keywords (none yet; they join with the motor parameters).
    void RegisterCommands(CCommandList& /*list*/, CAxisCommandData& /*data*/, CUnits& /*units*/) {}
    // The keyword table keyed by parameter number; other parts enter the
    // keywords whose automatic setting the motor parameters switch.
    void SetKeyword(std::uint8_t parameter, CCommand* command) { m_keywords[parameter] = command; }
    CCommand* GetKeyword(std::uint8_t parameter) const
    {
        const auto it = m_keywords.find(parameter);
        return it != m_keywords.end() ? it->second : nullptr;
    }
    // Whether a parameter is set automatically (no user takeover yet).
    bool IsAutomatic(std::uint8_t parameter) const
    {
        return parameter != PARAMETER_DBILIMIT || !m_dynamic_brake_user;
    }
    static constexpr std::uint8_t PARAMETER_DBILIMIT = 28;

private:
    std::uint16_t m_axis_id;
    [[maybe_unused]] CRequiredParametersManager& m_required;
    [[maybe_unused]] CMotionProtection& m_protection;
    CGroupedNotifier m_notifier;
    std::unique_ptr<ParameterChangeAllowedBase> m_change_allowed;
    std::uint8_t m_motor_type = 0;
    std::uint16_t m_poles = 6;
    std::uint16_t m_phase = 0;
    std::uint32_t m_pitch = 32000;
    std::uint32_t m_pending_changes = 0;
    std::uint32_t m_peak_current = 2000;
    std::uint32_t m_continuous_current = 1000;
    bool m_dynamic_brake_user = false;
    std::uint8_t m_brake_user_command = 0;
    std::uint8_t m_rtype = 0;
    std::uint32_t m_temp_fault = 0;
    std::uint32_t m_temp_warn = 0;
    std::map<std::uint8_t, CCommand*> m_keywords;
};
