// A plain loopback echo server for one client: the baseline that the channel
// benchmarks measure the drive against, in the same run.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

#include "LoopbackPort.h"

// A plain echo server for one client on a free loopback port.
class EchoServer
{
public:
    EchoServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    ~EchoServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_client >= 0) {
            ::shutdown(m_client, SHUT_RDWR);
        }
        m_thread.join();
        ::close(m_listener);
        if (m_client >= 0) {
            ::close(m_client);
        }
    }
    std::uint16_t Port() const { return m_port; }

private:
    void Serve()
    {
        m_client = ::accept(m_listener, nullptr, nullptr);
        if (m_client < 0) {
            return;
        }
        const int one = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        char chunk[65536];
        ssize_t count = 0;
        while ((count = ::recv(m_client, chunk, sizeof(chunk), 0)) > 0) {
            if (::send(m_client, chunk, static_cast<std::size_t>(count), MSG_NOSIGNAL) != count) {
                break;
            }
        }
    }

    int m_listener = -1;
    int m_client = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

