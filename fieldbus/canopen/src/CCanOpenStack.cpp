#include "CCanOpenStack.h"

#include <algorithm>

void CCanOpenStack::PostCanFrame(std::uint16_t cob_id, const std::uint8_t* data, std::uint8_t length)
{
    SCanFrame frame;
    frame.cob_id = cob_id;
    frame.length = std::min<std::uint8_t>(length, static_cast<std::uint8_t>(frame.data.size()));
    std::copy_n(data, frame.length, frame.data.begin());
    if (m_receive_ring.size() == RECEIVE_RING_SIZE) {
        m_receive_ring.pop_front();
    }
    m_receive_ring.push_back(frame);
}

void CCanOpenStack::PostNmtCommand(std::uint8_t command)
{
    const std::uint8_t data[2] = {command, m_node_number};
    PostCanFrame(0, data, sizeof data);
}

void CCanOpenStack::LogSdoAbort(const std::uint8_t* sdo_bytes)
{
    std::copy_n(sdo_bytes, m_last_sdo_abort.size(), m_last_sdo_abort.begin());
}
