// The class-level side of the process data. On EtherCAT it turns the PDO
// assignment (0x1C12, 0x1C13) and the mapping objects into the process-data
// layout that the process-data copy and the state machine read; for the CAN
// PDOs of the protocol core it keeps per PDO the mapped objects, copies of
// their last values and the event and SYNC settings of each PDO.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "EStatus.h"

class CCanOpenStack;
class CCommandList;
namespace CanOpen {
class CObject;
}
namespace Safety {
class CFSoE;
}

// One entry of the process-data layout: the mapped object's index, its
// size code (whole bytes; 1 for an object mapped by bits; for a gap of
// whole bytes their number, for a gap of bits the complement of the bit
// count, 0xFE for one bit, a gap of more than 126 bits split into entries of
// at most 126; 0 for an FSoE PDO taken whole, whose index then
// is the PDO's mapping index) and the object (null for a gap or an FSoE
// PDO).
struct SPdoLayoutEntry
{
    std::uint16_t index = 0;
    std::uint8_t size_code = 0;
    std::uint8_t reserved = 0;
    CanOpen::CObject* object = nullptr;
};

class CPdoHandler
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CPdoHandler";
    // Entries per PDO: on EtherCAT (communication type 1) and otherwise.
    static constexpr std::uint16_t ETHERCAT_PDO_COUNT = 32;
    static constexpr std::uint16_t OTHER_PDO_COUNT = 8;
    // The CAN PDOs per direction.
    static constexpr std::uint16_t CAN_PDO_COUNT = 4;
    // The first communication and mapping index of each direction.
    static constexpr std::uint16_t RX_COMMUNICATION_FIRST = 0x1400;
    static constexpr std::uint16_t TX_COMMUNICATION_FIRST = 0x1800;
    static constexpr std::uint16_t RX_MAPPING_FIRST = 0x1600;
    static constexpr std::uint16_t TX_MAPPING_FIRST = 0x1A00;
    static constexpr std::uint16_t RX_ASSIGN = 0x1C12;
    // The bit of a communication object's COB-ID that marks the PDO invalid.
    static constexpr std::uint32_t COB_ID_INVALID = 0x80000000U;
    static constexpr std::uint16_t TX_ASSIGN = 0x1C13;
    // The FSoE PDOs of the first and the second safe axis.
    static constexpr std::uint16_t FSOE_RX_AXIS1 = 0x1650;
    static constexpr std::uint16_t FSOE_RX_AXIS2 = 0x1660;
    static constexpr std::uint16_t FSOE_TX_AXIS1 = 0x1A50;
    static constexpr std::uint16_t FSOE_TX_AXIS2 = 0x1A60;
    // Directions (as the communication profile numbers them).
    static constexpr std::uint8_t RECEIVE = 0;
    static constexpr std::uint8_t TRANSMIT = 1;
    // Event timers count in quarter milliseconds.
    static constexpr std::uint16_t TICKS_PER_MS = 4;
    // The core result of a TPDO transmission type that is neither SYNC nor
    // event driven.
    static constexpr std::uint8_t RESULT_SYNC_COUNT_INVALID = 12;
    // The kind of an object-list entry: a dictionary object.
    static constexpr std::uint8_t OBJECT_KIND_DICTIONARY = 24;

    static constexpr const char* LOG_ASSIGN_MISSING = "Failed finding pdo mapping index 0x%04x sub %d";
    static constexpr const char* LOG_ASSIGN_READ = "Failed getting pdo mapping index 0x%04x sub %d. Data: 0x%04x ";
    static constexpr const char* LOG_MAPPING_READ = "Failed getting mapped object for pdo mapping 0x%04x sub %d (%d)";
    static constexpr const char* LOG_OBJECT_MISSING = "Object 0x%04x sub %d not found for pdo mapping 0x%04x sub %d";
    static constexpr const char* LOG_INVALID_SIZE = "Invalid data size for PDO mapping";
    static constexpr const char* LOG_SYNC_INVALID = "SYNC PDO %d count %d invalid";

    // One mapped object of a CAN PDO.
    struct SPdoObject
    {
        std::uint8_t kind = OBJECT_KIND_DICTIONARY;
        std::uint8_t* value = nullptr;
        CanOpen::CObject* object = nullptr;
    };
    using ObjectList = std::vector<SPdoObject>;
    // The last value seen of one mapped object (at most four bytes).
    struct SValueCopy
    {
        std::uint32_t copy = 0;
        std::uint8_t* value = nullptr;
        std::uint8_t size = 0;
    };
    using CopyList = std::vector<SValueCopy>;
    // The event settings of a PDO: TPDO timer-active or RPDO first-receive
    // in `armed`.
    struct SEventRecord
    {
        std::uint8_t event_driven = 0;
        std::uint8_t armed = 0;
        std::uint16_t countdown = 0;
        std::uint16_t reload = 0;
    };
    struct SSyncRecord
    {
        std::uint8_t active = 0;
        std::uint8_t count = 0;
        std::uint8_t reload = 0;
    };

    // `comm_type`: 1 EtherCAT, anything else the CAN bus.
    CPdoHandler(CCanOpenStack& stack, std::uint32_t comm_type);
    CPdoHandler(const CPdoHandler&) = delete;
    CPdoHandler& operator=(const CPdoHandler&) = delete;

    std::uint16_t GetPdoCount() const { return m_pdo_count; }
    std::uint32_t GetTransport() const { return m_comm_type; }
    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }
    // The stack's FSoE frame object, whose FSoE-active flag and safe-axis
    // count decide which FSoE PDOs are taken whole.
    void SetFsoe(const Safety::CFSoE* fsoe) { m_fsoe = fsoe; }

    // Sets bit 31 (invalid) in the COB-ID of the four CAN PDOs whose
    // communication index starts at `first_index` (0x1400 or 0x1800) and
    // lets the protocol core apply it; a COB-ID the core refuses is put back.
    static void InvalidateCanPdos(std::uint16_t first_index);

    // Rebuilds the layout of `direction` from the first `count` entries of
    // its assignment: 0; 2 for a missing assignment, mapping or mapped
    // object; 5 for a bit-sized mapping of an object not mapped by bits; the
    // status of a failed assignment read. A failure keeps the entries built
    // so far. Runs in the SDO background task (the assignment's callback).
    EStatus BuildProcessDataLayout(std::uint8_t count, std::uint8_t direction);
    const std::vector<SPdoLayoutEntry>& GetRxLayout() const { return m_rx_layout; }
    const std::vector<SPdoLayoutEntry>& GetTxLayout() const { return m_tx_layout; }

    // Takes the event and SYNC settings of TPDO `pdo_number` (1-4) from its
    // communication parameters: a core result (0; 22 no such index, 23 too
    // few sub-indices; 12, logged, for a type neither SYNC nor event driven).
    std::uint8_t TpdoSettings(std::uint16_t pdo_number);
    // Takes the event settings of RPDO `pdo_index` (0-3): event driven and
    // waiting for its first reception while valid with type 0xFE or 0xFF.
    std::uint8_t RpdoSettings(std::uint16_t pdo_index);
    const SEventRecord& GetTpdoEvent(std::size_t pdo_index) const { return m_event_records.at(pdo_index); }
    const SEventRecord& GetRpdoEvent(std::size_t pdo_index) const
    {
        return m_event_records.at(CAN_PDO_COUNT + pdo_index);
    }
    const SSyncRecord& GetTpdoSync(std::size_t pdo_index) const { return m_sync_records.at(pdo_index); }

    // Builds the object and copy lists of the CAN PDO whose mapping index is
    // `mapping_index` (0x1600-0x1603 or 0x1A00-0x1A03; others are ignored)
    // from its mapping: a core result (22 no mapping index, 23 no entries,
    // a failure to locate a mapped value). A mapped object missing from the
    // dictionary is an assertion.
    std::uint8_t BuildCanPdoLists(std::uint16_t mapping_index);
    // Every copy of that PDO takes its object's present value.
    void RefreshCanPdoCopies(std::uint16_t mapping_index);
    const ObjectList& GetRxObjects(std::size_t pdo_index) const { return m_rx_objects.at(pdo_index); }
    const ObjectList& GetTxObjects(std::size_t pdo_index) const { return m_tx_objects.at(pdo_index); }

    // The protocol core copied RPDO `pdo_number`'s data to its mapped
    // values. Runs in the core's context.
    void RpdoReceived(std::uint16_t pdo_number);
    // SYNC with the RPDOs in `pending_mask` (bit n-1 for RPDO n) waiting:
    // they become the selection. Runs in the core's context.
    void SyncHook(std::uint8_t pending_mask);
    std::uint8_t GetPendingRpdoMask() const { return m_pending_rpdo_mask; }
    void ClearPendingRpdoMask() { m_pending_rpdo_mask = 0; }
    // The RPDO object lists selected for the application (null: not
    // selected) and whether any is.
    const ObjectList* GetSelectedRpdo(std::size_t pdo_index) const { return m_rpdo_selection.at(pdo_index); }
    bool IsRpdoSelected() const { return m_rpdo_selected; }

private:
    const CanOpen::CObject* FindObject(std::uint16_t index, std::uint8_t sub_index) const;
    CanOpen::CObject* FindObject(std::uint16_t index, std::uint8_t sub_index);
    // A mapping value from the dictionary object, or from the protocol core
    // when the index has no such sub-object; false when neither reads.
    bool ReadMappingValue(std::uint16_t mapping_index, std::uint8_t sub_index, std::uint32_t& value);
    bool FsoePdoTakenWhole(std::uint16_t mapping_index) const;

    CCanOpenStack& m_stack;
    const Safety::CFSoE* m_fsoe = nullptr;
    std::uint16_t m_pdo_count;
    std::uint32_t m_comm_type;
    CCommandList* m_command_handler = nullptr;
    std::array<ObjectList, CAN_PDO_COUNT> m_tx_objects;
    std::array<ObjectList, CAN_PDO_COUNT> m_rx_objects;
    // Per PDO the entries of its object list, a null after the last.
    std::array<std::vector<const SPdoObject*>, CAN_PDO_COUNT> m_tx_list_pointers;
    std::array<std::vector<const SPdoObject*>, CAN_PDO_COUNT> m_rx_list_pointers;
    std::array<const ObjectList*, CAN_PDO_COUNT> m_rpdo_selection{};
    bool m_rpdo_selected = false;
    std::uint8_t m_pending_rpdo_mask = 0;
    std::vector<SPdoLayoutEntry> m_tx_layout;
    std::vector<SPdoLayoutEntry> m_rx_layout;
    // TPDO 1-4, then RPDO 1-4.
    std::array<SEventRecord, 2 * CAN_PDO_COUNT> m_event_records{};
    std::array<SSyncRecord, CAN_PDO_COUNT> m_sync_records{};
    std::array<CopyList, CAN_PDO_COUNT> m_tx_copies;
    std::array<CopyList, CAN_PDO_COUNT> m_rx_copies;
    std::uint16_t m_ticks_per_ms = TICKS_PER_MS;
};
