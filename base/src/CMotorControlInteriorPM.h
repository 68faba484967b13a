// Motor control of a permanent-magnet motor with interior magnets: the d
// current follows the q current through the phase-advance factors k1 and k2
// (from MOTOR.PHSADVK1 and PHSADVK2). The per-cycle current command is not
// run here; its factors and state are.
#pragma once

#include "CMotorControl.h"

class CHwInterface;

class CMotorControlInteriorPM : public CMotorControl
{
public:
    // `bus_voltage` is the drive core's bus-voltage value in volts (null
    // reads as 0); the hardware interface gives the axis's full-scale current.
    CMotorControlInteriorPM(std::uint16_t axis_id, CMotorParameters& motor, CHwInterface& hw,
                            const std::uint16_t* bus_voltage);

    std::uint8_t GetVariantCode() const override { return 3; }
    bool IsPermanentMagnet() const override { return true; }
    std::uint32_t GetSetupRequiredMask() const override { return SETUP_MASK; }
    // TYPE, IDMAX, PHSADVK1 or PHSADVK2 recompute k1 and k2.
    void OnMotorParametersChanged(std::uint64_t bits) override;
    // The rotary limit capped by the back-EMF speed (no linear case).
    std::uint32_t GetOverspeedLimit() const override;
    void SetBusVoltageSource(const std::uint16_t* bus_voltage) { m_bus_voltage = bus_voltage; }

    // k1 := PHSADVK1 / 2^15 as 16-bit mantissa and shift; k2 := S / 16931 x
    // PHSADVK2 / 2^15 as 32-bit mantissa and shift (S the full-scale
    // current in amperes).
    void RecomputePhaseAdvance();

    std::int16_t GetK1Mantissa() const { return m_k1_fix; }
    std::uint16_t GetK1Shift() const { return m_k1_shift; }
    std::int32_t GetK2Mantissa() const { return m_k2_fix; }
    std::uint16_t GetK2Shift() const { return m_k2_shift; }

    // IPEAK, ICONT, POLES, LDLL, LQLL, KE, LISAT, PHSADVK1, PHSADVK2,
    // IDMAX, VOLTMAX.
    static constexpr std::uint32_t SETUP_MASK = 385483;

private:
    CHwInterface& m_hw;
    const std::uint16_t* m_bus_voltage;
    std::int32_t m_iq_cmd = 0;
    std::int32_t m_id_cmd = 0;
    std::int16_t m_k1_fix = 0;
    std::uint16_t m_k1_shift = 0;
    std::int32_t m_k2_fix = 0;
    std::uint16_t m_k2_shift = 0;
};
