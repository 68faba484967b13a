// One typed hardware-description parameter of the generator: a record name, a
// type code of the binary parameter-file format and its value texts, converted
// at construction into the record's value bytes (little-endian).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ParameterFileTypes.h"

namespace EdsGenerator
{
// Type codes of the binary parameter-file format, the drive's own codes.
enum EParameterType : std::int32_t
{
    TypeString = ParamType::String,
    TypeMacAddress = ParamType::MacAddress,
    TypeS8 = ParamType::S8,
    TypeS16 = ParamType::S16,
    TypeS32 = ParamType::S32,
    TypeS64 = ParamType::S64,
    TypeU8 = ParamType::U8,
    TypeU16 = ParamType::U16,
    TypeU32 = ParamType::U32,
    TypeU64 = ParamType::U64,
    TypeFixShift = ParamType::FixShift,
    TypeFloat = ParamType::Float,
    TypeDouble = ParamType::Double,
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
