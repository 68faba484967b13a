// The mains supply as the power board reports it: debounces its supply
// state into AC input phase loss and power loss, and asks the inrush relay
// to open on a power loss.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CCommandList;
class CInRush;
class CPowerBoard;
class CSystemInfo;

class CSupplyMonitor
{
public:
    static constexpr std::uint16_t ID_VBUS_THREEPHASE = 900;
    static constexpr std::uint16_t ID_VBUS_DCOPERATION = 901;
    static constexpr std::uint32_t SUPPLY_REGISTER = 0x1024;
    static constexpr std::uint16_t DEBOUNCE_MAX = 50;
    static constexpr std::uint16_t DEBOUNCE_STEPS = 2;

    CSupplyMonitor(CPowerBoard& power_board, CSystemInfo& info, CInRush& inrush);

    // VBUS.DCOPERATION, then VBUS.THREEPHASE.
    void RegisterCommands(CCommandList& list);
    // One cyclic step; substitute: use the supply state the settings imply
    // instead of the board's register. Returns the phase-loss state.
    bool Step(bool substitute);

    bool IsDcOperation() const { return m_dc_operation != 0; }
    bool IsThreePhase() const { return m_three_phase != 0; }
    void SetDcOperation(bool on) { m_dc_operation = on ? 1 : 0; }
    void SetThreePhase(bool on) { m_three_phase = on ? 1 : 0; }
    bool IsPhaseLossDetected() const { return m_phase_loss_detected != 0; }
    bool IsPowerLossDetected() const { return m_power_loss_detected != 0; }
    bool IsPhaseLossDebounced() const { return m_phase_loss_debounced != 0; }
    std::uint16_t GetPowerLossCount() const { return m_power_loss_debounce_count; }
    std::uint16_t GetMinPhaseLossAcNominal() const { return m_min_phase_loss_ac_nominal; }
    std::uint16_t GetMinPowerLossAcNominal() const { return m_min_power_loss_ac_nominal; }
    // From the AC nominal (volts rms) the supervision stores.
    void UpdateDetectionEnables(std::uint16_t ac_nominal);
    void SetForcePhaseLoss(bool on) { m_force_phase_loss = on ? 1 : 0; }
    void SetForcePowerLoss(bool on) { m_force_power_loss = on ? 1 : 0; }

private:
    CPowerBoard& m_power_board;
    CInRush* m_inrush;
    std::uint8_t m_three_phase = 0;
    std::uint8_t m_dc_operation = 0;
    std::uint32_t m_fpga_iir_lpf_data = 0;
    std::uint32_t m_fpga_counter_data = 0;
    std::uint8_t m_fpga_supply_state = 3;
    std::uint32_t m_phase_loss_reg = 0;
    std::uint8_t m_phase_loss_detected = 0;
    std::uint16_t m_phase_loss_debounce_count = 0;
    std::uint16_t m_max_phase_loss_debounce_count = 0;
    std::uint8_t m_phase_loss_debounced = 0;
    std::uint8_t m_power_loss_detected = 0;
    std::uint16_t m_power_loss_debounce_count = 0;
    std::uint16_t m_max_power_loss_debounce_count = 0;
    std::uint8_t m_power_loss_debounced = 0;
    std::uint8_t m_force_phase_loss = 0;
    std::uint8_t m_force_power_loss = 0;
    std::uint16_t m_min_phase_loss_ac_nominal = 0;
    std::uint16_t m_min_power_loss_ac_nominal = 0;
    std::uint8_t m_phase_loss_enabled = 0;
    std::uint8_t m_power_loss_enabled = 0;
    // Set while a failed supply-register read has been logged.
    bool m_read_error_logged = false;
};
