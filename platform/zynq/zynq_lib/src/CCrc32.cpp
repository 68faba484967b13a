#include "CCrc32.h"

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7u;

std::uint32_t Reflect(std::uint32_t value, int bits)
{
    std::uint32_t reflected = 0;
    for (int i = 0; i < bits; ++i) {
        if ((value >> i) & 1u) {
            reflected |= 1u << (bits - 1 - i);
        }
    }
    return reflected;
}

}  // namespace

CCrc32::CCrc32(std::uint8_t variant) : m_variant(variant)
{
    const bool reflected = m_variant == 0;
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t entry = (reflected ? Reflect(i, 8) : i) << 24;
        for (int round = 0; round < 8; ++round) {
            entry = (entry & 0x80000000u) != 0 ? (entry << 1) ^ kPolynomial : entry << 1;
        }
        m_table[i] = reflected ? Reflect(entry, 32) : entry;
    }
}

void CCrc32::Update(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint32_t value = m_value;
    if (m_variant == 0) {
        for (std::size_t i = 0; i < length; ++i) {
            value = (value >> 8) ^ m_table[(value ^ bytes[i]) & 0xFFu];
        }
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            value = (value << 8) ^ m_table[((value >> 24) ^ bytes[i]) & 0xFFu];
        }
    }
    m_value = value;
}
