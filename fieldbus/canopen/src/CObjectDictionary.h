// The CoE object dictionary: objects found by index and sub-index, each with
// a name, a CANopen type code, a value readable as a 64-bit integer and an
// optional enumeration list. The drive's dictionary stays empty until the
// CANopen stack creates its objects; tests fill their own.
#pragma once

#include <cstdint>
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
    // 0 and the value; an object set unreadable answers 2 ("Data Not Found").
    EStatus ReadValue(std::int64_t& value) const;
    void SetValue(std::int64_t value) { m_value = value; }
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
};

class CObjectDictionary
{
public:
    CObject* Find(std::uint16_t index, std::uint8_t sub_index);
    const CObject* Find(std::uint16_t index, std::uint8_t sub_index) const;
    // Adds the object, replacing one at the same index and sub-index.
    CObject& Add(std::unique_ptr<CObject> object);
    std::size_t Count() const { return m_objects.size(); }

private:
    static std::uint32_t Key(std::uint16_t index, std::uint8_t sub_index)
    {
        return (static_cast<std::uint32_t>(index) << 8) | sub_index;
    }

    std::map<std::uint32_t, std::unique_ptr<CObject>> m_objects;
};

}  // namespace CanOpen
