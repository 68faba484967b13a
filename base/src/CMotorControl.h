// The motor-control strategy of one axis: how the motor's technology shapes
// the axis. A strategy lists the motor keywords that apply to it, names the
// motor parameters that still need setting up, and gives the overspeed and
// velocity limits in internal velocity units (2^32 counts per revolution per
// 62.5 us cycle). One strategy per technology derives from this class.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CMotorParameters;

class CMotorControl
{
public:
    // {keyword id, instance}; the instance is the axis id.
    using ParameterList = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

    // Internal velocity per thousandth of an rpm (2^32 / 960000000).
    static constexpr double VELOCITY_PER_MILLI_RPM = 4.473924266666667;
    // The base strategy's maximum velocity, 0x8000000 (30000 rpm); also the
    // bound of the velocity limits.
    static constexpr std::int32_t MAXIMUM_VELOCITY = 0x8000000;

    CMotorControl(std::uint16_t axis_id, CMotorParameters& motor);
    virtual ~CMotorControl() = default;
    CMotorControl(const CMotorControl&) = delete;
    CMotorControl& operator=(const CMotorControl&) = delete;

    // The keywords that apply to the strategy.
    virtual const ParameterList& GetSupportedParameters() const { return m_supported; }
    virtual std::uint8_t GetVariantCode() const = 0;
    virtual bool IsPermanentMagnet() const = 0;
    // Bits of the motor parameters the strategy needs set up (bit numbers
    // of the setup-required mask: IPEAK 0, ICONT 1, VMAX 2, POLES 3, ...).
    virtual std::uint32_t GetSetupRequiredMask() const = 0;
    // Runs on the thread that writes the motor keywords (service_thread) or
    // in start-up code, for the active strategy only.
    virtual void OnMotorParametersChanged(std::uint64_t /*bits*/) {}
    // 1.2 x MOTOR.VMAX in internal velocity units (over MOTOR.PITCH for a
    // linear motor).
    virtual std::uint32_t GetOverspeedLimit() const;
    // Clamps a velocity to what the strategy can run; true when it did.
    virtual bool LimitVelocityCommand(std::int32_t& /*velocity*/) const { return false; }
    virtual std::int32_t GetMaximumVelocity() const { return MAXIMUM_VELOCITY; }

    // Setup-required bits the axis adds (the linear-motor bits).
    std::uint32_t GetAdditionalSetupRequiredBits() const { return m_additional_setup_bits; }
    void SetAdditionalSetupRequiredBits(std::uint32_t bits) { m_additional_setup_bits = bits; }

    // A double held in single precision, then rounded half away from zero
    // (0.5 added in single precision, then truncated); saturates at the
    // 64-bit range.
    static std::int64_t RoundSingle(double value);

protected:
    // 1.2 x VMAX for a linear motor (over the pitch) and for a rotary one,
    // before the single-precision rounding.
    double LinearOverspeed() const;
    double RotaryOverspeed() const;
    // The rotary limit capped by the back-EMF speed at the bus voltage
    // (volts): the smaller of both. Without KE or without a bus voltage
    // there is no cap.
    std::int64_t CapByBackEmf(std::int64_t rotary, std::uint16_t bus_voltage) const;
    static std::uint32_t ToLimit(std::int64_t value);
    // Fills the list with the ids, instance = the axis id.
    void FillList(ParameterList& list, std::initializer_list<std::uint16_t> ids) const;

    std::uint16_t m_axis_id;
    CMotorParameters& m_motor;
    ParameterList m_supported;
    std::uint32_t m_additional_setup_bits = 0;
};
