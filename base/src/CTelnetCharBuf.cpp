#include "CTelnetCharBuf.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "CTelnet.h"

CTelnetCharBuf::CTelnetCharBuf(CTelnet& telnet)
    : CCharBufWithAllocatedBuffer(CAPACITY),
      m_telnet(telnet),
      m_scratch(std::make_unique<char[]>(CAPACITY)),
      m_generation(telnet.GetConnectionGeneration())
{
}

CTelnetCharBuf::~CTelnetCharBuf() = default;

void CTelnetCharBuf::Clear()
{
    CCharBuf::Clear();
    m_checked_length = 0;
}

void CTelnetCharBuf::CheckFill()
{
    if (m_refilling) {
        return;
    }
    DropTextOfEndedConnection();
    m_checked_length = GetLength();
    CCharBuf::CheckFill();
    m_checked_length = GetLength();
}

void CTelnetCharBuf::OnFull()
{
    DropTextOfEndedConnection();
    const std::uint32_t piece = std::min(GetLength(), SEND_PIECE);
    if (piece > 0) {
        m_telnet.SendReply(GetText(), piece);
    }
    m_telnet.NoteReplySent();
    RemoveFront(piece);
    m_checked_length = GetLength();
}

void CTelnetCharBuf::DropTextOfEndedConnection()
{
    const std::uint32_t generation = m_telnet.GetConnectionGeneration();
    if (generation == m_generation) {
        return;
    }
    m_generation = generation;
    RemoveFront(std::min(m_checked_length, GetLength()));
    m_checked_length = 0;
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
