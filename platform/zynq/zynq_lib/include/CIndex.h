// Zero-based 16-bit index; 0xFFFF is the invalid index, checked only when it
// is turned into an identifier.
#pragma once

#include <cstdint>

#include "AssertException.h"

class CId;

class CIndex
{
public:
    static constexpr std::uint16_t INVALID = 0xFFFF;

    explicit CIndex(std::uint16_t number) : m_value(number) {}
    std::uint16_t Get() const { return m_value; }
    bool IsValid() const { return m_value != INVALID; }
    inline CId GetId() const;
    CIndex& operator++()
    {
        ++m_value;
        return *this;
    }
    bool operator==(const CIndex& other) const { return m_value == other.m_value; }

private:
    std::uint16_t m_value;
};

#include "CId.h"

inline CId CIndex::GetId() const
{
    if (m_value == INVALID) {
        throw AssertException("platform/zynq/zynq_lib/include/CIndex", __LINE__);
    }
    return CId(static_cast<std::uint16_t>(m_value + 1));
}
