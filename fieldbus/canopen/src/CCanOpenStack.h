// The CANopen stack that the EtherCAT slave carries its CoE objects on. So far
// it holds the values the EtherCAT protocol objects read and write (the
// application-layer state byte, the cycle, the supervision counters, the
// sync-error flags, the event word, the mapped-object lists), its object
// dictionary, a receive ring that records the CAN frames and NMT commands
// posted to it, the SDO log of the last abort, its profiles (a device
// profile that does nothing yet), the communication profile's sync-error
// threshold, the FSoE frame object's transmit hook, and a protocol core whose
// initialisation succeeds and which records the emergencies it sends. Its
// only keyword so far is ECAT.ENEMCY.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "CObjectDictionary.h"
#include "CProfile.h"

class CCommandList;
class CTessaformDrive;
namespace Safety {
class CSafetySystem;
}

namespace CanOpen {
// The communication profile: so far the threshold of the missed-Rx counter
// at which a sync error is flagged (ECAT.MAXSYNCERROR; 0 never flags).
class CCommunicationProfile
{
public:
    static constexpr std::uint16_t DEFAULT_MAX_SYNC_ERROR = 9;
    std::uint16_t GetMaxSyncError() const { return m_max_sync_error; }
    void SetMaxSyncError(std::uint16_t value) { m_max_sync_error = value; }

private:
    std::uint16_t m_max_sync_error = DEFAULT_MAX_SYNC_ERROR;
};
}  // namespace CanOpen

namespace Safety {
// The stack's FSoE frame object. Its transmit hook is offered every transmit
// mapping entry and answers true when it wrote and consumed the entry; no
// safety process data exists yet, so it consumes nothing.
class CFSoE
{
public:
    bool OfferTxEntry(std::uint32_t /*entry*/, std::uint8_t* /*buffer*/, std::size_t& /*position*/) { return false; }
};
}  // namespace Safety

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

    // Keyword id of ECAT.ENEMCY.
    static constexpr std::uint16_t ID_ENABLE_EMERGENCY = 449;

    struct SSentEmergency
    {
        std::uint16_t code = 0;
        std::uint8_t data = 0;
    };

    CCanOpenStack();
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

    // The stack's keywords: ECAT.ENEMCY.
    void RegisterCommands(CCommandList& list);
    // The objects of its profiles (none yet).
    void CreateObjects(CCommandList& list, std::unique_ptr<Safety::CSafetySystem>& safety_system,
                       CTessaformDrive* tessaform);

    // ---- protocol core ----
    // Clears the core's two global state flags.
    void ClearCoreFlags() { m_core_flags = 0; }
    // 0 on success.
    std::int32_t InitializeCore() { return 0; }
    // Applies the PDO communication parameters 0x1400-0x1403, 0x1800-0x1803.
    void ReapplyPdoCommunication() {}
    // 5: operational.
    std::uint8_t GetNodeState() const { return m_node_state; }
    void DrainReceive() { ++m_receive_drains; }
    void SendEmergency(std::uint16_t code, std::uint8_t data) { m_sent_emergencies.push_back({code, data}); }
    // Object 0x1001:00.
    void WriteErrorRegister(std::uint8_t value) { m_error_register = value; }
    std::uint8_t GetErrorRegister() const { return m_error_register; }
    const std::vector<SSentEmergency>& GetSentEmergencies() const { return m_sent_emergencies; }
    std::uint32_t GetReceiveDrains() const { return m_receive_drains; }

    // ---- profiles ----
    CanOpen::CProfile& GetDeviceProfile() { return *m_device_profile; }
    // Puts `profile` in the device profile's place.
    void ReplaceDeviceProfile(std::unique_ptr<CanOpen::CProfile> profile);
    const std::vector<std::unique_ptr<CanOpen::CProfile>>& GetProfiles() const { return m_profiles; }
    CanOpen::CCommunicationProfile& GetCommunicationProfile() { return m_communication_profile; }
    Safety::CFSoE& GetFsoe() { return m_fsoe; }
    bool IsEmergencyEnabled() const { return m_enable_emergency; }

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
    // The profiles are told about marked axes while this is set.
    std::uint8_t m_profile_notification = 0;
    // The value of 0x1C32:08 / 0x1C33:08 (0 to 3).
    std::uint16_t m_get_cycle_time = 0;
    // An 8-byte item for the controller's stack-message queue.
    std::uint8_t m_pending_item_flag = 0;
    std::array<std::uint8_t, 8> m_pending_item{};
    // The list of emergencies being sent, the next entry of it, and whether
    // an emergency was sent since the last error reset.
    const CanOpen::SEmergencyEntry* m_emergency_list = nullptr;
    std::size_t m_emergency_next = 0;
    std::uint8_t m_emergency_sent = 0;
    std::uint8_t m_node_state = 0;
    // The protocol core's initialisation result.
    std::int32_t m_core_result = 0;

private:
    CanOpen::CObjectDictionary m_dictionary;
    std::deque<SCanFrame> m_receive_ring;
    std::array<std::uint8_t, 8> m_last_sdo_abort{};
    std::vector<std::unique_ptr<CanOpen::CProfile>> m_profiles;
    CanOpen::CProfile* m_device_profile = nullptr;
    CanOpen::CCommunicationProfile m_communication_profile;
    Safety::CFSoE m_fsoe;
    bool m_enable_emergency = true;
    std::uint8_t m_core_flags = 0;
    std::uint8_t m_error_register = 0;
    std::uint32_t m_receive_drains = 0;
    std::vector<SSentEmergency> m_sent_emergencies;
};
