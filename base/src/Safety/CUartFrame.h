// One frame of the serial link to the safety module: channel, flags,
// payload length (0 to 255) and the payload; on the wire and in the FPGA
// buffers these are the first length + 3 bytes.
#pragma once

#include <array>
#include <cstdint>

namespace Safety {

struct CUartFrame
{
    static constexpr std::size_t SIZE = 258;
    static constexpr std::size_t HEADER = 3;

    std::array<std::uint8_t, SIZE> bytes{};

    std::uint8_t Channel() const { return bytes[0]; }
    std::uint8_t Flags() const { return bytes[1]; }
    std::uint8_t Length() const { return bytes[2]; }
    const std::uint8_t* Payload() const { return bytes.data() + HEADER; }
    std::size_t WireSize() const { return HEADER + Length(); }
};

}  // namespace Safety
