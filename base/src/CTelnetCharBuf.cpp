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
    // Appends send at the threshold (or with the storage full), which
    // leaves less than the threshold behind; the interpreter's end-of-line
    // send therefore always finds less.
    if (GetLength() >= GetThreshold() || GetSpaceLeft() == 0) {
        // The reply goes on: its last character waits for the end-of-line
        // send, which thus always finds the buffer non-empty.
        SendPiece(GetLength() - 1);
        return;
    }
    // The line's reply, and those held before it, end with this send: the
    // server hears of it first, so that the client's next line, which may
    // follow at once, is never counted as answered.
    m_telnet.NoteReplyEnd(m_held_lines + 1);
    m_held_lines = 0;
    while (!IsEmpty()) {
        SendPiece(GetLength());
    }
}

void CTelnetCharBuf::EndOfReply()
{
    if (GetHold()) {
        ++m_held_lines;
    }
}

void CTelnetCharBuf::SendRest()
{
    SetHold(false);
    m_held_lines = 0;
    while (!IsEmpty()) {
        SendPiece(GetLength());
    }
    Clear();
}

void CTelnetCharBuf::SendPiece(std::uint32_t limit)
{
    const std::uint32_t piece = std::min(limit, SEND_PIECE);
    if (piece > 0) {
        m_telnet.SendReply(GetText(), piece);
    }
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
