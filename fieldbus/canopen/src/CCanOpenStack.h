// The CANopen stack that the EtherCAT slave carries its CoE objects on. So far
// it holds the values the EtherCAT protocol objects read and write (the
// application-layer state byte, the cycle, the supervision counters, the
// sync-error flags, the event word, the mapped-object lists), its object
// dictionary, a receive ring that records the CAN frames and NMT commands
// posted to it, and the SDO log of the last abort.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "CObjectDictionary.h"

class CCanOpenStack
{
public:
    // Abort code of an SDO request the stack did not answer in time.
    static constexpr std::uint32_t SDO_TIMEOUT_ABORT_CODE = 0x05040000;
    static constexpr std::size_t RECEIVE_RING_SIZE = 16;
    // NMT commands.
    static constexpr std::uint8_t NMT_START = 0x01;
    static constexpr std::uint8_t NMT_ENTER_PREOPERATIONAL = 0x80;

    struct SCanFrame
    {
        std::uint16_t cob_id = 0;
        std::array<std::uint8_t, 8> data{};
        std::uint8_t length = 0;
    };

    CCanOpenStack() = default;
    CCanOpenStack(const CCanOpenStack&) = delete;
    CCanOpenStack& operator=(const CCanOpenStack&) = delete;

    // Puts a frame into the receive ring (the oldest goes when it is full);
    // more than 8 data bytes are cut to 8.
    void PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length);
    // An NMT frame (COB-ID 0) with the command and the node number.
    void PostNmtCommand(std::uint8_t command);
    const std::deque<SCanFrame>& GetReceiveRing() const { return m_receive_ring; }

    // The SDO log entry of an abort: its 8 SDO bytes.
    void LogSdoAbort(const std::uint8_t* sdo_bytes);
    const std::array<std::uint8_t, 8>& GetLastSdoAbort() const { return m_last_sdo_abort; }

    CanOpen::CObjectDictionary& GetObjectDictionary() { return m_dictionary; }

    // EtherCAT application-layer state: 1 INIT, 2 PREOP, 3 BOOT, 4 SAFEOP, 8 OP.
    std::uint8_t m_al_state = 1;
    // 1: the stack runs over EtherCAT.
    std::uint8_t m_transport = 1;
    // The cycle in 250 us ticks and its copy.
    std::uint16_t m_cycle = 8;
    std::uint16_t m_cycle_copy = 8;
    std::uint16_t m_ticks_since_sync = 0;
    std::uint16_t m_sync_loss_factor = 7;
    std::uint16_t m_sm_event_missed = 0;
    std::uint16_t m_missed_rx = 0;
    std::array<std::uint16_t, 2> m_shift_time_too_short{};
    std::uint16_t m_ticks_since_rx = 0;
    std::uint8_t m_rx_received = 0;
    std::uint32_t m_rx_sequence = 0;
    std::uint8_t m_process_data_active = 0;
    // Bit 12 a sync error in OP, bit 0x20 a lost SYNC.
    std::uint32_t m_event_word = 0;
    // Sync-error flag 1 (kept with the shift-time-too-short count) with its
    // counter, and flag 2 (missed receive PDOs reached the limit) with its.
    std::uint8_t m_sync_error_1 = 0;
    std::uint16_t m_sync_error_1_count = 0;
    std::uint8_t m_sync_error_2 = 0;
    std::uint16_t m_sync_error_2_count = 0;
    std::uint32_t m_transmit_count = 0;
    std::uint32_t m_emergency_count = 0;
    std::uint32_t m_sdo_count = 0;
    std::uint32_t m_tx_pdo_count = 0;
    std::uint32_t m_sdo_abort_count = 0;
    std::uint8_t m_node_number = 0;
    // The objects mapped into the receive (output) and transmit (input)
    // process data, as index << 16 | sub-index << 8 | bit length.
    std::vector<std::uint32_t> m_mapped_rx_objects;
    std::vector<std::uint32_t> m_mapped_tx_objects;

private:
    CanOpen::CObjectDictionary m_dictionary;
    std::deque<SCanFrame> m_receive_ring;
    std::array<std::uint8_t, 8> m_last_sdo_abort{};
};
