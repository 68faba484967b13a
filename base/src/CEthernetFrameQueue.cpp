#include "CEthernetFrameQueue.h"

EStatus CEthernetFrameQueue::QueueLldpFrame(std::uint8_t port_mask, const MacAddress& destination,
                                            const std::uint8_t* payload, std::uint16_t length)
{
    Frame frame;
    frame.payload.assign(payload, payload + length);
    frame.port_word = static_cast<std::uint16_t>(port_mask | PORT_WORD_FLAG);
    frame.destination = destination;
    frame.ether_type = ETHERTYPE_LLDP;
    m_frames.push_back(std::move(frame));
    return STATUS_SUCCESS;
}
