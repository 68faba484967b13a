// A socket interface that does nothing: every operation answers 0.
#pragma once

#include "CSocket.h"

namespace vrx_sockets {

class CSocketNull : public CSocket
{
public:
    int Socket(int, int, int) override { return 0; }
    int Accept(int, sockaddr*, socklen_t*) override { return 0; }
    int Bind(int, const sockaddr*, socklen_t) override { return 0; }
    int Shutdown(int, int) override { return 0; }
    int GetSockOpt(int, int, int, void*, socklen_t*) override { return 0; }
    int SetSockOpt(int, int, int, const void*, socklen_t) override { return 0; }
    int Close(int) override { return 0; }
    int Connect(int, const sockaddr*, socklen_t) override { return 0; }
    int Listen(int, int) override { return 0; }
    int Ioctl(int, long, void*) override { return 0; }
    ssize_t Recv(int, void*, std::size_t, int) override { return 0; }
    ssize_t Read(int, void*, std::size_t) override { return 0; }
    ssize_t RecvFrom(int, void*, std::size_t, int, sockaddr*, socklen_t*) override { return 0; }
    ssize_t Send(int, const void*, std::size_t, int) override { return 0; }
    ssize_t SendTo(int, const void*, std::size_t, int, const sockaddr*, socklen_t) override { return 0; }
    ssize_t Write(int, const void*, std::size_t) override { return 0; }
    int Select(int, fd_set*, fd_set*, fd_set*, timeval*) override { return 0; }
    int Fcntl(int, int, int) override { return 0; }
    bool IsAvailable() override { return true; }

    static CSocketNull& Instance();
};

}  // namespace vrx_sockets
