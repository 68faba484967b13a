#include "CPdoHandler.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "CCanOpenStack.h"
#include "CFSoE.h"
#include "CObject.h"
#include "CObjectDictionary.h"
#include "CanCore.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr std::uint32_t kPdoHandler_EtherCat = 1;
constexpr std::uint8_t kPdoHandler_EventDrivenManufacturer = 0xFE;
constexpr std::uint8_t kPdoHandler_EventDrivenProfile = 0xFF;
constexpr std::uint8_t kPdoHandler_LastSyncType = 241;
constexpr std::uint8_t kPdoHandler_CobIdSub = 1;
constexpr std::uint8_t kPdoHandler_TypeSub = 2;
constexpr std::uint8_t kPdoHandler_EventTimerSub = 5;
constexpr std::uint8_t kPdoHandler_LongestBitGap = 126;

// A numeric value of the protocol core's entry (at most 8 bytes); false
// when it cannot be read.
bool PdoHandler_ReadCore(std::uint16_t index, std::uint8_t sub_index, std::uint64_t& value)
{
    std::uint8_t* address = nullptr;
    std::uint32_t size = 0;
    if (CanCoreLocateValue(index, sub_index, address, size) != CanCoreResult::Success || size > sizeof(value)) {
        return false;
    }
    value = 0;
    return CanCoreReadValue(index, sub_index, &value, size) == CanCoreResult::Success;
}

bool PdoHandler_EventDriven(std::uint64_t type)
{
    return type == kPdoHandler_EventDrivenManufacturer || type == kPdoHandler_EventDrivenProfile;
}
}  // namespace

CPdoHandler::CPdoHandler(CCanOpenStack& stack, std::uint32_t comm_type)
    : m_stack(stack),
      m_pdo_count(comm_type == kPdoHandler_EtherCat ? ETHERCAT_PDO_COUNT : OTHER_PDO_COUNT),
      m_comm_type(comm_type)
{
    for (std::size_t pdo = 0; pdo < CAN_PDO_COUNT; ++pdo) {
        m_tx_list_pointers[pdo].assign(m_pdo_count, nullptr);
        m_rx_list_pointers[pdo].assign(m_pdo_count, nullptr);
    }
}

void CPdoHandler::InvalidateCanPdos(std::uint16_t first_index)
{
    for (std::uint16_t n = 0; n < CAN_PDO_COUNT; ++n) {
        const auto index = static_cast<std::uint16_t>(first_index + n);
        const CanCoreEntry* entry = CanCoreFindEntry(index);
        if (entry == nullptr || entry->count <= 1) {
            continue;
        }
        std::uint32_t old_cob_id = 0;
        std::uint32_t size = 0;
        std::uint8_t* address = nullptr;
        if (CanCoreLocateValue(index, 1, address, size) != CanCoreResult::Success || size != sizeof(old_cob_id)) {
            continue;
        }
        (void)CanCoreReadValue(index, 1, &old_cob_id, size);
        const std::uint32_t invalid = old_cob_id | COB_ID_INVALID;
        (void)CanCoreWriteValue(index, 1, &invalid, sizeof(invalid), true);
        if (CanCoreAfterWrite(index, 1) != CanCoreResult::Success) {
            (void)CanCoreWriteValue(index, 1, &old_cob_id, sizeof(old_cob_id), true);
        }
    }
}

// ---- process-data layout ----

const CanOpen::CObject* CPdoHandler::FindObject(std::uint16_t index, std::uint8_t sub_index) const
{
    return m_stack.GetObjectDictionary().Find(index, sub_index);
}

CanOpen::CObject* CPdoHandler::FindObject(std::uint16_t index, std::uint8_t sub_index)
{
    return m_stack.GetObjectDictionary().Find(index, sub_index);
}

bool CPdoHandler::ReadMappingValue(std::uint16_t mapping_index, std::uint8_t sub_index, std::uint32_t& value)
{
    if (const CanOpen::CObject* object = FindObject(mapping_index, sub_index)) {
        std::int64_t read = 0;
        if (object->ReadValue(read) != CmdStatus::Success) {
            return false;
        }
        value = static_cast<std::uint32_t>(read);
        return true;
    }
    std::uint64_t read = 0;
    if (!PdoHandler_ReadCore(mapping_index, sub_index, read)) {
        return false;
    }
    value = static_cast<std::uint32_t>(read);
    return true;
}

bool CPdoHandler::FsoePdoTakenWhole(std::uint16_t mapping_index) const
{
    if (m_fsoe == nullptr || !m_fsoe->IsSafetyPresent()) {
        return false;
    }
    if (mapping_index == FSOE_RX_AXIS1 || mapping_index == FSOE_TX_AXIS1) {
        return true;
    }
    return (mapping_index == FSOE_RX_AXIS2 || mapping_index == FSOE_TX_AXIS2) && m_fsoe->GetAxisCount() >= 2;
}

EStatus CPdoHandler::BuildProcessDataLayout(std::uint8_t count, std::uint8_t direction)
{
    const bool receive = direction == RECEIVE;
    const std::uint16_t assign_index = receive ? RX_ASSIGN : TX_ASSIGN;
    std::vector<SPdoLayoutEntry>& layout = receive ? m_rx_layout : m_tx_layout;
    layout.clear();
    for (std::uint8_t k = 1; k <= count; ++k) {
        const CanOpen::CObject* assigned = FindObject(assign_index, k);
        if (assigned == nullptr) {
            VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Error, LOG_ASSIGN_MISSING, unsigned{assign_index}, int{k});
            return CmdStatus::DataNotFound;
        }
        std::int64_t assigned_value = 0;
        const EStatus read = assigned->ReadValue(assigned_value);
        const auto mapping_index = static_cast<std::uint16_t>(assigned_value);
        if (read != CmdStatus::Success) {
            VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Error, LOG_ASSIGN_READ, unsigned{assign_index}, int{k},
                    unsigned{mapping_index});
            return read;
        }
        if (FsoePdoTakenWhole(mapping_index)) {
            // The FSoE frame object writes the whole PDO itself.
            layout.push_back(SPdoLayoutEntry{mapping_index, 0, 0, nullptr});
            continue;
        }
        const CanOpen::CObject* header = FindObject(mapping_index, 0);
        std::int64_t entries = 0;
        if (header == nullptr || header->ReadValue(entries) != CmdStatus::Success) {
            return CmdStatus::DataNotFound;
        }
        for (std::int64_t j = 1; j <= entries && j <= 0xFF; ++j) {
            const auto sub = static_cast<std::uint8_t>(j);
            std::uint32_t mapping = 0;
            if (!ReadMappingValue(mapping_index, sub, mapping)) {
                VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Error, LOG_MAPPING_READ, unsigned{mapping_index}, int{sub},
                        int{CmdStatus::DataNotFound});
                return CmdStatus::DataNotFound;
            }
            const auto index = static_cast<std::uint16_t>(mapping >> 16);
            const auto sub_index = static_cast<std::uint8_t>(mapping >> 8);
            const auto bits = static_cast<std::uint8_t>(mapping);
            const bool gap = index == 0 && sub_index == 0;
            CanOpen::CObject* object = nullptr;
            if (!gap) {
                object = FindObject(index, sub_index);
                if (object == nullptr) {
                    VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Error, LOG_OBJECT_MISSING, unsigned{index},
                            int{sub_index}, unsigned{mapping_index}, int{sub});
                    return CmdStatus::DataNotFound;
                }
            }
            const bool whole_bytes = bits % 8 == 0;
            if (!whole_bytes && !gap && !object->m_bit_mappable) {
                VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Error, "%s", LOG_INVALID_SIZE);
                return CmdStatus::TooManyCharacters;
            }
            if (gap && !whole_bytes) {
                // A gap of bits is kept as the complement of its bit count,
                // which a reader tells from a byte gap only up to 126 bits
                // (size code 129 and above); a longer one goes in as gaps of
                // bits that follow each other.
                std::uint8_t left = bits;
                while (left > kPdoHandler_LongestBitGap) {
                    layout.push_back(
                        SPdoLayoutEntry{0, static_cast<std::uint8_t>(~kPdoHandler_LongestBitGap), 0, nullptr});
                    left = static_cast<std::uint8_t>(left - kPdoHandler_LongestBitGap);
                }
                layout.push_back(SPdoLayoutEntry{0, static_cast<std::uint8_t>(~left), 0, nullptr});
                continue;
            }
            std::uint8_t size_code = 0;
            if (object != nullptr && object->m_bit_mappable) {
                size_code = 1;
            } else if (whole_bytes) {
                size_code = static_cast<std::uint8_t>(bits / 8);
            } else {
                size_code = static_cast<std::uint8_t>(~bits);
            }
            layout.push_back(SPdoLayoutEntry{index, size_code, 0, object});
        }
    }
    return CmdStatus::Success;
}

// ---- PDO settings ----

std::uint8_t CPdoHandler::TpdoSettings(std::uint16_t pdo_number)
{
    if (pdo_number < 1 || pdo_number > CAN_PDO_COUNT) {
        return CanCoreResult::NoObject;
    }
    const auto index = static_cast<std::uint16_t>(TX_COMMUNICATION_FIRST + pdo_number - 1U);
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    if (entry == nullptr) {
        return CanCoreResult::NoObject;
    }
    if (entry->count < 2) {
        return CanCoreResult::NoSubIndex;
    }
    SEventRecord& event = m_event_records[pdo_number - 1U];
    SSyncRecord& sync = m_sync_records[pdo_number - 1U];
    std::uint64_t cob_id = 0;
    (void)PdoHandler_ReadCore(index, kPdoHandler_CobIdSub, cob_id);
    if ((cob_id & COB_ID_INVALID) != 0) {
        event = SEventRecord{};
        sync = SSyncRecord{};
        return CanCoreResult::Success;
    }
    std::uint64_t type = 0;
    std::uint64_t event_time = 0;
    (void)PdoHandler_ReadCore(index, kPdoHandler_TypeSub, type);
    (void)PdoHandler_ReadCore(index, kPdoHandler_EventTimerSub, event_time);
    type &= 0xFFU;
    event_time &= 0xFFFFU;
    if (PdoHandler_EventDriven(type)) {
        sync = SSyncRecord{};
        event = SEventRecord{};
        event.event_driven = 1;
        if (event_time != 0) {
            event.reload = static_cast<std::uint16_t>(event_time * m_ticks_per_ms);
            event.countdown = static_cast<std::uint16_t>(event.reload - 1U);
            event.armed = 1;
        }
        return CanCoreResult::Success;
    }
    if (type >= 1 && type <= kPdoHandler_LastSyncType) {
        event = SEventRecord{};
        sync.active = 1;
        sync.count = static_cast<std::uint8_t>(type);
        sync.reload = static_cast<std::uint8_t>(type);
        return CanCoreResult::Success;
    }
    sync = SSyncRecord{};
    if (type == 0) {
        event = SEventRecord{};
        return CanCoreResult::Success;
    }
    VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Error, LOG_SYNC_INVALID, int{pdo_number}, static_cast<int>(type));
    return RESULT_SYNC_COUNT_INVALID;
}

std::uint8_t CPdoHandler::RpdoSettings(std::uint16_t pdo_index)
{
    if (pdo_index >= CAN_PDO_COUNT) {
        return CanCoreResult::NoObject;
    }
    const auto index = static_cast<std::uint16_t>(RX_COMMUNICATION_FIRST + pdo_index);
    SEventRecord& event = m_event_records[CAN_PDO_COUNT + pdo_index];
    event = SEventRecord{};
    std::uint64_t cob_id = COB_ID_INVALID;
    std::uint64_t type = 0;
    if (PdoHandler_ReadCore(index, kPdoHandler_CobIdSub, cob_id) && (cob_id & COB_ID_INVALID) == 0 &&
        PdoHandler_ReadCore(index, kPdoHandler_TypeSub, type) && PdoHandler_EventDriven(type & 0xFFU)) {
        event.event_driven = 1;
        event.armed = 1;
    }
    return CanCoreResult::Success;
}

// ---- CAN PDO lists ----

std::uint8_t CPdoHandler::BuildCanPdoLists(std::uint16_t mapping_index)
{
    const bool receive = mapping_index >= RX_MAPPING_FIRST && mapping_index < RX_MAPPING_FIRST + CAN_PDO_COUNT;
    const bool transmit = mapping_index >= TX_MAPPING_FIRST && mapping_index < TX_MAPPING_FIRST + CAN_PDO_COUNT;
    if (!receive && !transmit) {
        return CanCoreResult::Success;
    }
    const std::size_t pdo = mapping_index - (receive ? RX_MAPPING_FIRST : TX_MAPPING_FIRST);
    CopyList& copies = (receive ? m_rx_copies : m_tx_copies)[pdo];
    copies.clear();
    const CanCoreEntry* entry = CanCoreFindEntry(mapping_index);
    if (entry == nullptr) {
        return CanCoreResult::NoObject;
    }
    if (entry->count < 2) {
        return CanCoreResult::NoSubIndex;
    }
    std::uint32_t entries = 0;
    if (!ReadMappingValue(mapping_index, 0, entries)) {
        return CanCoreResult::NotFound;
    }
    ObjectList objects;
    for (std::uint32_t j = 1; j <= (entries & 0xFFU); ++j) {
        const auto sub = static_cast<std::uint8_t>(j);
        std::uint32_t mapping = 0;
        if (!ReadMappingValue(mapping_index, sub, mapping)) {
            return CanCoreResult::NotFound;
        }
        const auto index = static_cast<std::uint16_t>(mapping >> 16);
        const auto sub_index = static_cast<std::uint8_t>(mapping >> 8);
        std::uint8_t* address = nullptr;
        std::uint32_t size = 0;
        const std::uint8_t located = CanCoreLocateValue(index, sub_index, address, size);
        if (located != CanCoreResult::Success) {
            return located;
        }
        CanOpen::CObject* object = FindObject(index, sub_index);
        VRX_ASSERT_AT(object != nullptr, SOURCE_PATH, __LINE__);
        objects.push_back(SPdoObject{OBJECT_KIND_DICTIONARY, address, object});
        // The copy holds at most four bytes of the value.
        const auto copied = static_cast<std::uint8_t>(std::min<std::uint32_t>(size, sizeof(std::uint32_t)));
        copies.push_back(SValueCopy{0, address, copied});
    }
    ObjectList& list = (receive ? m_rx_objects : m_tx_objects)[pdo];
    list = std::move(objects);
    std::vector<const SPdoObject*>& pointers = (receive ? m_rx_list_pointers : m_tx_list_pointers)[pdo];
    pointers.assign(std::max<std::size_t>(m_pdo_count, list.size() + 1), nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) {
        pointers[i] = &list[i];
    }
    if (receive) {
        // The selection may point at the list just replaced.
        for (const ObjectList*& selected : m_rpdo_selection) {
            if (selected == &list) {
                selected = nullptr;
            }
        }
    }
    return CanCoreResult::Success;
}

void CPdoHandler::RefreshCanPdoCopies(std::uint16_t mapping_index)
{
    CopyList* copies = nullptr;
    if (mapping_index >= RX_MAPPING_FIRST && mapping_index < RX_MAPPING_FIRST + CAN_PDO_COUNT) {
        copies = &m_rx_copies[mapping_index - RX_MAPPING_FIRST];
    } else if (mapping_index >= TX_MAPPING_FIRST && mapping_index < TX_MAPPING_FIRST + CAN_PDO_COUNT) {
        copies = &m_tx_copies[mapping_index - TX_MAPPING_FIRST];
    } else {
        return;
    }
    for (SValueCopy& copy : *copies) {
        copy.copy = 0;
        std::memcpy(&copy.copy, copy.value, copy.size);
    }
}

// ---- reception and SYNC ----

void CPdoHandler::RpdoReceived(std::uint16_t pdo_number)
{
    if (pdo_number < 1 || pdo_number > CAN_PDO_COUNT) {
        return;
    }
    const std::size_t pdo = pdo_number - 1U;
    SEventRecord& event = m_event_records[CAN_PDO_COUNT + pdo];
    if (event.event_driven == 0) {
        m_pending_rpdo_mask = static_cast<std::uint8_t>(m_pending_rpdo_mask | (1U << pdo));
        return;
    }
    bool changed = false;
    if (event.armed != 0) {
        event.armed = 0;
        changed = true;
    }
    CopyList& copies = m_rx_copies[pdo];
    for (const SValueCopy& copy : copies) {
        VRX_ASSERT_AT(copy.size != 0, SOURCE_PATH, __LINE__);
        changed = changed || std::memcmp(&copy.copy, copy.value, copy.size) != 0;
    }
    if (!changed) {
        return;
    }
    for (SValueCopy& copy : copies) {
        std::memcpy(&copy.copy, copy.value, copy.size);
    }
    m_rpdo_selection.fill(nullptr);
    m_rpdo_selection[pdo] = &m_rx_objects[pdo];
    m_rpdo_selected = true;
}

void CPdoHandler::SyncHook(std::uint8_t pending_mask)
{
    for (std::size_t pdo = 0; pdo < CAN_PDO_COUNT; ++pdo) {
        m_rpdo_selection[pdo] = (pending_mask & (1U << pdo)) != 0 ? &m_rx_objects[pdo] : nullptr;
    }
    m_rpdo_selected = (pending_mask & 0x0FU) != 0;
}
