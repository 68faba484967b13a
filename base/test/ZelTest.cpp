// The Zel port's reply buffer behind the real interpreter: lines of sender 11
// whose output goes as one datagram from a UDP socket on 127.0.0.1 to a test
// socket on 127.0.0.1; and the port's own settings.
#include "Zel/Zel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "CInfoCommand.h"
#include "CSocketWin.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"

namespace {

// A UDP socket bound to 127.0.0.1 on a port the system picks.
class LoopbackUdp
{
public:
    LoopbackUdp()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        socklen_t length = sizeof(m_address);
        EXPECT_EQ(::getsockname(m_fd, reinterpret_cast<sockaddr*>(&m_address), &length), 0);
        timeval timeout{2, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    ~LoopbackUdp() { ::close(m_fd); }
    LoopbackUdp(const LoopbackUdp&) = delete;
    LoopbackUdp& operator=(const LoopbackUdp&) = delete;

    int Fd() const { return m_fd; }
    const sockaddr_in& Address() const { return m_address; }

    // The datagrams that have arrived: the first waits (bounded), the others
    // must be there already (loopback delivery is done when sendto returns).
    std::vector<std::string> Received()
    {
        std::vector<std::string> datagrams;
        char bytes[65536];
        for (int flags = 0;; flags = MSG_DONTWAIT) {
            const ssize_t count = ::recv(m_fd, bytes, sizeof(bytes), flags);
            if (count < 0) {
                return datagrams;
            }
            datagrams.emplace_back(bytes, static_cast<std::size_t>(count));
        }
    }

private:
    int m_fd = -1;
    sockaddr_in m_address{};
};

class ZelTest : public ::testing::Test, public svctest::ServiceFixture
{
protected:
    ZelTest()
    {
        const auto print = [](const char* text) {
            return [text](ZelTest*, CCharBuf& out) {
                out << text;
                return EStatus{0};
            };
        };
        Add(new CInfoCommand<ZelTest>(3001, "T.A", this, print("A")));
        Add(new CInfoCommand<ZelTest>(3002, "T.B", this, print("B")));
        Add(new CInfoCommand<ZelTest>(3003, "T.NONE", this, print("")));
        Add(new CInfoCommand<ZelTest>(3004, "T.TEXT", this, [](ZelTest* test, CCharBuf& out) {
            out << test->m_text;
            return EStatus{0};
        }));
        Generate();
        m_zel.GetReplyBuffer().SetSocket(m_sender.Fd());
    }

    // Runs the lines as one request of the receiver; the last one ends it.
    void Request(const std::vector<std::string>& lines)
    {
        std::uint8_t address[ZelCharBuf::ADDRESS_SIZE] = {};
        std::memcpy(address, &m_receiver.Address(), sizeof(address));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            CMessageServiceObject line{};
            line.Set(lines[i].c_str(), Zel::SENDER_ID, lines[i].size(), &m_zel.GetReplyBuffer(), i + 1 < lines.size());
            // Set clears the address; the receive side fills it in after.
            std::memcpy(line.m_channel_data, address, sizeof(address));
            service.ExecuteLine(&line, 1);
        }
    }

    ScopedLogCapture m_log;
    Zel m_zel{vrx_sockets::CSocketWin::Instance()};
    LoopbackUdp m_sender;
    LoopbackUdp m_receiver;
    std::string m_text;
};

TEST_F(ZelTest, EachRequestIsAnsweredByOneDatagramToItsRequester)
{
    const std::string too_long = "Error: [0377] Response too long.";
    const struct
    {
        ZelCharBuf::Separator separator;
        std::vector<std::string> lines;
        std::string text;  // of T.TEXT
        std::string datagram;
    } cases[] = {
        {ZelCharBuf::SEPARATOR_COMMA, {"T.A", "T.B"}, "", "A,B"},
        {ZelCharBuf::SEPARATOR_PROMPT, {"T.A", "T.B"}, "", "A\r\n-->B"},
        {ZelCharBuf::SEPARATOR_COMMA, {"T.A", "NO.SUCH", "T.B"}, "", "A,Error: [0085] Command was not found.,B"},
        {ZelCharBuf::SEPARATOR_PROMPT, {"T.NONE"}, "", "OK"},
        // An empty line is silent: its line end and prompt go, "OK" remains.
        {ZelCharBuf::SEPARATOR_PROMPT, {""}, "", "OK"},
        // Only the last line end and prompt are removed.
        {ZelCharBuf::SEPARATOR_PROMPT, {"T.TEXT"}, "x\r\n-->", "x\r\n-->"},
        {ZelCharBuf::SEPARATOR_PROMPT, {"T.TEXT"}, std::string(1472, 'z'), std::string(1472, 'z')},
        {ZelCharBuf::SEPARATOR_PROMPT, {"T.TEXT"}, std::string(1473, 'z'), too_long},
        // Commas shorten the reply before its length is checked.
        {ZelCharBuf::SEPARATOR_COMMA, {"T.TEXT", "T.A"}, std::string(1466, 'z'), std::string(1466, 'z') + ",A"},
        // Output crossing the flush threshold: the error line, sent at once,
        // and nothing of the rest of the request.
        {ZelCharBuf::SEPARATOR_PROMPT, {"T.TEXT", "T.A"}, std::string(17000, 'z'), too_long},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.datagram.substr(0, 40));
        m_zel.SetSeparator(c.separator);
        m_text = c.text;
        Request(c.lines);
        EXPECT_EQ(m_receiver.Received(), std::vector<std::string>{c.datagram});
        EXPECT_TRUE(m_zel.GetReplyBuffer().IsEmpty());
        EXPECT_FALSE(m_zel.GetReplyBuffer().IsReplySent());
    }
    EXPECT_FALSE(m_log.Contains("Sendto failed"));
}

TEST_F(ZelTest, RequesterAddressOfTheMessageIsTheDestination)
{
    LoopbackUdp other;
    std::uint8_t address[ZelCharBuf::ADDRESS_SIZE] = {};
    std::memcpy(address, &other.Address(), sizeof(address));
    CMessageServiceObject line{};
    line.Set("T.A", Zel::SENDER_ID, 3, &m_zel.GetReplyBuffer(), false);
    std::memcpy(line.m_channel_data, address, sizeof(address));
    service.ExecuteLine(&line, 1);
    EXPECT_EQ(std::memcmp(m_zel.GetReplyBuffer().GetDestination(), address, sizeof(address)), 0);
    EXPECT_EQ(other.Received(), std::vector<std::string>{"A"});

    // Another sender's message leaves the destination alone.
    line.Set("T.B", 0, 3, &m_zel.GetReplyBuffer(), false);
    service.ExecuteLine(&line, 1);
    EXPECT_EQ(std::memcmp(m_zel.GetReplyBuffer().GetDestination(), address, sizeof(address)), 0);
}

TEST_F(ZelTest, FailedSendIsLoggedAndTheBufferStaysBounded)
{
    int closed = ::socket(AF_INET, SOCK_DGRAM, 0);
    ::close(closed);
    m_zel.GetReplyBuffer().SetSocket(closed);
    // Far more than the buffer holds: every flush fails.
    m_text = std::string(3 * ZelCharBuf::CAPACITY, 'z');
    Request({"T.TEXT", "T.A"});
    EXPECT_TRUE(m_zel.GetReplyBuffer().IsEmpty());
    EXPECT_GE(m_log.Count("Sendto failed " + std::to_string(EBADF)), 1u);

    // The next request on a working socket is answered as usual.
    m_zel.GetReplyBuffer().SetSocket(m_sender.Fd());
    Request({"T.B"});
    EXPECT_EQ(m_receiver.Received(), std::vector<std::string>{"B"});
}

}  // namespace
