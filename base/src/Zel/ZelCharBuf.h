// Reply buffer of the Zel datagram port: collects the interpreter's output of
// the lines of one request and sends it to the requester as one datagram of
// at most 1472 bytes. Only the service thread touches it.
#pragma once

#include <cstdint>
#include <string>

#include "CCharBuf.h"

namespace vrx_sockets {
class CSocket;
}

class ZelCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    static constexpr std::uint32_t CAPACITY = 32768;
    // The largest reply datagram (and the largest request).
    static constexpr std::uint32_t MAX_DATAGRAM = 1472;
    static constexpr std::uint8_t CHANNEL_ZEL = 7;
    static constexpr std::uint32_t ADDRESS_SIZE = 16;

    // How the outputs of the lines of one request are joined.
    enum Separator : std::uint8_t
    {
        SEPARATOR_PROMPT = 0,  // line end and prompt, as the interpreter wrote them
        SEPARATOR_COMMA = 1    // one comma
    };

    explicit ZelCharBuf(vrx_sockets::CSocket& sockets);
    ~ZelCharBuf() override = default;

    std::uint8_t ChannelCode() const override { return CHANNEL_ZEL; }
    // Sends the request's reply once: later output of the same request is
    // dropped. Text that cannot be sent is dropped too, so the buffer never
    // grows beyond its threshold. Runs on service_thread.
    void OnFull() override;
    // The last line of a request (hold flag clear) ends the request: the
    // buffer is emptied and the next request may send again.
    void EndOfReply() override;

    // The requester of the current request (an IPv4 socket address).
    void SetDestination(const std::uint8_t (&address)[ADDRESS_SIZE]);
    const std::uint8_t* GetDestination() const { return m_destination; }
    void SetSocket(int socket) { m_socket = socket; }
    int GetSocket() const { return m_socket; }
    void SetSeparator(Separator separator) { m_separator = separator; }
    Separator GetSeparator() const { return m_separator; }
    bool IsReplySent() const { return m_reply_sent != 0; }

private:
    // The text of the datagram: the trailing line end and prompt removed,
    // separators applied, an overlong reply replaced by its error line and an
    // empty one by "OK".
    std::string BuildReply() const;

    vrx_sockets::CSocket& m_sockets;
    int m_socket = -1;
    std::uint8_t m_destination[ADDRESS_SIZE] = {};
    std::uint8_t m_reply_sent = 0;
    Separator m_separator = SEPARATOR_PROMPT;
};
