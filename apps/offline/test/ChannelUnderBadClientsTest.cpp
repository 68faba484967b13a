// End-to-end tests of the keyword channel against careless and hostile
// clients: packets that end with a close, pipelined lines, overlong lines,
// reconnects at once, long passwords. They drive the real program.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "OfflineProcess.h"
#include "TelnetClient.h"

namespace {

using namespace std::chrono_literals;

const std::string CHANNEL_UNDER_BAD_CLIENTS_PROMPT = "\r\n-->";
const std::string CHANNEL_UNDER_BAD_CLIENTS_SERIAL = "7-1234-56789";

// The real program with a started drive on a free telnet port.
class StartedProgram
{
public:
    explicit StartedProgram(const std::string& serial = CHANNEL_UNDER_BAD_CLIENTS_SERIAL) : m_port(TelnetClient::FindFreePort())
    {
        m_program.ReadUntil("==>");
        m_program.Command("port=" + std::to_string(m_port));
        m_program.Command("serial=" + serial);
        EXPECT_EQ(m_program.Command("start"), "");
    }
    ~StartedProgram()
    {
        m_program.Write("exit\n");
        EXPECT_EQ(m_program.Wait(), 0);
    }

    std::uint16_t Port() const { return m_port; }
    OfflineProcess& Program() { return m_program; }

    int CountLogLines(const std::string& text)
    {
        const std::string log = m_program.Command("log");
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

private:
    std::uint16_t m_port;
    OfflineProcess m_program;
};

std::string ChannelUnderBadClientsAsk(TelnetClient& client, const std::string& line)
{
    EXPECT_TRUE(client.Send(line + "\r\n"));
    return client.ReadUntil("-->", 10s);
}

TEST(ChannelUnderBadClientsTest, NoSessionCarriesOverToTheNextClient)
{
    StartedProgram drive;
    std::string packet;
    for (int i = 0; i < 6; ++i) {
        packet += "DRV.HELPALL\r\n";
    }
    packet += "DRV.LOGIN admin " + CHANNEL_UNDER_BAD_CLIENTS_SERIAL + "\r\n";
    for (int i = 0; i < 3; ++i) {
        packet += "DRV.DUMPUSERDATA\r\n";
    }

    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        {
            TelnetClient first;
            ASSERT_TRUE(first.Connect(drive.Port()));
            ASSERT_TRUE(first.Send(packet));
        }
        TelnetClient second;
        ASSERT_TRUE(second.Connect(drive.Port()));
        // Logged out, and not a byte of the first client's replies.
        EXPECT_EQ(ChannelUnderBadClientsAsk(second, "DRV.LOGIN"), "none" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    }

    // A client that only half-closes still gets every reply, its last lines
    // run logged in, and the logout follows them.
    TelnetClient first;
    ASSERT_TRUE(first.Connect(drive.Port()));
    ASSERT_TRUE(first.Send(packet + "DRV.LOGIN\r\n"));
    ASSERT_TRUE(first.ShutdownSending());
    EXPECT_TRUE(first.WaitForClose(20s));
    const std::string replies = first.ReadFor(1ms);
    std::size_t prompts = 0;
    for (std::size_t at = replies.find("-->"); at != std::string::npos; at = replies.find("-->", at + 1)) {
        ++prompts;
    }
    EXPECT_EQ(prompts, 11U);
    ASSERT_GE(replies.size(), 13U);
    EXPECT_EQ(replies.substr(replies.size() - 13), "-->admin" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    TelnetClient second;
    ASSERT_TRUE(second.Connect(drive.Port()));
    EXPECT_EQ(ChannelUnderBadClientsAsk(second, "DRV.LOGIN"), "none" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
}

TEST(ChannelUnderBadClientsTest, PipelinedLinesAreAllAnsweredInOrder)
{
    StartedProgram drive;
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    // 10,000 lines before reading anything: a write and a read of USER.INT1
    // by turns, so that every reply tells its place.
    std::string lines;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string value = std::to_string(i % 30000);
        lines += "USER.INT1 " + value + "\r\nUSER.INT1\r\n";
        expected += CHANNEL_UNDER_BAD_CLIENTS_PROMPT + value + CHANNEL_UNDER_BAD_CLIENTS_PROMPT;
    }
    std::thread writer([&] { EXPECT_TRUE(client.Send(lines)); });
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (received.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        const std::string piece = client.ReadFor(50ms);
        received += piece;
    }
    writer.join();
    EXPECT_TRUE(received == expected) << "received " << received.size() << " of " << expected.size() << " bytes";
}

TEST(ChannelUnderBadClientsTest, ParameterFileSentWithACloseIsAppliedWhole)
{
    StartedProgram drive;
    std::string file;
    for (int i = 0; i < 500; ++i) {
        file += "USER.INT" + std::to_string(i % 10 + 1) + " " + std::to_string(i) + "\r\n";
    }
    {
        TelnetClient sender;
        ASSERT_TRUE(sender.Connect(drive.Port()));
        ASSERT_TRUE(sender.Send(file));
    }
    TelnetClient reader;
    ASSERT_TRUE(reader.Connect(drive.Port()));
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        // The last line for USER.INT<n> wrote 489 + n.
        EXPECT_EQ(ChannelUnderBadClientsAsk(reader, "USER.INT" + std::to_string(n)), std::to_string(489 + n) + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    }
}

TEST(ChannelUnderBadClientsTest, OverlongLineCostsOneLogLineAndNoMemory)
{
    StartedProgram drive;
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    ASSERT_EQ(ChannelUnderBadClientsAsk(client, "DRV.NAME"), "no-name" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    const long before = drive.Program().ResidentKiB();

    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(client.Send(piece));
    }
    ASSERT_TRUE(client.Send("\r\n"));
    const std::string reply = client.ReadUntil("-->", 30s);
    EXPECT_EQ(reply.substr(0, 7), "Error: ") << reply;
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.NAME"), "no-name" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);

    const long after = drive.Program().ResidentKiB();
    EXPECT_LT(after - before, 8 * 1024) << before << " KiB before, " << after << " KiB after";
    EXPECT_EQ(drive.CountLogLines("Overflow detected for sender [0]."), 1);
}

TEST(ChannelUnderBadClientsTest, GuessedLoginsLockTheLoginsAndKeepTheLogWithinItsBound)
{
    StartedProgram drive;
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    std::string lines;
    for (int i = 0; i < 20000; ++i) {
        lines += "DRV.LOGIN admin wrong-password-" + std::to_string(i) + "\r\n";
    }
    std::thread writer([&] { EXPECT_TRUE(client.Send(lines)); });
    std::string received;
    const std::string denied = "Error: [0052] Access denied." + CHANNEL_UNDER_BAD_CLIENTS_PROMPT;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (received.size() < denied.size() * 20000 && std::chrono::steady_clock::now() < deadline) {
        received += client.ReadFor(50ms);
    }
    writer.join();
    EXPECT_EQ(received.size(), denied.size() * 20000);
    const std::string log = drive.Program().Command("log");
    EXPECT_LE(log.size(), std::size_t{5} << 20);
    // The third wrong login locks the logins for 1 s, doubled with each wrong
    // login after a lock: the refused ones are not tried, so only a handful
    // of the 20000 guesses reach a password check (one per lock).
    EXPECT_NE(log.find("Security: Login failure[3] for [admin]"), std::string::npos);
    EXPECT_NE(log.find("Security: Login refused for [admin], logins locked for [1] s"), std::string::npos);
    EXPECT_EQ(log.find("Security: Login failure[12] for [admin]"), std::string::npos);
}

TEST(ChannelUnderBadClientsTest, ImmediateReconnectsAreServedAndASecondLiveClientIsRefused)
{
    StartedProgram drive;
    int refused = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        TelnetClient client;
        if (!client.Connect(drive.Port())) {
            ++refused;
            continue;
        }
        const std::string reply = ChannelUnderBadClientsAsk(client, "DRV.NAME");
        refused += reply == "no-name" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT ? 0 : 1;
    }
    EXPECT_EQ(refused, 0);

    TelnetClient held;
    ASSERT_TRUE(held.Connect(drive.Port()));
    ASSERT_EQ(ChannelUnderBadClientsAsk(held, "DRV.NAME"), "no-name" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    TelnetClient second;
    ASSERT_TRUE(second.Connect(drive.Port()));
    EXPECT_TRUE(second.WaitForClose(5s));
    EXPECT_EQ(drive.CountLogLines("Telnet connection denied because the drive is busy."), 1);
    EXPECT_EQ(ChannelUnderBadClientsAsk(held, "DRV.NAME"), "no-name" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
}

TEST(ChannelUnderBadClientsTest, ClosingMidReplyAndReconnectingAcrossStopAndStart)
{
    StartedProgram drive;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 5; ++i) {
            TelnetClient client;
            ASSERT_TRUE(client.Connect(drive.Port()));
            ASSERT_TRUE(client.Send("DRV.HELPALL\r\nDRV.HELPALL\r\nDRV.LIST\r\nUSER.INT2 7\r\n"));
            client.ReadUntil("DRV.", 10s);
            client.Close(i % 2 == 0);
        }
        TelnetClient client;
        ASSERT_TRUE(client.Connect(drive.Port()));
        EXPECT_EQ(ChannelUnderBadClientsAsk(client, "USER.INT2"), "7" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
        client.Close();
        EXPECT_EQ(drive.Program().Command("stop"), "");
        EXPECT_EQ(drive.Program().Command("start"), "");
    }
}

TEST(ChannelUnderBadClientsTest, LongPasswordsAndALongSerial)
{
    // The drive keeps 31 characters of the serial: those are the password.
    const std::string serial(80, '7');
    StartedProgram drive(serial);
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.LOGIN admin " + serial),
              "Error: [0052] Access denied." + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.LOGIN admin " + serial.substr(0, 31)), CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    const std::string longest(128, 'p');
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.ADDUSER operator " + longest), CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.ADDUSER another " + longest + "p"), "Error: [0281] Password size incorrect" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.LOGIN operator " + longest), CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.LOGIN"), "operator" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.LOGIN operator " + longest.substr(1)), "Error: [0052] Access denied." + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
}

TEST(ChannelUnderBadClientsTest, MemoryKeywordReachesOnlyTheNamedVariable)
{
    StartedProgram drive;
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    // The watchdog sets it to 0xFF; the start-up clears it.
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.MEM CWatchdog.m_crash_source"), "0" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.MEM CWatchdog.m_crash_source.0"), "0" + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.MEM CWatchdog.m_crash_source.1"), "Error: [0145] Invalid Address." + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.MEM CWatchdog.m_crash_source.-1"), "Error: [0145] Invalid Address." + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
    EXPECT_EQ(ChannelUnderBadClientsAsk(client, "DRV.MEM CWatchdog.m_crash_source.65535"), "Error: [0145] Invalid Address." + CHANNEL_UNDER_BAD_CLIENTS_PROMPT);
}

TEST(OfflineTcpChannelTest, ClientConnectingAtTheListeningLineIsNeverRefused)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        SCOPED_TRACE(attempt);
        const int port = TelnetClient::FindFreePort();
        OfflineProcess program({"-p" + std::to_string(port)});
        ASSERT_EQ(program.ReadUntil("\n"), "VRX7T offline\n");
        ASSERT_EQ(program.ReadUntil("\n"), "Listening on port " + std::to_string(port) + "\n");
        TelnetClient client;
        ASSERT_TRUE(client.Connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(client.ReadUntil("==>", 10s), "==>");
        client.Close();
        EXPECT_EQ(program.Wait(), 0);
    }
}

}  // namespace
