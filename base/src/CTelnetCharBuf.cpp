#include "CTelnetCharBuf.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "CTelnet.h"

CTelnetCharBuf::CTelnetCharBuf(CTelnet& telnet)
    : CCharBufWithAllocatedBuffer(CAPACITY),
      m_telnet(telnet),
      m_scratch(std::make_unique<char[]>(CAPACITY))
{
}

CTelnetCharBuf::~CTelnetCharBuf() = default;

void CTelnetCharBuf::CheckFill()
{
    if (m_refilling) {
        return;
    }
    CCharBuf::CheckFill();
}

void CTelnetCharBuf::OnFull()
{
    const std::uint32_t piece = std::min(GetLength(), SEND_PIECE);
    if (piece > 0) {
        m_telnet.SendReply(GetText(), piece);
    }
    m_telnet.NoteReplySent();
    RemoveFront(piece);
}

void CTelnetCharBuf::RemoveFront(std::uint32_t count)
{
    if (count == 0) {
        return;
    }
    const std::uint32_t rest = GetLength() - count;
    if (rest == 0) {
        CCharBuf::Clear();
        return;
    }
    std::memcpy(m_scratch.get(), GetText() + count, rest);
    CCharBuf::Clear();
    // The rest always fits: it was in the buffer a moment ago.
    m_refilling = true;
    *this << std::string_view(m_scratch.get(), rest);
    m_refilling = false;
}
