// A bounded list of 16-bit flash sector numbers in file order. Its capacity
// is the file-system capacity in sectors; adding beyond it is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "AssertException.h"

class CSectorList
{
public:
    explicit CSectorList(std::uint16_t capacity) : m_capacity(capacity)
    {
        // The numbers are stored as they come: a directory makes an empty
        // list for each of its entries on every load, and most stay empty.
        VRX_ASSERT_AT(capacity != 0, "CFlashDirectory", 38);
    }

    bool Add(std::uint16_t sector)
    {
        if (m_sectors.size() >= m_capacity) {
            return false;
        }
        m_sectors.push_back(sector);
        return true;
    }
    void Clear() { m_sectors.clear(); }
    bool Empty() const { return m_sectors.empty(); }
    std::size_t Size() const { return m_sectors.size(); }
    std::uint16_t Capacity() const { return m_capacity; }
    std::uint16_t operator[](std::size_t i) const { return m_sectors[i]; }
    bool Contains(std::uint16_t sector) const
    {
        for (auto s : m_sectors) {
            if (s == sector) {
                return true;
            }
        }
        return false;
    }
    // Copies the numbers of another list, as many as fit.
    void Assign(const CSectorList& other)
    {
        m_sectors.clear();
        for (std::size_t i = 0; i < other.Size(); ++i) {
            Add(other[i]);
        }
    }
    const std::vector<std::uint16_t>& Numbers() const { return m_sectors; }

private:
    std::uint16_t m_capacity;
    std::vector<std::uint16_t> m_sectors;
};
