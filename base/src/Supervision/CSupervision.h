// The power-stage supervision: the DC bus voltage, the inrush relay, the
// brake-resistor regeneration, the mains supply, the bus capacitors, the
// board temperatures and the fans. It reports the bus, regeneration and
// temperature faults (source 6) and the power-board faults (source 7) to
// every axis.
#pragma once

#include <cstdint>
#include <memory>

#include "CBusCapacitorOverload.h"
#include "CBusVoltage.h"
#include "CFans.h"
#include "CInRush.h"
#include "CRegenControl.h"
#include "CSupplyMonitor.h"
#include "CTemperatureSensorManager.h"
#include "EStatus.h"
#include "SupervisionKeywords.h"

class CCommand;
class CCommandList;
class CFaultHandler;
class CHwInterface;
namespace UserMgmt {
class CDriveUserManager;
}

// The axes as the supervision walks them (ids from 1, in list order).
class ISupervisedAxes
{
public:
    virtual ~ISupervisedAxes() = default;
    virtual std::uint8_t GetAxisCount() const = 0;
    virtual bool IsAnyAxisEnabled() const = 0;
    // AXIS#.DISSOURCES.
    virtual std::uint16_t GetDisableSources(std::uint8_t axis) const = 0;
    // AXIS#.MOTOR.VOLTMAX.
    virtual std::uint16_t GetMotorVoltMax(std::uint8_t axis) const = 0;
    virtual CFaultHandler& GetFaultHandler(std::uint8_t axis) = 0;
    // Carries out a fault reaction returned by the fault handler.
    virtual void React(std::uint8_t axis, std::uint8_t reaction) = 0;
    // While set, the supply faults are kept from that axis.
    virtual bool IsSupplyFaultMasked(std::uint8_t axis) const = 0;
    virtual void SetInrushActive(std::uint8_t axis, std::uint8_t active) = 0;
    // The field weakening's bus-voltage input, then its recomputation.
    virtual void SetFieldWeakeningBusVoltage(std::uint8_t axis, float volts) = 0;
};

class CSupervision
{
public:
    static constexpr std::uint16_t ID_VBUS_ACNOMINAL = 887;
    static constexpr std::uint16_t ID_VBUS_DCNOMINAL = 888;
    static constexpr std::uint16_t MOTOR_VOLTAGE_CAP = 2000;
    static constexpr std::uint32_t POWER_BOARD_STATUS_REGISTER = 0x800;

    // Source-6 fault bits.
    static constexpr std::uint32_t FAULT_CAPACITOR_OVERLOAD = 0x10;     // 2008
    static constexpr std::uint32_t FAULT_REGEN_OVER_POWER = 0x40;       // 2010
    static constexpr std::uint32_t FAULT_PHASE_LOSS = 0x200;            // 2014
    static constexpr std::uint32_t FAULT_CONTROL_OVER_TEMP = 0x1000;    // 2500
    static constexpr std::uint32_t FAULT_CONTROL_UNDER_TEMP = 0x2000;   // 2502
    static constexpr std::uint32_t FAULT_POWER_LOSS = 0x4000;           // 2019
    static constexpr std::uint32_t FAULT_REGEN_OVER_TEMP = 0x8000;      // 2504
    static constexpr std::uint32_t FAULT_REGEN_UNDER_TEMP = 0x10000;    // 2505
    static constexpr std::uint32_t FAULT_INITIAL_BUS_HIGH = 0x20000;    // 2020
    static constexpr std::uint32_t FAULT_REGEN_SHORT_CIRCUIT = 0x100;   // 2013, latched
    // Source-6 warning bits.
    static constexpr std::uint32_t WARNING_CONTROL_OVER_TEMP = 0x1;     // 2500
    static constexpr std::uint32_t WARNING_REGEN_OVER_TEMP = 0x2;       // 2504
    static constexpr std::uint32_t WARNING_REGEN_UNDER_TEMP = 0x4;      // 2505
    static constexpr std::uint32_t WARNING_CONTROL_UNDER_TEMP = 0x10;   // 2502
    static constexpr std::uint32_t WARNING_REGEN_ENERGY = 0x800;        // 2010
    static constexpr std::uint32_t WARNING_INITIAL_BUS_HIGH = 0x2000;   // 2012
    static constexpr std::uint32_t WARNING_PHASE_LOSS = 0x4000;         // 2014
    static constexpr std::uint32_t WARNING_POWER_LOSS = 0x8000;         // 2019
    static constexpr std::uint32_t WARNING_FAN_STALLED = 0x20000;       // 1000
    // Source-7 bits.
    static constexpr std::uint32_t FAULT_POWER_FPGA_NOT_CONFIGURED = 0x10;  // 1003
    static constexpr std::uint32_t FAULT_POWER_FPGA_VALIDITY = 0x1000 | 0x2000;  // 1107, 1108

    // A supervision without power stage, built later with Build (axis tests
    // use it unbuilt).
    CSupervision();
    CSupervision(CHwInterface& hw, ISupervisedAxes& axes, UserMgmt::CDriveUserManager& users);
    virtual ~CSupervision();
    CSupervision(const CSupervision&) = delete;
    CSupervision& operator=(const CSupervision&) = delete;

    // Builds the specialists in their order (again on a second start).
    void Build(CHwInterface& hw, ISupervisedAxes& axes, UserMgmt::CDriveUserManager& users);
    bool IsBuilt() const { return m_inrush != nullptr; }

    // All keywords of the supervision, in their order.
    void RegisterCommands(CCommandList& list);
    // Once after the threads start: the board's values into the specialists.
    void ApplyPowerBoardParameters();
    // Cyclic: temperature records, inrush step and relay output.
    void UpdateMeasurements();
    // Cyclic: reports sources 6 and 7 to every axis; returns the source-6
    // warning word.
    std::uint32_t CollectFaults();
    // The supply monitor's step (substitute state when the test flags ask).
    void StepSupplyMonitor();

    std::uint16_t GetAcNominal() const;
    std::uint16_t GetDcNominal() const;
    EStatus SetAcNominal(std::uint16_t volts);
    EStatus SetDcNominal(std::uint16_t volts);
    // 11 while any axis is enabled.
    EStatus RegenChangeGuard() const;
    void SetPowerFpgaNotConfigured(bool on) { m_power_fpga_not_configured = on ? 1 : 0; }
    // Set with the drive core's simulation mode: simulated temperature
    // readings at start-up.
    void SetSimulationMode(bool on) { m_simulation_mode = on; }
    bool IsSimulationMode() const { return m_simulation_mode; }
    // Set by the drive core after the threads start when its base saw an
    // early power-down.
    void SetPowerDown(bool on) { m_power_down = on; }
    bool IsPowerDown() const { return m_power_down; }

    CBusVoltage& GetBusVoltage() { return *m_bus_voltage; }
    CTemperatureSensorManager& GetTemperatureSensorManager() { return *m_sensor_manager; }
    CInRush& GetInRush() { return *m_inrush; }
    CRegenControl& GetRegenControl() { return *m_regen; }
    CSupplyMonitor& GetSupplyMonitor() { return *m_supply; }
    CBusCapacitorOverload& GetBusCapacitorOverload() { return *m_capacitors; }
    CFans& GetFans() { return *m_fans; }

private:
    void RegisterNominalCommands(CCommandList& list);
    void ReportFaults(std::uint8_t source, std::uint8_t axis, std::uint32_t word);
    // The word of a fault source that the FPGA's fault module decoded for an
    // axis (0 without a fault module).
    std::uint32_t ExternalFaultWord(std::uint8_t axis, std::uint8_t source) const;
    void ReleaseSpecialists();

    CHwInterface* m_hw = nullptr;
    ISupervisedAxes* m_axes = nullptr;
    std::unique_ptr<CTemperatureSensorManager> m_sensor_manager;
    std::unique_ptr<CBusVoltage> m_bus_voltage;
    std::unique_ptr<CInRush> m_inrush;
    std::unique_ptr<CRegenControl> m_regen;
    std::unique_ptr<CSupplyMonitor> m_supply;
    std::unique_ptr<CBusCapacitorOverload> m_capacitors;
    std::unique_ptr<CFans> m_fans;
    std::uint32_t m_fault_bits = 0;
    std::uint8_t m_power_fpga_not_configured = 0;

    bool m_simulation_mode = false;
    bool m_power_down = false;
};
