// The one accepted connection of the offline control protocol.
#pragma once

#include <cstdint>

class CTcpClient
{
public:
    CTcpClient() = default;
    ~CTcpClient();
    CTcpClient(const CTcpClient&) = delete;
    CTcpClient& operator=(const CTcpClient&) = delete;

    // Takes over an accepted socket and its peer (address and port in host order).
    void Attach(int socket, std::uint32_t peer_address, std::uint16_t peer_port);

    // Sends one byte; throws offline::CTcpException unless exactly one is sent.
    void send(char byte);
    // Receives one byte: 1 when read, 0 when the peer closed; throws on failure.
    int recv(char& byte);
    void close();

    bool IsOpen() const { return m_socket >= 0; }
    std::uint32_t GetPeerAddress() const { return m_peer_address; }
    std::uint16_t GetPeerPort() const { return m_peer_port; }

private:
    int m_socket = -1;
    std::uint32_t m_peer_address = 0;
    std::uint16_t m_peer_port = 0;
};
