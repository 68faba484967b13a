#include "Zel/ZelCharBuf.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/socket.h>

#include "CSocket.h"
#include "CService.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* ZEL_CHAR_BUF_SOURCE_PATH = "base/src/Zel/ZelCharBuf";
// The interpreter's line end and prompt, which end the output of every line.
constexpr std::string_view LINE_END_AND_PROMPT = "\r\n-->";
constexpr const char* TEXT_SEND_FAILED_ERRNO = "Sendto failed %d";
constexpr const char* TEXT_SEND_SHORT = "Sendto failed";
constexpr const char* TEXT_EMPTY_REPLY = "OK";
}  // namespace

ZelCharBuf::ZelCharBuf(vrx_sockets::CSocket& sockets) : CCharBufWithAllocatedBuffer(CAPACITY), m_sockets(sockets) {}

void ZelCharBuf::SetDestination(const std::uint8_t (&address)[ADDRESS_SIZE])
{
    std::memcpy(m_destination, address, ADDRESS_SIZE);
}

std::string ZelCharBuf::BuildReply() const
{
    std::string_view text = GetView();
    if (text.size() >= LINE_END_AND_PROMPT.size() && text.substr(text.size() - LINE_END_AND_PROMPT.size()) ==
                                                         LINE_END_AND_PROMPT) {
        text.remove_suffix(LINE_END_AND_PROMPT.size());
    }
    std::string reply;
    if (m_separator == SEPARATOR_COMMA) {
        reply.reserve(text.size());
        std::size_t start = 0;
        for (std::size_t found = text.find(LINE_END_AND_PROMPT); found != std::string_view::npos;
             found = text.find(LINE_END_AND_PROMPT, start)) {
            reply.append(text.substr(start, found - start)).push_back(',');
            start = found + LINE_END_AND_PROMPT.size();
        }
        reply.append(text.substr(start));
    } else {
        reply.assign(text);
    }
    if (reply.size() > MAX_DATAGRAM) {
        reply = CService::ErrorReplyText(CmdStatus::ResponseTooLong);
    }
    if (reply.empty()) {
        reply = TEXT_EMPTY_REPLY;
    }
    return reply;
}

void ZelCharBuf::OnFull()
{
    if (m_reply_sent != 0) {
        Clear();
        return;
    }
    const std::string reply = BuildReply();
    errno = 0;
    const ssize_t sent = m_sockets.SendTo(m_socket, reply.data(), reply.size(), 0,
                                          reinterpret_cast<const sockaddr*>(m_destination), ADDRESS_SIZE);
    if (sent < 0) {
        VRX_LOG(ZEL_CHAR_BUF_SOURCE_PATH, Log::Thread, Log::Error, TEXT_SEND_FAILED_ERRNO, errno);
    } else if (static_cast<std::size_t>(sent) < reply.size()) {
        VRX_LOG(ZEL_CHAR_BUF_SOURCE_PATH, Log::Thread, Log::Error, "%s", TEXT_SEND_SHORT);
    } else {
        m_reply_sent = 1;
    }
    // Text that could not be sent is dropped as well: otherwise the output of
    // a long request would grow past the buffer's capacity.
    Clear();
}

void ZelCharBuf::EndOfReply()
{
    if (!GetHold()) {
        m_reply_sent = 0;
        Clear();
    }
}
