// Motor control of a permanent-magnet motor with surface magnets, rotary or
// linear: q current only. Its rotary list gains AXIS#.MOTOR.IDMAX while
// field weakening is on; the rotary overspeed limit is capped by the speed
// at which the back-EMF reaches the bus voltage.
#pragma once

#include "CMotorControl.h"

class CMotorControlSurfacePM : public CMotorControl
{
public:
    // `bus_voltage` is the drive core's bus-voltage value in volts (null
    // reads as 0).
    CMotorControlSurfacePM(std::uint16_t axis_id, CMotorParameters& motor, const std::uint16_t* bus_voltage);

    // The linear list while MOTOR.TYPE is 1, else the rotary list.
    const ParameterList& GetSupportedParameters() const override;
    std::uint8_t GetVariantCode() const override { return 1; }
    bool IsPermanentMagnet() const override { return true; }
    std::uint32_t GetSetupRequiredMask() const override { return SETUP_MASK; }
    // FIELDWEAKENING (bit 22): 1 lists IDMAX before INERTIA (once), else
    // the IDMAX entry goes.
    void OnMotorParametersChanged(std::uint64_t bits) override;
    std::uint32_t GetOverspeedLimit() const override;
    void SetBusVoltageSource(const std::uint16_t* bus_voltage) { m_bus_voltage = bus_voltage; }

    // IPEAK, ICONT, POLES, LDLL, LQLL.
    static constexpr std::uint32_t SETUP_MASK = 203;

private:
    const std::uint16_t* m_bus_voltage;
    ParameterList m_rotary;
    ParameterList m_linear;
};
