// The socket interface through which the drive's network code reaches the
// platform's sockets: a small BSD-style API (with the fcntl form of the
// non-blocking switch) that the drive core hands to every network component.
#pragma once

#include <cstddef>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace vrx_sockets {

class CSocket
{
public:
    // Fcntl command and value that switch a socket to non-blocking mode.
    static constexpr int FCNTL_SET_FLAGS = 4;
    static constexpr int FCNTL_NON_BLOCKING = 1;

    virtual ~CSocket() = default;

    virtual int Socket(int domain, int type, int protocol) = 0;
    virtual int Accept(int socket, sockaddr* address, socklen_t* length) = 0;
    virtual int Bind(int socket, const sockaddr* address, socklen_t length) = 0;
    virtual int Shutdown(int socket, int how) = 0;
    virtual int GetSockOpt(int socket, int level, int option, void* value, socklen_t* length) = 0;
    virtual int SetSockOpt(int socket, int level, int option, const void* value, socklen_t length) = 0;
    virtual int Close(int socket) = 0;
    virtual int Connect(int socket, const sockaddr* address, socklen_t length) = 0;
    virtual int Listen(int socket, int backlog) = 0;
    virtual int Ioctl(int socket, long request, void* argument) = 0;
    virtual ssize_t Recv(int socket, void* buffer, std::size_t length, int flags) = 0;
    virtual ssize_t Read(int socket, void* buffer, std::size_t length) = 0;
    virtual ssize_t RecvFrom(int socket, void* buffer, std::size_t length, int flags, sockaddr* address,
                             socklen_t* address_length) = 0;
    virtual ssize_t Send(int socket, const void* data, std::size_t length, int flags) = 0;
    virtual ssize_t SendTo(int socket, const void* data, std::size_t length, int flags, const sockaddr* address,
                           socklen_t address_length) = 0;
    virtual ssize_t Write(int socket, const void* data, std::size_t length) = 0;
    virtual int Select(int count, fd_set* read_set, fd_set* write_set, fd_set* error_set, timeval* timeout) = 0;
    virtual int Fcntl(int socket, int command, int value) = 0;
    virtual bool IsAvailable() = 0;
};

// The Windows Sockets number of an errno value of a failed socket call
// (EADDRINUSE gives 10048, EWOULDBLOCK 10035, ...): the error numbers that
// users of the drive see. 0 stays 0; a value without a counterpart is
// returned unchanged.
int ToWinsockError(int errno_value);

}  // namespace vrx_sockets
