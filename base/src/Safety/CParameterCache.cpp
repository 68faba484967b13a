#include "Safety/CParameterCache.h"

#include "AssertException.h"

namespace Safety {

void CParameterCache::Add(std::uint16_t id, std::uint32_t type, std::uint32_t size, std::uint32_t refresh)
{
    VRX_ASSERT_AT(size != 0, SOURCE_PATH, 25);
    VRX_ASSERT_AT(m_entries.find(id) == m_entries.end(), SOURCE_PATH, 26);
    Entry entry;
    entry.data.assign(size, 0);
    entry.size = size;
    entry.type = type;
    entry.refresh = refresh;
    m_entries.emplace(id, std::move(entry));
}

void CParameterCache::InvalidateAll()
{
    for (auto& [id, entry] : m_entries) {
        (void)id;
        if (entry.state != NEVER_READ) {
            entry.state = STALE;
        }
    }
}

CParameterCache::Entry* CParameterCache::Find(std::uint16_t id)
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() ? &it->second : nullptr;
}

}  // namespace Safety
