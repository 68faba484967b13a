// Takes the parameter lines of classic text models apart and turns their
// quoted values into numbers or texts. A value may name a mask variable of an
// enclosing masked subsystem: the table holds one scope of variables per
// open subsystem level, the innermost last. Used by the text model reader on
// the thread that loads the models.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One value read from a model line.
struct MdlValue
{
    static constexpr std::uint8_t NUMBER = 0;
    static constexpr std::uint8_t TEXT = 1;
    static constexpr std::uint8_t INTEGER = 2;
    static constexpr std::size_t MAX_TEXT = 255;

    std::uint8_t type = NUMBER;
    // 1 for numbers, the number of characters of a text.
    std::size_t count = 0;
    double number = 0.0;
    std::int64_t integer = 0;
    std::string text;
};

// The mask variables of one subsystem level.
struct SymbolScope
{
    std::map<std::int32_t, std::string> variables;  // index in the value list to name
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;

    // Numbers first, then texts.
    bool Find(std::string_view name, MdlValue& value) const;
};

class SymbolTable
{
public:
    // The reader opens a scope for each subsystem level and drops it when the
    // level closes.
    void PushScope() { m_scopes.emplace_back(); }
    void PopScope()
    {
        if (!m_scopes.empty()) {
            m_scopes.pop_back();
        }
    }
    std::size_t ScopeCount() const { return m_scopes.size(); }

    // Take one line (with its line end) apart into its key and, when it holds
    // a quoted value, that value: as an integer (hexadecimal after "0x"), as a
    // number, or as a text. A value that is no number is looked up as a
    // symbol and otherwise kept as a text.
    void ReadIntegerValue(std::string_view line, std::string& key, MdlValue& value, bool& quoted) const;
    void ReadNumberValue(std::string_view line, std::string& key, MdlValue& value, bool& quoted) const;
    // Fills only the count and the text.
    void ReadTextValue(std::string_view line, std::string& key, MdlValue& value, bool& quoted) const;

    // Searches the scopes from the innermost out; outputs unchanged when the
    // name is nowhere.
    void LookUpSymbol(std::string_view name, MdlValue& value, bool& found) const;

    // "name=@index" pieces separated by ";" into the innermost scope.
    void DeclareMaskVariables(std::string_view text);
    // Values separated by "|", numbered from 1, under the names declared for
    // their numbers in the innermost scope.
    void AssignMaskValues(std::string_view text);

private:
    // The symbol or, when there is none, the value as a text.
    void SymbolOrText(const std::string& word, MdlValue& value) const;

    std::vector<SymbolScope> m_scopes;
};
