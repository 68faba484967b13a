// The printer of the EtherCAT slave information document (ECAT.PRINTESI):
// walks the object dictionary and the protocol core's static entries and
// streams the device description XML into the keyword's reply buffer. One
// generator serves one request; nothing is kept between requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CObjectDictionary.h"
#include "EStatus.h"
#include "EsiModuleDefinitions.h"

class CCharBuf;
class CSystemInfo;
struct CanCoreEntry;
namespace Safety {
class CSafetySystem;
}

class CGenerateEsi
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CGenerateEsi";

    // Kinds of PDO element.
    static constexpr std::uint8_t PDO_KIND_RX = 0;
    static constexpr std::uint8_t PDO_KIND_TX = 1;
    static constexpr std::uint8_t PDO_KIND_SAFETY_PARAMETERS = 2;


    // The module text area: its size, and the room that must stay free.
    static constexpr std::uint32_t MODULE_AREA_SIZE = 524288;
    static constexpr std::uint32_t MODULE_AREA_MARGIN = 100;

    // An axis count above 2 throws AssertException. `fs3`: the safety card
    // is an FS3 card (else FS2). The module definitions come from the
    // program's safety parameter table. Runs on service_thread.
    CGenerateEsi(CCharBuf& output, std::uint8_t axis_count, bool safety_fitted, bool fs3,
                 const CSystemInfo& system_info, std::unique_ptr<Safety::CSafetySystem>* safety_device,
                 std::uint8_t sm2_default_size, std::uint8_t sm3_default_size);
    // The same with module definitions of the caller's own.
    CGenerateEsi(CCharBuf& output, std::uint8_t axis_count, bool safety_fitted, bool fs3,
                 const CSystemInfo& system_info, std::unique_ptr<Safety::CSafetySystem>* safety_device,
                 std::uint8_t sm2_default_size, std::uint8_t sm3_default_size,
                 EsiModuleDefinitions module_definitions);
    ~CGenerateEsi();
    CGenerateEsi(const CGenerateEsi&) = delete;
    CGenerateEsi& operator=(const CGenerateEsi&) = delete;

    // Writes the whole document: 0 on success; on any failure the output is
    // cleared, the failure logged at level Error, and 1 returned.
    EStatus Generate();

    // The document's first part, from the XML declaration through the
    // device's GroupType line.
    static std::string BuildDeviceHeader(const CSystemInfo& system_info);

    // ---- output primitives ----
    void WriteTabs(std::uint32_t count);
    // One printf-style piece, written whole whatever its length.
    void WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A literal text as it stands.
    void WriteText(const char* text);
    void WriteText(const std::string& text) { WriteText(text.c_str()); }
    // A text that goes into element content or an attribute outside CDATA:
    // & < > and " are written as entities.
    void WriteEscaped(const std::string& text);
    static std::string Escape(const std::string& text);
    // A number in decimal.
    void WriteU16(std::uint16_t value);
    void WriteI16(std::int16_t value);
    void WriteI32(std::int32_t value);
    void WriteU32(std::uint32_t value);
    // The value's low `bits` bits as little-endian lower-case hexadecimal
    // (8, 16 or 32 bits; any other size gives an empty text).
    static std::string LittleEndianHex(std::uint64_t value, std::uint16_t bits);

    // ---- device parts ----
    // The Profile element with its Dictionary for `module` (0 the device).
    void WriteProfile(std::uint16_t profile_number, bool with_channel_count, std::uint32_t module);
    void WriteFmmuSmSu();
    void WriteMailbox();
    void WriteInitCmd(const char* transition, std::uint16_t index, std::uint8_t sub_index, std::int64_t value);
    // The Dc fragment, then the Eeprom fragment that fits the axis count and
    // device kind (each closes the Device and Devices elements).
    void WriteDc();
    void WriteEeprom();

    // ---- entry lookups and attributes ----
    const CanCoreEntry& FindEntry(std::uint16_t index) const;
    std::string GetObjectName(const CanCoreEntry& entry) const;
    std::string GetSubIndexName(const CanCoreEntry& entry, std::uint8_t sub_index) const;
    bool IsArray(const CanCoreEntry& entry) const;
    std::string GetTypeName(const CanCoreEntry& entry, std::uint8_t sub_index, bool bool_allowed) const;
    std::uint16_t GetBitSize(const CanCoreEntry& entry, std::uint8_t sub_index, bool bool_allowed) const;
    std::string GetAccessText(const CanCoreEntry& entry, std::uint8_t sub_index) const;
    std::string GetCategoryText(const CanCoreEntry& entry, std::uint8_t sub_index) const;
    std::string GetPdoMappingText(const CanCoreEntry& entry, std::uint8_t sub_index) const;
    bool HasBackup(const CanCoreEntry& entry, std::uint8_t sub_index) const;
    bool HasSetting(const CanCoreEntry& entry, std::uint8_t sub_index) const;
    bool HasDefaultData(const CanCoreEntry& entry, std::uint8_t sub_index) const;
    static bool IsHidden(std::uint16_t index, std::uint8_t sub_index);
    // A BOOLEAN counts as 1 bit in the safety frame objects.
    static bool IsSafetyBitRange(std::uint16_t index);
    // DT08nn becomes DT09nn for the second axis.
    static std::string GetEnumTypeName(const std::string& title, bool second_axis);
    // The type text of an object with an enumeration description, named for
    // the axis of its first module.
    static std::string GetEnumTypeNameOf(const CanOpen::CObject& object);
    bool WriteLimitsAndDefault(std::uint32_t tabs, const CanCoreEntry& entry, std::uint8_t sub_index,
                               bool header_size);
    void WriteFlags(std::uint32_t tabs, const CanCoreEntry& entry, std::uint8_t sub_index);

    // ---- process data objects ----
    void WriteDevicePdos(std::uint8_t kind);
    void WritePdoOpen(std::uint16_t pdo_index, std::uint8_t kind, std::int32_t fixed, bool with_sm, bool sra,
                      bool mandatory, const char* name);
    void WritePdoEntry(std::uint16_t index, std::uint8_t sub_index, bool bool_allowed);
    // An Entry for a gap of `bit_length` bits.
    void WritePdoGap(std::uint8_t bit_length);
    void WritePdoClose(std::uint8_t kind);
    void WriteModulePdo(std::uint16_t pdo_index, std::uint8_t kind);
    // The PDOs that exclude `pdo_index` in table 1 (one axis and more) or
    // table 2 (two axes); null when the table does not list the index.
    static const std::vector<std::uint16_t>* GetExcludes(std::uint8_t table, std::uint16_t pdo_index);

    // ---- modules and slots ----
    void WriteModule(const EsiModule& module);
    void WriteSlots();
    const std::vector<EsiModule>& GetModules() const { return m_modules; }
    // Tests shrink the module text area to provoke an overrun.
    void SetModuleAreaSize(std::uint32_t size) { m_module_area_size = size; }

    // ---- data types and objects ----
    void WriteDataTypes(std::uint32_t module);
    void WriteObjects(std::uint32_t module);
    // `sub_objects` is the index's object vector, null for a static entry.
    void WriteDataType(const CanCoreEntry& entry, const CanOpen::CObjectDictionary::ObjectVector* sub_objects);
    void WriteObject(const CanCoreEntry& entry, const CanOpen::CObjectDictionary::ObjectVector* sub_objects);
    void WriteTypeSubItem(const CanCoreEntry& entry, std::uint8_t sub_index, std::uint32_t& bit_offset,
                          const CanOpen::CObject* sub_object);
    void WriteObjectSubItem(const CanCoreEntry& entry, std::uint8_t sub_index);

    // Throws the runtime error "file: <source> line: <line> - <message>".
    [[noreturn]] static void Fail(int line, const std::string& message);

private:
    std::uint8_t GetDeviceKind() const;
    // The object dictionary object at (index, sub-index), or null.
    const CanOpen::CObject* FindObject(std::uint16_t index, std::uint8_t sub_index) const;
    // The dictionary's objects of an index with a sub-index 0 object, or null.
    const CanOpen::CObjectDictionary::ObjectVector* FindIndex(std::uint16_t index) const;
    void WriteCommonTypes(std::uint32_t module, bool with_array_block);
    void WriteBaseTypes();
    void WriteStringTypes(std::uint32_t module);
    void WriteArrayAndWordBlock();
    void WriteEnumTypes(std::uint32_t module);
    // The module list, in the order written (built by the constructor).
    void BuildModuleList(bool fs3);
    void WriteSafetyParaMapping(const EsiParaMappingGroup& group);

    std::uint8_t m_axis_count;
    bool m_safety_fitted;
    const CSystemInfo& m_system_info;
    std::uint8_t m_sm2_default_size;
    std::uint8_t m_sm3_default_size;
    std::unique_ptr<Safety::CSafetySystem>* m_safety_device;
    // Where text goes: the document, or the module text area while a module
    // is written.
    CCharBuf* m_output;
    CCharBuf* m_document;
    // Set while an SRA module is written: 0xE901/0xE911 sub 8 default is 4.
    bool m_current_module_sra = false;
    EsiModuleDefinitions m_module_definitions;
    std::vector<EsiModule> m_modules;
    std::uint32_t m_module_area_size = MODULE_AREA_SIZE;
    // The objects by name for the safety parameter mappings, built once per
    // generation on first use.
    EsiObjectNameIndex m_name_index;
};
