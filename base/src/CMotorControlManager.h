// The motor-control strategy of one axis: holds one strategy per motor
// technology and keeps the one active that AXIS#.MOTOR.TYPE picks (0, 1 and
// 10 surface PM, 2 induction open loop, 4 induction closed loop, 6 interior
// PM). Selecting a strategy switches the mode bits of the axis's FPGA
// current loop. The axis, its control loops and the current regulator ask
// the active strategy through the manager.
#pragma once

#include <array>
#include <cstdint>

#include "CMotorControl.h"
#include "CMotorControlInductionClosedLoop.h"
#include "CMotorControlInductionOpenLoop.h"
#include "CMotorControlInteriorPM.h"
#include "CMotorControlSurfacePM.h"

class CFpgaCurrentLoop;
class CHwInterface;
class CMotorParameters;

class CMotorControlManager
{
public:
    static constexpr std::uint32_t INDEX_SURFACE_PM = 0;
    static constexpr std::uint32_t INDEX_INDUCTION_OPEN_LOOP = 1;
    static constexpr std::uint32_t INDEX_INDUCTION_CLOSED_LOOP = 2;
    static constexpr std::uint32_t INDEX_INTERIOR_PM = 3;
    // Bits of the current loop's mode register (0x2400) a selection sets.
    static constexpr std::uint16_t MODE_BIT_2 = 0x4;
    static constexpr std::uint16_t MODE_BIT_5 = 0x20;
    static constexpr std::uint16_t MODE_BIT_9 = 0x200;

    // `bus_voltage` is the drive core's bus-voltage value in volts (null
    // reads as 0). Runs the open-loop recomputation once and attaches to the
    // motor parameters' change notifier; selects nothing: index 0 is active
    // and the FPGA mode bits stay as they are until the first TYPE change.
    CMotorControlManager(std::uint16_t axis_id, CHwInterface& hw, CMotorParameters& motor,
                         const std::uint16_t* bus_voltage = nullptr);
    CMotorControlManager(const CMotorControlManager&) = delete;
    CMotorControlManager& operator=(const CMotorControlManager&) = delete;

    // The current loop of the axis's control loops (null: the hardware
    // interface's first current loop is switched).
    void SetControlCurrentLoop(CFpgaCurrentLoop* loop) { m_control_loop = loop; }
    // The drive core's bus-voltage value (volts) for the permanent-magnet
    // strategies' back-EMF cap; null reads as 0 (no cap).
    void SetBusVoltageSource(const std::uint16_t* bus_voltage)
    {
        m_surface_pm.SetBusVoltageSource(bus_voltage);
        m_interior_pm.SetBusVoltageSource(bus_voltage);
    }

    // Makes a strategy (0..3) active and switches the current loop's mode
    // bits: bit 5 set, bit 9 set except for index 2, bit 2 set only for
    // index 1.
    void SelectStrategy(std::uint32_t index);
    // Observer of the motor parameters; runs on service_thread or in
    // start-up code.
    void OnMotorParametersChanged(std::uint64_t bits);

    std::uint8_t GetActiveStrategy() const { return static_cast<std::uint8_t>(m_active_index); }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    CMotorControl& GetActive() { return *m_active; }
    const CMotorControl& GetActive() const { return *m_active; }
    CMotorControl& GetStrategy(std::uint32_t index) { return *m_table.at(index); }

    // The active strategy's answers.
    const CMotorControl::ParameterList& GetSupportedParameters() const { return m_active->GetSupportedParameters(); }
    bool IsPermanentMagnet() const { return m_active->IsPermanentMagnet(); }
    std::uint32_t GetSetupRequiredMask() const { return m_active->GetSetupRequiredMask(); }
    std::uint32_t GetOverspeedLimit() const { return m_active->GetOverspeedLimit(); }
    bool LimitVelocityCommand(std::int32_t& velocity) const { return m_active->LimitVelocityCommand(velocity); }
    std::int32_t GetMaximumVelocity() const { return m_active->GetMaximumVelocity(); }

    CMotorControlSurfacePM& GetSurfacePM() { return m_surface_pm; }
    CMotorControlInductionOpenLoop& GetInductionOpenLoop() { return m_open_loop; }
    CMotorControlInductionClosedLoop& GetInductionClosedLoop() { return m_closed_loop; }
    CMotorControlInteriorPM& GetInteriorPM() { return m_interior_pm; }

private:
    CMotorControlSurfacePM m_surface_pm;
    CMotorControlInductionOpenLoop m_open_loop;
    CMotorControlInductionClosedLoop m_closed_loop;
    CMotorControlInteriorPM m_interior_pm;
    std::uint16_t m_axis_id;
    CHwInterface& m_hw;
    CFpgaCurrentLoop* m_control_loop = nullptr;
    CMotorParameters& m_motor;
    std::uint32_t m_active_index = 0;
    CMotorControl* m_active;
    std::array<CMotorControl*, 4> m_table;
};
