// The CoE object dictionary: objects found by index and sub-index, each with
// a name, a CANopen type code, a value readable as a 64-bit integer, an
// optional enumeration list and, for objects bound to drive data, a reader,
// a writer, access, PDO mapping, category and limits. The fieldbus and the
// CANopen stack create their objects after the threads start; tests fill
// their own.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EStatus.h"

namespace CanOpen {

// Type codes of dictionary objects.
inline constexpr std::uint8_t TYPE_BOOLEAN = 1;
inline constexpr std::uint8_t TYPE_UNSIGNED8 = 2;
inline constexpr std::uint8_t TYPE_UNSIGNED16 = 3;
inline constexpr std::uint8_t TYPE_UNSIGNED32 = 5;
inline constexpr std::uint8_t TYPE_INTEGER8 = 10;
inline constexpr std::uint8_t TYPE_INTEGER16 = 11;
inline constexpr std::uint8_t TYPE_INTEGER32 = 12;
inline constexpr std::uint8_t TYPE_STRING = 14;

// Object codes, access, PDO mapping and category of dictionary objects.
inline constexpr std::uint8_t OBJECT_CODE_VAR = 7;
inline constexpr std::uint8_t OBJECT_CODE_ARRAY = 8;
inline constexpr std::uint8_t OBJECT_CODE_RECORD = 9;
inline constexpr std::uint8_t ACCESS_READ_ONLY = 0;
inline constexpr std::uint8_t ACCESS_READ_WRITE = 2;
inline constexpr std::uint8_t PDO_MAPPING_TX = 3;
inline constexpr std::uint8_t PDO_MAPPING_NONE = 5;
inline constexpr std::uint8_t CATEGORY_MANDATORY = 0;
inline constexpr std::uint8_t CATEGORY_OPTIONAL = 1;
inline constexpr std::uint8_t CATEGORY_CONDITIONAL = 2;

class CObject
{
public:
    CObject(std::uint16_t index, std::uint8_t sub_index, std::string name, std::uint8_t type_code,
            std::int64_t value, std::vector<std::int64_t> enumeration = {})
        : m_index(index),
          m_sub_index(sub_index),
          m_name(std::move(name)),
          m_type_code(type_code),
          m_value(value),
          m_enumeration(std::move(enumeration))
    {
    }

    std::uint16_t GetIndex() const { return m_index; }
    std::uint8_t GetSubIndex() const { return m_sub_index; }
    const std::string& GetName() const { return m_name; }
    std::uint8_t GetTypeCode() const { return m_type_code; }
    // 0 and the value (from the reader when the object has one); an object
    // set unreadable answers 2 ("Data Not Found").
    EStatus ReadValue(std::int64_t& value) const;
    void SetValue(std::int64_t value) { m_value = value; }
    // A write over CoE: a read-only object answers 7, a value outside the
    // limits 6 or 4; then the writer's status (or the value is stored).
    EStatus WriteValue(std::int64_t value);

    using Reader = std::function<EStatus(std::int64_t&)>;
    using Writer = std::function<EStatus(std::int64_t)>;
    void Bind(Reader reader, Writer writer)
    {
        m_reader = std::move(reader);
        m_writer = std::move(writer);
    }
    void SetAccess(std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category)
    {
        m_access = access;
        m_pdo_mapping = pdo_mapping;
        m_category = category;
    }
    void SetLimits(std::int64_t minimum, std::int64_t maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    std::uint8_t GetAccess() const { return m_access; }
    std::uint8_t GetPdoMapping() const { return m_pdo_mapping; }
    std::uint8_t GetCategory() const { return m_category; }
    std::int64_t GetMinimum() const { return m_minimum; }
    std::int64_t GetMaximum() const { return m_maximum; }
    void SetReadable(bool readable) { m_readable = readable; }
    // The values of the enumeration list, in order; empty when it has none.
    const std::vector<std::int64_t>& GetEnumeration() const { return m_enumeration; }

private:
    std::uint16_t m_index;
    std::uint8_t m_sub_index;
    std::string m_name;
    std::uint8_t m_type_code;
    std::int64_t m_value;
    std::vector<std::int64_t> m_enumeration;
    bool m_readable = true;
    Reader m_reader;
    Writer m_writer;
    std::uint8_t m_access = ACCESS_READ_ONLY;
    std::uint8_t m_pdo_mapping = PDO_MAPPING_NONE;
    std::uint8_t m_category = CATEGORY_OPTIONAL;
    std::int64_t m_minimum = INT64_MIN;
    std::int64_t m_maximum = INT64_MAX;
};

class CObjectDictionary
{
public:
    CObject* Find(std::uint16_t index, std::uint8_t sub_index);
    const CObject* Find(std::uint16_t index, std::uint8_t sub_index) const;
    // Adds the object, replacing one at the same index and sub-index.
    CObject& Add(std::unique_ptr<CObject> object);
    std::size_t Count() const { return m_objects.size(); }
    // Changes whenever an object is added or replaced: pointers to objects
    // kept across calls are valid while it stays the same.
    std::uint32_t GetGeneration() const { return m_generation; }
    // Sub-indexes 1 to 255 present at `index`.
    std::uint8_t CountSubIndexes(std::uint16_t index) const;

private:
    static std::uint32_t Key(std::uint16_t index, std::uint8_t sub_index)
    {
        return (static_cast<std::uint32_t>(index) << 8) | sub_index;
    }

    std::map<std::uint32_t, std::unique_ptr<CObject>> m_objects;
    std::uint32_t m_generation = 0;
};

}  // namespace CanOpen
