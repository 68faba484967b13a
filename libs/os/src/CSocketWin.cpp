#include "CSocketWin.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include <sys/ioctl.h>
#include <unistd.h>

namespace vrx_sockets {

int CSocketWin::Socket(int domain, int type, int protocol)
{
    return ::socket(domain, type, protocol);
}

int CSocketWin::Accept(int socket, sockaddr* address, socklen_t* length)
{
    return ::accept(socket, address, length);
}

int CSocketWin::Bind(int socket, const sockaddr* address, socklen_t length)
{
    return ::bind(socket, address, length);
}

int CSocketWin::Shutdown(int socket, int how)
{
    return ::shutdown(socket, how);
}

int CSocketWin::GetSockOpt(int socket, int level, int option, void* value, socklen_t* length)
{
    return ::getsockopt(socket, level, option, value, length);
}

int CSocketWin::SetSockOpt(int socket, int level, int option, const void* value, socklen_t length)
{
    return ::setsockopt(socket, level, option, value, length);
}

int CSocketWin::Close(int socket)
{
    return ::close(socket);
}

int CSocketWin::Connect(int socket, const sockaddr* address, socklen_t length)
{
    return ::connect(socket, address, length);
}

int CSocketWin::Listen(int socket, int backlog)
{
    return ::listen(socket, backlog);
}

int CSocketWin::Ioctl(int /*socket*/, long /*request*/, void* /*argument*/)
{
    return -1;
}

ssize_t CSocketWin::Recv(int socket, void* buffer, std::size_t length, int flags)
{
    return ::recv(socket, buffer, length, flags);
}

ssize_t CSocketWin::Read(int socket, void* buffer, std::size_t length)
{
    return ::recv(socket, buffer, length, 0);
}

ssize_t CSocketWin::RecvFrom(int socket, void* buffer, std::size_t length, int flags, sockaddr* address,
                             socklen_t* address_length)
{
    return ::recvfrom(socket, buffer, length, flags, address, address_length);
}

ssize_t CSocketWin::Send(int socket, const void* data, std::size_t length, int flags)
{
    return ::send(socket, data, length, flags | MSG_NOSIGNAL);
}

ssize_t CSocketWin::SendTo(int socket, const void* data, std::size_t length, int flags, const sockaddr* address,
                           socklen_t address_length)
{
    return ::sendto(socket, data, length, flags | MSG_NOSIGNAL, address, address_length);
}

ssize_t CSocketWin::Write(int socket, const void* data, std::size_t length)
{
    return ::send(socket, data, length, MSG_NOSIGNAL);
}

int CSocketWin::Select(int /*count*/, fd_set* read_set, fd_set* write_set, fd_set* error_set, timeval* timeout)
{
    // The count is ignored, as on Windows: the kernel is asked about the
    // descriptors up to the highest one in the sets only.
    constexpr std::size_t WORDS = sizeof(fd_set) / sizeof(unsigned long);
    unsigned long any[WORDS] = {};
    for (const fd_set* set : {read_set, write_set, error_set}) {
        if (set != nullptr) {
            unsigned long words[WORDS];
            std::memcpy(words, set, sizeof(words));
            for (std::size_t i = 0; i < WORDS; ++i) {
                any[i] |= words[i];
            }
        }
    }
    int highest = -1;
    for (std::size_t i = WORDS; i > 0 && highest < 0; --i) {
        if (any[i - 1] != 0UL) {
            const int bits = static_cast<int>(sizeof(unsigned long) * 8);
            highest = static_cast<int>(i - 1) * bits + bits - 1 - __builtin_clzl(any[i - 1]);
        }
    }
    return ::select(highest + 1, read_set, write_set, error_set, timeout);
}

int CSocketWin::Fcntl(int socket, int command, int value)
{
    if (command != FCNTL_SET_FLAGS || value != FCNTL_NON_BLOCKING) {
        return 0;
    }
    int non_blocking = 1;
    return ::ioctl(socket, FIONBIO, &non_blocking);
}

CSocketWin& CSocketWin::Instance()
{
    static CSocketWin instance;
    return instance;
}

}  // namespace vrx_sockets
