// The CANopen application layer of the EtherCAT slave (CANopen over
// EtherCAT). The EtherCAT fieldbus object holds exactly one as a member. The
// stack owns the object dictionary and the profiles that fill it (device
// profile, communication profile, safety profile when the safety module is
// fitted, modular device profile, in this order), the PDO handler, the SDO
// sequencer, the FSoE frame object and the SDO log; it holds the values the
// EtherCAT protocol objects read and write and registers the CANOPEN.*
// keywords. The protocol core is still a stand-in here: its initialisation
// succeeds, it records the frames posted to it and the emergencies it sends.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "CCommunicationProfile.h"
#include "CFSoE.h"
#include "CNotifier.h"
#include "CObjectDictionary.h"
#include "CPdoHandler.h"
#include "CProfile.h"
#include "CSdoLog.h"
#include "CSdoSequencer.h"
#include "CSemaphore.h"
#include "EStatus.h"

class CCharBuf;
class CCommand;
class CCommandList;
class CDigitalIoManager;
class CFieldbusAsciiBuffer;
class CFieldbusTable;
class CHwInterface;
class CRunTime;
class IModelHost;
namespace Safety {
class CSafetySystem;
}
namespace CanOpen {
class CScale;
}

// The NMT state of the protocol core (CANOPEN.STATE).
enum NodeState : std::int32_t
{
    NodeUnknown = 0,
    NodeInit = 1,
    NodeStopped = 4,
    NodeOperational = 5,
    NodePreOperational = 127,
    NodeResetApplication = 128,
    NodeResetCommunication = 129
};

// The hash of the static-entry position table: 32-bit FNV-1a over the two
// bytes of the index, low byte first.
struct SStaticEntryHash
{
    std::size_t operator()(std::uint16_t index) const
    {
        std::uint32_t hash = 2166136261U;
        for (const std::uint32_t byte : {index & 0xFFU, static_cast<std::uint32_t>(index >> 8)}) {
            hash = (hash ^ byte) * 16777619U;
        }
        return hash;
    }
};

class CCanOpenStack
{
public:
    static constexpr const char* DEBUG_CLASS = "CEtherCAT";
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CCanOpenStack";
    // Abort code of an SDO request the stack did not answer in time.
    static constexpr std::uint32_t SDO_TIMEOUT_ABORT_CODE = 0x05040000;
    static constexpr std::size_t RECEIVE_RING_SIZE = 16;
    // NMT commands.
    static constexpr std::uint8_t NMT_START = 0x01;
    static constexpr std::uint8_t NMT_ENTER_PREOPERATIONAL = 0x80;
    // Communication types.
    static constexpr std::uint32_t COMM_TYPE_CAN = 0;
    static constexpr std::uint32_t COMM_TYPE_ETHERCAT = 1;
    // Device kinds of the hardware description.
    static constexpr std::uint8_t DEVICE_KIND_DRIVE_FIRST = 2;
    static constexpr std::uint8_t DEVICE_KIND_DRIVE_LAST = 4;
    static constexpr std::uint8_t DEVICE_KIND_POWER_SUPPLY = 40;
    // The safety-option word of the safe motion monitor module alone.
    static constexpr std::uint32_t SAFETY_OPTION_MODULE = 1;
    // The idle target position of an SDO transfer record.
    static constexpr std::uint32_t SDO_TARGET_IDLE = 24;

    // Keyword ids.
    static constexpr std::uint16_t ID_NODE_ID = 435;
    static constexpr std::uint16_t ID_ENABLE_EMERGENCY = 449;
    static constexpr std::uint16_t ID_SDO_INDEX = 459;
    static constexpr std::uint16_t ID_SDO_SUB_INDEX = 460;
    static constexpr std::uint16_t ID_SDO_VALUE = 461;
    static constexpr std::uint16_t ID_STATE = 462;
    static constexpr std::uint16_t ID_LOOPBACK = 464;
    static constexpr std::uint16_t ID_LOOPBACK_WRITE = 465;
    static constexpr std::uint16_t ID_MONITOR_SYNC = 467;
    static constexpr std::uint16_t ID_SDO_LOG_ENABLE = 470;
    static constexpr std::uint16_t ID_SDO_LOG_DUMP = 471;
    static constexpr std::uint16_t ID_SDO_LOG_MODE = 472;
    static constexpr std::uint16_t ID_EMERGENCY_RESEND = 474;

    static const EnumDescription STATE_DESCRIPTION;
    static const EnumDescription SDO_LOG_MODE_DESCRIPTION;

    struct SCanFrame
    {
        std::uint16_t cob_id = 0;
        std::array<std::uint8_t, 8> data{};
        std::uint8_t length = 0;
    };

    struct SSentEmergency
    {
        std::uint16_t code = 0;
        std::uint8_t data = 0;
    };

    // An SDO transfer between the protocol core and the SDO background task.
    struct SSdoTransfer
    {
        std::uint32_t target_position = SDO_TARGET_IDLE;
        std::uint32_t core_object = 0;
        std::uint32_t local = 0;
        std::uint32_t value = 0;
        std::uint16_t index = 0;
        std::uint8_t sub_index = 0;
    };

    // `name` and `count` are the fieldbus's ("CEtherCAT", 2); the stack uses
    // neither. `digital_io` and `cycle_time` go to the device profile.
    // Runs on main while the drive core builds.
    CCanOpenStack(CHwInterface& hw, const char* name, CFieldbusAsciiBuffer* ascii_buffer, std::uint32_t count,
                  vrx::CSemaphore* high_priority_semaphore, vrx::CSemaphore* response_semaphore,
                  CDigitalIoManager* digital_io, CFieldbusTable* table, const std::uint32_t& cycle_time,
                  std::unique_ptr<Safety::CSafetySystem>* safety_system);
    CCanOpenStack(const CCanOpenStack&) = delete;
    CCanOpenStack& operator=(const CCanOpenStack&) = delete;
    // The node-state notifier, the background signal, the position table,
    // the FSoE frame object, the profiles, the dictionary, the PDO handler.
    virtual ~CCanOpenStack();
    // The stack's fourth switch (nothing sets it).
    virtual bool IsFlagSet() const { return m_fourth_flag != 0; }
    // Puts a frame into the receive ring (the oldest goes when it is full);
    // more than 8 data bytes are cut to 8.
    virtual void PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length);
    // As PostCanFrame (the ring keeps at most 8 bytes of any frame).
    virtual void PostCanFrameUnclamped(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length);

    // An NMT frame (COB-ID 0) with the command and the node id.
    void PostNmtCommand(std::uint8_t command);
    const std::deque<SCanFrame>& GetReceiveRing() const { return m_receive_ring; }

    // The CANOPEN.* keywords, then every profile's, then the FSoE keywords.
    // Runs on main during start.
    void RegisterCommands(CCommandList& list);
    // Every profile's objects in list order, then one object per keyword
    // instance of every fieldbus-table entry that names an index (a table
    // entry without an object form stops start-up), then, with a block-model
    // drive, an object at 0x4C00 + offset for every keyword the models map
    // (errors go to the block-model faults). Runs on main after the threads
    // start.
    void CreateKeywordObjects(CCommandList& list, std::unique_ptr<Safety::CSafetySystem>& safety_system,
                              IModelHost* tessaform);
    // One object at (index, 0) for a keyword mapped by a block model: 0, or
    // 137 when the keyword's type has no object form.
    EStatus AddMappedKeywordObject(std::uint16_t index, CCommand& command, std::uint8_t pdo_mapping,
                                   std::uint8_t milli_mode);
    // The getter of ECAT.PRINTESI: the slave information document does not
    // exist yet, so it answers 1 and prints nothing. Runs on service_thread.
    EStatus PrintEsi(CCharBuf& output);
    // The command handler of the stack, the SDO sequencer, the PDO handler
    // and the device profile (main, while the drive core builds).
    void SetCommandHandler(CCommandList& handler);
    // The drive's run-time record: the SDO log's time source.
    void SetRunTime(CRunTime& run_time) { m_sdo_log.SetTimeSource(&run_time); }

    CanOpen::CObjectDictionary& GetObjectDictionary() { return *m_dictionary; }
    CanOpen::CSdoLog& GetSdoLog() { return m_sdo_log; }
    CPdoHandler& GetPdoHandler() { return m_pdo_handler; }
    // The hardware's safety-option word (bit 0: a safety module is fitted).
    std::uint32_t GetSafetyOptionWord() const;
    CSdoSequencer& GetSdoSequencer() { return m_sdo_sequencer; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }
    CFieldbusAsciiBuffer* GetAsciiBuffer() const { return m_ascii_buffer; }
    CFieldbusTable* GetFieldbusTable() const { return m_fieldbus_table; }

    // ---- protocol core (stand-in) ----
    // Clears the core's two global state flags.
    void ClearCoreFlags() { m_core_flags = 0; }
    // 0 on success.
    std::uint32_t InitializeCore() { return 0; }
    // Applies the PDO communication parameters 0x1400-0x1403, 0x1800-0x1803.
    void ReapplyPdoCommunication() {}
    // The NMT state; 5: operational.
    std::uint8_t GetNodeState() const { return m_node_state; }
    void DrainReceive() { ++m_receive_drains; }
    void SendEmergency(std::uint16_t code, std::uint8_t data) { m_sent_emergencies.push_back({code, data}); }
    // Object 0x1001:00.
    void WriteErrorRegister(std::uint8_t value) { m_error_register = value; }
    std::uint8_t GetErrorRegister() const { return m_error_register; }
    const std::vector<SSentEmergency>& GetSentEmergencies() const { return m_sent_emergencies; }
    std::uint32_t GetReceiveDrains() const { return m_receive_drains; }

    // ---- profiles ----
    // The drive or power-supply profile, or null for a device kind without.
    CanOpen::CProfile* GetDeviceProfile() { return m_device_profile; }
    // Puts `profile` in the device profile's place (test set-ups).
    void ReplaceDeviceProfile(std::unique_ptr<CanOpen::CProfile> profile);
    const std::vector<std::unique_ptr<CanOpen::CProfile>>& GetProfiles() const { return m_profiles; }
    CanOpen::CCommunicationProfile& GetCommunicationProfile() { return *m_communication_profile; }
    Safety::CFSoE& GetFsoe() { return *m_fsoe; }
    bool IsEmergencyEnabled() const { return m_enable_emergency != 0; }
    // The protocol core's number of an object of its own table, or -1.
    std::int32_t GetStaticEntryPosition(std::uint16_t index) const;
    using StaticEntryTable = std::unordered_map<std::uint16_t, std::uint32_t, SStaticEntryHash>;
    const StaticEntryTable& GetStaticEntryPositions() const { return m_static_entries; }
    // The stack that exists, or null (the protocol core's callbacks reach it
    // through this).
    static CCanOpenStack* GetInstance() { return s_instance; }

    // EtherCAT application-layer state: 1 INIT, 2 PREOP, 3 BOOT, 4 SAFEOP, 8 OP.
    std::uint8_t m_al_state = 1;
    // 0 CAN, 1 EtherCAT; set by the constructor and never changed.
    std::uint32_t m_comm_type = COMM_TYPE_ETHERCAT;

    // ---- cycle and SYNC supervision ----
    std::uint8_t m_synchronisation_event_happened = 0;
    // The cycle in 250 us ticks and the copy the SYNC handling takes of it.
    std::uint32_t m_cycle_time_counter_4kHz = 0;
    std::uint32_t m_cycle_time_ticks_4kHz = 8;
    // Supervision ticks since the last SYNC, and the factor of the cycle
    // above which the SYNC counts as lost.
    std::uint16_t m_sync_missing = 0;
    std::uint16_t m_sync_missing_limit = 7;
    std::uint16_t m_sm_event_missed = 0;
    std::uint16_t m_internal_missed_event_counter = 0;
    std::uint16_t m_shift_too_short = 0;
    std::uint16_t m_internal_shift_too_short_counter = 0;
    std::uint8_t m_supervision_flags = 0;
    std::uint16_t m_4kHz_fieldbus_cycle_counter = 0;

    // ---- values of the EtherCAT process-data supervision ----
    std::uint16_t m_ticks_since_rx = 0;
    std::uint8_t m_rx_received = 0;
    std::uint32_t m_rx_sequence = 0;
    std::uint8_t m_process_data_active = 0;
    // Sync-error flag 1 (kept with the shift-time-too-short count) with its
    // counter, and flag 2 (missed receive PDOs reached the limit) with its.
    std::uint8_t m_sync_error_1 = 0;
    std::uint16_t m_sync_error_1_count = 0;
    std::uint8_t m_sync_error_2 = 0;
    std::uint16_t m_sync_error_2_count = 0;
    // The objects mapped into the receive (output) and transmit (input)
    // process data, as index << 16 | sub-index << 8 | bit length.
    std::vector<std::uint32_t> m_mapped_rx_objects;
    std::vector<std::uint32_t> m_mapped_tx_objects;
    // The value of 0x1C32:08 / 0x1C33:08 (0 to 3).
    std::uint16_t m_get_cycle_time = 0;
    // An 8-byte item for the controller's stack-message queue.
    std::uint8_t m_pending_item_flag = 0;
    std::array<std::uint8_t, 8> m_pending_item{};

    // ---- glue state ----
    SSdoTransfer m_sdo_working{};
    SSdoTransfer m_sdo_pending{};
    std::uint8_t m_boot_up_pending = 0;
    // Frames handed to transmission, emergencies, SDO responses, transmitted
    // PDOs, guarding and heartbeat frames, SDO aborts.
    std::uint32_t m_transmit_count = 0;
    std::uint32_t m_emergency_count = 0;
    std::uint32_t m_sdo_count = 0;
    std::uint32_t m_tx_pdo_count = 0;
    std::uint32_t m_guarding_count = 0;
    std::uint32_t m_sdo_abort_count = 0;
    std::uint32_t m_portlib_init_ret_code = 0;
    std::uint8_t m_check_sync = 0;
    std::array<std::uint8_t, 8> m_last_sdo_response{};
    std::uint8_t m_node_id = 1;
    std::uint16_t m_sdo_index = 0x1000;
    std::uint8_t m_sdo_sub_index = 0;
    // Bit 12 a sync error in OP, bit 0x20 a lost SYNC.
    std::uint32_t m_event_word = 0;
    std::uint8_t m_monitor_sync = 1;
    std::uint8_t m_monitor_sync_default = 1;
    std::uint8_t m_sync_error = 0;
    // The list of emergencies being sent, the next entry of it, and whether
    // an emergency was sent since the last error reset.
    const CanOpen::SEmergencyEntry* m_emergency_list = nullptr;
    std::size_t m_emergency_next = 0;
    std::uint8_t m_emergency_sent = 0;
    std::uint8_t m_node_state = 0;
    // ECAT.ENEMCY, CANOPEN.LOOPBACK, CANOPEN.EMCYRESEND (while set, marked
    // axes have their faults reported again) and the fourth switch.
    std::uint8_t m_enable_emergency = 1;
    std::uint8_t m_loopback = 0;
    std::uint8_t m_emcy_resend = 0;
    std::uint8_t m_fourth_flag = 0;

private:
    static CCanOpenStack* s_instance;

    void RegisterDebugVariables();
    void CreateTableObjects(CCommandList& list);
    void CreateMappedObjects(CCommandList& list, IModelHost& tessaform);
    // The scale of the keyword's axis for a scaled fieldbus type (3, 5, 6,
    // 8, 9) from the device profile; null when there is none.
    const CanOpen::CScale* FindKeywordScale(const CCommand& command, std::uint8_t fieldbus_type);

    CFieldbusAsciiBuffer* m_ascii_buffer;
    CHwInterface& m_hw;
    CSdoSequencer m_sdo_sequencer;
    CanOpen::CProfile* m_device_profile = nullptr;
    CanOpen::CCommunicationProfile* m_communication_profile = nullptr;
    CPdoHandler m_pdo_handler;
    std::unique_ptr<CanOpen::CObjectDictionary> m_dictionary;
    std::vector<std::unique_ptr<CanOpen::CProfile>> m_profiles;
    std::unique_ptr<Safety::CFSoE> m_fsoe;
    CanOpen::CSdoLog m_sdo_log;
    CCommandList* m_command_handler = nullptr;
    CFieldbusTable* m_fieldbus_table;
    std::unique_ptr<Safety::CSafetySystem>* m_safety_system;
    vrx::CSemaphore* m_high_priority_semaphore;
    vrx::CSemaphore* m_response_semaphore;
    std::unique_ptr<vrx::CSemaphore> m_process_sdo_background_signal;
    StaticEntryTable m_static_entries;
    std::unique_ptr<CNotifier<NodeState, 1>> m_node_state_notifier;
    std::deque<SCanFrame> m_receive_ring;
    std::uint8_t m_core_flags = 0;
    std::uint8_t m_error_register = 0;
    std::uint32_t m_receive_drains = 0;
    std::vector<SSentEmergency> m_sent_emergencies;
};
