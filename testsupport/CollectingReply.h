// A reply buffer that keeps everything written to it, across the flushes a
// full buffer makes, so a long reply can be checked whole.
#pragma once

#include <cstdint>
#include <string>

#include "CCharBuf.h"

class CollectingReply : public CCharBufWithAllocatedBuffer
{
public:
    explicit CollectingReply(std::uint32_t capacity = 256) : CCharBufWithAllocatedBuffer(capacity) {}
    std::uint8_t ChannelCode() const override { return 1; }
    void OnFull() override
    {
        m_flushed += GetView();
        Clear();
    }
    // Everything written so far: the flushed pieces and what is still buffered.
    std::string Text() const { return m_flushed + std::string(GetView()); }
    void Reset()
    {
        m_flushed.clear();
        Clear();
    }

private:
    std::string m_flushed;
};
