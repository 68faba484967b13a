// Reply buffer of a telnet server: 32 KB of text that goes to the connected
// client in pieces of at most 16 KB. Only the service thread touches it; the
// telnet server's end-of-connection notice empties it on that thread, so no
// client ever sees an earlier client's output.
#pragma once

#include <cstdint>
#include <memory>

#include "CCharBuf.h"

class CTelnet;

class CTelnetCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    static constexpr std::uint32_t CAPACITY = 32768;
    static constexpr std::uint32_t SEND_PIECE = 16384;
    static constexpr std::uint8_t CHANNEL_TELNET = 1;

    explicit CTelnetCharBuf(CTelnet& telnet);
    ~CTelnetCharBuf() override;

    std::uint8_t ChannelCode() const override { return CHANNEL_TELNET; }
    // Sends the first piece to the client (nothing when none is connected)
    // and keeps the rest for the next send.
    void OnFull() override;
    void CheckFill() override;

private:
    // Removes the first count characters and moves the rest to the front.
    void RemoveFront(std::uint32_t count);

    CTelnet& m_telnet;
    std::unique_ptr<char[]> m_scratch;
    bool m_refilling = false;
};
