#include "CTcpClient.h"

#include <cerrno>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "CSocket.h"
#include "CTcpException.h"

CTcpClient::~CTcpClient()
{
    close();
}

void CTcpClient::Attach(int socket, std::uint32_t peer_address, std::uint16_t peer_port)
{
    close();
    m_socket = socket;
    m_peer_address = peer_address;
    m_peer_port = peer_port;
}

void CTcpClient::send(char byte)
{
    if (m_socket < 0) {
        throw std::runtime_error("not open");
    }
    ssize_t sent = 0;
    do {
        sent = ::send(m_socket, &byte, 1, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent != 1) {
        throw offline::CTcpException("CTcpClient::send", sent < 0 ? vrx_sockets::ToWinsockError(errno) : 0);
    }
}

int CTcpClient::recv(char& byte)
{
    if (m_socket < 0) {
        throw std::runtime_error("not open");
    }
    ssize_t received = 0;
    do {
        received = ::recv(m_socket, &byte, 1, 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        throw offline::CTcpException("CTcpClient::recv", vrx_sockets::ToWinsockError(errno));
    }
    return static_cast<int>(received);
}

void CTcpClient::close()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}
