// The processor's DMA controller with its eight channel records. Nothing in
// this system starts a transfer; the driver exists as the hardware interface
// holds it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class CDmaDriver
{
public:
    static constexpr std::uint16_t CHANNEL_COUNT = 8;

    struct Channel
    {
        std::uint16_t index;
        CDmaDriver& driver;
        std::uint8_t state;
    };

    CDmaDriver();
    CDmaDriver(const CDmaDriver&) = delete;
    CDmaDriver& operator=(const CDmaDriver&) = delete;

    bool IsEnabled() const { return m_enabled != 0; }
    const Channel& GetChannel(std::uint16_t index) const { return *m_channels.at(index); }

private:
    std::uint8_t m_enabled = 1;
    std::array<std::unique_ptr<Channel>, CHANNEL_COUNT> m_channels;
};
