// A blocking loopback TCP client for the benchmarks; every wait is bounded.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "BoundedRead.h"
#include "LoopbackPort.h"

class Client
{
public:
    static constexpr int WAIT_MS = 2000;

    Client() = default;
    ~Client() { Close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connect(std::uint16_t port)
    {
        Close();
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0) {
            return false;
        }
        const int one = 1;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        const sockaddr_in address = Loopback(port);
        return ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    void Close()
    {
        if (m_socket >= 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    bool Send(std::string_view bytes) const
    {
        return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until the received text ends with `end`; false on time-out or close.
    bool ReadUntilEnd(std::string_view end) { return ::ReadUntilEnd(m_socket, end, m_received, WAIT_MS); }
    // Reads until exactly `count` bytes arrived; false on time-out, close or more.
    bool ReadCount(std::size_t count) { return ::ReadCount(m_socket, count, m_received, WAIT_MS); }
    const std::string& Received() const { return m_received; }

private:
    int m_socket = -1;
    std::string m_received;
};
