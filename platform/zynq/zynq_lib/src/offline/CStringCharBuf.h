// A text output buffer that collects everything written to it in one growing
// string: whenever the buffer reaches its threshold the text moves into the
// string. The string keeps at most MAX_COLLECTED characters (the newest), so
// no writer can grow it without limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CCharBuf.h"

class CStringCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    static constexpr std::size_t MAX_COLLECTED = 1024 * 1024;

    explicit CStringCharBuf(std::uint32_t capacity) : CCharBufWithAllocatedBuffer(capacity) {}

    // Empties the buffer and the collected text.
    void Clear() override;
    std::uint8_t ChannelCode() const override { return m_flag; }
    // Moves the buffered text into the collected text.
    void OnFull() override;

    const std::string& GetCollected() const { return m_collected; }

private:
    std::string m_collected;
    std::uint8_t m_flag = 1;
};
