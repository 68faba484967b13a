// Outgoing Ethernet frames of the drive's own protocols (LLDP), queued with
// their port word, destination and EtherType, and the drive's MAC address
// that the frames carry. Nothing in this build drains the queue onto a wire
// or sets the MAC address.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "EStatus.h"

class CEthernetFrameQueue
{
public:
    using MacAddress = std::array<std::uint8_t, 6>;

    static constexpr std::uint16_t ETHERTYPE_LLDP = 0x88CC;
    // Added to the port mask of every queued frame.
    static constexpr std::uint16_t PORT_WORD_FLAG = 0x08;

    struct Frame
    {
        std::vector<std::uint8_t> payload;
        std::uint16_t port_word = 0;
        MacAddress destination{};
        std::uint16_t ether_type = 0;
    };

    // Appends one LLDP frame for the ports of `port_mask`.
    EStatus QueueLldpFrame(std::uint8_t port_mask, const MacAddress& destination, const std::uint8_t* payload,
                           std::uint16_t length);

    const std::vector<Frame>& GetFrames() const { return m_frames; }
    const MacAddress& GetMacAddress() const { return m_mac_address; }
    void SetMacAddress(const MacAddress& address) { m_mac_address = address; }

private:
    std::vector<Frame> m_frames;
    MacAddress m_mac_address{};
};
