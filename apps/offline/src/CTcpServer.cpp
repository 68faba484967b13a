#include "CTcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "CSocket.h"
#include "CTcpClient.h"
#include "CTcpException.h"

namespace {

[[noreturn]] void ThrowSocketError(const char* context)
{
    throw offline::CTcpException(context, vrx_sockets::ToWinsockError(errno));
}

}  // namespace

CTcpServer::CTcpServer(std::uint32_t address, std::uint16_t port) : m_address(address), m_port(port)
{
    open();
}

CTcpServer::~CTcpServer()
{
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

void CTcpServer::open()
{
    if (m_socket >= 0) {
        throw std::runtime_error("already open");
    }
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket < 0) {
        ThrowSocketError("CTcpServer::socket");
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(m_address);
    addr.sin_port = htons(m_port);
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        ThrowSocketError("CTcpServer::bind");
    }
    if (::listen(m_socket, BACKLOG) != 0) {
        ThrowSocketError("CTcpServer::listen");
    }
    // Port 0 lets the kernel pick one: the port is the one actually bound.
    socklen_t length = sizeof(addr);
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        ThrowSocketError("CTcpServer::getsockname");
    }
    m_port = ntohs(addr.sin_port);
}

void CTcpServer::accept(CTcpClient& client)
{
    if (m_socket < 0) {
        throw std::runtime_error("not open");
    }
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    int socket = -1;
    do {
        socket = ::accept4(m_socket, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (socket < 0 && errno == EINTR);
    if (socket < 0) {
        ThrowSocketError("CTcpServer::accept");
    }
    client.Attach(socket, ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
}

void CTcpServer::closesocket()
{
    if (m_socket < 0) {
        throw std::runtime_error("not open");
    }
    const int socket = m_socket;
    m_socket = -1;
    if (::close(socket) != 0) {
        ThrowSocketError("CTcpServer::closesocket");
    }
}
