// CRC-32 over the polynomial 0x04C11DB7, either reflected (the common
// CRC-32 table) or most significant bit first. The running value starts at 0
// and is never inverted here; the owner reads m_value directly.
#pragma once

#include <cstddef>
#include <cstdint>

class CCrc32
{
public:
    // variant 0: reflected; any other value: most significant bit first.
    explicit CCrc32(std::uint8_t variant = 0);

    void Update(const void* data, std::size_t length);
    std::uint32_t GetValue() const { return m_value; }

    std::uint32_t m_table[256];
    std::uint32_t m_value = 0;
    std::uint8_t m_variant;
};
