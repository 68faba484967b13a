// The reply buffer of keyword lines that arrive over the fieldbus: at its
// threshold and at the end of a reply it hands its text to the fieldbus
// ASCII buffer, trying again while the reply ring is full, and then empties
// itself whether or not the text went in.
#pragma once

#include <cstdint>

#include "CCharBuf.h"

class CNullAsciiBuffer;

class CAsciiSdoCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    static constexpr std::uint32_t CAPACITY = 32768;
    static constexpr std::uint8_t CHANNEL_ASCII_SDO = 2;
    // Tries of one hand-over while the ring refuses the text.
    static constexpr std::uint32_t WRITE_TRIES = 40;

    explicit CAsciiSdoCharBuf(CNullAsciiBuffer& sink);

    std::uint8_t ChannelCode() const override { return CHANNEL_ASCII_SDO; }
    // Runs on service_thread.
    void OnFull() override;

private:
    CNullAsciiBuffer& m_sink;
};
