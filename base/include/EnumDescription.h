// An enumeration description table: a title and an ordered map from an
// enumeration value to its display text, attached to enumeration keywords.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct EnumDescription
{
    static constexpr const char* NOT_FOUND = "description not found";

    std::string title;
    std::map<std::int16_t, std::string> values;
};

// The text of a value, or "description not found".
inline const char* GetEnumDescription(const EnumDescription& table, std::int16_t value)
{
    const auto it = table.values.find(value);
    return it == table.values.end() ? EnumDescription::NOT_FOUND : it->second.c_str();
}
