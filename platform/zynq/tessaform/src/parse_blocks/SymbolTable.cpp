#include "SymbolTable.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::string_view HEX_PREFIX = "0x";

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool SymbolTableIsBlank(char c) { return c == ' ' || c == '\t'; }

// The key (every character before the quote but blanks and tabs) and the
// quoted word of a line.
void SplitLine(std::string_view line, std::string& key, std::string& word, bool& quoted)
{
    key.clear();
    quoted = false;
    std::size_t i = 0;
    for (; i < line.size() && line[i] != '"' && !IsLineEnd(line[i]); ++i) {
        if (!SymbolTableIsBlank(line[i])) {
            key += line[i];
        }
    }
    if (i >= line.size() || line[i] != '"') {
        return;
    }
    quoted = true;
    // The value ends at the closing quote or at the first blank, whichever
    // comes first: a quoted value with blanks is cut at its first blank.
    const std::string_view rest = line.substr(i + 1);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != '"' && !SymbolTableIsBlank(rest[end]) && !IsLineEnd(rest[end])) {
        ++end;
    }
    word.assign(rest.substr(0, end));
}

void SetText(MdlValue& value, std::string_view text)
{
    value.type = MdlValue::TEXT;
    value.text.assign(text.substr(0, MdlValue::MAX_TEXT));
    value.count = value.text.size();
}

// A 32-bit unsigned hexadecimal number, saturated as the drive's conversion does.
bool ReadHex32(const std::string& text, double& number)
{
    const char* start = text.c_str() + HEX_PREFIX.size();
    char* end = nullptr;
    const unsigned long long wide = std::strtoull(start, &end, 16);
    if (end == start) {
        return false;
    }
    number = static_cast<double>(std::min<unsigned long long>(wide, std::numeric_limits<std::uint32_t>::max()));
    return true;
}

// A number: hexadecimal after "0x", else decimal floating point.
bool SymbolTableReadNumber(const std::string& text, double& number)
{
    if (text.starts_with(HEX_PREFIX)) {
        return ReadHex32(text, number);
    }
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

}  // namespace

bool SymbolScope::Find(std::string_view name, MdlValue& value) const
{
    const std::string key(name);
    if (const auto number = numbers.find(key); number != numbers.end()) {
        value.type = MdlValue::NUMBER;
        value.count = 1;
        value.number = number->second;
        return true;
    }
    if (const auto text = texts.find(key); text != texts.end()) {
        SetText(value, text->second);
        return true;
    }
    return false;
}

void SymbolTable::LookUpSymbol(std::string_view name, MdlValue& value, bool& found) const
{
    for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
        if (scope->Find(name, value)) {
            found = true;
            return;
        }
    }
}

void SymbolTable::SymbolOrText(const std::string& word, MdlValue& value) const
{
    bool found = false;
    LookUpSymbol(word, value, found);
    if (!found) {
        SetText(value, word);
    }
}

void SymbolTable::ReadIntegerValue(std::string_view line, std::string& key, MdlValue& value, bool& quoted) const
{
    std::string word;
    SplitLine(line, key, word, quoted);
    if (!quoted) {
        return;
    }
    const bool hex = word.starts_with(HEX_PREFIX);
    const char* start = word.c_str() + (hex ? HEX_PREFIX.size() : 0);
    char* end = nullptr;
    const unsigned long long number = std::strtoull(start, &end, hex ? 16 : 10);
    if (end != start) {
        value.type = MdlValue::INTEGER;
        value.count = 1;
        value.integer = static_cast<std::int64_t>(number);
        return;
    }
    SymbolOrText(word, value);
}

void SymbolTable::ReadNumberValue(std::string_view line, std::string& key, MdlValue& value, bool& quoted) const
{
    std::string word;
    SplitLine(line, key, word, quoted);
    if (!quoted) {
        return;
    }
    double number = 0.0;
    if (SymbolTableReadNumber(word, number)) {
        value.type = MdlValue::NUMBER;
        value.count = 1;
        value.number = number;
        return;
    }
    SymbolOrText(word, value);
}

void SymbolTable::ReadTextValue(std::string_view line, std::string& key, MdlValue& value, bool& quoted) const
{
    std::string word;
    SplitLine(line, key, word, quoted);
    if (quoted) {
        value.text.assign(std::string_view(word).substr(0, MdlValue::MAX_TEXT));
        value.count = value.text.size();
    }
}

void SymbolTable::DeclareMaskVariables(std::string_view text)
{
    if (m_scopes.empty()) {
        return;
    }
    SymbolScope& scope = m_scopes.back();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        const std::size_t mark = piece.find("=@");
        if (piece.empty() || mark == std::string_view::npos) {
            continue;
        }
        const std::string index_text(piece.substr(mark + 2));
        char* index_end = nullptr;
        const long index = std::strtol(index_text.c_str(), &index_end, 10);
        if (index_end == index_text.c_str() || index < std::numeric_limits<std::int32_t>::min() ||
            index > std::numeric_limits<std::int32_t>::max()) {
            continue;
        }
        scope.variables[static_cast<std::int32_t>(index)] = std::string(piece.substr(0, mark));
    }
}

void SymbolTable::AssignMaskValues(std::string_view text)
{
    if (m_scopes.empty()) {
        return;
    }
    SymbolScope& scope = m_scopes.back();
    std::int32_t number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('|', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string piece(text.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) {
            continue;
        }
        ++number;
        const auto name = scope.variables.find(number);
        if (name == scope.variables.end()) {
            continue;
        }
        double value = 0.0;
        if (SymbolTableReadNumber(piece, value)) {
            scope.numbers[name->second] = value;
        } else {
            scope.texts[name->second] = piece;
        }
    }
}
