// The getter of a keyword that shows bits of the safety module's cyclic data
// image: a width of bits from a first bit of the byte at an offset (32 bits
// from four little-endian bytes), optionally inverted for a single bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "CGetCommandData.h"
#include "CmdHndlDataTypes.h"

namespace Safety {

template <typename T>
class CGetSafetyCyclicDataCommand : public CGetCommandDataT<T>
{
public:
    CGetSafetyCyclicDataCommand(const std::uint8_t* data, std::size_t offset, std::uint8_t first_bit,
                                std::uint8_t width, bool invert)
        : m_data(data), m_offset(offset), m_first_bit(first_bit), m_width(width), m_invert(invert)
    {
    }
    // Runs on the thread that reads the keyword; the image is written by the
    // link's thread, a byte (or word) at a time.
    EStatus Get(std::uint64_t& value) override
    {
        std::uint32_t raw = 0;
        if (m_width == 32) {
            std::memcpy(&raw, m_data + m_offset, sizeof(raw));
        } else {
            raw = (static_cast<std::uint32_t>(m_data[m_offset]) >> m_first_bit) & ((1U << m_width) - 1U);
            if (m_invert && m_width == 1) {
                raw ^= 1U;
            }
        }
        if constexpr (std::is_same_v<T, bool>) {
            value = CCommandValue::From<bool>(raw != 0);
        } else {
            value = CCommandValue::From<T>(static_cast<T>(raw));
        }
        return STATUS_SUCCESS;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_offset;
    std::uint8_t m_first_bit;
    std::uint8_t m_width;
    bool m_invert;
};

}  // namespace Safety
