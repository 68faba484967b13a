// One frame of the serial link to the safety module: channel, flag byte,
// payload length (0 to 255) and the payload; on the wire and in the FPGA
// buffers these are the first length + 3 bytes. Multi-byte numbers in
// payloads are big-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Safety {

class CUartFrame
{
public:
    static constexpr std::size_t SIZE = 258;
    static constexpr std::size_t HEADER = 3;
    static constexpr std::size_t MAX_PAYLOAD = SIZE - HEADER;

    // Channel bytes: firmware download, parameters, cyclic data on the main
    // link; safety over EtherCAT on the card's second UART.
    static constexpr std::uint8_t CHANNEL_FIRMWARE = 0x84;
    static constexpr std::uint8_t CHANNEL_PARAMETERS = 0xA4;
    static constexpr std::uint8_t CHANNEL_CYCLIC = 0xC4;
    static constexpr std::uint8_t CHANNEL_FSOE = 0x34;

    virtual ~CUartFrame() = default;

    // Sets all frame bytes and the count to 0.
    void Clear()
    {
        bytes.fill(0);
        count = 0;
    }

    std::uint8_t Channel() const { return bytes[0]; }
    std::uint8_t Flags() const { return bytes[1]; }
    std::uint8_t Length() const { return bytes[2]; }
    const std::uint8_t* Payload() const { return bytes.data() + HEADER; }
    std::uint8_t* Payload() { return bytes.data() + HEADER; }
    std::size_t WireSize() const { return HEADER + Length(); }

    void SetChannel(std::uint8_t channel) { bytes[0] = channel; }
    void SetLength(std::uint8_t length) { bytes[2] = length; }

    std::array<std::uint8_t, SIZE> bytes{};
    // Cleared with the frame bytes; nothing else uses it.
    std::uint32_t count = 0;
};

}  // namespace Safety
