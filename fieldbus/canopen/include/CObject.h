// One object of the CoE object dictionary: one (index, sub-index) pair with
// the description the slave information prints, the keyword binding where
// there is one, and the records through which the protocol core sees it.
// The typed, header, string and action classes derive from it (CObjectT.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EStatus.h"

class CCommand;
struct EnumDescription;

// The string record of a VISIBLE_STRING sub-entry: both fields hold the
// object's fixed length; the protocol core takes the size from `length`.
struct CanCoreString
{
    std::uint32_t max_length = 0;
    std::uint32_t length = 0;
};

// How the protocol core sees one sub-index. The records pointed to hold
// values of the entry's type: the default, then minimum and maximum.
struct CanCoreSubEntry
{
    void* default_value = nullptr;
    void* limits = nullptr;
    std::uint8_t type_code = 0;
    std::uint8_t access_flags = 0;
    // 1 when the creator handed in the limits, 0 when the object filled them.
    std::uint8_t limits_supplied = 0;
};

// How the protocol core sees one index: the packed current values of its
// sub-indices and one sub-entry per sub-index.
struct CanCoreEntry
{
    std::uint8_t* values = nullptr;
    CanCoreSubEntry* sub_entries = nullptr;
    std::uint16_t index = 0;
    // Highest sub-index + 1.
    std::uint8_t count = 0;
};

namespace CanOpen {

// Type codes of the entries.
inline constexpr std::uint8_t TYPE_BOOLEAN = 1;
inline constexpr std::uint8_t TYPE_UNSIGNED8 = 2;
inline constexpr std::uint8_t TYPE_UNSIGNED16 = 3;
inline constexpr std::uint8_t TYPE_UNSIGNED32 = 5;
inline constexpr std::uint8_t TYPE_INTEGER8 = 10;
inline constexpr std::uint8_t TYPE_INTEGER16 = 11;
inline constexpr std::uint8_t TYPE_INTEGER32 = 12;
inline constexpr std::uint8_t TYPE_STRING = 14;

// Object codes, access, PDO mapping and category of the objects.
inline constexpr std::uint8_t OBJECT_CODE_VAR = 7;
inline constexpr std::uint8_t OBJECT_CODE_ARRAY = 8;
inline constexpr std::uint8_t OBJECT_CODE_RECORD = 9;
inline constexpr std::uint8_t ACCESS_READ_ONLY = 0;
inline constexpr std::uint8_t ACCESS_WRITE_ONLY = 1;
inline constexpr std::uint8_t ACCESS_READ_WRITE = 2;
inline constexpr std::uint8_t ACCESS_CONSTANT = 3;
inline constexpr std::uint8_t PDO_MAPPING_TX = 3;
inline constexpr std::uint8_t PDO_MAPPING_RX = 4;
inline constexpr std::uint8_t PDO_MAPPING_NONE = 5;
inline constexpr std::uint8_t CATEGORY_MANDATORY = 0;
inline constexpr std::uint8_t CATEGORY_OPTIONAL = 1;
inline constexpr std::uint8_t CATEGORY_CONDITIONAL = 2;

// Access flag bits of a sub-entry.
inline constexpr std::uint8_t FLAG_PDO_MAPPABLE = 0x80;
inline constexpr std::uint8_t FLAG_WRITABLE = 0x40;
inline constexpr std::uint8_t FLAG_READABLE = 0x20;
inline constexpr std::uint8_t FLAG_NUMERIC = 0x10;
inline constexpr std::uint8_t FLAG_CONSTANT = 0x08;
inline constexpr std::uint8_t FLAG_ARRAY = 0x02;
inline constexpr std::uint8_t FLAG_BY_POINTER = 0x01;

// The bit size of a type code (a string: 8 bits per character of `length`).
std::uint16_t BitSizeOfType(std::uint8_t type_code, std::uint32_t length);

// One text of an object's enumeration list (or of its module list).
struct EnumValueText
{
    explicit EnumValueText(std::uint32_t value_) : value(value_) {}
    EnumValueText(std::uint32_t value_, std::string text_) : value(value_), text(std::move(text_)) {}

    std::uint32_t value = 0;
    std::uint16_t flags = 0;
    std::string text;
};

class CObject
{
public:
    static constexpr const char* HEADER_PATH = "fieldbus/canopen/include/CObject";
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CObject";
    // Where the slave profile places read-only objects that the master maps
    // into its receive PDOs.
    static constexpr std::uint16_t RX_READ_ONLY_FIRST = 0x6600;
    static constexpr std::uint16_t RX_READ_ONLY_LAST = 0x66FF;
    static constexpr std::uint16_t RX_READ_ONLY_SECOND_FIRST = 0x6E00;
    static constexpr std::uint16_t RX_READ_ONLY_SECOND_LAST = 0x6EFF;
    static constexpr std::uint16_t RX_READ_ONLY_AXIS1 = 0x2063;
    static constexpr std::uint16_t RX_READ_ONLY_AXIS2 = 0x2163;
    static constexpr std::uint8_t DEFAULT_WRITE_STATE = 6;

    // A bad PDO mapping is an assertion: 1 or 2, 0, an RxPDO-mapped object
    // that cannot be written outside the exempt indices, a TxPDO-mapped
    // write-only object. Every mapping but 5 makes the object mappable.
    CObject(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
            std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting, bool backup);
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Values travel as 64-bit integers: unsigned types zero-extended, signed
    // types sign-extended, bool 0 or 1, a text as its address.
    virtual ~CObject();
    virtual std::string GetUnitText() const { return "-"; }
    virtual CCommand* GetCommand() const { return nullptr; }
    // A value of the object's type at `value`, widened and written.
    virtual EStatus Write(const void* value) = 0;
    virtual EStatus WriteValue(std::int64_t value);
    // As Write, without the limits check and the conversion from user units.
    virtual EStatus WriteRaw(const void* value) = 0;
    virtual EStatus WriteRawValue(std::int64_t value);
    // Reads a value of the object's type into `value`; untouched on a failure.
    virtual EStatus Read(void* value) = 0;
    virtual EStatus ReadValue(std::int64_t& value) const;
    // One value of the object's type at the start of `buffer`, widened.
    virtual std::int64_t ValueFromBuffer(const std::uint8_t* buffer) const = 0;
    virtual bool IsString() const { return false; }
    virtual std::uint16_t GetTotalSize() const { return 0; }
    virtual std::uint16_t GetBitSize() const;
    // 1 for a bit, else bits / 8; a size of 0 or of a part of a byte is an
    // assertion.
    virtual std::uint16_t GetByteSize() const;
    virtual void InitLimits() {}
    // True for an object whose value exists only in its protocol-core entry
    // (a plain typed object): the core reads and writes the value there and
    // never hands an access of it to the object's own operations, which
    // refuse. False for every object that reads or writes its value itself.
    virtual bool IsValueInEntryOnly() const { return false; }

    // The type code of sub-entry 0 (0 while the entry is not initialised).
    std::uint8_t GetTypeCode() const;
    // The enumeration value of the first text: 0 for an object of the
    // device, a module identifier for an object of modules only.
    std::uint32_t GetFirstEnumValue() const { return m_enum_texts.empty() ? 0 : m_enum_texts.front().value; }

    CanCoreEntry m_entry;
    std::uint8_t m_access_flags = 0;
    std::uint8_t m_milli_mode = 0;
    bool m_backup = false;
    std::string m_name;
    std::uint16_t m_index = 0;
    std::uint8_t m_sub_index = 0;
    std::uint8_t m_object_code = OBJECT_CODE_VAR;
    std::uint8_t m_access = ACCESS_READ_ONLY;
    std::uint8_t m_pdo_mapping = PDO_MAPPING_NONE;
    std::uint8_t m_category = CATEGORY_OPTIONAL;
    std::uint16_t m_command_id = 0;
    std::uint16_t m_command_instance = 1;
    bool m_setting = false;
    // 0: writable in Pre-Operational only.
    std::uint8_t m_write_state = DEFAULT_WRITE_STATE;
    // SDO writes run as keyword jobs in the SDO background task.
    bool m_deferred = false;
    // May be mapped with a bit length that is not a multiple of 8.
    bool m_bit_mappable = false;
    std::vector<EnumValueText> m_enum_texts;
    const EnumDescription* m_enum_description = nullptr;

protected:
    // Frees the value buffer, the sub-entry array and the default and
    // limits records of sub-entry 0.
    void ReleaseEntry();
};

}  // namespace CanOpen
