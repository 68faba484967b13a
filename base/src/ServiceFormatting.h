// Helpers the interpreter's source files share: value texts (dotted IPv4,
// printf doubles), splitting a line's text and the text a string keyword
// hands over as its value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "EStatus.h"

namespace ServiceFormat {

inline std::string DottedIPv4(std::uint64_t value)
{
    char text[20];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", static_cast<unsigned>((value >> 24) & 0xFFU),
                  static_cast<unsigned>((value >> 16) & 0xFFU), static_cast<unsigned>((value >> 8) & 0xFFU),
                  static_cast<unsigned>(value & 0xFFU));
    return text;
}

inline std::string FormatDouble(const char* format, double value)
{
    char text[400];
    const int n = std::snprintf(text, sizeof(text), format, value);
    return n > 0 ? std::string(text) : std::string();
}

inline void WriteText(CCharBuf& buffer, const std::string& text)
{
    buffer << text;
}

inline std::vector<std::string> SplitAt(const std::string& text, char separator, bool skip_empty)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!skip_empty || !part.empty()) {
            parts.push_back(std::move(part));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

inline const char* TextOf(std::uint64_t value)
{
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
}

}  // namespace ServiceFormat
