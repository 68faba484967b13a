// End-to-end tests of the vrx-offline program: command line, the offline
// control protocol on standard input and over its TCP channel.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OfflineProcess.h"
#include "TelnetClient.h"

namespace {

// A loopback port held by a listener of the test itself, so that the
// program finds it in use.
class TakenPort
{
public:
    TakenPort() : m_socket(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(addr);
        m_listening = bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
                      getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &length) == 0 &&
                      listen(m_socket, 1) == 0;
        m_port = ntohs(addr.sin_port);
    }
    ~TakenPort() { close(m_socket); }
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;

    bool IsListening() const { return m_listening; }
    std::string Port() const { return std::to_string(m_port); }

private:
    int m_socket;
    bool m_listening = false;
    std::uint16_t m_port = 0;
};

struct CommandLineCase
{
    std::vector<std::string> args;
    std::string error;
};

class CommandLineErrorTest : public ::testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineErrorTest, RefusedWithExitCodeOneAndNothingOnStandardOutput)
{
    OfflineProcess program(GetParam().args);
    EXPECT_EQ(program.Wait(), 1);
    EXPECT_EQ(program.ReadAllError(), "Error: " + GetParam().error);
    EXPECT_EQ(program.ReadAllOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineErrorTest,
    ::testing::Values(CommandLineCase{{"-p"}, "-p invalid number"}, CommandLineCase{{"-p", "4000"}, "-p invalid number"},
                      CommandLineCase{{"-p65536"}, "-p invalid number"}, CommandLineCase{{"-pabc"}, "-p invalid number"},
                      CommandLineCase{{"-p12a"}, "-p invalid number"}, CommandLineCase{{"-p50o0"}, "-p invalid number"},
                      CommandLineCase{{"-p5000 "}, "-p invalid number"}, CommandLineCase{{"-p+5"}, "-p invalid number"},
                      CommandLineCase{{"-x"}, "unknown command line argument -x"},
                      CommandLineCase{{""}, "unknown command line argument "},
                      CommandLineCase{{"-p1", "-p2"}, "multiple -p command line arguments"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return "Case" + std::to_string(info.index); });

TEST(OfflineProgramTest, InfoRightAfterStartUp)
{
    OfflineProcess program;
    EXPECT_EQ(program.ReadUntil("==>"), "==>");
    EXPECT_EQ(program.Command("info"),
              "ver: M_02-12-00-001_00000_24ab745_alpha\n"
              "model: VRX7T-OPE-2V03S-A100-0000\n"
              "serial: 0-0000-00000\n"
              "port: 23\n"
              "loopback: 1\n"
              "fb1.identified: 45\n"
              "fb2.identified: 45\n"
              "fb1.memver: 0.4\n"
              "started: 0\n");
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

TEST(OfflineProgramTest, ProtocolRepliesAndRefusals)
{
    OfflineProcess program;
    program.ReadUntil("==>");
    const std::string help = program.Command("HELP");
    std::vector<std::string> names;
    for (std::size_t begin = 0, end = 0; (end = help.find('\n', begin)) != std::string::npos; begin = end + 1) {
        names.push_back(help.substr(begin, end - begin));
    }
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names.front(), "cps.ip.address");
    EXPECT_EQ(names.back(), "ver");

    struct Case
    {
        const char* line;
        const char* reply;
    };
    const Case cases[] = {
        {"help me", "Error: Unknown command.\n"},
        {"port=+5", "Error: Invalid value.\n"},
        {"port=5a", "Error: Invalid value.\n"},
        {"port=65536", "Error: Invalid value.\n"},
        {"port=", "Error: Invalid value.\n"},
        {"port x", "Error: Invalid value.\n"},
        {"PORT = 5", ""},
        {"port   ", "5\n"},
        {"port x=6", ""},
        {"port", "6\n"},
        {"fb6.memver=0.5", "Error: Invalid value.\n"},
        {"fb6.memver=0.3", "Error: Invalid index.\n"},
        {"fb0.memver", "Error: Invalid index.\n"},
        {"fbx.memver", "Error: Invalid index.\n"},
        {"fb#.memver", "Error: Invalid index.\n"},
        {"fb12.memver", "Error: Unknown command.\n"},
        {"fb1.memver=0.2", ""},
        {"fb1.memver", "0.2\n"},
        {"fb2.identified=31", ""},
        {"fb2.identified", "31\n"},
        {"fb2.identified=031", "Error: Invalid value.\n"},
        {"serial=AB_12", "Error: Invalid value.\n"},
        {"serial=AB 12", "Error: Invalid value.\n"},
        {"serial=AB-12", ""},
        {"serial", "AB-12\n"},
        {"loopback=2", "Error: Invalid value.\n"},
        {"safety.fw.ver=1.1", "Error: Invalid value.\n"},
        {"safety.fw.ver=M_01-02-003_rc1", ""},
        {"safety.fw.ver=1.01", ""},
        {"model=vrx7t-ope-2v06s-a100-0000", ""},
        {"model", "VRX7T-OPE-2V06S-A100-0000\n"},
        {"model=VRX7T-XXX", "Error: Invalid value.\n"},
        {"cps.node.add", "Error: Model must be VRX7T-LC.\n"},
        {"cps.ip.address", "Error: Model must be VRX7T-LD.\n"},
        {"hidden_models", ""},
        {"started", "0\n"},
        {"failed", "0\n"},
        {"err", "0\n"},
        {"stop", ""},
        {"log", ""},
        {"ver=1", "Error: Invalid value.\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(program.Command(c.line), c.reply);
    }
    program.CloseInput();
    EXPECT_EQ(program.Wait(), 0);
}

// The banner of the control channel over TCP, up to the listening line.
void OfflineProgramExpectListeningBanner(OfflineProcess& program, int port)
{
    EXPECT_EQ(program.ReadUntil("\n"), "VRX7T offline\n");
    EXPECT_EQ(program.ReadUntil("\n"), "Listening on port " + std::to_string(port) + "\n");
}

TEST(OfflineProgramTest, TcpChannelServesOneClient)
{
    const int port = TelnetClient::FindFreePort();
    OfflineProcess program({"-p" + std::to_string(port)});
    OfflineProgramExpectListeningBanner(program, port);

    // The listening line comes once the listener is up.
    TelnetClient client;
    ASSERT_TRUE(client.Connect(static_cast<std::uint16_t>(port)));
    EXPECT_EQ(client.ReadUntil("==>", std::chrono::seconds(10)), "==>");
    const std::string connection = program.ReadUntil("\n");
    EXPECT_EQ(connection.rfind("Connection from 127.0.0.1:", 0), 0u) << connection;

    client.Send("port\r\n");
    EXPECT_EQ(client.ReadUntil("==>", std::chrono::seconds(10)), "23\r\n==>");

    // The listening socket is closed after the one accept.
    TelnetClient second;
    EXPECT_FALSE(second.Connect(static_cast<std::uint16_t>(port)));

    client.Close();
    EXPECT_EQ(program.Wait(), 0);
}

// -p0 lets the kernel pick the port; the listening line names the one bound,
// and the client reaches the protocol there.
TEST(OfflineProgramTest, PortZeroListensOnThePortItNames)
{
    OfflineProcess program({"-p0"});
    EXPECT_EQ(program.ReadUntil("\n"), "VRX7T offline\n");
    const std::string listening = program.ReadUntil("\n");
    const std::string prefix = "Listening on port ";
    ASSERT_EQ(listening.rfind(prefix, 0), 0u) << listening;
    const int port = std::stoi(listening.substr(prefix.size()));
    ASSERT_GT(port, 0) << listening;
    TelnetClient client;
    ASSERT_TRUE(client.Connect(static_cast<std::uint16_t>(port)));
    EXPECT_EQ(client.ReadUntil("==>", std::chrono::seconds(10)), "==>");
    client.Close();
    EXPECT_EQ(program.Wait(), 0);
}

// A careless client of the control channel: one packet of several lines, a
// byte 0xFF and a line of a megabyte; it starts the drive and goes away in the
// middle of a reply. Every line is answered in order, and the close stops the
// drive and ends the process normally.
TEST(OfflineProgramTest, TcpChannelUnderACarelessClient)
{
    const int port = TelnetClient::FindFreePort();
    const std::uint16_t telnet_port = TelnetClient::FindFreePort();
    OfflineProcess program({"-p" + std::to_string(port)});
    OfflineProgramExpectListeningBanner(program, port);
    TelnetClient client;
    ASSERT_TRUE(client.Connect(static_cast<std::uint16_t>(port)));
    ASSERT_EQ(client.ReadUntil("==>", std::chrono::seconds(10)), "==>");

    std::string packet = "port\r\nver\r\n\xFFport\r\n" + std::string(1 << 20, 'x') + "\r\n";
    packet += "port=" + std::to_string(telnet_port) + "\nstart\r\nstarted\r\n";
    ASSERT_TRUE(client.Send(packet));
    // The channel takes one byte per receive call: the megabyte line alone
    // is a million calls, slow under ThreadSanitizer on a busy machine.
    EXPECT_EQ(client.ReadUntil("1\r\n==>", std::chrono::seconds(90)),
              "23\r\n==>M_02-12-00-001_00000_24ab745_alpha\r\n==>Error: Unknown command.\r\n==>"
              "Error: Unknown command.\r\n==>==>==>1\r\n==>");

    TelnetClient keywords;
    ASSERT_TRUE(keywords.Connect(telnet_port));
    ASSERT_TRUE(client.Send("help\r\ninfo\r\n"));
    client.Close(true);
    EXPECT_EQ(program.Wait(), 0);
}

TEST(OfflineProgramTest, PortInUseEndsWithExitCodeTwo)
{
    TakenPort taken;
    ASSERT_TRUE(taken.IsListening());
    OfflineProcess program({"-p" + taken.Port()});
    EXPECT_EQ(program.Wait(), 2);
    EXPECT_EQ(program.ReadAllError(), "Error: CTcpServer::bind 10048");
}


// A number setting that is no 32-bit number ends the program at "start",
// before the drive is built, with the setting's name and never its value.
TEST(OfflineProgramTest, NumberSettingThatDoesNotConvertEndsTheStart)
{
    struct Case { const char* name; const char* value; };
    for (const Case& c : {Case{"VRX_NVCLEAR_WORD", "abc"}, Case{"VRX_DSL_LEVEL3_PASSWORD", "-1"},
                          Case{"VRX_DSL_LEVEL4_PASSWORD", "4294967296"}}) {
        SCOPED_TRACE(c.name);
        setenv(c.name, c.value, 1);
        OfflineProcess program;
        unsetenv(c.name);
        program.ReadUntil("==>");
        program.Write("start\n");
        EXPECT_EQ(program.Wait(), 1);
        EXPECT_EQ(program.ReadAllError(), std::string("Error: Setting ") + c.name +
                                              " is not a 32-bit number (decimal, or hexadecimal with 0x).");
        EXPECT_EQ(program.ReadAllOutput(), "");
    }
}

// A started drive answers keywords over telnet on the configured port.
TEST(OfflineDriveTest, StartServeStopExit)
{
    const std::uint16_t port = TelnetClient::FindFreePort();
    OfflineProcess program;
    program.ReadUntil("==>");
    EXPECT_EQ(program.Command("port=" + std::to_string(port)), "");
    EXPECT_EQ(program.Command("start"), "");
    EXPECT_EQ(program.Command("start"), "");  // already started: nothing
    EXPECT_EQ(program.Command("started"), "1\n");
    EXPECT_EQ(program.Command("port=24"), "Error: Can not change the port when started.\n");
    EXPECT_EQ(program.Command("model=VRX7T-OPE-2V06S-A100-0000"), "Error: Can not change the model when started.\n");

    {
        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        EXPECT_EQ(client.ReadFor(std::chrono::milliseconds(100)), "");  // no greeting
        ASSERT_TRUE(client.Send("DRV.LIST\r\n"));
        const std::string listing = client.ReadUntil("-->", std::chrono::seconds(10));
        EXPECT_NE(listing.find("DRV.LIST"), std::string::npos);
        EXPECT_EQ(listing.substr(listing.size() - 5), "\r\n-->");
        ASSERT_TRUE(client.Send("NO.SUCH.KEYWORD\r\n"));
        EXPECT_EQ(client.ReadUntil("-->", std::chrono::seconds(10)), "Error: [0085] Command was not found.\r\n-->");

        const std::string info = program.Command("info");
        EXPECT_NE(info.find("server: 127.0.0.1:" + std::to_string(port) + "\nconnected: 1\nclient: 127.0.0.1:"),
                  std::string::npos)
            << info;
        EXPECT_EQ(info.substr(info.size() - 11), "started: 1\n");
    }
    EXPECT_EQ(program.Command("failed"), "0\n");
    const std::string log = program.Command("log");
    EXPECT_NE(log.find("Starting Operational"), std::string::npos);
    EXPECT_NE(log.find("VRX Operational"), std::string::npos);

    EXPECT_EQ(program.Command("stop"), "");
    EXPECT_EQ(program.Command("started"), "0\n");
    EXPECT_EQ(program.Command("log"), "");
    EXPECT_EQ(program.Command("port"), std::to_string(port) + "\n");

    // A second start in the same process behaves as the first.
    EXPECT_EQ(program.Command("start"), "");
    {
        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("DRV.LIST\r\n"));
        EXPECT_NE(client.ReadUntil("-->", std::chrono::seconds(10)).find("DRV.LIST"), std::string::npos);
    }
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

// The started drive reads back the board descriptions that the start wrote,
// and they agree with each other; the drive core started without a failure.
TEST(OfflineDriveTest, StartedDriveKnowsItsBoards)
{
    const std::uint16_t port = TelnetClient::FindFreePort();
    OfflineProcess program;
    program.ReadUntil("==>");
    program.Command("port=" + std::to_string(port));
    EXPECT_EQ(program.Command("start"), "");
    const std::string log = program.Command("log");
    for (const char* line : {"Control Board FPGA Version: FP001E_1015_00_01",
                             "Version: M_02-12-00-001_00000_24ab745_alpha", "MAC Address: 0x00\n",
                             "DataStorage initialized for 1 axes.",
                             "VRX Operational M_02-12-00-001_00000_24ab745_alpha"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // The safety card's choice names its (absent) mismatch; no other line may.
    std::string checked = log;
    const std::size_t card_line = checked.find("mismatch_fault = 0");
    if (card_line != std::string::npos) {
        checked.erase(card_line, std::string("mismatch_fault = 0").size());
    }
    for (const char* failure :
         {"Failed opening Param", "Failed reading Param", "Failed to locate", "mismatch", "CB Fpga:",
          "MAC Address not defined", "control board factory EDS", "FPGA EDS", "file access error", "File write error",
          "Failed to initialize DataStorage.", "Cannot register axis", "Failed to setup X", "No Action Table!",
          "Tessaform Initialization failed, check error log and correct model."}) {
        EXPECT_EQ(checked.find(failure), std::string::npos) << failure << "\n" << log;
    }
    // The drive core's keywords without a role: no fault or warning, faults
    // cleared, no line-up node on this board, no IP reset without a role.
    {
        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        for (const auto& [line, reply] : std::vector<std::pair<std::string, std::string>>{
                 {"DRV.FAULTS", "No faults active\r\n-->"},
                 {"DRV.WARNINGS", "No warnings active\r\n-->"},
                 {"DRV.CLRFAULTS", "\r\n-->"},
                 {"NODE.INFO", "Error: [0085] Command was not found.\r\n-->"},
                 {"IP.RESET", "Error: [0052] Access denied.\r\n-->"}}) {
            ASSERT_TRUE(client.Send(line + "\r\n"));
            EXPECT_EQ(client.ReadUntil("-->", std::chrono::seconds(10)), reply) << line;
        }
    }
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

// The default admin password is the serial number the drive shows: the
// host's serial as the control board keeps it, cut to 31 characters.
TEST(OfflineDriveTest, AdminLogsInWithTheSerialNumberTheDriveShows)
{
    const std::uint16_t port = TelnetClient::FindFreePort();
    OfflineProcess program;
    program.ReadUntil("==>");
    program.Command("port=" + std::to_string(port));
    const std::string denied = "Error: [0052] Access denied.\r\n-->";
    for (const std::string& serial : {std::string("7-1234-56789"), std::string(40, 'A')}) {
        SCOPED_TRACE(serial);
        const std::string shown = serial.substr(0, 31);
        EXPECT_EQ(program.Command("serial=" + serial), "");
        EXPECT_EQ(program.Command("start"), "");
        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        auto ask = [&client](const std::string& line) {
            EXPECT_TRUE(client.Send(line + "\r\n"));
            return client.ReadUntil("-->", std::chrono::seconds(10));
        };
        const std::string info = ask("DRV.INFO");
        EXPECT_NE(info.find("Product serial number  : " + shown + "\r\n"), std::string::npos) << info;
        EXPECT_NE(ask("DRV.NVLIST").find("# Drive Serial Number: " + shown + "\r\n"), std::string::npos);
        EXPECT_EQ(ask("DRV.LOGIN admin 0-0000-00000"), denied);
        if (shown != serial) {
            EXPECT_EQ(ask("DRV.LOGIN admin " + serial), denied);
        }
        EXPECT_EQ(ask("DRV.LOGIN admin " + shown), "\r\n-->");
        EXPECT_EQ(ask("DRV.LOGIN"), "admin\r\n-->");
        client.Close();
        EXPECT_EQ(program.Command("stop"), "");
    }
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

TEST(OfflineDriveTest, TelnetPortTakenRefusesTheStart)
{
    TakenPort taken;
    ASSERT_TRUE(taken.IsListening());
    OfflineProcess program;
    program.ReadUntil("==>");
    program.Command("port=" + taken.Port());
    EXPECT_EQ(program.Command("start"), "Error: Failed to start telnet thread.\n");
    EXPECT_EQ(program.Command("started"), "0\n");
    EXPECT_EQ(program.Command("err"), "0\n");
    EXPECT_EQ(program.Command("failed"), "0\n");
    // The drive is gone, yet "log" shows the lines of the failed start, the
    // cause included (10048: the address is in use), until the next start.
    const std::string bind_failed = "Error Server socket bind failed: 10048\n";
    std::string log = program.Command("log");
    EXPECT_NE(log.find("Boot Starting Operational\n"), std::string::npos) << log;
    EXPECT_NE(log.find(bind_failed), std::string::npos) << log;
    program.Command("port=" + std::to_string(TelnetClient::FindFreePort()));
    ASSERT_EQ(program.Command("start"), "");
    log = program.Command("log");
    EXPECT_NE(log.find("VRX Operational"), std::string::npos) << log;
    EXPECT_EQ(log.find(bind_failed), std::string::npos) << log;
    program.CloseInput();
    EXPECT_EQ(program.Wait(), 0);
}

// The power board's flash simulation lives and dies with each drive: many
// starts and stops, and a start refused on a taken port followed by a good
// one, leave nothing behind. A started drive runs its four threads (main,
// service thread, telnet server and worker) and no other.
// ThreadSanitizer's runtime runs a thread of its own in the program.
#if defined(__SANITIZE_THREAD__)
constexpr int kRuntimeThreads = 1;
#else
constexpr int kRuntimeThreads = 0;
#endif

TEST(OfflineDriveTest, RepeatedStartsAndARefusedStartRunClean)
{
    TakenPort taken;
    ASSERT_TRUE(taken.IsListening());
    OfflineProcess program;
    program.ReadUntil("==>");
    program.Command("port=" + taken.Port());
    EXPECT_EQ(program.Command("start"), "Error: Failed to start telnet thread.\n");

    const std::uint16_t port = TelnetClient::FindFreePort();
    program.Command("port=" + std::to_string(port));
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(program.Command("start"), "");
        ASSERT_EQ(program.Command("started"), "1\n");
        EXPECT_EQ(program.ThreadCount(), 4 + kRuntimeThreads);
        ASSERT_EQ(program.Command("stop"), "");
        EXPECT_EQ(program.ThreadCount(), 1 + kRuntimeThreads);
    }
    ASSERT_EQ(program.Command("start"), "");
    {
        TelnetClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("HW.PBFLASHERASE 7\r\n"));
        EXPECT_EQ(client.ReadUntil("-->", std::chrono::seconds(10)), "\r\n-->");
    }
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_EQ(program.ReadAllError().find("ERROR: AddressSanitizer"), std::string::npos);
}

TEST(OfflineDriveTest, EndOfInputWhileStartedStopsTheDrive)
{
    const std::uint16_t port = TelnetClient::FindFreePort();
    OfflineProcess program;
    program.ReadUntil("==>");
    program.Command("port=" + std::to_string(port));
    EXPECT_EQ(program.Command("start"), "");
    TelnetClient client;
    ASSERT_TRUE(client.Connect(port));
    program.CloseInput();
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_TRUE(client.WaitForClose(std::chrono::seconds(5)));
}

// Starts the program's drive on a free port, then sends each line over
// telnet and checks its whole reply, prompt included; the client leaves.
void StartAndExchange(OfflineProcess& program, const std::vector<std::pair<std::string, std::string>>& exchanges)
{
    const std::uint16_t port = TelnetClient::FindFreePort();
    program.ReadUntil("==>");
    program.Command("port=" + std::to_string(port));
    ASSERT_EQ(program.Command("start"), "");
    TelnetClient client;
    ASSERT_TRUE(client.Connect(port));
    for (const auto& [line, reply] : exchanges) {
        ASSERT_TRUE(client.Send(line + "\r\n"));
        EXPECT_EQ(client.ReadUntil("-->", std::chrono::seconds(10)), reply) << line;
    }
}

// The adapters' links retry 16 times; the reboot keyword turns the thread
// watchdogs off before the drive goes down.
TEST(OfflineDriveTest, AdapterRetryLimitAndRebootWatchdogs)
{
    OfflineProcess program;
    StartAndExchange(program, {{"DRV.MEMADDR EMMServiceChannel.m_max_error_retry", "\r\n-->"},
                               {"DRV.MEMDATA", "16\r\n-->"},
                               {"DRV.MEMADDR RMMServiceChannel.m_max_error_retry", "\r\n-->"},
                               {"DRV.MEMDATA", "4\r\n-->"},
                               {"DRV.REBOOT 1448237122", "\r\n-->"}});
    const std::string log = program.Command("log");
    const std::size_t reboot = log.find("DRV.REBOOT");
    ASSERT_NE(reboot, std::string::npos) << log;
    EXPECT_NE(log.find("Turning off All Watchdogs.", reboot), std::string::npos) << log;
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

// The reboot keeps the flash locked, so the log's clear fails and leaves the
// log file closed: a listing then asks the closed file for its sectors, which
// refuses, and both say so in the log, the file first.
TEST(OfflineDriveTest, ListingAClosedFlashLogLogsTheFilesRefusalThenTheListings)
{
    OfflineProcess program;
    StartAndExchange(program, {{"DRV.REBOOT 1448237122", "\r\n-->"},
                               {"LOG.CLEAR", "Error: [0019] Device is busy.\r\n-->"},
                               {"LOG.LIST Critical", "Error: [0113] Invalid access\r\n-->"}});
    // The lines reach the host's log through the log thread: poll for them.
    const std::string listing_line = "CFlashLogManager:90: Error Unable to read the sector list (status 113)";
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((log = program.Command("log")).find(listing_line) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::size_t listing = log.find(listing_line);
    ASSERT_NE(listing, std::string::npos) << log;
    const std::size_t refusal = log.rfind("CFlashFile:397: Error File is not opened", listing);
    ASSERT_NE(refusal, std::string::npos) << log;
    // Nothing else was logged between the two.
    EXPECT_EQ(log.find('\n', refusal), log.rfind('\n', listing)) << log;
    EXPECT_EQ(program.Command("exit"), "bye\n");
    EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
