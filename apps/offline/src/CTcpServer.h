// The offline host's listening socket: bound to one address and port with a
// backlog of 1; it accepts the one client of the offline control protocol.
#pragma once

#include <cstdint>

class CTcpClient;

class CTcpServer
{
public:
    static constexpr int BACKLOG = 1;

    // address in host byte order. Throws offline::CTcpException on failure.
    CTcpServer(std::uint32_t address, std::uint16_t port);
    ~CTcpServer();
    CTcpServer(const CTcpServer&) = delete;
    CTcpServer& operator=(const CTcpServer&) = delete;

    // Blocks until a client connects and hands it to `client`.
    void accept(CTcpClient& client);
    void closesocket();
    bool IsOpen() const { return m_socket >= 0; }
    // The port the socket is bound to (the one the kernel picked for port 0).
    std::uint16_t GetPort() const { return m_port; }

private:
    void open();

    std::uint32_t m_address;
    std::uint16_t m_port;
    int m_socket = -1;
};
