// Motor control of an induction motor with feedback: magnetizing current
// and slip. The per-cycle slip and flux computation is not run here; its
// state and set-up (the magnetizing-current threshold and the inverse rotor
// time constant, written by the manager) are.
#pragma once

#include "CMotorControl.h"

class CMotorControlInductionClosedLoop : public CMotorControl
{
public:
    CMotorControlInductionClosedLoop(std::uint16_t axis_id, CMotorParameters& motor);

    std::uint8_t GetVariantCode() const override { return 1; }
    bool IsPermanentMagnet() const override { return false; }
    std::uint32_t GetSetupRequiredMask() const override { return SETUP_MASK; }

    // trunc(MOTOR.IMID x 0.85 x 12924 / 16931), kept in 16 bits.
    void SetIdThresholdFromImid(std::uint16_t imid);
    // Packed 16-bit mantissa and shift (shift << 16 | mantissa).
    void SetInverseRotorTimeConstant(std::uint32_t packed) { m_inverse_rotor_time_constant = packed; }

    std::int16_t GetIdThresholdHigh() const { return m_id_threshold_high; }
    std::uint32_t GetInverseRotorTimeConstant() const { return m_inverse_rotor_time_constant; }
    std::uint32_t GetSlipConstant() const { return m_slip_constant; }

    // IPEAK, ICONT, POLES, LDLL, LQLL, IMTR, IMID.
    static constexpr std::uint32_t SETUP_MASK = 1739;

private:
    std::uint32_t m_inverse_rotor_time_constant = 0;
    std::int16_t m_s16_PT1DelayedId = 0;
    std::int16_t m_s16_slip_factor = 0;
    std::int32_t m_s32_slip_speed = 0;
    std::uint32_t m_u32_slip_angle = 0;
    bool m_b_is_rotor_flux_ready = false;
    std::int16_t m_id_threshold_high = 0;
    // trunc(2^32 / (2 pi x 16000) x 12924 / 16931 x 1000) = 32611768.
    std::uint32_t m_slip_constant;
};
