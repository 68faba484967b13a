// The keyword table as the NV load, save and reset walk it: every keyword
// name with its command and instance, and the lookup of a name. The
// interpreter owns the table and implements this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IKeywordTable
{
public:
    struct SKeywordEntry
    {
        std::string name;
        std::uint16_t id = 0;
        std::uint16_t instance = 1;
        bool hidden = false;
        // The name in upper case: the sort and search key of the table.
        std::string key;
    };

    // The command and instance of a keyword name (any case); false when the
    // table has no such name.
    virtual bool FindKeyword(const char* name, std::uint16_t& id, std::uint16_t& instance) const = 0;
    // Every keyword, in the order of the table.
    virtual const std::vector<SKeywordEntry>& GetKeywordTable() const = 0;

protected:
    ~IKeywordTable() = default;
};
