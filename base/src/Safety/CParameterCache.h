// The drive's copies of safety module parameter values, by 16-bit module
// parameter id. The card enters fixed entries and the read-write safety
// keywords enter theirs; a refresh reads the entries marked for it from the
// module. Used on the service thread; it has no lock of its own.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace Safety {

class CParameterCache
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CParameterCache";
    // Values of Entry::state.
    static constexpr std::uint32_t NEVER_READ = 0;
    static constexpr std::uint32_t VALID = 1;
    static constexpr std::uint32_t STALE = 2;

    struct Entry
    {
        std::vector<std::uint8_t> data;
        std::uint32_t state = NEVER_READ;
        std::uint32_t size = 0;
        // The type code of the module's parameter set.
        std::uint32_t type = 0;
        // 1: read again by a refresh of the whole cache.
        std::uint32_t refresh = 0;
    };
    using Entries = std::map<std::uint16_t, Entry>;

    // A new entry of `size` zero bytes, never read. A second entry for an id,
    // or a size of 0, is a programming error.
    void Add(std::uint16_t id, std::uint32_t type, std::uint32_t size, std::uint32_t refresh);
    // Every entry read before becomes stale.
    void InvalidateAll();
    // The entry of an id, or null.
    Entry* Find(std::uint16_t id);

    Entries::iterator begin() { return m_entries.begin(); }
    Entries::iterator end() { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }

private:
    Entries m_entries;
};

}  // namespace Safety
