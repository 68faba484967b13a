// The module state of the CANopen protocol core, shared by its three
// sources (entries, NMT and dispatch; the SDO server; the PDO, SYNC, TIME,
// emergency, guarding and heartbeat services). Nothing outside the core
// includes it. All storage is static: nothing here allocates.
#pragma once

#include <cstdint>

#include "CanCore.h"

namespace CanCoreInternal {

inline constexpr std::uint8_t RING_SLOTS = 10;
inline constexpr std::uint8_t COB_COUNT = 16;
inline constexpr std::uint8_t PDO_COUNT = 4;
inline constexpr std::uint16_t MAPPING_SLOTS = 256;

// Pending-work flags.
inline constexpr std::uint8_t PENDING_SYNC = 0x01;
inline constexpr std::uint8_t PENDING_TICK = 0x02;
inline constexpr std::uint8_t PENDING_OVERFLOW = 0x10;
inline constexpr std::uint8_t STATUS_OVERFLOW = 0x40;

// COB type bits and the service codes.
inline constexpr std::uint16_t COB_TRANSMIT = 0x20;
inline constexpr std::uint16_t COB_REMOTE = 0x40;
inline constexpr std::uint16_t COB_DISABLED = 0x80;
inline constexpr std::uint16_t COB_NMT = 2;
inline constexpr std::uint16_t COB_HEARTBEAT_CONSUMED = 4;
inline constexpr std::uint16_t COB_SYNC = 5;
inline constexpr std::uint16_t COB_TIME = 6;
inline constexpr std::uint16_t COB_RPDO_NO_REMOTE = 7;
inline constexpr std::uint16_t COB_RPDO = 0x47;
inline constexpr std::uint16_t COB_SDO_REQUEST = 8;
inline constexpr std::uint16_t COB_TPDO_NO_REMOTE = 0x27;
inline constexpr std::uint16_t COB_TPDO = 0x67;
inline constexpr std::uint16_t COB_SDO_RESPONSE = 0x28;
inline constexpr std::uint16_t COB_EMERGENCY = 0x29;
inline constexpr std::uint16_t COB_GUARDING = 0x63;

// Timer kinds: the low 7 bits name the service.
inline constexpr std::uint8_t TIMER_PERIODIC = 0x80;
inline constexpr std::uint8_t TIMER_REARM_ONCE = 0x40;
inline constexpr std::uint8_t TIMER_KEEP_REMAINDER = 0x20;
inline constexpr std::uint8_t TIMER_HEARTBEAT = 2;
inline constexpr std::uint8_t TIMER_CONSUMER = 3;
inline constexpr std::uint8_t TIMER_LIFE_GUARDING = 5;
inline constexpr std::uint8_t TIMER_RPDO_EVENT = 6;
inline constexpr std::uint8_t TIMER_TPDO_EVENT = 7;

// PDO record flags.
inline constexpr std::uint8_t PDO_NOT_VALID = 0x01;
inline constexpr std::uint8_t PDO_MAPPING_EMPTY = 0x02;
inline constexpr std::uint8_t PDO_CREATED = 0x04;
inline constexpr std::uint8_t PDO_SYNCHRONOUS = 0x08;
inline constexpr std::uint8_t PDO_CYCLIC = 0x10;
inline constexpr std::uint8_t PDO_REMOTE_ONLY = 0x20;
inline constexpr std::uint8_t PDO_TRANSMIT_PENDING = 0x40;
inline constexpr std::uint8_t PDO_RECEIVED_WAITING = 0x80;

// Mapping slot kinds.
inline constexpr std::uint8_t SLOT_NUMERIC = 2;
inline constexpr std::uint8_t SLOT_DUMMY = 4;
inline constexpr std::uint8_t SLOT_OTHER = 6;

// A node of timer list A (sorted by due tick) .
struct TimerNode
{
    TimerNode* next = nullptr;
    // In units of 100 us.
    std::uint32_t period = 0;
    // Ticks until it is due.
    std::uint16_t due = 0;
    std::uint16_t remainder = 0;
    std::uint8_t kind = 0;
    bool listed = false;
    // The TPDO whose event timer it is (0-3).
    std::uint8_t owner = 0;
};

// A node of countdown list B.
struct Countdown
{
    Countdown* next = nullptr;
    std::uint16_t ticks = 0;
    bool listed = false;
};

struct PdoRecord
{
    TimerNode event_timer;
    Countdown inhibit;
    CanCob* cob = nullptr;
    std::uint16_t first_slot = 0;
    std::uint8_t mapped_count = 0;
    std::uint8_t reserved_count = 0;
    // 1-4; 0 while the record does not exist.
    std::uint16_t number = 0;
    std::uint16_t inhibit_time = 0;
    std::uint8_t transmission_type = 0;
    std::int8_t sync_start = 0;
    std::uint8_t sync_counter = 0;
    std::uint8_t data[8] = {};
    std::uint8_t flags = 0;
    // Bytes of the mapped values (bit lengths rounded up).
    std::uint16_t length = 0;
};

struct MappingSlot
{
    std::uint8_t* address = nullptr;
    std::uint8_t kind = 0;
    std::uint32_t value = 0;
};

struct RingSlot
{
    std::uint32_t full = 0;
    std::uint16_t cob_id = 0;
    std::uint8_t length = 0;
    std::uint8_t data[8] = {};
};

// Error-control flags.
inline constexpr std::uint8_t EC_GUARDING_CONFIGURED = 0x02;
inline constexpr std::uint8_t EC_LIFE_GUARDING = 0x08;
inline constexpr std::uint8_t EC_LIFE_RUNNING = 0x10;
inline constexpr std::uint8_t EC_HEARTBEAT = 0x20;
inline constexpr std::uint8_t EC_INITIALISED = 0x40;

// Heartbeat consumer flags.
inline constexpr std::uint8_t HB_RECEIVED = 0x01;
inline constexpr std::uint8_t HB_RUNNING = 0x20;
inline constexpr std::uint8_t HB_SET_UP = 0x40;
inline constexpr std::uint8_t HB_FIRST_SEEN = 0x80;

struct HeartbeatConsumer
{
    TimerNode timer;
    CanCob* cob = nullptr;
    std::uint32_t state = 0;
    std::uint8_t flags = 0;
    std::uint8_t node = 0;
};

// Everything the core clears at initialisation (the receive ring and the
// COB table have their own resets).
struct CoreState
{
    std::uint8_t node_id = 1;
    std::uint32_t nmt_state = NodeInit;
    std::uint8_t pending = 0;

    // The frame being dispatched.
    std::uint16_t frame_cob_id = 0;
    std::uint8_t frame_length = 0;
    std::uint8_t frame_data[8] = {};
    std::uint16_t frame_type = 0;

    // Timer lists and the ticks not yet processed.
    TimerNode* timers = nullptr;
    Countdown* countdowns = nullptr;
    std::uint8_t unprocessed_ticks = 0;

    PdoRecord rpdo[PDO_COUNT];
    PdoRecord tpdo[PDO_COUNT];
    MappingSlot slots[MAPPING_SLOTS];
    std::uint16_t slots_used = 0;

    bool sdo_exists = false;
    CanSdoServer sdo;

    CanCob* sync_cob = nullptr;
    CanCob* time_cob = nullptr;
    std::uint16_t time_cob_id = 0;
    // 0x01 allocated, 0x02 consumer active.
    std::uint8_t time_flags = 0;
    std::uint8_t time_stamp[6] = {};

    CanCob* emergency_cob = nullptr;
    Countdown emergency_inhibit;
    std::uint16_t emergency_inhibit_time = 0;
    // 0x01 object allocated, 0x02 emergency valid.
    std::uint8_t emergency_flags = 0;

    CanCob* nmt_cob = nullptr;
    CanCob* guarding_cob = nullptr;
    TimerNode error_control_timer;
    std::uint8_t life_time_factor = 0;
    std::uint8_t life_counter = 0;
    std::uint8_t toggle = 0;
    std::uint8_t error_control_flags = 0;

    HeartbeatConsumer consumer;
    // By node id: configured, lost, alive.
    std::uint8_t nodes_configured[16] = {};
    std::uint8_t nodes_lost[16] = {};
    std::uint8_t nodes_alive[16] = {};
};

extern CoreState g_core;
extern CanCoreHooks g_hooks;

// Hook calls with their defaults.
void Transmit(const CanCob& cob, const std::uint8_t* data);
std::uint8_t HookNodeId();
bool HookCanTransport();
// An emergency through the stack (its own producer without the hook).
void HookSendEmergency(std::uint16_t code, std::uint8_t data);
void HookEmergencyCode(std::uint16_t code);

// Little-endian helpers.
std::uint32_t LoadU32(const std::uint8_t* bytes);
void StoreU32(std::uint8_t* bytes, std::uint32_t value);
// A value of up to 4 bytes at `address`, zero-extended.
std::uint32_t ReadUnsigned(std::uint16_t index, std::uint8_t sub_index, std::uint8_t& result);

// Services (the PDO/SYNC/TIME/emergency/guarding/heartbeat source).
std::uint8_t ApplySyncCobId(std::uint32_t value);
std::uint8_t ApplyTimeCobId(std::uint32_t value);
std::uint8_t SetUpEmergency();
std::uint8_t ApplyEmergencyCobId(std::uint32_t value);
std::uint8_t ApplyEmergencyInhibit(std::uint16_t value);
std::uint8_t SetUpHeartbeatConsumer();
std::uint8_t ConfigureHeartbeatConsumer(std::uint32_t value);
std::uint8_t ApplyGuarding(std::uint16_t guard_time, std::uint8_t life_time_factor);
std::uint8_t ApplyHeartbeatProducer(std::uint16_t time);
std::uint8_t SetUpPdo(std::uint8_t direction, std::uint8_t number, bool at_start);
void SetUpExistingPdos();
std::uint8_t PdoCommunicationWrite(std::uint16_t index, std::uint8_t sub_index);
std::uint8_t PdoMappingWrite(std::uint16_t index, std::uint8_t sub_index);
void AnswerGuardingRequest();
void AnswerTpdoRequest();
void ReceiveHeartbeat();
void ReceiveTime();
void ReceiveRpdo();
void RunSyncWork();
void RunTickWork();

// The SDO server (its source).
void ClearSdoServer();
std::uint8_t SetUpSdoServer();

}  // namespace CanCoreInternal
