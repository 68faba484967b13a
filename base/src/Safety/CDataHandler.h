// One channel of the serial link to the safety module, as the data link
// layer drives it: it takes the payload of each received frame of its
// channel, fills the payload of a frame to send, steps once per link cycle,
// is reset after a link failure and mirrors the link's state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Safety {

class CDataHandler
{
public:
    // Results of ReceivePayload: 0 and 2 refuse the payload.
    static constexpr std::uint8_t RECEIVE_REFUSED = 0;
    static constexpr std::uint8_t RECEIVE_ACCEPTED = 1;
    static constexpr std::uint8_t RECEIVE_BAD_PAYLOAD = 2;
    // Result of FillPayload: the handler has a frame of its own to send.
    static constexpr std::uint8_t FILL_NOTHING = 0;
    static constexpr std::uint8_t FILL_FRAME = 1;

    virtual ~CDataHandler() = default;

    // All operations run on the thread that runs the data link layer.
    virtual std::uint8_t ReceivePayload(const std::uint8_t* payload, std::uint8_t length) = 0;
    virtual std::uint8_t FillPayload(std::uint8_t* buffer, std::size_t capacity, std::uint8_t& length) = 0;
    virtual void OnCycle() {}
    virtual void Reset(std::uint8_t /*value*/) {}
    virtual bool IsRequestPending() const { return false; }

    void SetLinkState(std::uint32_t state) { m_link_state = state; }
    std::uint32_t GetLinkState() const { return m_link_state; }

protected:
    CDataHandler() = default;

private:
    std::uint32_t m_link_state = 0;
};

}  // namespace Safety
