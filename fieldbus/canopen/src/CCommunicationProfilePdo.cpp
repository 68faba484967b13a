// The PDO side of the communication profile: the default and fixed PDO
// configuration and the objects 0x1400-0x1C13 that publish it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CCanOpenStack.h"
#include "CCommandLimits.h"
#include "CCommunicationProfile.h"
#include "CEthercatStateMachine.h"
#include "CGetCommandData.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CObjectT.h"
#include "CPdoHandler.h"
#include "CSetCommandData.h"
#include "CanCore.h"
#include "SdoResultCodes.h"

namespace CanOpen {

namespace {

constexpr std::uint16_t kCommProfilePdo_RxCommunication = 0x1400;
constexpr std::uint16_t kCommProfilePdo_RxMapping = 0x1600;
constexpr std::uint16_t kCommProfilePdo_TxCommunication = 0x1800;
constexpr std::uint16_t kCommProfilePdo_TxMapping = 0x1A00;
constexpr std::uint16_t kCommProfilePdo_SyncManagerTypes = 0x1C00;
constexpr std::uint16_t kCommProfilePdo_AxisPdoStep = 0x20;
constexpr std::uint32_t kCommProfilePdo_AxisObjectStep = 0x800U << 16;
constexpr std::uint8_t kCommProfilePdo_WriteStatePreOp = 0;
constexpr std::uint8_t kCommProfilePdo_CoreReceive = 1;
constexpr std::uint8_t kCommProfilePdo_CoreTransmit = 0;
constexpr std::uint16_t kCommProfilePdo_FirstDummy = 0x0002;
constexpr std::uint16_t kCommProfilePdo_LastDummy = 0x0007;
const std::uint8_t kCommProfilePdo_SyncManagerTypeValues[4] = {1, 2, 3, 4};

constexpr std::uint32_t CommProfilePdo_Map(std::uint16_t index, std::uint8_t bits, std::uint8_t sub_index = 0)
{
    return MakePdoMappingValue(index, sub_index, bits);
}

// On a CAN bus the PDO object names drop their second character
// ("RxPDO ..." reads "RPDO ...").
std::string CommProfilePdo_Name(std::string name, bool can_bus)
{
    if (can_bus && name.size() > 1) {
        name.erase(1, 1);
    }
    return name;
}

// The numeric value of a protocol-core entry's sub-index; 0 when the entry
// is missing or has too few sub-indices.
std::uint32_t CommProfilePdo_ReadCore(std::uint16_t index, std::uint8_t sub_index)
{
    const CanCoreEntry* entry = CanCoreFindEntry(index);
    if (entry == nullptr || sub_index >= entry->count) {
        return 0;
    }
    // Room for an address: a value kept elsewhere is answered by its address.
    std::uint64_t value = 0;
    std::uint32_t size = 0;
    if (CanCoreReadValue(index, sub_index, &value, size) != CanCoreResult::Success || size > sizeof(std::uint32_t)) {
        return 0;
    }
    return static_cast<std::uint32_t>(value);
}

using CommProfilePdo_Self = CCommunicationProfile;

template <typename T>
std::shared_ptr<CGetCommandData> CommProfilePdo_Getter(CommProfilePdo_Self* self,
                                                       std::function<T(CommProfilePdo_Self*)> get)
{
    return std::make_shared<CGetCmdDataReturnType<CommProfilePdo_Self, T>>(self, std::move(get));
}

template <typename T>
std::shared_ptr<CSetCommandData> CommProfilePdo_Setter(CommProfilePdo_Self* self,
                                                       std::function<EStatus(CommProfilePdo_Self*, T)> set)
{
    return std::make_shared<CSetCmdDataReturnEStatus<CommProfilePdo_Self, T>>(self, std::move(set));
}

template <typename T>
std::shared_ptr<CCommandLimits> CommProfilePdo_FullRange()
{
    return std::make_shared<CCommandLimitsMinMax<T>>(0, std::numeric_limits<T>::max());
}

}  // namespace

// ---- configuration ----

void CCommunicationProfile::AddFixedPdo(std::uint8_t direction, std::uint16_t axis, std::uint16_t pdo_index,
                                        const std::vector<std::uint32_t>& entries)
{
    if ((direction != PDO_RECEIVE && direction != PDO_TRANSMIT) || axis == 0) {
        return;
    }
    const std::uint16_t further = static_cast<std::uint16_t>(axis - 1U);
    const auto index = static_cast<std::uint16_t>(pdo_index + further * kCommProfilePdo_AxisPdoStep);
    std::vector<std::uint32_t> moved = entries;
    for (std::uint32_t& entry : moved) {
        entry += further * kCommProfilePdo_AxisObjectStep;
    }
    if (direction == PDO_RECEIVE) {
        m_rx_pdo_list.push_back(index);
        m_rx_fixed_mappings[index] = std::move(moved);
    } else {
        m_tx_pdo_list.push_back(index);
        m_tx_fixed_mappings[index] = std::move(moved);
    }
}

void CCommunicationProfile::SetPdoMapping(std::uint8_t direction, std::uint16_t pdo_index,
                                          const std::vector<std::uint32_t>& entries)
{
    const std::uint16_t base = direction == PDO_RECEIVE ? kCommProfilePdo_RxMapping : kCommProfilePdo_TxMapping;
    if (pdo_index < base || pdo_index >= base + CONFIGURABLE_PDOS) {
        return;
    }
    std::vector<std::uint32_t>& slots = (direction == PDO_RECEIVE ? m_rx_mappings : m_tx_mappings)[pdo_index - base];
    std::fill(slots.begin(), slots.end(), 0U);
    for (const std::uint32_t entry : entries) {
        const auto free = std::find(slots.begin(), slots.end(), 0U);
        if (free != slots.end()) {
            *free = entry;
        }
    }
}

void CCommunicationProfile::CountMappedEntries()
{
    for (const auto direction : {PDO_RECEIVE, PDO_TRANSMIT}) {
        const MappingSlots& slots = direction == PDO_RECEIVE ? m_rx_mappings : m_tx_mappings;
        auto& counts = direction == PDO_RECEIVE ? m_rx_mapping_count : m_tx_mapping_count;
        for (std::size_t pdo = 0; pdo < CONFIGURABLE_PDOS; ++pdo) {
            const auto end = std::find(slots[pdo].begin(), slots[pdo].end(), 0U);
            counts[pdo] = static_cast<std::uint8_t>(end - slots[pdo].begin());
        }
    }
}

void CCommunicationProfile::FillDrivePdoConfiguration(std::uint8_t axes)
{
    using Entries = std::vector<std::uint32_t>;
    const auto map = [](std::uint16_t index, std::uint8_t bits, std::uint8_t sub_index = 0) {
        return CommProfilePdo_Map(index, bits, sub_index);
    };
    AddFixedPdo(PDO_RECEIVE, 1, 0x1620, Entries{map(0x3601, 32, 1)});
    AddFixedPdo(PDO_TRANSMIT, 1, 0x1A20, Entries{map(0x3580, 32)});
    const struct
    {
        std::uint8_t direction;
        std::uint16_t pdo_index;
        Entries entries;
    } fixed[] = {
        {PDO_RECEIVE, 0x1700, {map(0x6040, 16), map(0x607A, 32)}},
        {PDO_RECEIVE, 0x1701, {map(0x6040, 16), map(0x60FF, 32)}},
        {PDO_RECEIVE, 0x1702, {map(0x6040, 16), map(0x6071, 16)}},
        {PDO_RECEIVE, 0x1704, {map(0x60B8, 16)}},
        {PDO_TRANSMIT, 0x1B00, {map(0x6041, 16), map(0x6064, 32), map(0x60F4, 32)}},
        {PDO_TRANSMIT, 0x1B01, {map(0x6041, 16), map(0x6064, 32), map(0x606C, 32)}},
        {PDO_TRANSMIT, 0x1B02, {map(0x6041, 16), map(0x6064, 32), map(0x6077, 16)}},
        {PDO_TRANSMIT, 0x1B03, {map(0x60B9, 16)}},
        {PDO_TRANSMIT, 0x1B04, {map(0x60BA, 32), map(0x60BB, 32)}},
        {PDO_TRANSMIT, 0x1B05, {map(0x60BC, 32), map(0x60BD, 32)}},
        {PDO_TRANSMIT, 0x1B06, {map(0x60FD, 32)}},
    };
    const bool fsoe_available = m_stack.GetFsoe().IsSafetyPresent();
    for (std::uint16_t axis = 1; axis <= axes; ++axis) {
        for (const auto& pdo : fixed) {
            AddFixedPdo(pdo.direction, axis, pdo.pdo_index, pdo.entries);
        }
        if (fsoe_available) {
            m_tx_pdo_list.push_back(axis == 1 ? 0x1A50 : 0x1A60);
            m_rx_pdo_list.push_back(axis == 1 ? 0x1650 : 0x1660);
        }
    }
    for (std::uint16_t n = 0; n < CONFIGURABLE_PDOS; ++n) {
        m_rx_pdo_list.push_back(static_cast<std::uint16_t>(kCommProfilePdo_RxMapping + n));
    }
    for (std::uint16_t n = 0; n < CONFIGURABLE_PDOS; ++n) {
        m_tx_pdo_list.push_back(static_cast<std::uint16_t>(kCommProfilePdo_TxMapping + n));
    }
    if (m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_ETHERCAT) {
        for (std::uint16_t axis = 1; axis <= axes && axis <= CONFIGURABLE_PDOS; ++axis) {
            const auto o = static_cast<std::uint16_t>((axis - 1U) * 0x800U);
            m_rx_assign[axis - 1U] = static_cast<std::uint16_t>(kCommProfilePdo_RxMapping + axis - 1U);
            m_tx_assign[axis - 1U] = static_cast<std::uint16_t>(kCommProfilePdo_TxMapping + axis - 1U);
            ++m_rx_assign_count;
            ++m_tx_assign_count;
            SetPdoMapping(PDO_RECEIVE, m_rx_assign[axis - 1U], {map(0x6040 + o, 16), map(0x607A + o, 32)});
            m_rx_process_data_size = static_cast<std::uint8_t>(m_rx_process_data_size + 6);
            SetPdoMapping(PDO_TRANSMIT, m_tx_assign[axis - 1U],
                          {map(0x6041 + o, 16), map(0x6064 + o, 32), map(0x60F4 + o, 32)});
            m_tx_process_data_size = static_cast<std::uint8_t>(m_tx_process_data_size + 10);
        }
    } else {
        const bool two_axes = axes > 1;
        SetPdoMapping(PDO_RECEIVE, 0x1600, {map(0x60B8, 16), map(0x6040, 16), map(0x607A, 32)});
        SetPdoMapping(PDO_RECEIVE, 0x1601, {map(0x3800, 16, 2), map(0x3601, 32, 1)});
        SetPdoMapping(PDO_RECEIVE, 0x1602,
                      two_axes ? Entries{map(0x6840, 16), map(0x687A, 32)} : Entries{map(0x6040, 16)});
        SetPdoMapping(PDO_RECEIVE, 0x1603, {map(0x6040, 16)});
        SetPdoMapping(PDO_TRANSMIT, 0x1A00, {map(0x60B9, 16), map(0x3780, 16, 1), map(0x60FD, 32)});
        if (two_axes) {
            SetPdoMapping(PDO_TRANSMIT, 0x1A01, {map(0x606C, 32), map(0x6041, 16), map(0x6841, 16)});
            SetPdoMapping(PDO_TRANSMIT, 0x1A02, {map(0x6064, 32), map(0x6864, 32)});
            SetPdoMapping(PDO_TRANSMIT, 0x1A03, {map(0x60F4, 32), map(0x68F4, 32)});
        } else {
            SetPdoMapping(PDO_TRANSMIT, 0x1A01, {map(0x606C, 32), map(0x6041, 16)});
            SetPdoMapping(PDO_TRANSMIT, 0x1A02, {map(0x6064, 32)});
            SetPdoMapping(PDO_TRANSMIT, 0x1A03, {map(0x60F4, 32)});
        }
    }
    CountMappedEntries();
}

void CCommunicationProfile::FillPowerSupplyPdoConfiguration()
{
    for (std::uint16_t n = 0; n < CONFIGURABLE_PDOS; ++n) {
        m_rx_pdo_list.push_back(static_cast<std::uint16_t>(kCommProfilePdo_RxMapping + n));
    }
    for (std::uint16_t n = 0; n < CONFIGURABLE_PDOS; ++n) {
        m_tx_pdo_list.push_back(static_cast<std::uint16_t>(kCommProfilePdo_TxMapping + n));
    }
    CountMappedEntries();
}

// ---- rules ----

bool CCommunicationProfile::StackInSafeOpOrOp() const
{
    return m_stack.m_al_state == EtherCat::CEthercatStateMachine::SAFEOP ||
           m_stack.m_al_state == EtherCat::CEthercatStateMachine::OP;
}

void CCommunicationProfile::StoreCoreValue(std::uint16_t index, std::uint8_t sub_index, std::uint32_t value)
{
    CObject* header = m_stack.GetObjectDictionary().Find(index, 0);
    if (header == nullptr || header->m_entry.values == nullptr || sub_index >= header->m_entry.count) {
        return;
    }
    const std::uint32_t size = CanCoreValueSize(header->m_entry, sub_index);
    std::memcpy(CanCoreValueAddress(header->m_entry, sub_index), &value,
                size < sizeof(value) ? size : sizeof(value));
}

EStatus CCommunicationProfile::WriteMappingCount(std::uint8_t direction, std::size_t pdo, std::uint8_t count)
{
    if (count > (direction == PDO_RECEIVE ? m_rx_mappings : m_tx_mappings)[pdo].size()) {
        return CmdStatus::AboveMaximum;
    }
    auto& counts = direction == PDO_RECEIVE ? m_rx_mapping_count : m_tx_mapping_count;
    counts[pdo] = count;
    const std::uint16_t base = direction == PDO_RECEIVE ? kCommProfilePdo_RxMapping : kCommProfilePdo_TxMapping;
    const auto index = static_cast<std::uint16_t>(base + pdo);
    StoreCoreValue(index, 0, count);
    if (m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_CAN && count != 0) {
        // The PDO handler rebuilds the PDO from its slots (it reads the new
        // count, so the count is stored first) and takes the mapped
        // objects' present values as the last ones seen.
        CPdoHandler& handler = m_stack.GetPdoHandler();
        (void)handler.BuildCanPdoLists(index);
        handler.RefreshCanPdoCopies(index);
    }
    return CmdStatus::Success;
}

EStatus CCommunicationProfile::WriteMappingEntry(std::uint8_t direction, std::size_t pdo, std::size_t slot,
                                                 std::uint32_t value)
{
    const bool receive = direction == PDO_RECEIVE;
    if (m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_ETHERCAT) {
        if (StackInSafeOpOrOp()) {
            return CmdStatus::WrongOperationMode;
        }
    } else {
        const auto communication = static_cast<std::uint16_t>(
            (receive ? kCommProfilePdo_RxCommunication : kCommProfilePdo_TxCommunication) + pdo);
        const CanCoreEntry* entry = CanCoreFindEntry(communication);
        if (entry != nullptr && entry->count > 1 &&
            (CommProfilePdo_ReadCore(communication, 1) & CPdoHandler::COB_ID_INVALID) == 0) {
            return CmdStatus::WrongOperationMode;
        }
    }
    if ((receive ? m_rx_mapping_count : m_tx_mapping_count)[pdo] != 0) {
        return CmdStatus::WriteProtected;
    }
    const auto index = static_cast<std::uint16_t>(value >> 16);
    const auto sub_index = static_cast<std::uint8_t>(value >> 8);
    const bool gap = index == 0 && sub_index == 0;
    if (!gap) {
        CObject* object = m_stack.GetObjectDictionary().Find(index, sub_index);
        if (object == nullptr) {
            return CmdStatus::ObjectDoesNotExist;
        }
        const bool dummy = index >= kCommProfilePdo_FirstDummy && index <= kCommProfilePdo_LastDummy;
        if (!receive || !dummy) {
            if (!receive && CanCoreFindEntry(index) == nullptr) {
                return CmdStatus::ObjectDoesNotExist;
            }
            std::int64_t current = 0;
            const EStatus read = object->ReadValue(current);
            if (read != CmdStatus::Success) {
                return read;
            }
            if (CanCoreAccessFlags(index, sub_index) == 0) {
                return CmdStatus::ObjectDoesNotExist;
            }
            if (CanCoreCheckMappingEntry(value, receive ? kCommProfilePdo_CoreReceive : kCommProfilePdo_CoreTransmit) !=
                CanCoreResult::Success) {
                return CmdStatus::ParameterNotMappable;
            }
        }
    }
    (receive ? m_rx_mappings : m_tx_mappings)[pdo][slot] = value;
    const std::uint16_t base = receive ? kCommProfilePdo_RxMapping : kCommProfilePdo_TxMapping;
    StoreCoreValue(static_cast<std::uint16_t>(base + pdo), static_cast<std::uint8_t>(slot + 1), value);
    return CmdStatus::Success;
}

EStatus CCommunicationProfile::WriteAssignCount(std::uint8_t direction, std::uint8_t count)
{
    if (m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_ETHERCAT ? StackInSafeOpOrOp()
                                                                 : CanCoreGetNmtState() == NodeOperational) {
        return CmdStatus::AxisEnabled;
    }
    if (count > ASSIGN_ENTRIES) {
        return CmdStatus::AboveMaximum;
    }
    (direction == PDO_RECEIVE ? m_rx_assign_count : m_tx_assign_count) = count;
    StoreCoreValue(direction == PDO_RECEIVE ? CPdoHandler::RX_ASSIGN : CPdoHandler::TX_ASSIGN, 0, count);
    // The PDO handler rebuilds the process-data layout from the assignment.
    return m_stack.GetPdoHandler().BuildProcessDataLayout(
        count, direction == PDO_RECEIVE ? CPdoHandler::RECEIVE : CPdoHandler::TRANSMIT);
}

EStatus CCommunicationProfile::WriteAssignEntry(std::uint8_t direction, std::size_t entry, std::uint16_t value)
{
    if (m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_ETHERCAT ? StackInSafeOpOrOp()
                                                                 : CanCoreGetNmtState() == NodeOperational) {
        return CmdStatus::WrongOperationMode;
    }
    (direction == PDO_RECEIVE ? m_rx_assign : m_tx_assign)[entry] = value;
    StoreCoreValue(direction == PDO_RECEIVE ? CPdoHandler::RX_ASSIGN : CPdoHandler::TX_ASSIGN,
                   static_cast<std::uint8_t>(entry + 1), value);
    return CmdStatus::Success;
}

// ---- objects ----

void CCommunicationProfile::CreatePdoObjects(CObjectDictionary& dictionary)
{
    CreatePdoCommunicationObjects(dictionary, PDO_RECEIVE);
    CreatePdoMappingObjects(dictionary, PDO_RECEIVE);
    CreatePdoCommunicationObjects(dictionary, PDO_TRANSMIT);
    if (m_stack.m_comm_type == CCanOpenStack::COMM_TYPE_ETHERCAT) {
        using Helper = CObjectDictionaryHelper;
        Helper::AddNumElementsObject(dictionary, "Sync manager communication type", kCommProfilePdo_SyncManagerTypes,
                                     OBJECT_CODE_ARRAY, 1);
        for (std::uint8_t n = 1; n <= 4; ++n) {
            Helper::AddReadOnlyDataObject<std::uint8_t>(
                dictionary, "Communication type sync manager " + std::to_string(n), kCommProfilePdo_SyncManagerTypes,
                n, ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false, 0,
                std::make_shared<CGetCmdDataDirect<std::uint8_t>>(&kCommProfilePdo_SyncManagerTypeValues[n - 1U]));
        }
        CreateAssignmentObjects(dictionary, PDO_RECEIVE);
        CreateAssignmentObjects(dictionary, PDO_TRANSMIT);
    }
    CreatePdoMappingObjects(dictionary, PDO_TRANSMIT);
    CreateFixedDescriptions(dictionary, m_rx_fixed_mappings, "RxPDO fixed mapping parameter 0x");
    CreateFixedDescriptions(dictionary, m_tx_fixed_mappings, "TxPDO fixed mapping parameter 0x");
}

void CCommunicationProfile::CreatePdoCommunicationObjects(CObjectDictionary& dictionary, std::uint8_t direction)
{
    using Self = CCommunicationProfile;
    using Helper = CObjectDictionaryHelper;
    const bool can_bus = m_stack.m_comm_type != CCanOpenStack::COMM_TYPE_ETHERCAT;
    const bool receive = direction == PDO_RECEIVE;
    const std::uint16_t base = receive ? kCommProfilePdo_RxCommunication : kCommProfilePdo_TxCommunication;
    const std::string kind = receive ? "RxPDO" : "TxPDO";
    for (std::uint16_t n = 1; n <= CONFIGURABLE_PDOS; ++n) {
        const auto index = static_cast<std::uint16_t>(base + n - 1U);
        const std::size_t pdo = n - 1U;
        Helper::AddNumElementsObject(dictionary,
                                     CommProfilePdo_Name(kind + " communication parameter " + std::to_string(n),
                                                         can_bus),
                                     index, OBJECT_CODE_RECORD, 1);
        std::uint32_t cob_id = (receive ? (n + 1U) * 0x100U : 0x180U + (n - 1U) * 0x100U) + m_stack.m_node_id;
        if (!can_bus && n > 1) {
            cob_id |= CPdoHandler::COB_ID_INVALID;
        }
        Helper::AddDataObject<std::uint32_t>(
            dictionary, "COB-ID used by " + kind + " " + std::to_string(n), index, 1, ACCESS_READ_WRITE,
            PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false, CObject::DEFAULT_WRITE_STATE, 0,
            CommProfilePdo_Getter<std::uint32_t>(this, [index](Self*) { return CommProfilePdo_ReadCore(index, 1); }),
            CommProfilePdo_Setter<std::uint32_t>(this,
                                                 [index](Self*, std::uint32_t v) {
                                                     const CanCoreEntry* entry = CanCoreFindEntry(index);
                                                     if (entry == nullptr || entry->count < 2) {
                                                         return CmdStatus::DataNotFound;
                                                     }
                                                     return CanCoreWriteValue(index, 1, &v, sizeof(v), true) ==
                                                                    CanCoreResult::Success
                                                                ? CmdStatus::Success
                                                                : CmdStatus::DataNotFound;
                                                 }),
            CommProfilePdo_FullRange<std::uint32_t>(), cob_id);
        const struct
        {
            std::uint8_t sub_index;
            const char* name;
            std::uint8_t size;
            std::uint32_t initial;
        } parameters[] = {{2, "Transmission type", 1, 255},
                          {3, "Inhibit time", 2, 20},
                          {4, "Reserved", 1, 0},
                          {5, "Event timer", 2, 0}};
        for (const auto& parameter : parameters) {
            if (receive && parameter.sub_index > 2) {
                break;
            }
            const std::uint8_t sub_index = parameter.sub_index;
            auto getter = CommProfilePdo_Getter<std::uint32_t>(
                this, [index, sub_index](Self*) { return CommProfilePdo_ReadCore(index, sub_index); });
            auto setter = CommProfilePdo_Setter<std::uint32_t>(this, [index, sub_index, receive, n](Self* self,
                                                                                                  std::uint32_t v) {
                const CanCoreEntry* entry = CanCoreFindEntry(index);
                if (entry == nullptr || sub_index >= entry->count) {
                    return CmdStatus::InvalidAddress;
                }
                if (CanCoreWriteValue(index, sub_index, &v, CanCoreValueSize(*entry, sub_index), true) !=
                    CanCoreResult::Success) {
                    return CmdStatus::InvalidAddress;
                }
                // The PDO handler applies the changed transmission parameters.
                CPdoHandler& handler = self->m_stack.GetPdoHandler();
                return StatusFromSdoResult(receive ? handler.RpdoSettings(static_cast<std::uint16_t>(n - 1U))
                                                   : handler.TpdoSettings(n));
            });
            if (sub_index == 4) {
                getter = CommProfilePdo_Getter<std::uint32_t>(this, [pdo](Self* self) {
                    return std::uint32_t{self->m_tpdo_reserved[pdo]};
                });
                setter = CommProfilePdo_Setter<std::uint32_t>(this, [pdo](Self* self, std::uint32_t v) {
                    self->m_tpdo_reserved[pdo] = static_cast<std::uint8_t>(v);
                    return CmdStatus::Success;
                });
            }
            if (parameter.size == 1) {
                Helper::AddDataObject<std::uint8_t>(dictionary, parameter.name, index, sub_index, ACCESS_READ_WRITE,
                                                    PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false,
                                                    CObject::DEFAULT_WRITE_STATE, 0, getter, setter,
                                                    CommProfilePdo_FullRange<std::uint8_t>(),
                                                    static_cast<std::uint8_t>(parameter.initial));
            } else {
                Helper::AddDataObject<std::uint16_t>(dictionary, parameter.name, index, sub_index, ACCESS_READ_WRITE,
                                                     PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false,
                                                     CObject::DEFAULT_WRITE_STATE, 0, getter, setter,
                                                     CommProfilePdo_FullRange<std::uint16_t>(),
                                                     static_cast<std::uint16_t>(parameter.initial));
            }
        }
    }
}

void CCommunicationProfile::CreatePdoMappingObjects(CObjectDictionary& dictionary, std::uint8_t direction)
{
    using Self = CCommunicationProfile;
    using Helper = CObjectDictionaryHelper;
    const bool can_bus = m_stack.m_comm_type != CCanOpenStack::COMM_TYPE_ETHERCAT;
    const bool receive = direction == PDO_RECEIVE;
    const std::uint16_t base = receive ? kCommProfilePdo_RxMapping : kCommProfilePdo_TxMapping;
    for (std::size_t pdo = 0; pdo < CONFIGURABLE_PDOS; ++pdo) {
        const auto index = static_cast<std::uint16_t>(base + pdo);
        const std::vector<std::uint32_t>& slots = (receive ? m_rx_mappings : m_tx_mappings)[pdo];
        AddPdoMappingObject(
            index,
            CommProfilePdo_Getter<std::uint8_t>(this,
                                                [direction, pdo](Self* self) {
                                                    return (direction == PDO_RECEIVE ? self->m_rx_mapping_count
                                                                                     : self->m_tx_mapping_count)[pdo];
                                                }),
            CommProfilePdo_Setter<std::uint8_t>(
                this, [direction, pdo](Self* self, std::uint8_t v) { return self->WriteMappingCount(direction, pdo, v); }),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, static_cast<std::uint8_t>(slots.size())),
            kCommProfilePdo_WriteStatePreOp, dictionary,
            CommProfilePdo_Name(std::string(receive ? "RxPDO" : "TxPDO") + " mapping parameter " +
                                    std::to_string(pdo + 1),
                                can_bus));
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            CObject* object = Helper::AddDataObject<std::uint32_t>(
                dictionary, "Mapping entry " + std::to_string(slot + 1), index, static_cast<std::uint8_t>(slot + 1),
                ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1, CATEGORY_MANDATORY, false, false,
                kCommProfilePdo_WriteStatePreOp, 0,
                CommProfilePdo_Getter<std::uint32_t>(this,
                                                     [direction, pdo, slot](Self* self) {
                                                         return (direction == PDO_RECEIVE ? self->m_rx_mappings
                                                                                          : self->m_tx_mappings)[pdo][slot];
                                                     }),
                CommProfilePdo_Setter<std::uint32_t>(this,
                                                     [direction, pdo, slot](Self* self, std::uint32_t v) {
                                                         return self->WriteMappingEntry(direction, pdo, slot, v);
                                                     }),
                CommProfilePdo_FullRange<std::uint32_t>(), slots[slot]);
            (void)object;
        }
        const std::uint8_t count = (receive ? m_rx_mapping_count : m_tx_mapping_count)[pdo];
        if (CObject* header = dictionary.Find(index, 0); header != nullptr && header->m_entry.values != nullptr) {
            header->m_entry.values[0] = count;
            *static_cast<std::uint8_t*>(header->m_entry.sub_entries[0].default_value) = count;
        }
    }
}

void CCommunicationProfile::CreateAssignmentObjects(CObjectDictionary& dictionary, std::uint8_t direction)
{
    using Self = CCommunicationProfile;
    using Helper = CObjectDictionaryHelper;
    const bool receive = direction == PDO_RECEIVE;
    const std::uint16_t index = receive ? CPdoHandler::RX_ASSIGN : CPdoHandler::TX_ASSIGN;
    AddPdoMappingObject(
        index,
        CommProfilePdo_Getter<std::uint8_t>(this,
                                            [direction](Self* self) {
                                                return direction == PDO_RECEIVE ? self->m_rx_assign_count
                                                                                : self->m_tx_assign_count;
                                            }),
        CommProfilePdo_Setter<std::uint8_t>(this,
                                            [direction](Self* self, std::uint8_t v) {
                                                return self->WriteAssignCount(direction, v);
                                            }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, static_cast<std::uint8_t>(ASSIGN_ENTRIES)),
        kCommProfilePdo_WriteStatePreOp, dictionary, receive ? "RxPDO assignment" : "TxPDO assignment");
    const std::vector<std::uint16_t>& allowed = receive ? m_rx_pdo_list : m_tx_pdo_list;
    for (std::size_t entry = 0; entry < ASSIGN_ENTRIES; ++entry) {
        Helper::AddDataObject<std::uint16_t>(
            dictionary, std::string(receive ? "RxPDO" : "TxPDO") + " mapping index " + std::to_string(entry + 1), index,
            static_cast<std::uint8_t>(entry + 1), ACCESS_READ_WRITE, PDO_MAPPING_NONE, 1,
            receive ? CATEGORY_MANDATORY : CATEGORY_OPTIONAL, false, false, kCommProfilePdo_WriteStatePreOp, 0,
            CommProfilePdo_Getter<std::uint16_t>(this,
                                                 [direction, entry](Self* self) {
                                                     return (direction == PDO_RECEIVE ? self->m_rx_assign
                                                                                      : self->m_tx_assign)[entry];
                                                 }),
            CommProfilePdo_Setter<std::uint16_t>(this,
                                                 [direction, entry](Self* self, std::uint16_t v) {
                                                     return self->WriteAssignEntry(direction, entry, v);
                                                 }),
            std::make_shared<CCommandLimitsRange<std::uint16_t>>(allowed),
            (receive ? m_rx_assign : m_tx_assign)[entry]);
    }
    const std::uint8_t count = receive ? m_rx_assign_count : m_tx_assign_count;
    if (CObject* header = dictionary.Find(index, 0); header != nullptr && header->m_entry.values != nullptr) {
        header->m_entry.values[0] = count;
        *static_cast<std::uint8_t*>(header->m_entry.sub_entries[0].default_value) = count;
    }
}

void CCommunicationProfile::CreateFixedDescriptions(CObjectDictionary& dictionary, const MappingTable& table,
                                                    const char* prefix)
{
    using Helper = CObjectDictionaryHelper;
    for (const auto& [pdo_index, entries] : table) {
        char hex[8] = {};
        std::snprintf(hex, sizeof(hex), "%x", pdo_index);
        AddArrayHeader(dictionary, std::string(prefix) + hex, pdo_index);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            Helper::AddReadOnlyDataObject<std::uint32_t>(
                dictionary, "Mapping entry " + std::to_string(k + 1), pdo_index, static_cast<std::uint8_t>(k + 1),
                ACCESS_READ_ONLY, PDO_MAPPING_NONE, 1, CATEGORY_OPTIONAL, false, false, 0,
                std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&entries[k]), entries[k]);
        }
    }
}

}  // namespace CanOpen
