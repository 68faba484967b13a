// One typed hardware-description parameter of the generator: a record name, a
// type code of the binary parameter-file format and its value texts, converted
// at construction into the record's value bytes (little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EdsGenerator
{
// Type codes of the binary parameter-file format.
enum EParameterType : std::int32_t
{
    TypeString = 0,
    TypeMacAddress = 1,
    TypeS8 = 2,
    TypeS16 = 3,
    TypeS32 = 4,
    TypeS64 = 5,
    TypeU8 = 6,
    TypeU16 = 7,
    TypeU32 = 8,
    TypeU64 = 9,
    TypeFixShift = 10,
    TypeFloat = 11,
    TypeDouble = 12,
};

class CParameter
{
public:
    // Converts the texts by the type code; throws std::runtime_error ("Failed
    // parsing MAC " + text, "Invalid type") or the number conversion errors.
    CParameter(std::string name, std::int32_t type, std::vector<std::string> values);
    virtual ~CParameter() = default;

    CParameter(const CParameter&) = delete;
    CParameter& operator=(const CParameter&) = delete;

    const std::string& Name() const { return m_name; }
    std::int32_t Type() const { return m_type; }
    const std::vector<std::string>& Values() const { return m_values; }
    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::int32_t Size() const { return m_size; }

private:
    std::string m_name;
    std::int32_t m_type;
    std::vector<std::string> m_values;
    std::vector<std::uint8_t> m_data;
    std::int32_t m_size = 0;
};

// A copy of the text with every occurrence of the pattern replaced. An empty
// pattern leaves the text as it is.
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement);
} // namespace EdsGenerator
