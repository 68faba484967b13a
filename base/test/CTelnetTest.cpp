#include "CTelnet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "CCharBuf.h"
#include "CCommandList.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "CService.h"
#include "CServiceThread.h"
#include "CStatusMessage.h"
#include "CSingleConnectionEnforcer.h"
#include "CSocketWin.h"
#include "IServiceExecutor.h"
#include "ScopedLogCapture.h"
#include "ServiceQueue.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 2s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Answers like the interpreter does on a telnet channel: "reply:" and the
// line, CR LF and the prompt, sent unless more lines of the chunk follow.
// "BIG" answers with a megabyte; "APPEND" with 17000 characters written in
// one append; "GATE" waits until the test opens it.
class FakeExecutor : public IServiceExecutor
{
public:
    static constexpr std::size_t BIG_REPLY = 1 << 20;
    static constexpr std::size_t LONG_APPEND = 17000;

    void ExecuteLine(CMessageServiceObject& message, std::uint32_t /*timeout_multiplier*/) override
    {
        const std::string text = message.m_text;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_probe) {
                m_probed += text + "=" + std::to_string(m_probe()) + " ";
            }
        }
        if (text == "GATE") {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_gate_reached = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_gate_open; });
        }
        CCharBuf& out = *message.m_reply_buffer;
        out.SetHold(message.m_more_follows != 0);
        if (text == "BIG") {
            const std::string piece(1000, 'b');
            for (std::size_t written = 0; written < BIG_REPLY; written += piece.size()) {
                out << piece;
            }
        } else if (text == "APPEND") {
            out << std::string(LONG_APPEND, 'a');
            m_kept_after_append = out.GetLength();
        } else {
            out << "reply:" << text;
        }
        out << "\r\n-->";
        if (message.m_more_follows == 0 && !out.IsEmpty()) {
            out.OnFull();
        }
        out.EndOfReply();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_executed.push_back(text);
        m_changed.notify_all();
    }

    bool WaitForExecuted(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] {
            return std::find(m_executed.begin(), m_executed.end(), text) != m_executed.end();
        });
    }

    bool WaitForGate()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 2s, [this] { return m_gate_reached; });
    }

    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gate_open = true;
        m_changed.notify_all();
    }

    // Notes the probe's value as each line begins ("LINE=value ").
    void Probe(std::function<int()> probe)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_probe = std::move(probe);
    }
    // What the buffer kept right after the "APPEND" line's append.
    std::uint32_t KeptAfterAppend() const { return m_kept_after_append.load(); }
    std::string Probed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_probed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_executed;
    std::function<int()> m_probe;
    std::string m_probed;
    std::atomic<std::uint32_t> m_kept_after_append{0};
    bool m_gate_reached = false;
    bool m_gate_open = false;
};

// The service channel without a drive core: pool, queue, service thread with
// a fake executor, and the IPv4 telnet server on a free loopback port.
class CTelnetTest : public ::testing::Test
{
protected:
    CTelnetTest()
    {
        CMessageServiceObject::CreatePool();
        m_telnet.AddDisconnectHandler([this] { ++m_disconnects; });
        EXPECT_TRUE(m_telnet.SetLoopback(true));
        EXPECT_TRUE(m_telnet.SetPort(m_port));
        EXPECT_TRUE(m_service_thread.Start());
        EXPECT_EQ(m_telnet.Start(), 0);
    }

    ~CTelnetTest() override
    {
        m_executor.OpenGate();
        m_telnet.Stop();
        m_service_thread.Stop();
        CMessageServiceObject::DestroyPool();
    }

    int CountLogLines(const std::string& text)
    {
        int count = 0;
        for (const auto& line : m_log.Lines()) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Waits until the server has let go of the previous client.
    bool WaitForFreeSlot()
    {
        return WaitUntil([this] { return m_enforcer.GetOwner() == 0 && m_telnet.GetClientSocket() == -1; });
    }

    std::string Ask(TelnetClient& client, const std::string& line)
    {
        EXPECT_TRUE(client.Send(line + "\r\n"));
        return client.ReadUntil();
    }

    ScopedLogCapture m_log;
    std::uint16_t m_port = TelnetClient::FindFreePort();
    vrx::CMessageQueue m_queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    FakeExecutor m_executor;
    CServiceThread m_service_thread{m_queue, m_executor};
    CSingleConnectionEnforcer m_enforcer;
    CTelnet m_telnet{m_queue, m_enforcer, vrx_sockets::CSocketWin::Instance(), CTelnet::SENDER_IPV4};
    std::atomic<int> m_disconnects{0};
};

TEST_F(CTelnetTest, NothingIsSentBeforeTheFirstLineThenEachReplyEndsWithThePrompt)
{
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    EXPECT_EQ(client.ReadFor(200ms), "");
    EXPECT_EQ(Ask(client, "DRV.NAME"), "reply:DRV.NAME\r\n-->");

    // A line in several packets, its CR and LF in different ones.
    for (const char* piece : {"DRV", ".V", "ER\r", "\n"}) {
        ASSERT_TRUE(client.Send(piece));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(client.ReadUntil(), "reply:DRV.VER\r\n-->");
    EXPECT_EQ(m_enforcer.GetOwner(), CSingleConnectionEnforcer::TELNET);
    EXPECT_EQ(m_enforcer.GetOwnerAddress(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(m_telnet.GetPeerAddress(), htonl(INADDR_LOOPBACK));
}

TEST_F(CTelnetTest, AppendAcrossTheThresholdSendsOnePieceAndTheReplyArrivesWhole)
{
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    EXPECT_EQ(Ask(client, "APPEND"), std::string(FakeExecutor::LONG_APPEND, 'a') + "\r\n-->");
    // 16384 characters went at once; the rest waited for the end of the line.
    EXPECT_EQ(m_executor.KeptAfterAppend(), FakeExecutor::LONG_APPEND - CTelnetCharBuf::SEND_PIECE);
    EXPECT_EQ(m_telnet.GetCommandState(), 0);
}

TEST_F(CTelnetTest, SecondClientIsRefusedWhileOneIsServed)
{
    TelnetClient first;
    ASSERT_TRUE(first.Connect(m_port));
    ASSERT_EQ(Ask(first, "ONE"), "reply:ONE\r\n-->");

    TelnetClient second;
    ASSERT_TRUE(second.Connect(m_port));
    EXPECT_TRUE(second.WaitForClose());
    EXPECT_EQ(second.ReadFor(0ms), "");
    EXPECT_TRUE(m_log.Contains("Telnet connection denied because the drive is busy."));
    EXPECT_EQ(Ask(first, "STILL"), "reply:STILL\r\n-->");

    first.Close();
    ASSERT_TRUE(WaitForFreeSlot());
    EXPECT_EQ(m_disconnects.load(), 1);
    TelnetClient third;
    ASSERT_TRUE(third.Connect(m_port));
    EXPECT_EQ(Ask(third, "THREE"), "reply:THREE\r\n-->");
}

TEST_F(CTelnetTest, LongestLineIsExecutedALongerOneBecomesLong)
{
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    const std::string longest(2046, 'k');
    EXPECT_EQ(Ask(client, longest), "reply:" + longest + "\r\n-->");
    EXPECT_EQ(CountLogLines("Overflow detected"), 0);

    EXPECT_EQ(Ask(client, std::string(2047, 'k')), "reply:LONG\r\n-->");
    EXPECT_EQ(CountLogLines("Overflow detected for sender [0]."), 1);
}

TEST_F(CTelnetTest, LinesOfOnePacketAreAnsweredInOrderTogether)
{
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    ASSERT_TRUE(client.Send("A\r\nB\r\nC\r\n"));
    std::string replies;
    for (int i = 0; i < 3; ++i) {
        replies += client.ReadUntil();
    }
    EXPECT_EQ(replies, "reply:A\r\n-->reply:B\r\n-->reply:C\r\n-->");
}

TEST_F(CTelnetTest, ALineThatWaitsKeepsTheCommandStateUntilItsOwnReply)
{
    m_executor.Probe([this] { return m_telnet.GetCommandState(); });
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    EXPECT_EQ(m_telnet.GetCommandState(), 0);
    // B arrives while GATE runs, so it waits through GATE's reply.
    ASSERT_TRUE(client.Send("GATE\r\n"));
    ASSERT_TRUE(m_executor.WaitForGate());
    ASSERT_TRUE(client.Send("B\r\n"));
    ASSERT_TRUE(WaitUntil([this] { return m_queue.Count() == 1; }));
    m_executor.OpenGate();
    std::string replies = client.ReadUntil();
    replies += client.ReadUntil();
    EXPECT_EQ(replies, "reply:GATE\r\n-->reply:B\r\n-->");
    EXPECT_EQ(m_executor.Probed(), "GATE=1 B=1 ");
    // Cleared before the last reply went out.
    EXPECT_EQ(m_telnet.GetCommandState(), 0);
}

TEST_F(CTelnetTest, ReplyOfALeavingClientNeverReachesTheNextOne)
{
    // The reply to A is held because B followed in the same packet.
    TelnetClient first;
    ASSERT_TRUE(first.Connect(m_port));
    ASSERT_TRUE(first.Send("A\r\nB"));
    ASSERT_TRUE(m_executor.WaitForExecuted("A"));
    first.Close();
    ASSERT_TRUE(WaitForFreeSlot());

    TelnetClient second;
    ASSERT_TRUE(second.Connect(m_port));
    // B of the earlier client does not prefix this line either.
    EXPECT_EQ(Ask(second, "X"), "reply:X\r\n-->");
}

TEST_F(CTelnetTest, ClientThatLeavesMidReplyLeavesTheServerRunning)
{
    {
        TelnetClient client;
        ASSERT_TRUE(client.Connect(m_port));
        ASSERT_TRUE(client.Send("BIG\r\n"));
        EXPECT_EQ(client.ReadUntil("bbbbbbbbbb"), "bbbbbbbbbb");
        client.Close(true);
    }
    ASSERT_TRUE(m_executor.WaitForExecuted("BIG"));
    ASSERT_TRUE(WaitForFreeSlot());
    {
        // Gone while its command still runs.
        TelnetClient client;
        ASSERT_TRUE(client.Connect(m_port));
        ASSERT_TRUE(client.Send("GATE\r\n"));
        ASSERT_TRUE(m_executor.WaitForGate());
        client.Close(true);
        // The connection ends once its last line has run.
        m_executor.OpenGate();
        ASSERT_TRUE(m_executor.WaitForExecuted("GATE"));
        ASSERT_TRUE(WaitForFreeSlot());
    }
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    EXPECT_EQ(Ask(client, "AFTER"), "reply:AFTER\r\n-->");
    EXPECT_EQ(m_disconnects.load(), 2);
}

TEST_F(CTelnetTest, StopEndsEveryThreadPromptlyWithAnIdleClient)
{
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    ASSERT_EQ(Ask(client, "HELLO"), "reply:HELLO\r\n-->");

    const auto start = std::chrono::steady_clock::now();
    m_telnet.Stop();
    m_service_thread.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);

    EXPECT_TRUE(client.WaitForClose());
    EXPECT_EQ(m_disconnects.load(), 1);
    EXPECT_EQ(m_enforcer.GetOwner(), 0);
    EXPECT_EQ(m_telnet.GetServerSocket(), -1);
    EXPECT_EQ(m_telnet.GetClientSocket(), -1);
    EXPECT_FALSE(m_service_thread.IsRunning());
}

TEST_F(CTelnetTest, SettingsAreFixedWhileRunningAndARestartUsesThePortAtOnce)
{
    EXPECT_FALSE(m_telnet.SetPort(static_cast<std::uint16_t>(m_port + 1)));
    EXPECT_FALSE(m_telnet.SetLoopback(false));

    // Bound to the loopback address only.
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    ASSERT_EQ(::getsockname(m_telnet.GetServerSocket(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ntohs(bound.sin_port), m_port);

    // A second server on the same port fails with the bind message.
    CSingleConnectionEnforcer other_enforcer;
    CTelnet other(m_queue, other_enforcer, vrx_sockets::CSocketWin::Instance(), CTelnet::SENDER_IPV4);
    ASSERT_TRUE(other.SetLoopback(true));
    ASSERT_TRUE(other.SetPort(m_port));
    EXPECT_EQ(other.Start(), 1);
    EXPECT_TRUE(m_log.Contains("Server socket bind failed: 10048"));
    EXPECT_EQ(other.GetServerSocket(), -1);

    {
        TelnetClient client;
        ASSERT_TRUE(client.Connect(m_port));
        ASSERT_EQ(Ask(client, "FIRST RUN"), "reply:FIRST RUN\r\n-->");
        m_telnet.Stop();
        EXPECT_TRUE(client.WaitForClose());
    }
    EXPECT_TRUE(m_telnet.SetPort(m_port));
    ASSERT_EQ(m_telnet.Start(), 0);
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    EXPECT_EQ(Ask(client, "SECOND RUN"), "reply:SECOND RUN\r\n-->");
}

}  // namespace

namespace {

TEST_F(CTelnetTest, ProtocolSettingThatExcludesTelnetRefusesEveryClient)
{
    m_enforcer.SetAllowedProtocol(2);
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    EXPECT_TRUE(client.WaitForClose());
    EXPECT_TRUE(m_log.Contains("Attempting to use Telnet, when AllowedProtocol is [2]"));
    EXPECT_TRUE(m_log.Contains("Telnet connection denied because the drive is busy."));
    EXPECT_EQ(m_enforcer.GetOwner(), 0);

    m_enforcer.SetAllowedProtocol(0);
    TelnetClient next;
    ASSERT_TRUE(next.Connect(m_port));
    EXPECT_EQ(Ask(next, "OK"), "reply:OK\r\n-->");
}

}  // namespace

namespace {

// Hands each line to the command-line interpreter, as the drive core does.
class InterpreterExecutor : public IServiceExecutor
{
public:
    explicit InterpreterExecutor(CService& service) : m_service(service) {}
    void ExecuteLine(CMessageServiceObject& message, std::uint32_t timeout_multiplier) override
    {
        m_service.ExecuteLine(&message, timeout_multiplier);
    }

private:
    CService& m_service;
};

// The service channel without a drive core, with the real interpreter and its
// own keywords behind the telnet server.
class CTelnetInterpreterTest : public ::testing::Test
{
protected:
    CTelnetInterpreterTest()
    {
        CStatusMessage::BuildTable();
        CMessageServiceObject::CreatePool();
        m_service.SetCommandList(&m_list);
        m_service.RegisterCommands(m_list);
        m_service.GenerateKeywords();
        EXPECT_TRUE(m_telnet.SetLoopback(true));
        EXPECT_TRUE(m_telnet.SetPort(m_port));
        EXPECT_TRUE(m_service_thread.Start());
        EXPECT_EQ(m_telnet.Start(), 0);
    }

    ~CTelnetInterpreterTest() override
    {
        m_telnet.Stop();
        m_service_thread.Stop();
        CMessageServiceObject::DestroyPool();
    }

    std::string Ask(TelnetClient& client, const std::string& line)
    {
        EXPECT_TRUE(client.Send(line + "\r\n"));
        return client.ReadUntil("-->", 5s);
    }

    ScopedLogCapture m_log;
    std::uint16_t m_port = TelnetClient::FindFreePort();
    CCommandList m_list;
    CService m_service;
    InterpreterExecutor m_executor{m_service};
    vrx::CMessageQueue m_queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    CServiceThread m_service_thread{m_queue, m_executor};
    CSingleConnectionEnforcer m_enforcer;
    CTelnet m_telnet{m_queue, m_enforcer, vrx_sockets::CSocketWin::Instance(), CTelnet::SENDER_IPV4};
};

TEST_F(CTelnetInterpreterTest, ListingAfterTheFirstLineAndLongLinesAsTheInterpreterSeesThem)
{
    TelnetClient client;
    ASSERT_TRUE(client.Connect(m_port));
    EXPECT_EQ(client.ReadFor(100ms), "");
    const std::string listing = Ask(client, "DRV.LIST");
    EXPECT_EQ(listing.rfind("DRV.BLOCKEDCMDS\r\n", 0), 0U) << listing;
    EXPECT_NE(listing.find("\r\nDRV.LIST\r\n"), std::string::npos) << listing;
    ASSERT_GE(listing.size(), 5U);
    EXPECT_EQ(listing.substr(listing.size() - 5), "\r\n-->");

    // 2046 characters reach the interpreter whole: a listing padded with blanks.
    const std::string short_line = "DRV.LIST DRV.HELP";
    const std::string expected = Ask(client, short_line);
    ASSERT_EQ(expected, "DRV.HELP\r\nDRV.HELPALL\r\n\r\n-->");
    EXPECT_EQ(Ask(client, short_line + std::string(2046 - short_line.size(), ' ')), expected);
    EXPECT_FALSE(m_log.Contains("Overflow detected"));

    // One more character and the line is the unknown keyword LONG.
    EXPECT_EQ(Ask(client, short_line + std::string(2047 - short_line.size(), ' ')),
              "Error: [0085] Command was not found.\r\n-->");
    int overflow_lines = 0;
    for (const auto& line : m_log.Lines()) {
        overflow_lines += line.find("Overflow detected for sender [0].") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(overflow_lines, 1);

    // Several lines of one packet are answered in order.
    ASSERT_TRUE(client.Send("DRV.HELP\r\nDRV.LIST DRV.HELP\r\nNO.SUCH\r\n"));
    std::string replies;
    for (int i = 0; i < 3; ++i) {
        replies += client.ReadUntil("-->", 5s);
    }
    EXPECT_EQ(replies, "Error: [0085] Command was not found.\r\n-->" + expected +
                           "Error: [0085] Command was not found.\r\n-->");

    const auto start = std::chrono::steady_clock::now();
    m_telnet.Stop();
    m_service_thread.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(client.WaitForClose());
}

}  // namespace
