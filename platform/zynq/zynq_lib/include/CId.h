// One-based identifier of an axis, channel or instance (0 never held) and the
// zero-based index that converts to it.
#pragma once

#include <cstdint>

#include "AssertException.h"

class CIndex;

class CId
{
public:
    explicit CId(std::uint16_t number) : m_value(number)
    {
        if (number == 0) {
            throw CIdAssertException(__LINE__);
        }
    }
    std::uint16_t Get() const { return m_value; }
    inline CIndex GetIndex() const;
    std::uint8_t ToUint8() const
    {
        if (m_value >= 256) {
            throw CIdAssertException(__LINE__);
        }
        return static_cast<std::uint8_t>(m_value);
    }
    bool operator==(const CId& other) const { return m_value == other.m_value; }

private:
    std::uint16_t m_value;
};

#include "CIndex.h"

inline CIndex CId::GetIndex() const { return CIndex(static_cast<std::uint16_t>(m_value - 1)); }
