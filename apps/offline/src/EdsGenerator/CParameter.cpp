#include "EdsGenerator/CParameter.h"

#include "EdsGenerator/TextToNumber.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace EdsGenerator
{
namespace
{
template <typename T>
void AppendLittleEndian(std::vector<std::uint8_t>& data, T value)
{
    std::uint64_t bits = 0;
    static_assert(sizeof(T) <= sizeof(bits));
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        data.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
}

void AppendMac(std::vector<std::uint8_t>& data, const std::string& text)
{
    unsigned int groups[6] = {};
    const int read = std::sscanf(text.c_str(), "%x-%x-%x-%x-%x-%x%*c", &groups[0], &groups[1],
                                 &groups[2], &groups[3], &groups[4], &groups[5]);
    if (read < 6) {
        throw std::runtime_error("Failed parsing MAC " + text);
    }
    for (const unsigned int group : groups) {
        data.push_back(static_cast<std::uint8_t>(group));
    }
}

void AppendValue(std::vector<std::uint8_t>& data, std::int32_t type, const std::string& text)
{
    switch (type) {
    case TypeString:
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
        break;
    case TypeMacAddress:
        AppendMac(data, text);
        break;
    case TypeS8:
        AppendLittleEndian(data, static_cast<std::int8_t>(Stoi(text)));
        break;
    case TypeS16:
        AppendLittleEndian(data, static_cast<std::int16_t>(Stoi(text)));
        break;
    case TypeS32:
        AppendLittleEndian(data, Stoi(text));
        break;
    case TypeS64:
        AppendLittleEndian(data, Stoll(text));
        break;
    case TypeU8:
        AppendLittleEndian(data, static_cast<std::uint8_t>(Stoul(text)));
        break;
    case TypeU16:
        AppendLittleEndian(data, static_cast<std::uint16_t>(Stoul(text)));
        break;
    case TypeU32:
        AppendLittleEndian(data, Stoul(text));
        break;
    case TypeU64:
        AppendLittleEndian(data, Stoull(text));
        break;
    case TypeFloat:
        AppendLittleEndian(data, Stof(text));
        break;
    case TypeDouble:
        AppendLittleEndian(data, Stod(text));
        break;
    default:
        throw std::runtime_error("Invalid type");
    }
}

bool IsAccepted(std::int32_t type)
{
    return type >= TypeString && type <= TypeDouble && type != TypeFixShift;
}
} // namespace

CParameter::CParameter(std::string name, std::int32_t type, std::vector<std::string> values)
    : m_name(std::move(name)), m_type(type), m_values(std::move(values))
{
    // An unsupported type is refused even without values.
    if (!IsAccepted(m_type)) {
        throw std::runtime_error("Invalid type");
    }
    for (const auto& text : m_values) {
        AppendValue(m_data, m_type, text);
    }
    m_size = static_cast<std::int32_t>(m_data.size());
}

std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement)
{
    std::string result = text;
    if (pattern.empty()) {
        return result;
    }
    // Every occurrence is replaced as by a search from the start after each
    // replacement: nothing before the last pattern-length-minus-one characters
    // ahead of the replaced spot can hold one. A replacement that contains the
    // pattern is searched past instead, so it cannot make the loop run forever.
    const std::string::size_type overlap = pattern.size() - 1;
    const bool contains_pattern = replacement.find(pattern) != std::string::npos;
    std::string::size_type at = result.find(pattern);
    while (at != std::string::npos) {
        result.replace(at, pattern.size(), replacement);
        const std::string::size_type from =
            contains_pattern ? at + replacement.size() : (at >= overlap ? at - overlap : 0);
        at = result.find(pattern, from);
    }
    return result;
}
} // namespace EdsGenerator
