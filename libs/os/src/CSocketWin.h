// The socket interface on the PC's BSD sockets: each operation passes its
// arguments to the platform call and returns its result (-1 and errno on
// failure; ToWinsockError gives the number users see).
#pragma once

#include "CSocket.h"

namespace vrx_sockets {

class CSocketWin : public CSocket
{
public:
    int Socket(int domain, int type, int protocol) override;
    int Accept(int socket, sockaddr* address, socklen_t* length) override;
    int Bind(int socket, const sockaddr* address, socklen_t length) override;
    int Shutdown(int socket, int how) override;
    int GetSockOpt(int socket, int level, int option, void* value, socklen_t* length) override;
    int SetSockOpt(int socket, int level, int option, const void* value, socklen_t length) override;
    int Close(int socket) override;
    int Connect(int socket, const sockaddr* address, socklen_t length) override;
    int Listen(int socket, int backlog) override;
    // Not available on the PC: answers -1.
    int Ioctl(int socket, long request, void* argument) override;
    ssize_t Recv(int socket, void* buffer, std::size_t length, int flags) override;
    ssize_t Read(int socket, void* buffer, std::size_t length) override;
    ssize_t RecvFrom(int socket, void* buffer, std::size_t length, int flags, sockaddr* address,
                     socklen_t* address_length) override;
    // Sends never raise SIGPIPE: a closed peer is a failed call.
    ssize_t Send(int socket, const void* data, std::size_t length, int flags) override;
    ssize_t SendTo(int socket, const void* data, std::size_t length, int flags, const sockaddr* address,
                   socklen_t address_length) override;
    ssize_t Write(int socket, const void* data, std::size_t length) override;
    // As with the drive's socket library, the count is not needed: every
    // descriptor in the sets is watched.
    int Select(int count, fd_set* read_set, fd_set* write_set, fd_set* error_set, timeval* timeout) override;
    // Command 4 with value 1 makes the socket non-blocking and returns the
    // result of that switch; anything else returns 0 and changes nothing.
    int Fcntl(int socket, int command, int value) override;
    bool IsAvailable() override { return true; }

    // The one instance the drive core hands to the network components.
    static CSocketWin& Instance();
};

}  // namespace vrx_sockets
