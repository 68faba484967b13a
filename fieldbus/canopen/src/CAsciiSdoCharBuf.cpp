#include "CAsciiSdoCharBuf.h"

#include "CNullAsciiBuffer.h"

CAsciiSdoCharBuf::CAsciiSdoCharBuf(CNullAsciiBuffer& sink) : CCharBufWithAllocatedBuffer(CAPACITY), m_sink(sink) {}

void CAsciiSdoCharBuf::OnFull()
{
    const char* text = GetText();
    std::uint32_t length = GetLength();
    for (std::uint32_t attempt = 0; attempt < WRITE_TRIES && length != 0; ++attempt) {
        if (m_sink.WriteReply(text, length)) {
            break;
        }
    }
    Clear();
}
