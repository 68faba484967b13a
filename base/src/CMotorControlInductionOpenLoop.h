// Motor control of an induction motor without feedback: the voltage follows
// the speed on a line from MOTOR.VOLTRATED at MOTOR.VRATED, above a minimum
// voltage, and the speed is held below 599 Hz electrical.
#pragma once

#include "CMotorControl.h"

class CHwInterface;

class CMotorControlInductionOpenLoop : public CMotorControl
{
public:
    // The hardware interface gives the board's current-scale code C.
    CMotorControlInductionOpenLoop(std::uint16_t axis_id, CMotorParameters& motor, CHwInterface& hw);

    std::uint8_t GetVariantCode() const override { return 1; }
    bool IsPermanentMagnet() const override { return false; }
    std::uint32_t GetSetupRequiredMask() const override { return SETUP_MASK; }
    // TYPE, POLES, VOLTMIN, VOLTRATED or VRATED recompute the line.
    void OnMotorParametersChanged(std::uint64_t bits) override;
    // Clamps to +- the velocity limit; true when it did.
    bool LimitVelocityCommand(std::int32_t& velocity) const override;
    std::int32_t GetMaximumVelocity() const override { return m_velocity_limit; }

    // Pole pairs, slope, minimum voltage and the velocity limit from the
    // motor parameters.
    void Recompute();

    std::int32_t GetSlope() const { return m_slope; }
    std::uint32_t GetMinimumVoltage() const { return m_minimum_voltage; }
    std::uint16_t GetPolePairs() const { return m_pole_pairs; }
    std::int32_t GetVelocityLimit() const { return m_velocity_limit; }

    // IPEAK, ICONT, POLES, VOLTRATED, VRATED.
    static constexpr std::uint32_t SETUP_MASK = 6155;

private:
    CHwInterface& m_hw;
    std::int32_t m_slope = 0x7FFFFFFF;
    std::uint32_t m_minimum_voltage = 0;
    std::uint16_t m_pole_pairs = 2;
    std::int32_t m_velocity_limit = MAXIMUM_VELOCITY;
};
