// Reply buffer of a telnet server: 32 KB of text that goes to the connected
// client in pieces of at most 16 KB. Only the service thread touches it; the
// telnet server's end-of-connection notice empties it on that thread, so no
// client ever sees an earlier client's output. It tells the server which
// sends end replies, before they go out, so that the server's command state
// is exact.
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
    // and keeps the rest for the next send. Called by the interpreter at the
    // end of a line, it ends the replies of that line and of the lines held
    // before it; at the threshold it sends a piece of the reply in progress
    // and keeps at least its last character for the end-of-line send.
    void OnFull() override;
    void CheckFill() override;
    // A held line's reply ends with a later line's send.
    void EndOfReply() override;
    // Sends everything left (the ended connection's held replies) and
    // empties the buffer; the server counts those lines answered itself.
    void SendRest();

private:
    // Removes the first count characters and moves the rest to the front.
    void RemoveFront(std::uint32_t count);

    // Sends the first piece (at most `limit` characters).
    void SendPiece(std::uint32_t limit);

    CTelnet& m_telnet;
    std::unique_ptr<char[]> m_scratch;
    bool m_refilling = false;
    // Lines whose reply ended while held (more lines followed in the same
    // chunk): they are answered by the next end-of-line send.
    std::uint32_t m_held_lines = 0;
};
