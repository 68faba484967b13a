// The protocol core's entries and values, receive ring and COB table,
// frame dispatch, NMT, initialisation, reset communication, default
// loading and the after-write step.
#include "CanCore.h"

#include <cstring>

#include "CObjectDictionary.h"
#include "CanCoreInternal.h"

namespace CanCoreInternal {

CoreState g_core;
CanCoreHooks g_hooks;

}  // namespace CanCoreInternal

namespace {

namespace cancore = CanCoreInternal;

constexpr std::uint8_t kCanCore_ReadOnly = CanOpen::FLAG_NUMERIC | CanOpen::FLAG_READABLE;
constexpr std::uint8_t kCanCore_ReadWrite = kCanCore_ReadOnly | CanOpen::FLAG_WRITABLE;

// ---- the receive ring and the COB table ----
cancore::RingSlot s_canCoreRing[cancore::RING_SLOTS];
std::uint8_t s_canCoreReadPosition = 0;
std::uint8_t s_canCoreWritePosition = 0;
std::uint8_t s_canCoreStatus[2] = {};
CanCob s_canCoreCobs[cancore::COB_COUNT];
std::uint8_t s_canCoreCobCount = 0;
std::uint8_t s_canCoreFilter[cancore::COB_COUNT] = {};
std::uint8_t s_canCoreFilterCount = 0;

// ---- the static entry table: values, defaults and limits ----
alignas(4) std::uint8_t s_canCoreValue1001[4];
alignas(4) std::uint8_t s_canCoreValue1003[44];
alignas(4) std::uint8_t s_canCoreValue1005[4];
alignas(4) std::uint8_t s_canCoreValue1006[4];
alignas(4) std::uint8_t s_canCoreValue100C[4];
alignas(4) std::uint8_t s_canCoreValue100D[4];
alignas(4) std::uint8_t s_canCoreValue1012[4];
alignas(4) std::uint8_t s_canCoreValue1014[4];
alignas(4) std::uint8_t s_canCoreValue1016[8];
alignas(4) std::uint8_t s_canCoreValue1017[4];
alignas(4) std::uint8_t s_canCoreValue1200[12];

std::uint8_t s_canCoreZero8 = 0;
std::uint16_t s_canCoreZero16 = 0;
std::uint32_t s_canCoreZero32 = 0;
std::uint32_t s_canCoreInit1005 = 0x80;
std::uint32_t s_canCoreInit1012 = 0x80000100;
std::uint32_t s_canCoreInit1014 = 0x80;
std::uint32_t s_canCoreInit1016Count = 1;
std::uint8_t s_canCoreInit1200Count = 2;
std::uint32_t s_canCoreInit1200Rx = 0x600;
std::uint32_t s_canCoreInit1200Tx = 0x580;

std::uint8_t s_canCoreLimitsU8[2] = {0, 0xFF};
std::uint8_t s_canCoreLimits1003Count[2] = {0, 0};
std::uint16_t s_canCoreLimitsU16[2] = {0, 0xFFFF};
std::uint32_t s_canCoreLimitsU32[2] = {0, 0xFFFFFFFF};
std::uint32_t s_canCoreLimitsCobId[2] = {1, 0xFFFFFFFF};
// Sub-index 0 of a multi-entry index compares as UNSIGNED8.
std::uint8_t s_canCoreLimits1016Count[2] = {1, 0x7F};
std::uint32_t s_canCoreLimits1016Time[2] = {0, 0x02FFFFFF};
std::uint8_t s_canCoreLimits1200Count[2] = {0, 0xFF};
std::uint32_t s_canCoreLimits1200Rx[2] = {0x600, 0xBFFFFFFF};
std::uint32_t s_canCoreLimits1200Tx[2] = {0x580, 0xBFFFFFFF};

CanCoreSubEntry s_canCoreSub1001[1] = {{&s_canCoreZero8, s_canCoreLimitsU8, CanOpen::TYPE_UNSIGNED8, kCanCore_ReadOnly, 1}};
CanCoreSubEntry s_canCoreSub1003[11] = {
    {&s_canCoreZero8, s_canCoreLimits1003Count, CanOpen::TYPE_UNSIGNED8, kCanCore_ReadWrite, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1}};
CanCoreSubEntry s_canCoreSub1005[1] = {
    {&s_canCoreInit1005, s_canCoreLimitsCobId, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub1006[1] = {
    {&s_canCoreZero32, s_canCoreLimitsU32, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub100C[1] = {
    {&s_canCoreZero16, s_canCoreLimitsU16, CanOpen::TYPE_UNSIGNED16, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub100D[1] = {
    {&s_canCoreZero8, s_canCoreLimitsU8, CanOpen::TYPE_UNSIGNED8, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub1012[1] = {
    {&s_canCoreInit1012, s_canCoreLimitsCobId, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub1014[1] = {
    {&s_canCoreInit1014, s_canCoreLimitsCobId, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub1016[2] = {
    {&s_canCoreInit1016Count, s_canCoreLimits1016Count, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreZero32, s_canCoreLimits1016Time, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub1017[1] = {
    {&s_canCoreZero16, s_canCoreLimitsU16, CanOpen::TYPE_UNSIGNED16, kCanCore_ReadWrite, 1}};
CanCoreSubEntry s_canCoreSub1200[3] = {
    {&s_canCoreInit1200Count, s_canCoreLimits1200Count, CanOpen::TYPE_UNSIGNED8, kCanCore_ReadOnly, 1},
    {&s_canCoreInit1200Rx, s_canCoreLimits1200Rx, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1},
    {&s_canCoreInit1200Tx, s_canCoreLimits1200Tx, CanOpen::TYPE_UNSIGNED32, kCanCore_ReadOnly, 1}};

// Sorted by index.
CanCoreEntry s_canCoreStaticEntries[] = {
    {s_canCoreValue1001, s_canCoreSub1001, 0x1001, 1},  {s_canCoreValue1003, s_canCoreSub1003, 0x1003, 11},
    {s_canCoreValue1005, s_canCoreSub1005, 0x1005, 1},  {s_canCoreValue1006, s_canCoreSub1006, 0x1006, 1},
    {s_canCoreValue100C, s_canCoreSub100C, 0x100C, 1},  {s_canCoreValue100D, s_canCoreSub100D, 0x100D, 1},
    {s_canCoreValue1012, s_canCoreSub1012, 0x1012, 1},  {s_canCoreValue1014, s_canCoreSub1014, 0x1014, 1},
    {s_canCoreValue1016, s_canCoreSub1016, 0x1016, 2},  {s_canCoreValue1017, s_canCoreSub1017, 0x1017, 1},
    {s_canCoreValue1200, s_canCoreSub1200, 0x1200, 3}};
constexpr std::size_t kCanCore_StaticCount = sizeof(s_canCoreStaticEntries) / sizeof(s_canCoreStaticEntries[0]);

CanCoreEntry* CanCore_FindStaticEntry(std::uint16_t index)
{
    std::size_t low = 0;
    std::size_t high = kCanCore_StaticCount;
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        if (s_canCoreStaticEntries[middle].index < index) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < kCanCore_StaticCount && s_canCoreStaticEntries[low].index == index ? &s_canCoreStaticEntries[low]
                                                                                    : nullptr;
}

const CanCoreSubEntry& CanCore_Descriptor(const CanCoreEntry& entry, std::uint8_t sub_index)
{
    if (sub_index > 0 && (entry.sub_entries[0].access_flags & CanOpen::FLAG_ARRAY) != 0) {
        return entry.sub_entries[1];
    }
    return entry.sub_entries[sub_index];
}

// The size of a value by its type code; a string's by its string record.
std::uint32_t CanCore_TypeSize(const CanCoreSubEntry& descriptor)
{
    switch (descriptor.type_code) {
    case CanOpen::TYPE_BOOLEAN:
    case CanOpen::TYPE_UNSIGNED8:
    case CanOpen::TYPE_INTEGER8: return 1;
    case CanOpen::TYPE_UNSIGNED16:
    case CanOpen::TYPE_INTEGER16: return 2;
    case CanOpen::TYPE_UNSIGNED32:
    case CanOpen::TYPE_INTEGER32: return 4;
    case CanOpen::TYPE_STRING:
        return descriptor.default_value != nullptr ? static_cast<const CanCoreString*>(descriptor.default_value)->length
                                                   : 0;
    default: return 0;
    }
}

bool CanCore_IsDataTypeIndex(std::uint16_t index) { return index >= 0x0002 && index <= 0x0007; }

// The limits check of one numeric type: the value, then minimum and maximum
// side by side in the limits record.
template <typename T>
std::uint8_t CanCore_CheckTypedLimits(const std::uint8_t* raw, const std::uint8_t* limits)
{
    T value{};
    T minimum{};
    T maximum{};
    std::memcpy(&value, raw, sizeof(T));
    std::memcpy(&minimum, limits, sizeof(T));
    std::memcpy(&maximum, limits + sizeof(T), sizeof(T));
    if (value < minimum) {
        return CanCoreResult::TooLow;
    }
    if (value > maximum) {
        return CanCoreResult::TooHigh;
    }
    return CanCoreResult::Success;
}

// The limits check of a numeric value in its own type and signedness.
std::uint8_t CanCore_CheckLimits(const CanCoreSubEntry& descriptor, std::uint8_t type, const std::uint8_t* source,
                                 std::uint32_t length)
{
    if (descriptor.limits == nullptr) {
        return CanCoreResult::Success;
    }
    std::uint8_t raw[4] = {};
    std::memcpy(raw, source, length < 4 ? length : 4);
    const auto* limits = static_cast<const std::uint8_t*>(descriptor.limits);
    switch (type) {
    case CanOpen::TYPE_BOOLEAN:
    case CanOpen::TYPE_UNSIGNED8: return CanCore_CheckTypedLimits<std::uint8_t>(raw, limits);
    case CanOpen::TYPE_UNSIGNED16: return CanCore_CheckTypedLimits<std::uint16_t>(raw, limits);
    case CanOpen::TYPE_UNSIGNED32: return CanCore_CheckTypedLimits<std::uint32_t>(raw, limits);
    case CanOpen::TYPE_INTEGER8: return CanCore_CheckTypedLimits<std::int8_t>(raw, limits);
    case CanOpen::TYPE_INTEGER16: return CanCore_CheckTypedLimits<std::int16_t>(raw, limits);
    case CanOpen::TYPE_INTEGER32: return CanCore_CheckTypedLimits<std::int32_t>(raw, limits);
    default: return CanCoreResult::Success;
    }
}

// Where an indirect value's stored address points.
std::uint8_t* CanCore_IndirectTarget(std::uint8_t* slot)
{
    std::uint8_t* target = nullptr;
    std::memcpy(&target, slot, sizeof(target));
    return target;
}

void CanCore_RebuildFilter()
{
    s_canCoreFilterCount = 0;
    for (std::uint8_t position = 0; position < s_canCoreCobCount; ++position) {
        const std::uint16_t type = s_canCoreCobs[position].type;
        if ((type & cancore::COB_DISABLED) != 0 ||
            ((type & cancore::COB_TRANSMIT) != 0 && (type & cancore::COB_REMOTE) == 0)) {
            continue;
        }
        s_canCoreFilter[s_canCoreFilterCount++] = position;
    }
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::uint8_t i = 1; i < s_canCoreFilterCount; ++i) {
            if (s_canCoreCobs[s_canCoreFilter[i - 1]].cob_id > s_canCoreCobs[s_canCoreFilter[i]].cob_id) {
                const std::uint8_t held = s_canCoreFilter[i - 1];
                s_canCoreFilter[i - 1] = s_canCoreFilter[i];
                s_canCoreFilter[i] = held;
                swapped = true;
            }
        }
    }
}

CanCob* CanCore_FilterFind(std::uint16_t cob_id)
{
    std::uint8_t low = 0;
    std::uint8_t high = s_canCoreFilterCount;
    while (low < high) {
        const auto middle = static_cast<std::uint8_t>((low + high) / 2);
        if (s_canCoreCobs[s_canCoreFilter[middle]].cob_id < cob_id) {
            low = static_cast<std::uint8_t>(middle + 1);
        } else {
            high = middle;
        }
    }
    if (low < s_canCoreFilterCount && s_canCoreCobs[s_canCoreFilter[low]].cob_id == cob_id) {
        return &s_canCoreCobs[s_canCoreFilter[low]];
    }
    return nullptr;
}

void CanCore_RunPendingWork()
{
    std::uint8_t& pending = cancore::g_core.pending;
    if ((pending & cancore::PENDING_OVERFLOW) != 0) {
        pending = static_cast<std::uint8_t>(pending & ~cancore::PENDING_OVERFLOW);
        s_canCoreStatus[0] = static_cast<std::uint8_t>(s_canCoreStatus[0] & ~cancore::STATUS_OVERFLOW);
    }
    if ((pending & cancore::PENDING_SYNC) != 0) {
        pending = static_cast<std::uint8_t>(pending & ~cancore::PENDING_SYNC);
        cancore::RunSyncWork();
    }
    if ((pending & cancore::PENDING_TICK) != 0) {
        pending = static_cast<std::uint8_t>(pending & ~cancore::PENDING_TICK);
        cancore::RunTickWork();
    }
}

void CanCore_DispatchNmt()
{
    const std::uint8_t node = cancore::g_core.frame_data[1];
    if (node != 0 && node != cancore::g_core.node_id) {
        return;
    }
    std::uint32_t state = NodeStopped;
    switch (cancore::g_core.frame_data[0]) {
    case 0x01: state = NodeOperational; break;
    case 0x80: state = NodePreOperational; break;
    case 0x81: state = NodeResetApplication; break;
    case 0x82: state = NodeResetCommunication; break;
    default: break;
    }
    if (cancore::g_hooks.post_nmt_state) {
        cancore::g_hooks.post_nmt_state(state);
    }
}

void CanCore_DispatchSdo()
{
    if (cancore::HookCanTransport() && cancore::g_hooks.log_sdo_request) {
        cancore::g_hooks.log_sdo_request(cancore::g_core.frame_data, cancore::g_core.frame_length & 0x0F);
    }
    const std::uint32_t state = cancore::g_core.nmt_state;
    if (state != NodeOperational && state != NodePreOperational) {
        return;
    }
    CanSdoServer* server = FindSdoServer(1);
    if (server == nullptr || server->state == 0 || server->client_to_server == nullptr ||
        server->client_to_server->cob_id != cancore::g_core.frame_cob_id) {
        return;
    }
    SdoHandleRequest();
}

void CanCoreDispatch()
{
    if ((cancore::g_core.frame_length & 0x10) != 0) {
        if (cancore::g_core.guarding_cob != nullptr && cancore::g_core.frame_cob_id == cancore::g_core.guarding_cob->cob_id) {
            cancore::AnswerGuardingRequest();
        } else if (cancore::g_core.frame_type == cancore::COB_TPDO) {
            cancore::AnswerTpdoRequest();
        }
        return;
    }
    switch (cancore::g_core.frame_type) {
    case cancore::COB_NMT: CanCore_DispatchNmt(); break;
    case cancore::COB_HEARTBEAT_CONSUMED: cancore::ReceiveHeartbeat(); break;
    case cancore::COB_TIME: cancore::ReceiveTime(); break;
    case cancore::COB_RPDO_NO_REMOTE:
    case cancore::COB_RPDO: cancore::ReceiveRpdo(); break;
    case cancore::COB_SDO_REQUEST: CanCore_DispatchSdo(); break;
    default: break;
    }
}

// Writes a default of up to 4 bytes into a value of `size` bytes.
void CanCore_StoreDefault(std::uint8_t* address, std::uint32_t size, std::uint32_t value)
{
    std::uint8_t bytes[4] = {};
    cancore::StoreU32(bytes, value);
    std::memcpy(address, bytes, size < 4 ? size : 4);
}

void CanCore_SendBootUp()
{
    if (cancore::g_core.node_id == 255) {
        cancore::g_core.nmt_state = NodeInit;
        return;
    }
    if (cancore::g_hooks.boot_up && cancore::g_core.guarding_cob != nullptr) {
        cancore::g_hooks.boot_up(*cancore::g_core.guarding_cob, 0);
    }
}

std::uint8_t CanCore_ApplyGuardingFromEntries()
{
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t guard_time = cancore::ReadUnsigned(0x100C, 0, result);
    if (result != CanCoreResult::Success) {
        return result;
    }
    const std::uint32_t life_time_factor = cancore::ReadUnsigned(0x100D, 0, result);
    if (result != CanCoreResult::Success) {
        return result;
    }
    return cancore::ApplyGuarding(static_cast<std::uint16_t>(guard_time), static_cast<std::uint8_t>(life_time_factor));
}

std::uint8_t CanCore_ApplyHeartbeatFromEntry()
{
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t time = cancore::ReadUnsigned(0x1017, 0, result);
    if (result != CanCoreResult::Success) {
        return result;
    }
    return cancore::ApplyHeartbeatProducer(static_cast<std::uint16_t>(time));
}

void CanCore_ClearRing()
{
    for (cancore::RingSlot& slot : s_canCoreRing) {
        slot = cancore::RingSlot{};
    }
    s_canCoreReadPosition = 0;
    s_canCoreWritePosition = 0;
}

}  // namespace

// ---- hooks ----

namespace CanCoreInternal {

void Transmit(const CanCob& cob, const std::uint8_t* data)
{
    if (g_hooks.transmit) {
        g_hooks.transmit(cob, data);
    }
}

std::uint8_t HookNodeId() { return g_hooks.node_id ? g_hooks.node_id() : 1; }

bool HookCanTransport() { return g_hooks.can_transport ? g_hooks.can_transport() : false; }

void HookSendEmergency(std::uint16_t code, std::uint8_t data)
{
    if (g_hooks.send_emergency) {
        g_hooks.send_emergency(code, data);
        return;
    }
    const std::uint8_t bytes[5] = {data};
    CanCoreEmergency(code, bytes);
}

void HookEmergencyCode(std::uint16_t code)
{
    if (g_hooks.emergency_code) {
        g_hooks.emergency_code(code);
    }
}

std::uint32_t LoadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void StoreU32(std::uint8_t* bytes, std::uint32_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
    bytes[2] = static_cast<std::uint8_t>(value >> 16);
    bytes[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t ReadUnsigned(std::uint16_t index, std::uint8_t sub_index, std::uint8_t& result)
{
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    result = CanCoreLocateValue(index, sub_index, address, size);
    if (result != CanCoreResult::Success || address == nullptr) {
        return 0;
    }
    std::uint8_t bytes[4] = {};
    std::memcpy(bytes, address, size < 4 ? size : 4);
    return LoadU32(bytes);
}

}  // namespace CanCoreInternal

void CanCoreSetHooks(CanCoreHooks hooks) { cancore::g_hooks = std::move(hooks); }

void CanCoreResetHooks() { cancore::g_hooks = CanCoreHooks{}; }

// ---- entries and values ----

std::span<const CanCoreEntry> CanCoreGetStaticEntries()
{
    return {s_canCoreStaticEntries, kCanCore_StaticCount};
}

CanCoreEntry* CanCoreFindEntry(std::uint16_t index)
{
    if (CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance()) {
        if (CanOpen::CObject* object = dictionary->Find(index, 0)) {
            if (object->m_entry.sub_entries != nullptr && object->m_entry.values != nullptr) {
                return &object->m_entry;
            }
        }
    }
    return CanCore_FindStaticEntry(index);
}

std::uint32_t CanCoreValueSize(const CanCoreEntry& entry, std::uint8_t sub_index)
{
    if (sub_index == 0 && entry.count > 1) {
        return 1;
    }
    return CanCore_TypeSize(CanCore_Descriptor(entry, sub_index));
}

std::uint8_t* CanCoreValueAddress(const CanCoreEntry& entry, std::uint8_t sub_index)
{
    // Each value follows the one before it; a value larger than the one
    // before starts on the next multiple of its size (at most 4). An
    // indirect value holds an address.
    std::uint32_t offset = 0;
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i <= sub_index; ++i) {
        const auto sub = static_cast<std::uint8_t>(i);
        std::uint32_t size = CanCoreValueSize(entry, sub);
        if ((CanCore_Descriptor(entry, sub).access_flags & CanOpen::FLAG_BY_POINTER) != 0) {
            size = sizeof(std::uint8_t*);
        }
        if (size > previous) {
            const std::uint32_t alignment = size >= 4 ? 4 : (size >= 2 ? 2 : 1);
            offset = (offset + alignment - 1) / alignment * alignment;
        }
        if (i == sub_index) {
            break;
        }
        offset += size;
        previous = size;
    }
    return entry.values + offset;
}

std::uint8_t CanCoreLocateValue(std::uint16_t index, std::uint8_t sub_index, std::uint8_t*& address,
                                std::uint32_t& size)
{
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    if (entry == nullptr) {
        return CanCoreResult::NoObject;
    }
    if (sub_index >= entry->count) {
        return CanCoreResult::NoSubIndex;
    }
    size = CanCoreValueSize(*entry, sub_index);
    address = CanCoreValueAddress(*entry, sub_index);
    return CanCoreResult::Success;
}

std::uint8_t CanCoreAccessFlags(std::uint16_t index, std::uint8_t sub_index)
{
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    if (entry == nullptr || sub_index >= entry->count) {
        return 0;
    }
    return CanCore_Descriptor(*entry, sub_index).access_flags;
}

std::uint8_t CanCoreReadValue(std::uint16_t index, std::uint8_t sub_index, void* destination, std::uint32_t& size)
{
    std::uint8_t* address = nullptr;
    const std::uint8_t result = CanCoreLocateValue(index, sub_index, address, size);
    if (result != CanCoreResult::Success) {
        return result;
    }
    const std::uint8_t flags = CanCoreAccessFlags(index, sub_index);
    if ((flags & CanOpen::FLAG_BY_POINTER) != 0) {
        return CanCoreResult::Success;
    }
    if ((flags & CanOpen::FLAG_NUMERIC) != 0) {
        std::memcpy(destination, address, size);
    } else {
        std::memcpy(destination, &address, sizeof(address));
    }
    return CanCoreResult::Success;
}

std::uint8_t CanCoreWriteValue(std::uint16_t index, std::uint8_t sub_index, const void* source, std::uint32_t length,
                               bool unchecked)
{
    if (CanCore_IsDataTypeIndex(index)) {
        return CanCoreResult::UnsupportedAccess;
    }
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    if (entry == nullptr) {
        return CanCoreResult::NoObject;
    }
    if (sub_index >= entry->count) {
        return CanCoreResult::NoSubIndex;
    }
    const CanCoreSubEntry& descriptor = CanCore_Descriptor(*entry, sub_index);
    const std::uint32_t size = CanCoreValueSize(*entry, sub_index);
    if (length > size) {
        // Never past the end of the value.
        return CanCoreResult::LengthMismatch;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    if (!unchecked) {
        if ((descriptor.access_flags & CanOpen::FLAG_WRITABLE) == 0) {
            return CanCoreResult::ReadOnly;
        }
        if ((descriptor.access_flags & CanOpen::FLAG_NUMERIC) != 0) {
            const std::uint8_t type =
                sub_index == 0 && entry->count > 1 ? CanOpen::TYPE_UNSIGNED8 : descriptor.type_code;
            const std::uint8_t result = CanCore_CheckLimits(descriptor, type, bytes, length);
            if (result != CanCoreResult::Success) {
                return result;
            }
        }
    }
    std::uint8_t* address = CanCoreValueAddress(*entry, sub_index);
    if ((descriptor.access_flags & CanOpen::FLAG_BY_POINTER) != 0) {
        address = CanCore_IndirectTarget(address);
        if (address == nullptr) {
            return CanCoreResult::NotFound;
        }
    }
    if (length > 0) {
        std::memmove(address, bytes, length);
    }
    return CanCoreResult::Success;
}

// ---- receive ring and COB table ----

void PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length)
{
    cancore::RingSlot& slot = s_canCoreRing[s_canCoreWritePosition];
    if (slot.full != 0) {
        s_canCoreStatus[0] |= cancore::STATUS_OVERFLOW;
        s_canCoreStatus[1] |= cancore::STATUS_OVERFLOW;
        cancore::g_core.pending |= cancore::PENDING_OVERFLOW;
        return;
    }
    s_canCoreStatus[1] = static_cast<std::uint8_t>(s_canCoreStatus[1] & ~cancore::STATUS_OVERFLOW);
    slot.cob_id = static_cast<std::uint16_t>(cob_id & 0x7FF);
    slot.length = length;
    std::uint8_t count = length & 0x0F;
    if (count > sizeof(slot.data)) {
        count = sizeof(slot.data);
    }
    if (count > 0 && data != nullptr) {
        std::memcpy(slot.data, data, count);
    }
    slot.full = 1;
    s_canCoreWritePosition = static_cast<std::uint8_t>((s_canCoreWritePosition + 1) % cancore::RING_SLOTS);
}

void PostNmtCommand(std::uint8_t specifier)
{
    const std::uint8_t data[2] = {specifier, 0};
    PostCanFrame(0, data, sizeof(data));
}

CanCob* AllocateCob(std::uint16_t type, std::uint8_t length)
{
    if (s_canCoreCobCount >= cancore::COB_COUNT) {
        return nullptr;
    }
    CanCob& cob = s_canCoreCobs[s_canCoreCobCount++];
    cob.cob_id = 0xFFFF;
    cob.length = length;
    cob.spare = 0;
    cob.type = static_cast<std::uint16_t>(type | cancore::COB_DISABLED);
    return &cob;
}

std::uint8_t SetCob(CanCob* cob, std::uint16_t cob_id, std::uint16_t type)
{
    if (cob == nullptr) {
        return CanCoreResult::NoCommunicationObject;
    }
    cob->cob_id = cob_id;
    cob->type = type;
    CanCore_RebuildFilter();
    return CanCoreResult::Success;
}

void ClearCobTable()
{
    for (CanCob& cob : s_canCoreCobs) {
        cob = CanCob{};
    }
    s_canCoreCobCount = 0;
    s_canCoreFilterCount = 0;
}

bool FindCoreObjectNumber(std::uint16_t index, std::uint32_t& number)
{
    return cancore::g_hooks.static_entry_position && cancore::g_hooks.static_entry_position(index, number);
}

std::uint8_t CanCoreGetPendingFlags() { return cancore::g_core.pending; }

std::uint8_t CanCoreGetCanStatus(std::uint8_t which) { return which < 2 ? s_canCoreStatus[which] : 0; }

std::uint8_t CanCoreGetCobCount() { return s_canCoreCobCount; }

bool CanCoreLastPostedFrame(std::uint16_t& cob_id, std::uint8_t& length, std::uint8_t* data)
{
    const cancore::RingSlot& slot =
        s_canCoreRing[(s_canCoreWritePosition + cancore::RING_SLOTS - 1) % cancore::RING_SLOTS];
    if (slot.full == 0) {
        return false;
    }
    cob_id = slot.cob_id;
    length = slot.length;
    std::memcpy(data, slot.data, sizeof(slot.data));
    return true;
}

const CanCob* CanCoreGetCob(std::uint8_t position)
{
    return position < s_canCoreCobCount ? &s_canCoreCobs[position] : nullptr;
}

std::uint32_t CanCoreGetNmtState() { return cancore::g_core.nmt_state; }

// ---- receive processing ----

void CanCoreProcess()
{
    if (cancore::g_core.pending != 0) {
        CanCore_RunPendingWork();
    }
    for (int taken = 0; taken < cancore::RING_SLOTS; ++taken) {
        cancore::RingSlot& slot = s_canCoreRing[s_canCoreReadPosition];
        if (slot.full == 0) {
            break;
        }
        cancore::g_core.frame_cob_id = slot.cob_id;
        cancore::g_core.frame_length = slot.length;
        bool accepted = false;
        if (const CanCob* cob = CanCore_FilterFind(slot.cob_id)) {
            const bool remote = (slot.length & 0x10) != 0;
            if ((cob->type & cancore::COB_TRANSMIT) != 0) {
                accepted = remote && (cob->type & cancore::COB_REMOTE) != 0;
            } else {
                accepted = !remote;
            }
            if (accepted) {
                std::uint8_t count = slot.length & 0x0F;
                if (count > sizeof(slot.data)) {
                    count = sizeof(slot.data);
                }
                std::memset(cancore::g_core.frame_data, 0, sizeof(cancore::g_core.frame_data));
                std::memcpy(cancore::g_core.frame_data, slot.data, count);
                cancore::g_core.frame_type = cob->type;
            }
        }
        slot.full = 0;
        s_canCoreReadPosition = static_cast<std::uint8_t>((s_canCoreReadPosition + 1) % cancore::RING_SLOTS);
        if (!accepted) {
            continue;
        }
        if (cancore::g_core.frame_type == cancore::COB_SYNC) {
            cancore::g_core.pending |= cancore::PENDING_SYNC;
            CanCore_RunPendingWork();
            continue;
        }
        CanCoreDispatch();
        if (cancore::g_core.pending != 0) {
            CanCore_RunPendingWork();
        }
    }
}

// ---- NMT ----

void CanCoreSetNmtState(std::uint32_t state)
{
    std::uint32_t& current = cancore::g_core.nmt_state;
    if (state == NodeResetApplication) {
        current = NodeResetApplication;
        CanCoreLoadDefaults(3);
        current = NodeResetCommunication;
        CanCoreResetCommunication();
        return;
    }
    if (state == NodeResetCommunication) {
        CanCoreResetCommunication();
        if (cancore::g_hooks.node_state_change) {
            cancore::g_hooks.node_state_change(current);
        }
        return;
    }
    if (state == current) {
        return;
    }
    const bool accepted = cancore::g_hooks.node_state_change ? cancore::g_hooks.node_state_change(state) : true;
    if (!accepted && state == NodeOperational) {
        return;
    }
    current = state;
}

// ---- initialisation ----

std::uint8_t CanCoreInit()
{
    // Clear all core state.
    cancore::g_core = cancore::CoreState{};
    cancore::ClearSdoServer();
    ClearCobTable();
    CanCore_ClearRing();

    cancore::g_core.node_id = cancore::HookNodeId();
    if (cancore::g_core.node_id == 0) {
        return CanCoreResult::NodeIdZero;
    }
    std::uint8_t result = CanCoreLoadDefaults(1);
    if (result != CanCoreResult::Success) {
        return result;
    }

    // SYNC: this node only consumes it.
    {
        const CanCoreEntry* entry = CanCoreFindEntry(0x1005);
        if (entry == nullptr || entry->count < 1) {
            return CanCoreResult::CoreObjectMissing;
        }
        std::uint32_t value = cancore::ReadUnsigned(0x1005, 0, result);
        value &= ~0x40000000U;
        std::uint8_t bytes[4];
        cancore::StoreU32(bytes, value);
        CanCoreWriteValue(0x1005, 0, bytes, 4, true);
        cancore::g_core.sync_cob = AllocateCob(cancore::COB_SYNC, 0);
        if (cancore::g_core.sync_cob == nullptr) {
            return CanCoreResult::NoFreeObject;
        }
        result = cancore::ApplySyncCobId(value);
        if (result != CanCoreResult::Success) {
            return result;
        }
    }
    // TIME: consumed only.
    {
        if (CanCoreFindEntry(0x1012) == nullptr) {
            return CanCoreResult::CoreObjectMissing;
        }
        std::uint32_t value = cancore::ReadUnsigned(0x1012, 0, result);
        value = (value & 0x3FFFFFFFU) | 0x80000000U;
        std::uint8_t bytes[4];
        cancore::StoreU32(bytes, value);
        CanCoreWriteValue(0x1012, 0, bytes, 4, true);
        cancore::g_core.time_cob = AllocateCob(cancore::COB_TIME, 6);
        if (cancore::g_core.time_cob == nullptr) {
            return CanCoreResult::NoFreeObject;
        }
        cancore::g_core.time_flags = 0x01;
        result = cancore::ApplyTimeCobId(value);
        if (result != CanCoreResult::Success) {
            return result;
        }
    }
    result = cancore::SetUpSdoServer();
    if (result != CanCoreResult::Success) {
        return result;
    }
    for (std::uint8_t direction : {std::uint8_t{1}, std::uint8_t{0}}) {
        for (std::uint8_t number = 1; number <= cancore::PDO_COUNT; ++number) {
            result = cancore::SetUpPdo(direction, number, true);
            if (result != CanCoreResult::Success) {
                return result;
            }
        }
    }
    result = cancore::SetUpEmergency();
    if (result != CanCoreResult::Success) {
        return result;
    }
    result = cancore::SetUpHeartbeatConsumer();
    if (result != CanCoreResult::Success) {
        return result;
    }
    // NMT and the node-guarding object.
    cancore::g_core.nmt_cob = AllocateCob(cancore::COB_NMT, 2);
    if (cancore::g_core.nmt_cob == nullptr) {
        return CanCoreResult::NoFreeObject;
    }
    SetCob(cancore::g_core.nmt_cob, 0, cancore::COB_NMT);
    cancore::g_core.guarding_cob = AllocateCob(cancore::COB_GUARDING, 1);
    if (cancore::g_core.guarding_cob == nullptr) {
        return CanCoreResult::NoFreeObject;
    }
    SetCob(cancore::g_core.guarding_cob, static_cast<std::uint16_t>(0x700 + cancore::g_core.node_id), cancore::COB_GUARDING);
    cancore::g_core.error_control_flags |= cancore::EC_GUARDING_CONFIGURED | cancore::EC_INITIALISED;
    cancore::g_core.toggle = 0;
    cancore::g_core.life_counter = 0;

    result = CanCore_ApplyGuardingFromEntries();
    if (result != CanCoreResult::Success) {
        return result;
    }
    result = CanCore_ApplyHeartbeatFromEntry();
    if (result != CanCoreResult::Success) {
        return result;
    }
    cancore::g_core.nmt_state = NodePreOperational;
    CanCore_SendBootUp();
    return CanCoreResult::Success;
}

void CanCoreClear()
{
    cancore::g_core = cancore::CoreState{};
    cancore::g_core.nmt_state = NodeUnknown;
    cancore::ClearSdoServer();
    ClearCobTable();
    CanCore_ClearRing();
    s_canCoreStatus[0] = 0;
    s_canCoreStatus[1] = 0;
    // The own table's values start at their initial values (before the
    // node id is applied at initialisation).
    for (CanCoreEntry& entry : s_canCoreStaticEntries) {
        for (std::uint8_t sub = 0; sub < entry.count; ++sub) {
            const CanCoreSubEntry& descriptor = CanCore_Descriptor(entry, sub);
            const std::uint32_t size = CanCoreValueSize(entry, sub);
            const std::uint32_t type_size = CanCore_TypeSize(descriptor);
            std::uint8_t initial[4] = {};
            std::memcpy(initial, descriptor.default_value, type_size < 4 ? type_size : 4);
            std::memcpy(CanCoreValueAddress(entry, sub), initial, size < 4 ? size : 4);
        }
    }
}

void CanCoreResetCommunication()
{
    CanCore_ClearRing();
    cancore::g_core.node_id = cancore::HookNodeId();
    CanCoreLoadDefaults(2);
    for (std::uint16_t index : {std::uint16_t{0x1005}, std::uint16_t{0x1012}, std::uint16_t{0x1017},
                                std::uint16_t{0x1014}}) {
        CanCoreAfterWrite(index, 0);
    }
    cancore::SetUpExistingPdos();
    SdoResetServers();
    cancore::g_core.nmt_state = NodePreOperational;
    CanCoreAfterWrite(0x100D, 0);
    CanCoreAfterWrite(0x100C, 0);
    if (cancore::g_core.guarding_cob != nullptr) {
        SetCob(cancore::g_core.guarding_cob, static_cast<std::uint16_t>(0x700 + cancore::g_core.node_id), cancore::COB_GUARDING);
    }
    CanCore_SendBootUp();
    cancore::g_core.error_control_flags = static_cast<std::uint8_t>(cancore::g_core.error_control_flags & ~cancore::EC_LIFE_RUNNING);
    cancore::g_core.life_counter = 0;
    cancore::g_core.toggle = 0;
}

std::uint8_t CanCoreLoadDefaults(std::uint8_t range)
{
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    switch (range) {
    case 1: first = 0x1000, last = 0xFFFF; break;
    case 2: first = 0x1000, last = 0x1FFF; break;
    case 3: first = 0x2000, last = 0xFFFF; break;
    default: return CanCoreResult::UnknownDefaultRange;
    }
    const std::uint32_t node = cancore::g_core.node_id;
    for (CanCoreEntry& entry : s_canCoreStaticEntries) {
        if (entry.index < first || entry.index > last ||
            (entry.sub_entries[0].access_flags & CanOpen::FLAG_NUMERIC) == 0) {
            continue;
        }
        for (std::uint8_t sub = 0; sub < entry.count; ++sub) {
            const CanCoreSubEntry& descriptor = CanCore_Descriptor(entry, sub);
            if ((descriptor.access_flags & CanOpen::FLAG_NUMERIC) == 0 ||
                (descriptor.access_flags & CanOpen::FLAG_CONSTANT) != 0) {
                continue;
            }
            std::uint8_t initial_bytes[4] = {};
            const std::uint32_t type_size = CanCore_TypeSize(descriptor);
            std::memcpy(initial_bytes, descriptor.default_value, type_size < 4 ? type_size : 4);
            const std::uint32_t initial = cancore::LoadU32(initial_bytes);
            std::uint32_t value = initial;
            switch (entry.index) {
            case 0x1005: value = 0x80 | (initial & 0x40000000U); break;
            case 0x1012: value = 0x80000100; break;
            case 0x1014: value = 0x80 + node; break;
            case 0x1200:
                if (sub == 1) {
                    value = 0x600 + node;
                } else if (sub == 2) {
                    value = 0x580 + node;
                }
                break;
            default: break;
            }
            CanCore_StoreDefault(CanCoreValueAddress(entry, sub), CanCoreValueSize(entry, sub), value);
        }
    }
    return CanCoreResult::Success;
}

// ---- after-write step ----

std::uint8_t CanCoreAfterWrite(std::uint16_t index, std::uint8_t sub_index)
{
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    std::uint8_t result = CanCoreLocateValue(index, sub_index, address, size);
    if (result != CanCoreResult::Success) {
        return result;
    }
    const std::uint32_t value = cancore::ReadUnsigned(index, sub_index, result);
    if (index == 0x1003) {
        if (sub_index != 0) {
            return CanCoreResult::Success;
        }
        if (value != 0) {
            return CanCoreResult::InvalidValue;
        }
        if (cancore::ReadUnsigned(0x1003, 1, result) != 0) {
            // The history is deleted whole, the error register's generic bit
            // cleared and the all-clear emergency sent.
            const CanCoreEntry* history = CanCoreFindEntry(0x1003);
            const std::uint32_t zero = 0;
            for (std::uint8_t sub = 1; sub < history->count; ++sub) {
                CanCoreWriteValue(0x1003, sub, &zero, CanCoreValueSize(*history, sub), true);
            }
            std::uint8_t error_register = static_cast<std::uint8_t>(cancore::ReadUnsigned(0x1001, 0, result));
            if (result == CanCoreResult::Success) {
                error_register = static_cast<std::uint8_t>(error_register & ~0x01U);
                CanCoreWriteValue(0x1001, 0, &error_register, 1, true);
            }
            const std::uint8_t data[5] = {};
            CanCoreEmergency(0, data);
        }
        return CanCoreResult::Success;
    }
    switch (index) {
    case 0x1005: return cancore::ApplySyncCobId(value);
    case 0x100C:
    case 0x100D: return CanCore_ApplyGuardingFromEntries();
    case 0x1012: return cancore::ApplyTimeCobId(value);
    case 0x1014: return cancore::ApplyEmergencyCobId(value);
    case 0x1015: return cancore::ApplyEmergencyInhibit(static_cast<std::uint16_t>(value));
    case 0x1016: return sub_index == 1 ? cancore::ConfigureHeartbeatConsumer(value) : CanCoreResult::Success;
    case 0x1017: return cancore::ApplyHeartbeatProducer(static_cast<std::uint16_t>(value));
    default: break;
    }
    if (index >= 0x1200 && index <= 0x127F) {
        const auto channel = static_cast<std::uint8_t>((index & 0x7F) + 1);
        switch (sub_index) {
        case 1: return SdoConfigureCob(channel, value, 1, cancore::COB_SDO_REQUEST);
        case 2: return SdoConfigureCob(channel, value, 1, cancore::COB_SDO_RESPONSE);
        case 3: return CanCoreResult::Success;
        default: return CanCoreResult::NotFound;
        }
    }
    if ((index >= 0x1400 && index <= 0x15FF) || (index >= 0x1800 && index <= 0x19FF)) {
        return cancore::PdoCommunicationWrite(index, sub_index);
    }
    if ((index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF)) {
        return cancore::PdoMappingWrite(index, sub_index);
    }
    return CanCoreResult::Success;
}
