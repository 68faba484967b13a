// The communication profile: the CiA 301 communication area of the object
// dictionary. It keeps the device identity (names, versions, vendor id,
// product code, revision, serial number), the byte of the CoE console and
// the SYNC error counter limit (ECAT.MAXSYNCERROR: the missed-Rx count at
// which a sync error is flagged, 0 never), and creates 0x1000-0x10F1.
// It also holds the PDO configuration (offered PDOs, fixed PDOs, the four
// configurable PDOs per direction, the sync manager assignment and the
// default process-data sizes) and publishes it as 0x1400-0x1C13. Below the
// communication area it creates the dummy objects 0x0002-0x0007 and, on a
// drive with a safety module, the enumeration data types 0x0800-0x0924 that
// list the values of the safety module's parameters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "CProfile.h"
#include "CmdStatus.h"

class CCanOpenStack;
class CFieldbusAsciiBuffer;
class CSystemInfo;

namespace CanOpen {

class CCommunicationProfile : public CProfile
{
public:
    static constexpr std::uint16_t DEFAULT_MAX_SYNC_ERROR = 9;
    static constexpr std::uint16_t MAX_SYNC_ERROR_LIMIT = 65532;
    // "save" and "load", first character in the lowest byte.
    static constexpr std::uint32_t SIGNATURE_SAVE = 0x65766173;
    static constexpr std::uint32_t SIGNATURE_LOAD = 0x64616F6C;
    // Device types (0x1000): profile number in the low, additional
    // information in the high 16 bits.
    static constexpr std::uint32_t DEVICE_TYPE_DRIVE = 0x00020192;
    static constexpr std::uint32_t DEVICE_TYPE_SAFE_DRIVE = 0x000A0192;
    static constexpr std::uint32_t DEVICE_TYPE_POWER_SUPPLY = 0x00830191;

    CCommunicationProfile(CCanOpenStack& stack, CSystemInfo& system_info, CFieldbusAsciiBuffer* ascii_buffer);

    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;

    std::uint16_t GetMaxSyncError() const { return m_sync_error_counter_limit; }
    void SetMaxSyncError(std::uint16_t value) { m_sync_error_counter_limit = value; }
    CFieldbusAsciiBuffer* GetAsciiBuffer() const { return m_ascii_buffer; }

    // The rules behind the objects.
    std::uint32_t GetDeviceType() const;
    EStatus StoreParameters(std::uint32_t signature);
    EStatus RestoreParameters(std::uint32_t signature);
    EStatus WriteStdIn(std::uint8_t byte);
    std::uint8_t ReadStdOut();
    void WriteSyncErrorCounterLimit(std::uint16_t value);

    const char* GetDeviceName() const { return m_device_name.data(); }
    std::uint32_t GetSerialNumber() const { return m_serial_number; }
    std::uint32_t GetProductCode() const { return m_product_code; }

    // ---- PDO configuration ----
    // Direction codes of AddFixedPdo and SetPdoMapping.
    static constexpr std::uint8_t PDO_RECEIVE = 0;
    static constexpr std::uint8_t PDO_TRANSMIT = 1;
    static constexpr std::size_t CONFIGURABLE_PDOS = 4;
    static constexpr std::size_t ASSIGN_ENTRIES = 10;
    using MappingTable = std::map<std::uint16_t, std::vector<std::uint32_t>>;
    using MappingSlots = std::array<std::vector<std::uint32_t>, CONFIGURABLE_PDOS>;

    // Adds a fixed PDO of one-based `axis` (PDO index + 0x20, object indices
    // + 0x800 per further axis) to the direction's list and table.
    void AddFixedPdo(std::uint8_t direction, std::uint16_t axis, std::uint16_t pdo_index,
                     const std::vector<std::uint32_t>& entries);
    // Clears configurable PDO `pdo_index` and fills its first slots.
    void SetPdoMapping(std::uint8_t direction, std::uint16_t pdo_index, const std::vector<std::uint32_t>& entries);

    const std::vector<std::uint16_t>& GetRxPdoList() const { return m_rx_pdo_list; }
    const std::vector<std::uint16_t>& GetTxPdoList() const { return m_tx_pdo_list; }
    const MappingTable& GetRxFixedMappings() const { return m_rx_fixed_mappings; }
    const MappingTable& GetTxFixedMappings() const { return m_tx_fixed_mappings; }
    const MappingTable& GetFsoeRxMappings() const { return m_fsoe_rx_mappings; }
    const MappingTable& GetFsoeTxMappings() const { return m_fsoe_tx_mappings; }
    const MappingSlots& GetRxMappings() const { return m_rx_mappings; }
    const MappingSlots& GetTxMappings() const { return m_tx_mappings; }
    const std::array<std::uint8_t, CONFIGURABLE_PDOS>& GetRxMappingCounts() const { return m_rx_mapping_count; }
    const std::array<std::uint8_t, CONFIGURABLE_PDOS>& GetTxMappingCounts() const { return m_tx_mapping_count; }
    const std::array<std::uint16_t, ASSIGN_ENTRIES>& GetRxAssign() const { return m_rx_assign; }
    const std::array<std::uint16_t, ASSIGN_ENTRIES>& GetTxAssign() const { return m_tx_assign; }
    std::uint8_t GetRxAssignCount() const { return m_rx_assign_count; }
    std::uint8_t GetTxAssignCount() const { return m_tx_assign_count; }
    std::uint8_t GetRxProcessDataSize() const { return m_rx_process_data_size; }
    std::uint8_t GetTxProcessDataSize() const { return m_tx_process_data_size; }

    // ---- FSoE PDOs ----
    static constexpr std::uint16_t FSOE_RX_PDO = 0x1650;
    static constexpr std::uint16_t FSOE_TX_PDO = 0x1A50;
    // The safety frames of axis 1 (and of axis 2 when `axes` is above 1,
    // its objects at their axis-2 indices) into the two tables.
    static void BuildFsoeMappings(std::uint8_t axes, MappingTable& rx, MappingTable& tx);
    // Safety parameters of revision 1 lack two of the frames' bits: below
    // revision 2 they become 1-bit gaps.
    static void AdjustFsoeMappingsToRevision(std::uint8_t revision, MappingTable& rx, MappingTable& tx);

    // The rules behind the PDO objects (pdo 0-3, slot 0-based).
    EStatus WriteMappingCount(std::uint8_t direction, std::size_t pdo, std::uint8_t count);
    EStatus WriteMappingEntry(std::uint8_t direction, std::size_t pdo, std::size_t slot, std::uint32_t value);
    EStatus WriteAssignCount(std::uint8_t direction, std::uint8_t count);
    EStatus WriteAssignEntry(std::uint8_t direction, std::size_t entry, std::uint16_t value);

    // ---- enumeration data types ----
    static constexpr std::size_t ENUM_TEXT_SIZE = 50;
    // The value of an enumeration sub-index: the 4-byte value in little-endian
    // order, then the 50-character text.
    static constexpr std::uint32_t ENUM_ENTRY_BYTES = 54;
    // One value of an enumeration data type. Its object reads the
    // ENUM_ENTRY_BYTES bytes that begin at the entry, so the entry must stay
    // where it is as long as the object exists.
    struct EnumTableEntry
    {
        std::int32_t value = 0;
        char text[ENUM_TEXT_SIZE] = {};
    };
    // The set of 0x0801's values: 5 (one axis) or 4 for safety card type 2;
    // for type 3, 7 or 6 with parameter revision 1, else 9 or 8; 0 (no
    // 0x0801) for any other card type.
    static std::uint8_t SafetyTypeSet(std::uint8_t axis_count, std::uint8_t card_type, std::uint8_t revision);
    std::uint8_t GetSafetyTypeSet() const { return m_safety_type_set; }
    const std::vector<EnumTableEntry>& GetEnum0801() const { return m_enum_0801; }

private:
    // One fixed enumeration table and the indices that show it: the first
    // axis's (08xx) and the second axis's (09xx); 0 where there is none.
    struct EnumTable
    {
        std::uint16_t index = 0;
        std::uint16_t twin_index = 0;
        std::vector<EnumTableEntry> entries;
    };
    void FillEnumTables();
    void CreateEnumerationObjects(CObjectDictionary& dictionary, SafetyContext context);
    void CreateEnumObject(CObjectDictionary& dictionary, std::uint16_t index,
                          const std::vector<EnumTableEntry>& entries);
    void FillDrivePdoConfiguration(std::uint8_t axes);
    void FillPowerSupplyPdoConfiguration();
    void CountMappedEntries();
    void CreatePdoObjects(CObjectDictionary& dictionary);
    void CreatePdoCommunicationObjects(CObjectDictionary& dictionary, std::uint8_t direction);
    void CreatePdoMappingObjects(CObjectDictionary& dictionary, std::uint8_t direction);
    void CreateAssignmentObjects(CObjectDictionary& dictionary, std::uint8_t direction);
    void CreateFixedDescriptions(CObjectDictionary& dictionary, const MappingTable& table, const char* prefix);
    void CreateFsoeDescriptions(CObjectDictionary& dictionary, SafetyContext context);
    // Stores a value into the protocol core's copy of a dictionary object.
    void StoreCoreValue(std::uint16_t index, std::uint8_t sub_index, std::uint32_t value);
    bool StackInSafeOpOrOp() const;
    void CreateDummyObjects(CObjectDictionary& dictionary);
    void CreateIdentityObjects(CObjectDictionary& dictionary);
    void CreateConsoleObjects(CObjectDictionary& dictionary);
    EStatus RunSignedAction(std::uint32_t signature, std::uint32_t expected, std::uint16_t id);
    std::uint32_t SafetyFittedValue() const;

    CCanOpenStack& m_stack;
    CSystemInfo& m_hardware;
    CFieldbusAsciiBuffer* m_ascii_buffer;
    CCommandList* m_command_list = nullptr;
    std::array<char, 40> m_device_name{};
    std::array<char, 6> m_hardware_version{};
    std::array<char, 60> m_software_version{};
    std::uint32_t m_serial_number = 0;
    std::uint32_t m_vendor_id;
    std::uint32_t m_product_code = 0;
    std::uint32_t m_revision_number = 0;
    std::uint8_t m_stdin_byte = 0;
    std::uint16_t m_sync_error_counter_limit = DEFAULT_MAX_SYNC_ERROR;
    // Values behind the dummy objects 0x0002-0x0007: a receive mapping may
    // name them to skip bytes of the output data; what lands here is unused.
    struct DummyValues
    {
        std::uint8_t u8 = 0;
        std::uint16_t u16 = 0;
        std::uint32_t u32 = 0;
        std::int8_t s8 = 0;
        std::int16_t s16 = 0;
        std::int32_t s32 = 0;
    } m_dummy_values;
    // Enumeration data types: the set of 0x0801 (0 unset), its values taken
    // from the safety module's data types, and the fixed tables.
    std::uint8_t m_safety_type_set = 0;
    std::vector<EnumTableEntry> m_enum_0801;
    std::vector<EnumTable> m_enum_tables;

    std::vector<std::uint16_t> m_rx_pdo_list;
    std::vector<std::uint16_t> m_tx_pdo_list;
    MappingTable m_rx_fixed_mappings;
    MappingTable m_tx_fixed_mappings;
    MappingTable m_fsoe_rx_mappings;
    MappingTable m_fsoe_tx_mappings;
    MappingSlots m_rx_mappings;
    MappingSlots m_tx_mappings;
    std::array<std::uint8_t, CONFIGURABLE_PDOS> m_rx_mapping_count{};
    std::array<std::uint8_t, CONFIGURABLE_PDOS> m_tx_mapping_count{};
    std::array<std::uint16_t, ASSIGN_ENTRIES> m_rx_assign{};
    std::array<std::uint16_t, ASSIGN_ENTRIES> m_tx_assign{};
    std::uint8_t m_rx_assign_count = 0;
    std::uint8_t m_tx_assign_count = 0;
    std::uint8_t m_rx_process_data_size = 0;
    std::uint8_t m_tx_process_data_size = 0;
    // Sub-index 4 of 0x1800-0x1803.
    std::array<std::uint8_t, CONFIGURABLE_PDOS> m_tpdo_reserved{};
};

}  // namespace CanOpen
