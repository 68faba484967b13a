// Big-endian numbers inside safety frame payloads. Each access is one load
// or store of the whole number (byte-swapped on a little-endian host): the
// cyclic channel converts its numbers in every frame.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace Safety {

namespace BigEndianDetail {
inline std::uint16_t Swap(std::uint16_t v)
{
    return std::endian::native == std::endian::little ? __builtin_bswap16(v) : v;
}
inline std::uint32_t Swap(std::uint32_t v)
{
    return std::endian::native == std::endian::little ? __builtin_bswap32(v) : v;
}
}  // namespace BigEndianDetail

inline std::uint16_t ReadU16(const std::uint8_t* p)
{
    std::uint16_t v = 0;
    std::memcpy(&v, p, sizeof(v));
    return BigEndianDetail::Swap(v);
}

inline std::uint32_t ReadU32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, sizeof(v));
    return BigEndianDetail::Swap(v);
}

inline void WriteU16(std::uint8_t* p, std::uint16_t v)
{
    v = BigEndianDetail::Swap(v);
    std::memcpy(p, &v, sizeof(v));
}

inline void WriteU32(std::uint8_t* p, std::uint32_t v)
{
    v = BigEndianDetail::Swap(v);
    std::memcpy(p, &v, sizeof(v));
}

}  // namespace Safety
