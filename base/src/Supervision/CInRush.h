// The inrush (charging) relay of the DC bus: it stays open while the bus
// charges through the inrush resistor and closes once the averaged bus
// voltage has risen above the switch-on threshold and settled; it opens again
// below the switch-off threshold, on a power loss, for the regeneration test
// or on an implausible reading.
#pragma once

#include <array>
#include <cstdint>

#include "SupervisionKeywords.h"

class CCommand;
class CCommandList;
class CHwInterface;

class CInRush
{
public:
    static constexpr std::uint16_t ID_VBUS_INRUSHON = 1209;
    static constexpr std::uint16_t ID_VBUS_INRUSHOFF = 1210;
    static constexpr std::uint8_t RING_SIZE = 16;
    static constexpr std::uint16_t POWER_LOSS_DELAY_STEPS = 62;
    static constexpr std::uint16_t POWER_LOSS_HOLD_STEPS = 250;

    explicit CInRush(CHwInterface& hw);

    // VBUS.INRUSHON and VBUS.INRUSHOFF, read-only and unsaved until a role
    // logs in.
    void RegisterCommands(CCommandList& list);
    void SetKeywordAccessRolesObserver(UserMgmt::CDriveUserManager& users);

    // The board's nominal thresholds become the nominal and working ones.
    void SetNominalThresholds(std::uint16_t on, std::uint16_t off);
    // Scales the nominal thresholds to the present AC nominal (volts rms);
    // replaces values written through the keywords.
    void RescaleToAcNominal(std::uint16_t ac_nominal);
    // One cyclic step with the present bus reading (volts).
    void Step(std::uint16_t v);

    std::uint16_t GetSwitchOnThreshold() const { return m_on_threshold; }
    std::uint16_t GetSwitchOffThreshold() const { return m_off_threshold; }
    void SetSwitchOnThreshold(std::uint16_t volts) { m_on_threshold = volts; }
    void SetSwitchOffThreshold(std::uint16_t volts) { m_off_threshold = volts; }

    bool IsRelayClosed() const { return m_b_inrush_relay_state != 0; }
    std::uint8_t GetRelayState() const { return m_b_inrush_relay_state; }
    std::uint8_t GetInrushActive() const { return m_inrush_active; }
    bool IsForcedOpen() const { return m_force_relay_open != 0; }
    bool IsRegenAllowed() const { return m_allow_regen != 0; }
    bool IsInitialBusAboveRegen() const { return m_initial_above_regen != 0; }
    std::uint8_t GetOpenSequenceState() const { return m_open_state; }
    // The relay state last handed to the hardware.
    void SetReportedRelayState(std::uint8_t state) { hw_relay_status = state; }
    std::uint8_t GetReportedRelayState() const { return hw_relay_status; }

    void SetTestOpenRequest(bool on) { m_test_open_request = on ? 1 : 0; }
    void SetPowerLossRequest(bool on) { m_power_loss_request = on ? 1 : 0; }
    void SetPowerLossOpenRequest(bool on) { m_power_loss_open_request = on ? 1 : 0; }
    bool IsPowerLossOpenRequested() const { return m_power_loss_open_request != 0; }

private:
    void Open();
    void StepOpenSequence();

    std::uint16_t m_on_floor = 2;
    std::uint16_t m_off_floor = 1;
    CHwInterface& m_hw;
    std::uint16_t m_on_threshold = 1000;
    std::uint16_t m_off_threshold = 999;
    std::array<std::uint16_t, RING_SIZE> m_ring{};
    std::uint16_t m_u16_last_average = 0;
    std::uint8_t m_b_inrush_relay_state = 0;
    std::uint8_t hw_relay_status = 0;
    std::uint8_t m_allow_regen = 0;
    std::uint8_t m_inrush_active = 1;
    std::uint8_t m_ring_index = 0;
    std::uint8_t m_u8_settled_counter = 0;
    std::uint32_t m_tick = 0;
    std::uint8_t m_u8_count1 = 0;
    std::uint8_t m_count2 = 0;
    std::uint16_t m_nominal_on = 1000;
    std::uint16_t m_nominal_off = 999;
    std::uint8_t m_force_relay_open = 0;
    std::uint8_t m_initial_above_regen = 0;
    std::uint8_t m_test_open_request = 0;
    std::uint8_t m_power_loss_request = 0;
    std::uint8_t m_power_loss_open_request = 0;
    std::uint16_t m_open_countdown = 0;
    std::uint8_t m_open_state = 0;
    CCommand* m_on_command = nullptr;
    CCommand* m_off_command = nullptr;
    Supervision::CPrivilegedWriteAccess m_access;
};
