// The CANopen application layer of the EtherCAT slave (CANopen over
// EtherCAT). The EtherCAT fieldbus object holds exactly one as a member. The
// stack owns the object dictionary and the profiles that fill it (device
// profile, communication profile, safety profile when the safety module is
// fitted, modular device profile, in this order), the PDO handler, the SDO
// sequencer, the FSoE frame object and the SDO log; it holds the values the
// EtherCAT protocol objects read and write and registers the CANOPEN.*
// keywords. It installs the protocol core's hooks (CanCore.h) and runs the
// SDO background task that completes the accesses the core hands over.
#pragma once

#include <array>
#include <cstdint>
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
#include "CCommandJob.h"
#include "CSemaphore.h"
#include "CanCore.h"
#include "EStatus.h"
#include "HwInterfaceBits.h"

class CCharBuf;
class CCommand;
class CCommandHandler;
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
    // NMT commands.
    static constexpr std::uint8_t NMT_START = 0x01;
    static constexpr std::uint8_t NMT_ENTER_PREOPERATIONAL = 0x80;
    // Communication types.
    static constexpr std::uint32_t COMM_TYPE_CAN = 0;
    static constexpr std::uint32_t COMM_TYPE_ETHERCAT = 1;
    // The safety card type of the FS3 card.
    static constexpr std::uint8_t SAFETY_CARD_FS3 = 3;
    // The idle target position of an SDO transfer record.
    static constexpr std::uint32_t SDO_TARGET_IDLE = SSdoTransfer::IDLE;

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

    // Kinds of background request.
    static constexpr std::uint32_t BACKGROUND_NONE = 0;
    static constexpr std::uint32_t BACKGROUND_SDO_ACCESS = 1;
    static constexpr std::uint32_t BACKGROUND_NMT_STATE = 2;
    // The event-flag bit of an error-control event (guarding or a consumed
    // heartbeat lost); a producer heartbeat time of 0 clears it.
    static constexpr std::uint32_t EVENT_ERROR_CONTROL = 0x40;
    // The SDO sequencer's result kind that clears the error-control event.
    static constexpr std::uint32_t SEQUENCER_RESULT_HEARTBEAT_OFF = 3;
    // How often CANOPEN.SDOVALUE looks again while the background task has
    // its read.
    static constexpr int SDO_VALUE_LOOKS = 50;
    // The value text of CANOPEN.SDOVALUE: 128 bytes and one more, always 0.
    static constexpr std::size_t SDO_VALUE_TEXT_SIZE = 128;
    static constexpr const char* LOG_PEND_FAILURE = "SDO background pend failure";
    static constexpr const char* LOG_POST_FAILURE = "SDO background post failure";
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CCanOpenStack";

    // `name` and `count` are the fieldbus's ("CEtherCAT", 2); the stack uses
    // neither. `digital_io`, `cycle_time` and `cycle_time_counter` (the
    // fieldbus's cycle in ticks of 62.5 us and the tick within it, both
    // outliving the stack) go to the device profile.
    // Runs on main while the drive core builds.
    CCanOpenStack(CHwInterface& hw, const char* name, CFieldbusAsciiBuffer* ascii_buffer, std::uint32_t count,
                  vrx::CSemaphore* high_priority_semaphore, vrx::CSemaphore* response_semaphore,
                  CDigitalIoManager* digital_io, CFieldbusTable* table, const std::uint32_t& cycle_time,
                  std::uint32_t& cycle_time_counter, std::unique_ptr<Safety::CSafetySystem>* safety_system);
    CCanOpenStack(const CCanOpenStack&) = delete;
    CCanOpenStack& operator=(const CCanOpenStack&) = delete;
    // The node-state notifier, the background signal, the position table,
    // the FSoE frame object, the profiles, the dictionary, the PDO handler.
    virtual ~CCanOpenStack();
    // The stack's fourth switch (nothing sets it).
    virtual bool IsFlagSet() const { return m_fourth_flag != 0; }
    // Puts a frame into the protocol core's receive ring with its length
    // limited to 8 (a remote frame becomes a plain 8-byte frame).
    virtual void PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length);
    // Puts a frame into the receive ring with the length as given.
    virtual void PostCanFrameUnclamped(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length);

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
    // The getter of ECAT.PRINTESI: streams the slave information document of
    // the drive as it is now into `output`; 1 (output cleared, failure
    // logged) when the document cannot be written. Runs on service_thread.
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
    // The safety card with safety over EtherCAT alone is fitted.
    bool HasSafetyCard() const { return GetSafetyOptionWord() == SafetyOption::MODULE; }
    // The hardware's safety card type (2 and 3 the safe motion monitor).
    std::uint8_t GetSafetyCardType() const;
    // The safety card is an FS3 card (else an FS2 card).
    bool HasFs3Card() const { return GetSafetyCardType() == SAFETY_CARD_FS3; }
    CSdoSequencer& GetSdoSequencer() { return m_sdo_sequencer; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }
    CFieldbusAsciiBuffer* GetAsciiBuffer() const { return m_ascii_buffer; }
    CFieldbusTable* GetFieldbusTable() const { return m_fieldbus_table; }

    // ---- protocol core ----
    // The core's initialisation for "ECAT INIT": CanCoreInit's result.
    std::uint32_t InitializeCore();

    // Starts the counting of synchronisation errors afresh: the missed-event
    // and shift-too-short counters and the two sync-error flags become 0.
    void ResetSyncErrorCounting();

    // ---- SDO background task (the fieldbus's background processing) ----
    // One step: an NMT state change or one SDO access handed over by the
    // core or by CANOPEN.SDOVALUE.
    void SdoBackgroundStep();
    // Reads or writes the working record's dictionary object, then finishes.
    void ProcessObjectAccess();
    // Completes the working record with core result `result` (-1: nothing
    // to do): the SDO response or abort, nothing for a local read.
    void FinishSdoBackground(std::int32_t result);
    // Starts a local SDO read of (index, sub-index) for CANOPEN.SDOVALUE:
    // 99 queued for the background task; 0 answered at once (a sub-index 0
    // count, or an object whose value is only the core's); 22, 23, 55 or 61
    // refused. Runs on service_thread.
    std::uint8_t StartLocalSdoAccess(std::uint16_t index, std::uint8_t sub_index);
    // Called back by the command handler when a deferred write job ran
    // (on the thread that processes the job queue).
    static void OnDeferredWriteDone(void* user, CCommandJobResult* result, std::uintptr_t status_address,
                                    std::uintptr_t context);

    // ---- callbacks of the protocol core (in the core's context) ----
    std::uint8_t TransmitFrame(const CanCob& cob, const std::uint8_t* data);
    bool OnNodeStateChange(std::uint32_t state);
    std::uint8_t OnBootUpMessage(const CanCob& cob, std::uint8_t data);
    // The emergency producer with (code, manufacturer byte); the code is
    // recorded and handed to the device profile. The core's RPDO length
    // checks raise their emergencies through it.
    std::uint8_t SendEmergency(std::uint16_t code, std::uint8_t data);
    // Records `code` as the last emergency code and hands it to the device
    // profile (the second half of SendEmergency; alone when the core clears
    // its error history).
    void RecordEmergencyCode(std::uint16_t code);
    // A SYNC arrived in Operational or Pre-Operational.
    void OnSyncReceived();

    std::uint32_t GetBackgroundKind() const { return m_background_kind; }
    // The code of the last emergency sent.
    std::uint16_t GetLastEmergencyCode() const { return m_last_emergency_code; }
    // The value text of CANOPEN.SDOVALUE.
    char* GetSdoValueText() { return m_sdo_value_text.data(); }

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
    // Sync-error flag 1, kept with the shift-time-too-short count.
    std::uint8_t m_sync_error_1 = 0;
    std::uint16_t m_4kHz_fieldbus_cycle_counter = 0;

    // ---- values of the EtherCAT process-data supervision ----
    std::uint16_t m_ticks_since_rx = 0;
    std::uint8_t m_rx_received = 0;
    std::uint32_t m_rx_sequence = 0;
    std::uint8_t m_process_data_active = 0;
    // The value of 0x1C32:08 / 0x1C33:08 (0 to 3).
    std::uint16_t m_get_cycle_time = 0;

    // ---- glue state ----
    SSdoTransfer m_sdo_working{};
    SSdoTransfer m_sdo_pending{};
    // The background request: kind (BACKGROUND_*), NMT target state, and
    // the SDO sequencer's three results after it ran.
    std::uint32_t m_background_kind = BACKGROUND_NONE;
    std::uint32_t m_nmt_target_state = 0;
    std::array<std::uint32_t, 3> m_sequencer_result{};
    std::uint8_t m_boot_up_pending = 0;
    // The boot-up frame: the COB's first six bytes and the data byte.
    CanCob m_boot_up_cob{};
    std::uint8_t m_boot_up_data = 0;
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
    std::uint8_t m_response_ready = 0;
    // The last emergency frame for the mailbox, kept by TransmitFrame until
    // the EtherCAT controller's background step takes it and clears the flag.
    std::array<std::uint8_t, 8> m_last_emergency{};
    std::uint8_t m_emergency_pending = 0;
    // Nothing in this system sets it.
    std::uint8_t m_suppress_state_change = 0;
    std::uint8_t m_node_id = 1;
    std::uint16_t m_sdo_index = 0x1000;
    std::uint8_t m_sdo_sub_index = 0;
    // Bit 12 a sync error in OP, bit 0x20 a lost SYNC.
    std::uint32_t m_event_word = 0;
    std::uint8_t m_monitor_sync = 1;
    std::uint8_t m_monitor_sync_default = 1;
    // Sync-error flag 2, the SYNC error flag: the missed receive PDOs
    // reached the limit (set by the fieldbus cycle).
    std::uint8_t m_sync_error_2 = 0;
    // The list of emergencies being sent, the next entry of it, and whether
    // an emergency was sent since the last error reset.
    const CanOpen::SEmergencyEntry* m_emergency_list = nullptr;
    std::size_t m_emergency_next = 0;
    std::uint8_t m_emergency_sent = 0;
    std::uint16_t m_last_emergency_code = 0;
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
    // The text buffer of CANOPEN.SDOVALUE; its last byte stays 0.
    std::array<char, SDO_VALUE_TEXT_SIZE + 1> m_sdo_value_text{};

    // The core's hooks, bound to this stack.
    void InstallCoreHooks();
    void QueueBackground(std::uint32_t kind);
    // The deferred write of the working record's object as a keyword job.
    EStatus RunDeferredWrite(CanOpen::CObject& object);
};

// ---- glue functions (in the protocol core's or the fieldbus's context) ----
// The protocol core's NMT state: the getter of CANOPEN.STATE.
NodeState GetNodeState();
// Writes the byte into 0x1001 sub-index 0 when that value is one byte;
// answers the lookup result.
std::uint8_t SetErrorRegister(const std::uint8_t* value);
// The number of sub-indices of the core entry of `index` (0 without one).
std::uint8_t GetSubIndexCount(std::uint16_t index);
// Sub-index 0 of the core entry of `index` when it is one byte.
bool ReadCoreEntryByte(std::uint16_t index, std::uint8_t& value);
// True when `sub_index` lies above the highest sub-index that sub-index 0
// of the index's core entry gives.
bool IsSubIndexOutOfRange(std::uint16_t index, std::uint8_t sub_index);
