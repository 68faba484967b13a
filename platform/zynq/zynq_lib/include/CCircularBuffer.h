// Ring buffer of a fixed capacity, a power of two other than 0. A push onto a
// full buffer drops the oldest entry, so a producer nobody drains never stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "AssertException.h"

template <typename T>
class CCircularBuffer
{
public:
    static constexpr const char* ASSERT_PATH = "platform/zynq/zynq_lib/include/CCircularBuffer";

    explicit CCircularBuffer(std::size_t capacity) : m_entries(capacity)
    {
        VRX_ASSERT_AT(capacity != 0 && (capacity & (capacity - 1)) == 0, ASSERT_PATH, 46);
    }

    void Push(const T& value)
    {
        if (m_count == m_entries.size()) {
            m_head = (m_head + 1) & Mask();
            --m_count;
        }
        m_entries[(m_head + m_count) & Mask()] = value;
        ++m_count;
    }

    // The oldest entry, removed; empty when there is none.
    std::optional<T> Pop()
    {
        if (m_count == 0) {
            return std::nullopt;
        }
        T value = m_entries[m_head];
        m_head = (m_head + 1) & Mask();
        --m_count;
        return value;
    }

    // The entry `index` places after the oldest (index below Count()).
    const T& At(std::size_t index) const { return m_entries[(m_head + index) & Mask()]; }
    std::size_t Count() const { return m_count; }
    std::size_t Capacity() const { return m_entries.size(); }
    bool IsEmpty() const { return m_count == 0; }
    bool IsFull() const { return m_count == m_entries.size(); }

private:
    std::size_t Mask() const { return m_entries.size() - 1; }

    std::vector<T> m_entries;
    std::size_t m_head = 0;
    std::size_t m_count = 0;
};
