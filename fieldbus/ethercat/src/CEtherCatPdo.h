// Process-data state of the EtherCAT slave: the SyncManager 2 (outputs) and
// SyncManager 3 (inputs) settings the master configured, the cycle position
// counters, the PLL lock countdown, the process-data watchdog, time stamps
// and timing records, the shared process-data buffers, and the checks that
// SM2 and SM3 match the slave information image.
#pragma once

#include <array>
#include <cstdint>

#include "TimingStatistics.h"

class CCanOpenStack;
class CEtherCatEeprom;
class CFpgaFieldbusDouble;
class CFpgaSynchTimer;
class CHwInterface;

namespace EtherCat {

class CEtherCatController;

class CEtherCatPdo
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEtherCatPdo";
    static constexpr std::size_t BUFFER_SIZE = 512;
    // round(2000 / 62.5) x 100000.
    static constexpr std::int32_t INITIAL_PLL_LOCK_CYCLES = 3200000;

    CEtherCatPdo(CFpgaFieldbusDouble& registers, CFpgaSynchTimer& sync_timer, std::uint32_t& event_word,
                 CEtherCatEeprom& eeprom, CEtherCatController& controller, std::uint16_t& sdo_cob_id,
                 CHwInterface& hardware);
    virtual ~CEtherCatPdo() = default;
    CEtherCatPdo(const CEtherCatPdo&) = delete;
    CEtherCatPdo& operator=(const CEtherCatPdo&) = delete;

    void SetStack(CCanOpenStack& stack) { m_stack = &stack; }

    // True when the master's SM2 (SM3) matches the image's entry; every
    // failed condition is logged. A valid SM2 arms the process-data
    // transfer. Run in the controller's tick.
    bool CheckSyncManager2();
    bool CheckSyncManager3();

    // The transmit process data: walks the stack's transmit mapping (the FSoE
    // object takes its own entries first), packs 1-bit objects and bit gaps
    // least significant bit first, starts byte-sized objects and byte gaps at
    // the next byte boundary, and writes the image into SM3's memory in
    // 32-bit writes. Nothing is written past the buffer. No allocation, no
    // logging.
    void BuildInputImage();

    std::int32_t m_fbus_cycles_for_pll_to_lock = INITIAL_PLL_LOCK_CYCLES;
    std::uint32_t m_next_sync0_time = 0;
    std::uint32_t m_sync0_time = 0;
    std::uint32_t m_tx_done_time = 0;
    std::uint32_t m_rx_done_time = 0;
    std::uint32_t m_rx_irq_time = 0;
    std::uint32_t m_dc_activation_shift = 0;
    std::uint16_t m_syncman2_pdo_command_start_address = 0;
    std::uint16_t m_syncman2_pdo_configured_length = 0;
    std::uint16_t m_syncman3_pdo_response_start_address = 0;
    std::uint16_t m_syncman3_pdo_configured_length = 0;
    // Process-data watchdog in ms, set on the way to OP.
    std::uint32_t m_watchdog_ms = 0;
    std::uint8_t m_watchdog_expired = 0;

    std::uint32_t m_eeprom_emulation_counter = 0;
    std::uint32_t m_irq_counter = 0;
    TimingStatistics m_irq_timer;
    TimingStatistics m_tx_pdo_timer;
    TimingStatistics m_rx_pdo_copy_fpga_timer;
    TimingStatistics m_tx_pdo_copy_fpga_timer;
    TimingStatistics m_finish_rx_timer;
    std::uint32_t m_cycle_index = 0;
    std::uint16_t m_tx_cycle_index = 2;
    std::uint8_t m_automatic_shift = 0;
    std::uint32_t m_pdo_dma_error = 0;
    std::uint8_t m_test_mode = 0;
    // Most objects mapped per direction, set on the way to SAFEOP.
    std::uint8_t m_object_limit = 14;
    std::uint8_t m_input_latched = 0;
    TimingStatistics m_rx_pdo_timer;

    // Shared by the program's process-data path.
    static std::array<std::uint8_t, BUFFER_SIZE> m_tx_pdo_buffer;
    static std::array<std::uint8_t, BUFFER_SIZE> m_rx_pdo_buffer;
    static std::array<std::uint8_t, BUFFER_SIZE> m_third_pdo_buffer;

private:
    CFpgaFieldbusDouble& m_fpga_fbus;
    CCanOpenStack* m_stack = nullptr;
    CFpgaSynchTimer& m_sync_timer;
    CHwInterface& m_hardware;
    std::uint32_t& m_event_word;
    CEtherCatEeprom& m_eeprom;
    CEtherCatController& m_controller;
    std::uint16_t& m_sdo_cob_id;
};

}  // namespace EtherCat
