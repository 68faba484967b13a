// The protocol core's services besides SDO: four receive and four transmit
// PDOs with their communication and mapping parameters, the SYNC and TIME
// consumers, the emergency producer with the error register and the error
// history, node guarding, the heartbeat producer, one heartbeat consumer,
// and the timer lists that pace them (advanced only by the 1 ms tick, which
// nothing in this system raises).
#include <cstring>

#include "CObjectDictionary.h"
#include "CanCore.h"
#include "CanCoreInternal.h"

namespace {

namespace cancore = CanCoreInternal;

constexpr std::uint32_t kCanSvc_MaxTimerPeriod = 0x50000;
constexpr std::uint8_t kCanSvc_Receive = 1;
constexpr std::uint8_t kCanSvc_Transmit = 0;

// ---- timer lists ----

void CanSvc_TimerRemove(cancore::TimerNode& node)
{
    cancore::TimerNode** link = &cancore::g_core.timers;
    while (*link != nullptr) {
        if (*link == &node) {
            *link = node.next;
            break;
        }
        link = &(*link)->next;
    }
    node.next = nullptr;
    node.listed = false;
}

std::uint8_t CanSvc_TimerStart(cancore::TimerNode& node, std::uint32_t period, std::uint8_t kind)
{
    if (period == 0) {
        return CanCoreResult::Success;
    }
    CanSvc_TimerRemove(node);
    if (period > kCanSvc_MaxTimerPeriod) {
        return CanCoreResult::NotFound;
    }
    node.period = period;
    node.kind = kind;
    if ((kind & cancore::TIMER_KEEP_REMAINDER) == 0) {
        node.remainder = 0;
    }
    const std::uint32_t total = period + node.remainder;
    std::uint32_t ticks = 1;
    if (total <= 10) {
        node.remainder = 0;
    } else {
        ticks = total / 10;
        node.remainder = static_cast<std::uint16_t>(total % 10);
        if (node.remainder != 0 && (kind & cancore::TIMER_PERIODIC) == 0) {
            ++ticks;
        }
    }
    node.due = static_cast<std::uint16_t>(ticks + cancore::g_core.unprocessed_ticks);
    cancore::TimerNode** link = &cancore::g_core.timers;
    while (*link != nullptr && (*link)->due <= node.due) {
        link = &(*link)->next;
    }
    node.next = *link;
    *link = &node;
    node.listed = true;
    return CanCoreResult::Success;
}

void CanSvc_TimerStop(cancore::TimerNode& node)
{
    CanSvc_TimerRemove(node);
    if ((node.kind & cancore::TIMER_PERIODIC) == 0) {
        node.remainder = 0;
    }
}

void CanSvc_CountdownStart(cancore::Countdown& countdown, std::uint32_t period)
{
    countdown.ticks = static_cast<std::uint16_t>(period / 10 + 1);
    if (!countdown.listed) {
        countdown.next = cancore::g_core.countdowns;
        cancore::g_core.countdowns = &countdown;
        countdown.listed = true;
    }
}

void CanSvc_CountdownStop(cancore::Countdown& countdown)
{
    countdown.ticks = 0;
    cancore::Countdown** link = &cancore::g_core.countdowns;
    while (*link != nullptr) {
        if (*link == &countdown) {
            *link = countdown.next;
            break;
        }
        link = &(*link)->next;
    }
    countdown.next = nullptr;
    countdown.listed = false;
}

bool CanSvc_CountdownRunning(const cancore::Countdown& countdown) { return countdown.listed && countdown.ticks > 0; }

void CanSvc_MarkNode(std::uint8_t* map, std::uint8_t node, bool set)
{
    const auto bit = static_cast<std::uint8_t>(1U << (node & 7));
    if (set) {
        map[node >> 3] |= bit;
    } else {
        map[node >> 3] = static_cast<std::uint8_t>(map[node >> 3] & ~bit);
    }
}

bool CanSvc_Operating(std::uint32_t state)
{
    return state == NodeOperational || state == NodePreOperational;
}

void CanSvc_SendByte(const CanCob* cob, std::uint8_t value)
{
    if (cob != nullptr) {
        const std::uint8_t frame[8] = {value};
        cancore::Transmit(*cob, frame);
    }
}

// ---- PDO records ----

cancore::PdoRecord* CanSvc_Records(std::uint8_t direction)
{
    return direction == kCanSvc_Receive ? cancore::g_core.rpdo : cancore::g_core.tpdo;
}

cancore::PdoRecord* CanSvc_FindByNumber(std::uint8_t direction, std::uint32_t number)
{
    cancore::PdoRecord* records = CanSvc_Records(direction);
    for (std::uint8_t i = 0; i < cancore::PDO_COUNT; ++i) {
        if (records[i].number != 0 && records[i].number == number) {
            return &records[i];
        }
    }
    return nullptr;
}

cancore::PdoRecord* CanSvc_FindByCobId(std::uint8_t direction, std::uint16_t cob_id)
{
    cancore::PdoRecord* records = CanSvc_Records(direction);
    for (std::uint8_t i = 0; i < cancore::PDO_COUNT; ++i) {
        if (records[i].number != 0 && records[i].cob != nullptr && records[i].cob->cob_id == cob_id &&
            (records[i].cob->type & cancore::COB_DISABLED) == 0) {
            return &records[i];
        }
    }
    return nullptr;
}

std::uint16_t CanSvc_CommunicationIndex(std::uint8_t direction, std::uint16_t number)
{
    return static_cast<std::uint16_t>((direction == kCanSvc_Receive ? 0x1400 : 0x1800) + number - 1);
}

std::uint16_t CanSvc_MappingIndex(std::uint8_t direction, std::uint16_t number)
{
    return static_cast<std::uint16_t>((direction == kCanSvc_Receive ? 0x1600 : 0x1A00) + number - 1);
}

std::uint16_t CanSvc_PdoType(std::uint8_t direction, std::uint32_t cob_value)
{
    const bool no_remote = (cob_value & 0x40000000U) != 0;
    if (direction == kCanSvc_Receive) {
        return no_remote ? cancore::COB_RPDO_NO_REMOTE : cancore::COB_RPDO;
    }
    return no_remote ? cancore::COB_TPDO_NO_REMOTE : cancore::COB_TPDO;
}

bool CanSvc_Valid(const cancore::PdoRecord& record)
{
    return record.number != 0 && (record.flags & cancore::PDO_NOT_VALID) == 0;
}

std::uint8_t CanSvc_ApplyPdoCobId(cancore::PdoRecord& record, std::uint32_t value, std::uint8_t direction)
{
    const std::uint16_t type = CanSvc_PdoType(direction, value);
    if ((value & 0x80000000U) != 0) {
        record.flags |= cancore::PDO_NOT_VALID;
        return SetCob(record.cob, 0, static_cast<std::uint16_t>(type | cancore::COB_DISABLED));
    }
    if ((record.flags & cancore::PDO_NOT_VALID) == 0 && record.cob != nullptr &&
        record.cob->cob_id != (value & 0x3FFFFFFFU)) {
        return CanCoreResult::InvalidValue;
    }
    record.flags = static_cast<std::uint8_t>(record.flags & ~cancore::PDO_NOT_VALID);
    return SetCob(record.cob, static_cast<std::uint16_t>(value & 0xFFFF), type);
}

std::uint8_t CanSvc_ApplyTransmissionType(cancore::PdoRecord& record, std::uint8_t direction, std::uint32_t type)
{
    if (type >= 0xF1 && type <= 0xFB) {
        return CanCoreResult::InvalidValue;
    }
    if (type <= 0xF0) {
        CanSvc_TimerStop(record.event_timer);
        record.event_timer.period = 0;
        const std::uint16_t communication = CanSvc_CommunicationIndex(direction, record.number);
        std::uint8_t* address = nullptr;
        std::uint32_t size = 0;
        if (CanCoreLocateValue(communication, 5, address, size) == CanCoreResult::Success) {
            const std::uint8_t zero[4] = {};
            CanCoreWriteValue(communication, 5, zero, size < 4 ? size : 4, true);
        }
        record.transmission_type = static_cast<std::uint8_t>(type);
        record.sync_counter = static_cast<std::uint8_t>(type);
        record.flags |= cancore::PDO_SYNCHRONOUS;
        if (type >= 1) {
            record.flags |= cancore::PDO_CYCLIC;
        } else {
            record.flags = static_cast<std::uint8_t>(record.flags & ~cancore::PDO_CYCLIC);
        }
        record.flags = static_cast<std::uint8_t>(record.flags & ~cancore::PDO_REMOTE_ONLY);
        return CanCoreResult::Success;
    }
    if (type == 0xFC || type == 0xFD) {
        if (direction == kCanSvc_Receive) {
            return CanCoreResult::InvalidValue;
        }
        if (type == 0xFC) {
            record.flags |= cancore::PDO_SYNCHRONOUS | cancore::PDO_REMOTE_ONLY;
            record.flags = static_cast<std::uint8_t>(record.flags & ~cancore::PDO_CYCLIC);
        } else {
            record.flags |= cancore::PDO_REMOTE_ONLY;
            record.flags = static_cast<std::uint8_t>(record.flags & ~(cancore::PDO_SYNCHRONOUS | cancore::PDO_CYCLIC));
        }
        record.transmission_type = static_cast<std::uint8_t>(type);
        return CanCoreResult::Success;
    }
    record.flags = static_cast<std::uint8_t>(record.flags &
                                             ~(cancore::PDO_SYNCHRONOUS | cancore::PDO_CYCLIC | cancore::PDO_REMOTE_ONLY));
    record.transmission_type = static_cast<std::uint8_t>(type);
    return CanCoreResult::Success;
}

bool CanSvc_IsDummy(std::uint16_t index) { return index >= 0x0001 && index <= 0x0007; }

// Fills the PDO's mapping slots from its mapping index.
std::uint8_t CanSvc_ApplyMapping(cancore::PdoRecord& record, std::uint8_t direction)
{
    const std::uint16_t mapping = CanSvc_MappingIndex(direction, record.number);
    if (CanCoreFindEntry(mapping) == nullptr) {
        return CanCoreResult::NotFound;
    }
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t count = cancore::ReadUnsigned(mapping, 0, result);
    if (result != CanCoreResult::Success) {
        return CanCoreResult::NotFound;
    }
    if (count == 0) {
        record.flags |= cancore::PDO_MAPPING_EMPTY;
    }
    if (count > record.reserved_count) {
        return CanCoreResult::NotMappable;
    }
    std::uint32_t length = 0;
    for (std::uint32_t sub = 1; sub <= count; ++sub) {
        const std::uint32_t value = cancore::ReadUnsigned(mapping, static_cast<std::uint8_t>(sub), result);
        if (result != CanCoreResult::Success) {
            return CanCoreResult::NotFound;
        }
        if (CanCoreCheckMappingEntry(value, direction) != CanCoreResult::Success) {
            return CanCoreResult::NotMappable;
        }
        cancore::MappingSlot& slot = cancore::g_core.slots[record.first_slot + sub - 1];
        const auto index = static_cast<std::uint16_t>(value >> 16);
        slot.value = value;
        if (CanSvc_IsDummy(index)) {
            slot.address = nullptr;
            slot.kind = cancore::SLOT_DUMMY;
        } else {
            std::uint32_t size = 0;
            CanCoreLocateValue(index, static_cast<std::uint8_t>(value >> 8), slot.address, size);
            slot.kind = (CanCoreAccessFlags(index, static_cast<std::uint8_t>(value >> 8)) & CanOpen::FLAG_NUMERIC) != 0
                            ? cancore::SLOT_NUMERIC
                            : cancore::SLOT_OTHER;
        }
        length += ((value & 0xFF) + 7) / 8;
    }
    record.mapped_count = static_cast<std::uint8_t>(count);
    record.length = static_cast<std::uint16_t>(count == 0 ? 0 : length);
    if (record.cob != nullptr) {
        record.cob->length = static_cast<std::uint8_t>(record.length > 0xFF ? 0xFF : record.length);
    }
    if (cancore::HookCanTransport() && record.length > 8) {
        return CanCoreResult::NotMappable;
    }
    if (record.length > 0) {
        record.flags = static_cast<std::uint8_t>(record.flags & ~cancore::PDO_MAPPING_EMPTY);
    }
    return CanCoreResult::Success;
}

// The transmit data of a PDO: a synchronous PDO builds into its own buffer.
std::uint8_t CanSvc_BuildTransmit(cancore::PdoRecord& record, std::uint8_t*& data, std::uint8_t* scratch)
{
    if (cancore::g_core.nmt_state != NodeOperational) {
        return CanCoreResult::WrongState;
    }
    if (!CanSvc_Valid(record)) {
        return CanCoreResult::ServiceNotValid;
    }
    data = (record.flags & cancore::PDO_SYNCHRONOUS) != 0 ? record.data : scratch;
    std::memset(data, 0, 8);
    std::uint32_t position = 0;
    for (std::uint8_t i = 0; i < record.mapped_count; ++i) {
        const cancore::MappingSlot& slot = cancore::g_core.slots[record.first_slot + i];
        const std::uint32_t bytes = ((slot.value & 0xFF) + 7) / 8;
        if (position + bytes > 8) {
            return CanCoreResult::NotMappable;
        }
        if (slot.address != nullptr) {
            std::memcpy(data + position, slot.address, bytes);
        }
        position += bytes;
    }
    return CanCoreResult::Success;
}

void CanSvc_CopyReceived(const cancore::PdoRecord& record, const std::uint8_t* data)
{
    std::uint32_t position = 0;
    for (std::uint8_t i = 0; i < record.mapped_count; ++i) {
        const cancore::MappingSlot& slot = cancore::g_core.slots[record.first_slot + i];
        std::uint32_t bytes = (slot.value & 0xFF) / 8;
        if (bytes == 0) {
            bytes = 1;
        }
        if (position + bytes > 8) {
            return;
        }
        if (slot.kind != cancore::SLOT_DUMMY && slot.address != nullptr) {
            std::memcpy(slot.address, data + position, bytes);
        }
        position += bytes;
    }
}

void CanSvc_RpdoReceived(std::uint16_t number)
{
    if (cancore::g_hooks.rpdo_received) {
        cancore::g_hooks.rpdo_received(number);
    }
}

void CanSvc_SendTpdo(cancore::PdoRecord& record, const std::uint8_t* data)
{
    cancore::Transmit(*record.cob, data);
    if (record.inhibit_time != 0) {
        CanSvc_CountdownStart(record.inhibit, record.inhibit_time);
    }
}

// The emergency and history push of CanCoreEmergency.
void CanSvc_PushHistory(std::uint32_t entry_value)
{
    CanCoreEntry* history = CanCoreFindEntry(0x1003);
    if (history == nullptr || history->count < 2) {
        return;
    }
    const auto entries = static_cast<std::uint8_t>(history->count - 1);
    for (std::uint8_t sub = entries; sub >= 2; --sub) {
        std::uint8_t result = CanCoreResult::Success;
        const std::uint32_t older = cancore::ReadUnsigned(0x1003, static_cast<std::uint8_t>(sub - 1), result);
        std::uint8_t bytes[4];
        cancore::StoreU32(bytes, older);
        CanCoreWriteValue(0x1003, sub, bytes, CanCoreValueSize(*history, sub), true);
    }
    std::uint8_t bytes[4];
    cancore::StoreU32(bytes, entry_value);
    CanCoreWriteValue(0x1003, 1, bytes, CanCoreValueSize(*history, 1), true);
    std::uint8_t* count = CanCoreValueAddress(*history, 0);
    if (*count < entries) {
        ++*count;
    }
}

void CanSvc_Expire(cancore::TimerNode& node)
{
    switch (node.kind & 0x7F) {
    case cancore::TIMER_HEARTBEAT:
        CanSvc_SendByte(cancore::g_core.guarding_cob, static_cast<std::uint8_t>(cancore::g_core.nmt_state & 0x7F));
        break;
    case cancore::TIMER_CONSUMER:
        cancore::g_core.consumer.flags =
            static_cast<std::uint8_t>(cancore::g_core.consumer.flags & ~(cancore::HB_RUNNING | cancore::HB_FIRST_SEEN));
        CanSvc_MarkNode(cancore::g_core.nodes_lost, cancore::g_core.consumer.node, true);
        if (cancore::g_hooks.error_control_event) {
            cancore::g_hooks.error_control_event();
        }
        break;
    case cancore::TIMER_LIFE_GUARDING:
        ++cancore::g_core.life_counter;
        if (cancore::g_core.life_counter >= cancore::g_core.life_time_factor) {
            if (cancore::g_hooks.error_control_event) {
                cancore::g_hooks.error_control_event();
            }
            cancore::g_core.error_control_flags =
                static_cast<std::uint8_t>(cancore::g_core.error_control_flags & ~cancore::EC_LIFE_RUNNING);
            node.kind = static_cast<std::uint8_t>(node.kind & ~cancore::TIMER_PERIODIC);
        }
        break;
    case cancore::TIMER_TPDO_EVENT: {
        cancore::PdoRecord& record = cancore::g_core.tpdo[node.owner % cancore::PDO_COUNT];
        if (cancore::g_core.nmt_state == NodeOperational && !CanSvc_CountdownRunning(record.inhibit)) {
            std::uint8_t scratch[8];
            std::uint8_t* data = nullptr;
            if (CanSvc_BuildTransmit(record, data, scratch) == CanCoreResult::Success) {
                CanSvc_SendTpdo(record, data);
            }
        }
        break;
    }
    default: break;
    }
}

}  // namespace

namespace CanCoreInternal {

// ---- SYNC and TIME ----

std::uint8_t ApplySyncCobId(std::uint32_t value)
{
    if (g_core.sync_cob == nullptr) {
        return CanCoreResult::NotFound;
    }
    if ((value & 0x40000000U) != 0) {
        return CanCoreResult::InvalidValue;
    }
    return SetCob(g_core.sync_cob, static_cast<std::uint16_t>(value & 0xFFFF), COB_SYNC);
}

std::uint8_t ApplyTimeCobId(std::uint32_t value)
{
    if ((g_core.time_flags & 0x01) == 0 || g_core.time_cob == nullptr) {
        return CanCoreResult::NotFound;
    }
    const bool consume = (value & 0x80000000U) != 0;
    const bool produce = (value & 0x40000000U) != 0;
    if (consume && produce) {
        return CanCoreResult::InvalidValue;
    }
    if ((value & 0x20000000U) == 0 && (value & 0x1FFFFFFFU) > 0x7FF) {
        return CanCoreResult::InvalidValue;
    }
    if (consume) {
        g_core.time_cob_id = static_cast<std::uint16_t>(value & 0xFFFF);
        g_core.time_flags = static_cast<std::uint8_t>((g_core.time_flags | 0x02) & ~0x04);
        return SetCob(g_core.time_cob, g_core.time_cob_id, COB_TIME);
    }
    if (produce) {
        return CanCoreResult::InvalidValue;
    }
    g_core.time_flags = static_cast<std::uint8_t>(g_core.time_flags & ~0x06);
    return CanCoreResult::Success;
}

void ReceiveTime()
{
    if (CanSvc_Operating(g_core.nmt_state) && (g_core.time_flags & 0x02) != 0 &&
        g_core.frame_cob_id == g_core.time_cob_id) {
        std::memcpy(g_core.time_stamp, g_core.frame_data, sizeof(g_core.time_stamp));
    }
}

void RunSyncWork()
{
    const std::uint32_t state = g_core.nmt_state;
    if (CanSvc_Operating(state) && g_hooks.sync_received) {
        g_hooks.sync_received();
    }
    if (state == NodeOperational) {
        for (PdoRecord& record : g_core.tpdo) {
            if (!CanSvc_Valid(record) || (record.flags & PDO_CYCLIC) == 0) {
                continue;
            }
            if (record.sync_counter > 0) {
                --record.sync_counter;
            }
            if (record.sync_counter == 0) {
                record.sync_counter = record.transmission_type;
                std::uint8_t scratch[8];
                std::uint8_t* data = nullptr;
                if (CanSvc_BuildTransmit(record, data, scratch) == CanCoreResult::Success) {
                    record.flags |= PDO_TRANSMIT_PENDING;
                }
            }
        }
        for (PdoRecord& record : g_core.tpdo) {
            if (CanSvc_Valid(record) && (record.flags & PDO_TRANSMIT_PENDING) != 0 &&
                (record.flags & PDO_SYNCHRONOUS) != 0) {
                CanSvc_SendTpdo(record, record.data);
                record.flags = static_cast<std::uint8_t>(record.flags & ~PDO_TRANSMIT_PENDING);
            }
        }
        for (PdoRecord& record : g_core.rpdo) {
            if (CanSvc_Valid(record) && (record.flags & PDO_RECEIVED_WAITING) != 0) {
                record.flags = static_cast<std::uint8_t>(record.flags & ~PDO_RECEIVED_WAITING);
                CanSvc_CopyReceived(record, record.data);
                CanSvc_RpdoReceived(record.number);
            }
        }
    }
    if (g_hooks.pdo_sync) {
        g_hooks.pdo_sync();
    }
}

void RunTickWork()
{
    const std::uint8_t elapsed = g_core.unprocessed_ticks;
    Countdown** link = &g_core.countdowns;
    while (*link != nullptr) {
        Countdown& countdown = **link;
        countdown.ticks = static_cast<std::uint16_t>(countdown.ticks > elapsed ? countdown.ticks - elapsed : 0);
        if (countdown.ticks == 0) {
            *link = countdown.next;
            countdown.next = nullptr;
            countdown.listed = false;
        } else {
            link = &countdown.next;
        }
    }
    if (g_core.countdowns == nullptr) {
        if (g_core.timers == nullptr) {
            g_core.unprocessed_ticks = 0;
            return;
        }
        if (g_core.timers->due > elapsed && elapsed < 10) {
            return;
        }
    }
    g_core.unprocessed_ticks = 0;
    for (TimerNode* node = g_core.timers; node != nullptr; node = node->next) {
        node->due = static_cast<std::uint16_t>(node->due > elapsed ? node->due - elapsed : 0);
    }
    while (g_core.timers != nullptr && g_core.timers->due == 0) {
        TimerNode& node = *g_core.timers;
        CanSvc_TimerRemove(node);
        CanSvc_Expire(node);
        if ((node.kind & (TIMER_PERIODIC | TIMER_REARM_ONCE)) != 0) {
            if ((node.kind & TIMER_REARM_ONCE) != 0) {
                node.kind = static_cast<std::uint8_t>((node.kind & ~TIMER_REARM_ONCE) | TIMER_KEEP_REMAINDER);
            }
            CanSvc_TimerStart(node, node.period, node.kind);
        }
    }
}

// ---- emergency ----

std::uint8_t SetUpEmergency()
{
    if (CanCoreFindEntry(0x1014) == nullptr) {
        return CanCoreResult::CoreObjectMissing;
    }
    g_core.emergency_cob = AllocateCob(COB_EMERGENCY, 8);
    if (g_core.emergency_cob == nullptr) {
        return CanCoreResult::NoFreeObject;
    }
    g_core.emergency_flags |= 0x01;
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t inhibit = ReadUnsigned(0x1015, 0, result);
    g_core.emergency_inhibit_time = static_cast<std::uint16_t>(result == CanCoreResult::Success ? inhibit : 0);
    const std::uint32_t cob_id = ReadUnsigned(0x1014, 0, result);
    if (result != CanCoreResult::Success) {
        return CanCoreResult::CoreObjectMissing;
    }
    return ApplyEmergencyCobId(cob_id);
}

std::uint8_t ApplyEmergencyCobId(std::uint32_t value)
{
    if ((g_core.emergency_flags & 0x01) == 0) {
        return CanCoreResult::NotFound;
    }
    if ((value & 0x80000000U) != 0) {
        g_core.emergency_flags = static_cast<std::uint8_t>(g_core.emergency_flags & ~0x02);
        return CanCoreResult::Success;
    }
    g_core.emergency_flags |= 0x02;
    return SetCob(g_core.emergency_cob, static_cast<std::uint16_t>(value & 0xFFFF), COB_EMERGENCY);
}

std::uint8_t ApplyEmergencyInhibit(std::uint16_t value)
{
    if ((g_core.emergency_flags & 0x01) == 0) {
        return CanCoreResult::NotFound;
    }
    g_core.emergency_inhibit_time = value;
    CanSvc_CountdownStop(g_core.emergency_inhibit);
    return CanCoreResult::Success;
}

// ---- node guarding and heartbeat ----

std::uint8_t ApplyGuarding(std::uint16_t guard_time, std::uint8_t life_time_factor)
{
    if ((g_core.error_control_flags & EC_GUARDING_CONFIGURED) == 0) {
        return CanCoreResult::NoCommunicationObject;
    }
    if ((g_core.error_control_flags & EC_HEARTBEAT) != 0) {
        return CanCoreResult::GuardingAndHeartbeat;
    }
    if (guard_time != 0 && life_time_factor != 0) {
        g_core.error_control_flags |= EC_LIFE_GUARDING;
        g_core.life_time_factor = life_time_factor;
        g_core.error_control_timer.period = static_cast<std::uint32_t>(guard_time) * 10;
    } else {
        g_core.error_control_flags =
            static_cast<std::uint8_t>(g_core.error_control_flags & ~(EC_LIFE_GUARDING | EC_LIFE_RUNNING));
        CanSvc_TimerStop(g_core.error_control_timer);
    }
    return CanCoreResult::Success;
}

std::uint8_t ApplyHeartbeatProducer(std::uint16_t time)
{
    if ((g_core.error_control_flags & EC_INITIALISED) == 0) {
        return CanCoreResult::NoCommunicationObject;
    }
    if ((g_core.error_control_flags & EC_LIFE_GUARDING) != 0) {
        return CanCoreResult::GuardingAndHeartbeat;
    }
    if (time == 0) {
        CanSvc_TimerStop(g_core.error_control_timer);
        g_core.error_control_flags = static_cast<std::uint8_t>(g_core.error_control_flags & ~EC_HEARTBEAT);
        return CanCoreResult::Success;
    }
    g_core.error_control_flags |= EC_HEARTBEAT;
    const std::uint32_t period = static_cast<std::uint32_t>(time) * 10;
    if (g_core.error_control_timer.listed) {
        // Keeps its present due time and takes the new period after it.
        g_core.error_control_timer.period = period;
        return CanCoreResult::Success;
    }
    return CanSvc_TimerStart(g_core.error_control_timer, period, TIMER_PERIODIC | TIMER_HEARTBEAT);
}

void AnswerGuardingRequest()
{
    const auto state = static_cast<std::uint8_t>(g_core.nmt_state & 0x7F);
    if ((g_core.error_control_flags & EC_HEARTBEAT) != 0 ||
        (g_core.error_control_flags & EC_GUARDING_CONFIGURED) == 0) {
        CanSvc_SendByte(g_core.guarding_cob, state);
        return;
    }
    g_core.life_counter = 0;
    if ((g_core.error_control_flags & EC_LIFE_GUARDING) != 0) {
        g_core.error_control_flags |= EC_LIFE_RUNNING;
        CanSvc_TimerStart(g_core.error_control_timer, g_core.error_control_timer.period,
                          TIMER_PERIODIC | TIMER_LIFE_GUARDING);
    }
    CanSvc_SendByte(g_core.guarding_cob, static_cast<std::uint8_t>(g_core.toggle | state));
    g_core.toggle ^= 0x80;
}

std::uint8_t SetUpHeartbeatConsumer()
{
    if (CanCoreFindEntry(0x1016) == nullptr) {
        return CanCoreResult::Success;
    }
    HeartbeatConsumer& consumer = g_core.consumer;
    consumer.cob = AllocateCob(COB_HEARTBEAT_CONSUMED, 1);
    if (consumer.cob == nullptr) {
        return CanCoreResult::LongerThanAnnounced;
    }
    consumer.flags = HB_SET_UP;
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t value = ReadUnsigned(0x1016, 1, result);
    if (result != CanCoreResult::Success) {
        return CanCoreResult::Success;
    }
    return ConfigureHeartbeatConsumer(value);
}

std::uint8_t ConfigureHeartbeatConsumer(std::uint32_t value)
{
    HeartbeatConsumer& consumer = g_core.consumer;
    const auto node = static_cast<std::uint8_t>(value >> 16);
    const auto time = static_cast<std::uint16_t>(value);
    if ((value & 0xFF000000U) != 0 || node > 0x7F || node == g_core.node_id) {
        return CanCoreResult::Incompatible;
    }
    if (node != consumer.node) {
        CanSvc_MarkNode(g_core.nodes_configured, consumer.node, false);
        if (node != 0) {
            CanSvc_MarkNode(g_core.nodes_configured, node, true);
            if (consumer.cob != nullptr) {
                SetCob(consumer.cob, static_cast<std::uint16_t>(0x700 + node), COB_HEARTBEAT_CONSUMED);
            }
        }
        consumer.node = node;
    }
    if (node != 0 && time != 0) {
        consumer.timer.period = static_cast<std::uint32_t>(time) * 10;
        CanSvc_MarkNode(g_core.nodes_configured, node, true);
    } else {
        CanSvc_TimerStop(consumer.timer);
        consumer.flags = static_cast<std::uint8_t>(consumer.flags & ~(HB_RUNNING | HB_FIRST_SEEN));
        CanSvc_MarkNode(g_core.nodes_configured, node, false);
        CanSvc_MarkNode(g_core.nodes_lost, node, false);
        CanSvc_MarkNode(g_core.nodes_alive, node, false);
    }
    return CanCoreResult::Success;
}

void ReceiveHeartbeat()
{
    HeartbeatConsumer& consumer = g_core.consumer;
    const auto node = static_cast<std::uint8_t>(g_core.frame_cob_id & 0x7F);
    if (node != consumer.node) {
        return;
    }
    const std::uint8_t state = g_core.frame_data[0];
    if (state == 0) {
        consumer.state = NodePreOperational;
        consumer.flags = static_cast<std::uint8_t>(consumer.flags & ~(HB_RECEIVED | HB_RUNNING | HB_FIRST_SEEN));
        return;
    }
    consumer.state = state & 0x7FU;
    if ((consumer.flags & HB_FIRST_SEEN) == 0) {
        consumer.flags |= HB_FIRST_SEEN | HB_RUNNING;
        CanSvc_MarkNode(g_core.nodes_alive, node, true);
    }
    consumer.flags |= HB_RECEIVED;
    CanSvc_TimerStart(consumer.timer, consumer.timer.period, TIMER_CONSUMER);
}

// ---- PDOs ----

std::uint8_t SetUpPdo(std::uint8_t direction, std::uint8_t number, bool at_start)
{
    PdoRecord* record = CanSvc_FindByNumber(direction, number);
    if (record == nullptr) {
        PdoRecord* records = CanSvc_Records(direction);
        for (std::uint8_t i = 0; i < PDO_COUNT && record == nullptr; ++i) {
            if (records[i].number == 0) {
                record = &records[i];
                record->number = number;
                record->event_timer.owner = i;
            }
        }
        if (record == nullptr) {
            return CanCoreResult::NoFreeObject;
        }
    }
    const std::uint16_t communication = CanSvc_CommunicationIndex(direction, number);
    const CanCoreEntry* entry = CanCoreFindEntry(communication);
    if (entry == nullptr || entry->count <= 1) {
        return CanCoreResult::CoreObjectMissing;
    }
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t cob_id = ReadUnsigned(communication, 1, result);
    if (record->cob == nullptr) {
        record->cob = AllocateCob(CanSvc_PdoType(direction, cob_id), 0);
        if (record->cob == nullptr) {
            return CanCoreResult::NoFreeObject;
        }
    }
    record->flags = PDO_NOT_VALID | PDO_CREATED;
    CanSvc_ApplyPdoCobId(*record, cob_id, direction);

    result = CanSvc_ApplyTransmissionType(*record, direction, ReadUnsigned(communication, 2, result));
    if (result != CanCoreResult::Success) {
        return result;
    }
    const std::uint32_t highest = ReadUnsigned(communication, 0, result);
    if (highest >= 3) {
        record->inhibit_time = static_cast<std::uint16_t>(ReadUnsigned(communication, 3, result));
        CanSvc_CountdownStop(record->inhibit);
    }
    if (highest > 4) {
        const std::uint32_t event = ReadUnsigned(communication, 5, result);
        record->event_timer.period = event * 10;
        CanSvc_TimerStop(record->event_timer);
        if (event != 0) {
            if ((record->flags & PDO_SYNCHRONOUS) != 0) {
                return CanCoreResult::InvalidValue;
            }
            if (!at_start && direction == kCanSvc_Transmit) {
                CanSvc_TimerStart(record->event_timer, event * 10, TIMER_PERIODIC | TIMER_TPDO_EVENT);
            }
        }
    }
    const std::uint16_t mapping = CanSvc_MappingIndex(direction, number);
    const std::uint32_t mapped = ReadUnsigned(mapping, 0, result);
    if (result != CanCoreResult::Success) {
        return CanCoreResult::NotMappable;
    }
    if (record->reserved_count == 0) {
        std::uint32_t reserve = mapped;
        CanCoreEntry* mapping_entry = CanCoreFindEntry(mapping);
        if (at_start) {
            reserve = mapping_entry != nullptr ? mapping_entry->count - 1U : 255U;
        } else if (mapping_entry != nullptr) {
            mapping_entry->sub_entries[0].access_flags =
                static_cast<std::uint8_t>(mapping_entry->sub_entries[0].access_flags & ~CanOpen::FLAG_WRITABLE);
        }
        if (g_core.slots_used + reserve > MAPPING_SLOTS) {
            return CanCoreResult::NotMappable;
        }
        record->first_slot = g_core.slots_used;
        record->reserved_count = static_cast<std::uint8_t>(reserve);
        g_core.slots_used = static_cast<std::uint16_t>(g_core.slots_used + reserve);
    }
    return CanSvc_ApplyMapping(*record, direction);
}

void SetUpExistingPdos()
{
    for (std::uint8_t direction : {kCanSvc_Receive, kCanSvc_Transmit}) {
        PdoRecord* records = CanSvc_Records(direction);
        for (std::uint8_t i = 0; i < PDO_COUNT; ++i) {
            if (records[i].number != 0) {
                SetUpPdo(direction, static_cast<std::uint8_t>(records[i].number), false);
            }
        }
    }
}

std::uint8_t PdoCommunicationWrite(std::uint16_t index, std::uint8_t sub_index)
{
    const std::uint8_t direction = index < 0x1800 ? kCanSvc_Receive : kCanSvc_Transmit;
    const std::uint32_t number = index - (direction == kCanSvc_Receive ? 0x13FFU : 0x17FFU);
    PdoRecord* record = CanSvc_FindByNumber(direction, number);
    if (record == nullptr) {
        return CanCoreResult::NotFound;
    }
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t value = ReadUnsigned(index, sub_index, result);
    switch (sub_index) {
    case 1: return CanSvc_ApplyPdoCobId(*record, value, direction);
    case 2: return CanSvc_ApplyTransmissionType(*record, direction, value);
    case 3:
        if (CanSvc_Valid(*record)) {
            return CanCoreResult::InvalidValue;
        }
        record->inhibit_time = static_cast<std::uint16_t>(value);
        CanSvc_CountdownStop(record->inhibit);
        return CanCoreResult::Success;
    case 4: return CanCoreResult::Success;
    case 5:
        record->event_timer.period = value * 10;
        CanSvc_TimerStop(record->event_timer);
        if (value != 0) {
            if ((record->flags & PDO_SYNCHRONOUS) != 0) {
                return CanCoreResult::InvalidValue;
            }
            if (direction == kCanSvc_Transmit) {
                return CanSvc_TimerStart(record->event_timer, value * 10, TIMER_PERIODIC | TIMER_TPDO_EVENT);
            }
        }
        return CanCoreResult::Success;
    default: return CanCoreResult::NotFound;
    }
}

std::uint8_t PdoMappingWrite(std::uint16_t index, std::uint8_t sub_index)
{
    const std::uint8_t direction = index < 0x1A00 ? kCanSvc_Receive : kCanSvc_Transmit;
    PdoRecord* record = CanSvc_FindByNumber(direction, (index & 0x1FFU) + 1U);
    if (record == nullptr) {
        return CanCoreResult::NotFound;
    }
    if (CanSvc_Valid(*record)) {
        return CanCoreResult::WrongDeviceState;
    }
    std::uint8_t result = CanCoreResult::Success;
    const std::uint32_t value = ReadUnsigned(index, sub_index, result);
    const bool empty = (record->flags & PDO_MAPPING_EMPTY) != 0;
    if (sub_index == 0) {
        if (value == 0) {
            return CanSvc_ApplyMapping(*record, direction);
        }
        if (!empty) {
            return CanCoreResult::WrongDeviceState;
        }
        return CanSvc_ApplyMapping(*record, direction) == CanCoreResult::Success ? CanCoreResult::Success
                                                                                  : CanCoreResult::MappingDoesNotFit;
    }
    if (!empty) {
        return CanCoreResult::WrongDeviceState;
    }
    return CanCoreCheckMappingEntry(value, direction) == CanCoreResult::Success ? CanCoreResult::Success
                                                                                 : CanCoreResult::NotMappable;
}

void AnswerTpdoRequest()
{
    PdoRecord* record = CanSvc_FindByCobId(kCanSvc_Transmit, g_core.frame_cob_id);
    if (record == nullptr || record->cob->type != COB_TPDO) {
        return;
    }
    std::uint8_t scratch[8];
    std::uint8_t* data = nullptr;
    if (CanSvc_BuildTransmit(*record, data, scratch) != CanCoreResult::Success) {
        return;
    }
    if (record->transmission_type == 0xFC) {
        record->flags |= PDO_TRANSMIT_PENDING;
        return;
    }
    CanSvc_SendTpdo(*record, data);
    if (record->event_timer.period != 0) {
        CanSvc_TimerStart(record->event_timer, record->event_timer.period, TIMER_PERIODIC | TIMER_TPDO_EVENT);
    }
}

void ReceiveRpdo()
{
    if (g_core.nmt_state != NodeOperational) {
        return;
    }
    PdoRecord* record = CanSvc_FindByCobId(kCanSvc_Receive, g_core.frame_cob_id);
    if (record == nullptr || !CanSvc_Valid(*record)) {
        return;
    }
    const std::uint8_t length = g_core.frame_length & 0x0F;
    if (length < record->length) {
        HookSendEmergency(0x8210, 0);
        return;
    }
    if (length > record->length) {
        HookSendEmergency(0x8220, 0);
    }
    if ((record->flags & PDO_SYNCHRONOUS) != 0) {
        std::memcpy(record->data, g_core.frame_data, sizeof(record->data));
        record->flags |= PDO_RECEIVED_WAITING;
        return;
    }
    CanSvc_CopyReceived(*record, g_core.frame_data);
    CanSvc_RpdoReceived(record->number);
    if (record->event_timer.period != 0) {
        CanSvc_TimerStart(record->event_timer, record->event_timer.period, TIMER_RPDO_EVENT);
    }
}

}  // namespace CanCoreInternal

std::uint8_t CanCoreCheckMappingEntry(std::uint32_t value, std::uint8_t direction)
{
    static constexpr std::uint8_t DUMMY_BITS[] = {1, 8, 16, 32, 8, 16, 32};
    const auto index = static_cast<std::uint16_t>(value >> 16);
    const auto sub_index = static_cast<std::uint8_t>(value >> 8);
    const auto bits = static_cast<std::uint8_t>(value);
    if (index == 0) {
        return CanCoreResult::NotMappable;
    }
    if (CanSvc_IsDummy(index)) {
        if (direction != kCanSvc_Receive || bits < 1 || bits > DUMMY_BITS[index - 1]) {
            return CanCoreResult::NotMappable;
        }
        return CanCoreResult::Success;
    }
    if (CanOpen::CObjectDictionary* dictionary = CanOpen::CObjectDictionary::GetInstance()) {
        if (const CanOpen::CObject* object = dictionary->Find(index, sub_index)) {
            const std::uint8_t refused = direction == kCanSvc_Receive ? CanOpen::PDO_MAPPING_TX : CanOpen::PDO_MAPPING_RX;
            if (object->m_pdo_mapping == refused || object->m_pdo_mapping == CanOpen::PDO_MAPPING_NONE) {
                return CanCoreResult::NotMappable;
            }
        }
    }
    const std::uint8_t needed = static_cast<std::uint8_t>(
        CanOpen::FLAG_PDO_MAPPABLE | (direction == kCanSvc_Receive ? CanOpen::FLAG_WRITABLE : CanOpen::FLAG_READABLE));
    if ((CanCoreAccessFlags(index, sub_index) & needed) != needed) {
        return CanCoreResult::NotMappable;
    }
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    if (CanCoreLocateValue(index, sub_index, address, size) != CanCoreResult::Success) {
        return CanCoreResult::NotFound;
    }
    if (bits == 0 || bits > 8U * size) {
        return CanCoreResult::NotMappable;
    }
    return CanCoreResult::Success;
}

std::uint8_t CanCoreEmergency(std::uint16_t code, const std::uint8_t* data)
{
    if ((cancore::g_core.emergency_flags & 0x02) == 0) {
        return CanCoreResult::ServiceNotValid;
    }
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    if (CanCoreLocateValue(0x1001, 0, address, size) != CanCoreResult::Success || address == nullptr) {
        return CanCoreResult::NotFound;
    }
    if (code > 0xFF) {
        *address |= 0x01;
    }
    const std::uint8_t error_register = *address;
    std::uint8_t frame[8] = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8), error_register};
    if (data != nullptr) {
        std::memcpy(frame + 3, data, 5);
    }
    if (!CanSvc_Operating(cancore::g_core.nmt_state)) {
        return CanCoreResult::WrongState;
    }
    if (CanSvc_CountdownRunning(cancore::g_core.emergency_inhibit)) {
        return CanCoreResult::EmergencyInhibited;
    }
    cancore::Transmit(*cancore::g_core.emergency_cob, frame);
    if (cancore::g_core.emergency_inhibit_time != 0) {
        CanSvc_CountdownStart(cancore::g_core.emergency_inhibit, cancore::g_core.emergency_inhibit_time);
    }
    if (code > 0xFF) {
        CanSvc_PushHistory(static_cast<std::uint32_t>(code) | (static_cast<std::uint32_t>(error_register) << 16) |
                           (static_cast<std::uint32_t>(frame[3]) << 24));
    }
    return CanCoreResult::Success;
}
