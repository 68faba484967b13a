// The CANopen protocol core: the slave engine of the stack, a procedural
// module whose state lives in module-level variables (one instance per
// process). It keeps the NMT state, drains and dispatches received CAN
// frames, gives every service access to object values through the
// protocol-core entries (object dictionary first, then its own static
// table), and hosts the SDO server and the PDO, SYNC, TIME, emergency,
// guarding and heartbeat services.
//
// The core is not re-entrant and takes no locks: whoever drives it (the
// fieldbus's cyclic and background steps, the SDO background task, the
// keywords) runs it from one context at a time. Where the core needs its
// stack (sending frames, the background task, node-state notification,
// emergencies to the profile) it calls the hooks installed with
// CanCoreSetHooks; each defaults to doing nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "CObject.h"

// ---- core result codes (8-bit; 0 success) ----
namespace CanCoreResult {
inline constexpr std::uint8_t Success = 0;
inline constexpr std::uint8_t LongerThanAnnounced = 1;
inline constexpr std::uint8_t NotFound = 2;
inline constexpr std::uint8_t WrongState = 4;
inline constexpr std::uint8_t EmergencyInhibited = 6;
inline constexpr std::uint8_t NoCommunicationObject = 7;
inline constexpr std::uint8_t ServerBusy = 8;
inline constexpr std::uint8_t MappingDoesNotFit = 9;
inline constexpr std::uint8_t UnknownDefaultRange = 12;
inline constexpr std::uint8_t NoFreeObject = 15;
inline constexpr std::uint8_t ServiceNotValid = 16;
inline constexpr std::uint8_t NotMappable = 20;
inline constexpr std::uint8_t CoreObjectMissing = 21;
inline constexpr std::uint8_t NoObject = 22;
inline constexpr std::uint8_t NoSubIndex = 23;
inline constexpr std::uint8_t WriteOnly = 24;
inline constexpr std::uint8_t ReadOnly = 25;
inline constexpr std::uint8_t TooHigh = 26;
inline constexpr std::uint8_t TooLow = 27;
inline constexpr std::uint8_t LengthMismatch = 28;
inline constexpr std::uint8_t InvalidValue = 29;
inline constexpr std::uint8_t Incompatible = 31;
inline constexpr std::uint8_t BadCommandSpecifier = 33;
inline constexpr std::uint8_t GuardingAndHeartbeat = 37;
inline constexpr std::uint8_t ToggleError = 39;
inline constexpr std::uint8_t WrongDeviceState = 41;
inline constexpr std::uint8_t NodeIdZero = 50;
inline constexpr std::uint8_t RefusedOnCan = 61;
inline constexpr std::uint8_t UnsupportedAccess = 62;
inline constexpr std::uint8_t Deferred = 99;
}  // namespace CanCoreResult

// The NMT state of the node (CANOPEN.STATE shows it). 0 until the core has
// been initialised.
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

// One communication object of the COB table: COB-ID (0xFFFF until set),
// data length, a spare byte and the type code (0x20 the node transmits it,
// 0x40 remote frames answered or accepted, 0x80 disabled; the low bits name
// the service).
struct CanCob
{
    std::uint16_t cob_id = 0xFFFF;
    std::uint8_t length = 0;
    std::uint8_t spare = 0;
    std::uint16_t type = 0;
};

// The SDO server record (one server, channel 1).
struct CanSdoServer
{
    // The largest value a download collects or restores.
    static constexpr std::uint32_t BUFFER_SIZE = 1024;

    CanCob* server_to_client = nullptr;
    CanCob* client_to_server = nullptr;
    std::uint32_t total_length = 0;
    std::uint32_t remaining_length = 0;
    std::uint16_t index = 0;
    std::uint8_t sub_index = 0;
    // 0x00 or 0x10: the toggle bit of the last segment.
    std::uint8_t toggle = 0;
    // The object's value, and where the next segment goes to or comes from.
    std::uint8_t* start_address = nullptr;
    std::uint8_t* current_address = nullptr;
    std::uint8_t channel = 0;
    // 0 not set up, 0x20 idle, 0x82 segmented download, 0x41 segmented
    // upload; 0x10 added while the background task has the access.
    std::uint8_t state = 0;
    // Bit 0 client-to-server COB-ID valid, bit 1 server-to-client valid.
    std::uint8_t valid_bits = 0;
    std::uint8_t access_flags = 0;
    // The old value of the object being downloaded (the bytes the download
    // overwrites), put back when the write is refused.
    std::uint8_t backup[BUFFER_SIZE] = {};
    bool backup_valid = false;
    // Set once the download has been written into the object's value.
    bool value_written = false;
    // A segmented download collects here and is written after its last
    // segment, so an aborted transfer never touches the object.
    std::uint8_t download[BUFFER_SIZE] = {};
};

// An access handed to the SDO background task.
struct CanCoreSdoAccess
{
    static constexpr std::uint32_t DICTIONARY_OBJECT = 24;

    std::uint16_t index = 0;
    std::uint8_t sub_index = 0;
    // 1 download (write), 0 upload (read).
    std::uint8_t direction = 0;
    // DICTIONARY_OBJECT for a dictionary object, else the static entry's
    // position plus the sub-index.
    std::uint32_t target_position = DICTIONARY_OBJECT;
    CanOpen::CObject* object = nullptr;
    // True when the target is an entry of the core's own table.
    bool core_object = false;
};

// What the core calls out to. Every hook is optional: a missing one does
// nothing (node id 1, EtherCAT transport, state changes accepted). All of
// them run in the core's context (the caller of the core's operation).
struct CanCoreHooks
{
    // Sends 8 data bytes on `cob` (its length tells how many count).
    std::function<void(const CanCob& cob, const std::uint8_t* data)> transmit;
    // A new NMT state; false refuses it (kept only for a change to 5).
    std::function<bool(std::uint32_t state)> node_state_change;
    // The boot-up frame (its one data byte) on the node-guarding object.
    std::function<void(const CanCob& cob, std::uint8_t data)> boot_up;
    // The node id (255: not configured).
    std::function<std::uint8_t()> node_id;
    // True on the CAN transport, false on EtherCAT.
    std::function<bool()> can_transport;
    // Hands an SDO access to the background task, which completes it
    // through the SDO completion operations.
    std::function<void(const CanCoreSdoAccess& access)> post_sdo_access;
    // Hands an NMT state change to the background task, which carries it
    // out with CanCoreSetNmtState.
    std::function<void(std::uint32_t state)> post_nmt_state;
    // A received SDO request on the CAN transport, for the SDO log.
    std::function<void(const std::uint8_t* data, std::uint8_t length)> log_sdo_request;
    // A SYNC arrived in states 5 or 127 (the stack's SYNC-monitor fields).
    std::function<void()> sync_received;
    // Life guarding or a consumed heartbeat timed out.
    std::function<void()> error_control_event;
    // Produces an emergency through the stack (code, first data byte; the
    // other four are 0): the core's producer, then the stack records the
    // code and passes it to its device profile. Without the hook the core's
    // producer alone runs.
    std::function<void(std::uint16_t code, std::uint8_t data)> send_emergency;
    // The emergency history was cleared: the stack records the code (0) and
    // passes it to its device profile.
    std::function<void(std::uint16_t code)> emergency_code;
    // The stack's static-entry position table: the core's number of an
    // index of the static entry table; false for any other index (and
    // without the hook).
    std::function<bool(std::uint16_t index, std::uint32_t& number)> static_entry_position;
    // An RPDO's data went to its mapped values (PDO number 1-4).
    std::function<void(std::uint16_t pdo_number)> rpdo_received;
    // The SYNC work ended: the PDO handler takes its pending RPDO mask.
    std::function<void()> pdo_sync;
};

// Installs the hooks (replacing all of them); CanCoreResetHooks removes them.
void CanCoreSetHooks(CanCoreHooks hooks);
void CanCoreResetHooks();

// ---- entry points ----
// Initialises the whole core; the first failure's code.
std::uint8_t CanCoreInit();
// Runs pending work and dispatches up to ten received frames.
void CanCoreProcess();
// Carries out an NMT state change (from the background task).
void CanCoreSetNmtState(std::uint32_t state);
std::uint32_t CanCoreGetNmtState();
// Puts the whole core back to its state before initialisation: NMT state
// 0, ring, COB table, SDO server and services cleared, the own table's
// values at their initial values. The stack calls it when it is built, so a
// new stack starts as the first did.
void CanCoreClear();

// ---- entries and values ----
// The entry of an index (dictionary first, then the static table), or null.
CanCoreEntry* CanCoreFindEntry(std::uint16_t index);
// The core's own entries, in ascending index order (the device description
// lists them with the dictionary's objects).
std::span<const CanCoreEntry> CanCoreGetStaticEntries();
// 22 no entry, 23 no such sub-index; else the value's address and size.
std::uint8_t CanCoreLocateValue(std::uint16_t index, std::uint8_t sub_index, std::uint8_t*& address,
                                std::uint32_t& size);
// A numeric value is copied to `destination` (size bytes), another value's
// address is stored there (room for a pointer); an indirect value leaves
// the caller's preset value in place.
std::uint8_t CanCoreReadValue(std::uint16_t index, std::uint8_t sub_index, void* destination, std::uint32_t& size);
// Writes `length` bytes (checked against writability and the limits unless
// `unchecked`); 62, 22, 23, 25, 27, 26, or 28 when `length` exceeds the
// value.
std::uint8_t CanCoreWriteValue(std::uint16_t index, std::uint8_t sub_index, const void* source, std::uint32_t length,
                               bool unchecked);
std::uint32_t CanCoreValueSize(const CanCoreEntry& entry, std::uint8_t sub_index);
std::uint8_t* CanCoreValueAddress(const CanCoreEntry& entry, std::uint8_t sub_index);
// The sub-entry's access flags; 0 without an entry or sub-index.
std::uint8_t CanCoreAccessFlags(std::uint16_t index, std::uint8_t sub_index);
// Applies a written communication object.
std::uint8_t CanCoreAfterWrite(std::uint16_t index, std::uint8_t sub_index);
// Resets communication (defaults of 0x1000-0x1FFF, services applied again).
void CanCoreResetCommunication();
// 1 = 0x1000-0xFFFF, 2 = 0x1000-0x1FFF, 3 = 0x2000-0xFFFF; any other 12.
std::uint8_t CanCoreLoadDefaults(std::uint8_t range);

// ---- PDO, emergency ----
// 0, 20, or 2 when the mapped value cannot be located. Direction 1
// receive, 0 transmit.
std::uint8_t CanCoreCheckMappingEntry(std::uint32_t value, std::uint8_t direction);
// Produces an emergency (code, 5 data bytes).
std::uint8_t CanCoreEmergency(std::uint16_t code, const std::uint8_t* data);

// ---- SDO server ----
void SdoHandleRequest();
CanSdoServer* FindSdoServer(std::uint8_t channel);
std::uint8_t SdoConfigureCob(std::uint8_t channel, std::uint32_t cob_id, std::uint8_t server, std::uint16_t type);
void SdoResetServers();
// Completions of the background task: a read (prepare, then respond), a
// write, or a failure (the backup first, then the abort).
std::uint8_t SdoPrepareUpload(CanSdoServer& server);
void SdoSendUploadResponse(CanSdoServer& server);
void SdoSendDownloadResponse(CanSdoServer& server);
// Puts the saved old value back after a refused download (and applies it
// again below 0x2000).
void SdoRestoreBackup(CanSdoServer& server);
std::uint8_t SdoAbort(CanSdoServer& server, std::uint8_t result);

// ---- receive ring and COB table (the frame source and the stack glue) ----
// Puts one frame into the receive ring; a full ring drops it and raises the
// overflow indications. The low four bits of `length` give the data length
// (at most 8 bytes are taken), bit 4 marks a remote frame.
void PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length);
// The NMT frame {specifier, 0} on COB-ID 0, length 2.
void PostNmtCommand(std::uint8_t specifier);
// The next free COB (COB-ID 0xFFFF, disabled), or null when 16 are in use.
CanCob* AllocateCob(std::uint16_t type, std::uint8_t length);
// Sets COB-ID and type and rebuilds the receive filter; 7 for a null COB.
std::uint8_t SetCob(CanCob* cob, std::uint16_t cob_id, std::uint16_t type);
// Empties the COB table (count and receive filter).
void ClearCobTable();
// The core's number of a static-entry index (its position in the flat list
// of the static table's sub-entries), looked up in the stack's static-entry
// position table.
bool FindCoreObjectNumber(std::uint16_t index, std::uint32_t& number);

// ---- read-outs for the stack and for tests ----
// Pending-work flags: 0x01 SYNC, 0x02 tick, 0x10 receive overflow.
std::uint8_t CanCoreGetPendingFlags();
// The two CAN status bytes (bit 0x40: receive overflow).
std::uint8_t CanCoreGetCanStatus(std::uint8_t which);
// The frame of the ring slot written last while it waits for the core
// (COB-ID, length, 8 data bytes); false when that slot is empty.
bool CanCoreLastPostedFrame(std::uint16_t& cob_id, std::uint8_t& length, std::uint8_t* data);
// The communication objects in use.
std::uint8_t CanCoreGetCobCount();
const CanCob* CanCoreGetCob(std::uint8_t position);
