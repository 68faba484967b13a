// A text output buffer that discards everything written into it: the reply
// buffer of requests whose output nobody reads.
#pragma once

#include <cstdint>

#include "CCharBuf.h"

class CNullCharBuf : public CCharBufWithExternalBuffer
{
public:
    static constexpr std::uint32_t CAPACITY = 16;

    CNullCharBuf() : CCharBufWithExternalBuffer(m_storage, CAPACITY) {}
    std::uint8_t ChannelCode() const override { return 0; }
    void OnFull() override { Clear(); }

private:
    char m_storage[CAPACITY] = {};
};
