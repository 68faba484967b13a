// Reply buffer of a telnet server: 32 KB of text that goes to the connected
// client in pieces of at most 16 KB. Only the service thread writes it; text
// still held when a connection ends is dropped before the next client's
// reply is sent, so no client ever sees an earlier client's output.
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

    void Clear() override;
    std::uint8_t ChannelCode() const override { return CHANNEL_TELNET; }
    // Sends the first piece to the client (nothing when none is connected)
    // and keeps the rest for the next send.
    void OnFull() override;
    void CheckFill() override;

private:
    // Drops the text written before the client's connection ended.
    void DropTextOfEndedConnection();
    // Removes the first count characters and moves the rest to the front.
    void RemoveFront(std::uint32_t count);

    CTelnet& m_telnet;
    std::unique_ptr<char[]> m_scratch;
    // Connection generation of the text in the buffer, and how much text the
    // buffer held at the last check (all of it written before any later
    // change of the generation).
    std::uint32_t m_generation = 0;
    std::uint32_t m_checked_length = 0;
    bool m_refilling = false;
};
