#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include "CSocketNull.h"
#include "CSocketWin.h"

namespace {

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening socket on 127.0.0.1 at a free port, a client connected to it
// and the accepted server side, all closed at the end.
class CSocketTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_listener = m_sockets.Socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(m_listener, 0);
        sockaddr_in address = Loopback(0);
        ASSERT_EQ(m_sockets.Bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(m_sockets.Listen(m_listener, 1), 0);
        socklen_t length = sizeof(address);
        ASSERT_EQ(::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        m_port = ntohs(address.sin_port);

        m_client = m_sockets.Socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(m_client, 0);
        ASSERT_EQ(m_sockets.Connect(m_client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        m_server = m_sockets.Accept(m_listener, nullptr, nullptr);
        ASSERT_GE(m_server, 0);
    }
    void TearDown() override
    {
        for (int s : {m_server, m_client, m_listener}) {
            if (s >= 0) {
                m_sockets.Close(s);
            }
        }
    }
    bool IsNonBlocking(int s) { return (::fcntl(s, F_GETFL) & O_NONBLOCK) != 0; }

    vrx_sockets::CSocketWin& m_sockets = vrx_sockets::CSocketWin::Instance();
    int m_listener = -1;
    int m_client = -1;
    int m_server = -1;
    std::uint16_t m_port = 0;
};

}  // namespace

TEST_F(CSocketTest, BytesTravelBothWays)
{
    EXPECT_EQ(m_sockets.Write(m_client, "ping", 4), 4);
    char buffer[8] = {};
    EXPECT_EQ(m_sockets.Read(m_server, buffer, sizeof(buffer)), 4);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(m_sockets.Send(m_server, "pong", 4, 0), 4);
    std::memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(m_sockets.Recv(m_client, buffer, sizeof(buffer), 0), 4);
    EXPECT_STREQ(buffer, "pong");

    fd_set read_set;
    FD_ZERO(&read_set);
    FD_SET(m_server, &read_set);
    timeval timeout{0, 0};
    // The count is not needed, as on the drive's socket library.
    EXPECT_EQ(m_sockets.Select(0, &read_set, nullptr, nullptr, &timeout), 0);
    m_sockets.Write(m_client, "x", 1);
    FD_SET(m_server, &read_set);
    timeout = {5, 0};
    EXPECT_EQ(m_sockets.Select(0, &read_set, nullptr, nullptr, &timeout), 1);
    EXPECT_TRUE(FD_ISSET(m_server, &read_set));

    // A high descriptor in a later word of the set, next to a low one.
    const int high = ::dup2(m_server, 1000);
    ASSERT_EQ(high, 1000);
    FD_ZERO(&read_set);
    FD_SET(m_client, &read_set);
    FD_SET(high, &read_set);
    timeout = {5, 0};
    EXPECT_EQ(m_sockets.Select(0, &read_set, nullptr, nullptr, &timeout), 1);
    EXPECT_TRUE(FD_ISSET(high, &read_set));
    EXPECT_FALSE(FD_ISSET(m_client, &read_set));
    ::close(high);

    EXPECT_EQ(m_sockets.Ioctl(m_server, 0, nullptr), -1);
    EXPECT_TRUE(m_sockets.IsAvailable());
}

TEST_F(CSocketTest, FcntlSwitchesOnlyToNonBlocking)
{
    EXPECT_EQ(m_sockets.Fcntl(m_server, 3, 0), 0);
    EXPECT_EQ(m_sockets.Fcntl(m_server, 4, 0), 0);
    EXPECT_FALSE(IsNonBlocking(m_server));

    EXPECT_EQ(m_sockets.Fcntl(m_server, 4, 1), 0);
    EXPECT_TRUE(IsNonBlocking(m_server));
    char byte = 0;
    errno = 0;
    EXPECT_EQ(m_sockets.Recv(m_server, &byte, 1, 0), -1);
    EXPECT_EQ(vrx_sockets::ToWinsockError(errno), 10035);
}

TEST_F(CSocketTest, PortInUseGives10048)
{
    const int second = m_sockets.Socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(second, 0);
    sockaddr_in address = Loopback(m_port);
    errno = 0;
    EXPECT_EQ(m_sockets.Bind(second, reinterpret_cast<sockaddr*>(&address), sizeof(address)), -1);
    EXPECT_EQ(vrx_sockets::ToWinsockError(errno), 10048);
    m_sockets.Close(second);
}

TEST_F(CSocketTest, SendToAClosedPeerFailsWithoutEndingTheProcess)
{
    m_sockets.Close(m_server);
    m_server = -1;
    const char data[1024] = {};
    ssize_t result = 0;
    for (int i = 0; i < 1000 && result >= 0; ++i) {
        result = m_sockets.Send(m_client, data, sizeof(data), 0);
    }
    EXPECT_EQ(result, -1);
    const int code = vrx_sockets::ToWinsockError(errno);
    EXPECT_TRUE(code == 10054 || code == 10053) << code;
}

TEST(ToWinsockErrorTest, Numbers)
{
    const struct {
        int errno_value;
        int winsock;
    } cases[] = {{0, 0},
                 {EADDRINUSE, 10048},
                 {EAGAIN, 10035},
                 {EWOULDBLOCK, 10035},
                 {ECONNREFUSED, 10061},
                 {ECONNRESET, 10054},
                 {ENOTSOCK, 10038},
                 {EADDRNOTAVAIL, 10049},
                 {ETIMEDOUT, 10060},
                 {EINVAL, 10022},
                 {ENOENT, ENOENT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errno_value);
        EXPECT_EQ(vrx_sockets::ToWinsockError(c.errno_value), c.winsock);
    }
}

TEST(CSocketNullTest, EveryOperationAnswersZero)
{
    vrx_sockets::CSocket& null = vrx_sockets::CSocketNull::Instance();
    char buffer[4];
    EXPECT_EQ(null.Socket(AF_INET, SOCK_STREAM, 0), 0);
    EXPECT_EQ(null.Accept(3, nullptr, nullptr), 0);
    EXPECT_EQ(null.Bind(3, nullptr, 0), 0);
    EXPECT_EQ(null.Shutdown(3, 0), 0);
    EXPECT_EQ(null.GetSockOpt(3, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(null.SetSockOpt(3, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(null.Close(3), 0);
    EXPECT_EQ(null.Connect(3, nullptr, 0), 0);
    EXPECT_EQ(null.Listen(3, 1), 0);
    EXPECT_EQ(null.Ioctl(3, 0, nullptr), 0);
    EXPECT_EQ(null.Recv(3, buffer, sizeof(buffer), 0), 0);
    EXPECT_EQ(null.Read(3, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(null.RecvFrom(3, buffer, sizeof(buffer), 0, nullptr, nullptr), 0);
    EXPECT_EQ(null.Send(3, buffer, sizeof(buffer), 0), 0);
    EXPECT_EQ(null.SendTo(3, buffer, sizeof(buffer), 0, nullptr, 0), 0);
    EXPECT_EQ(null.Write(3, buffer, sizeof(buffer)), 0);
    EXPECT_EQ(null.Select(0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(null.Fcntl(3, 4, 1), 0);
    EXPECT_TRUE(null.IsAvailable());
}
