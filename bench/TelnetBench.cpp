// Telnet round trip of a keyword read line (client -> telnet server -> service
// thread -> interpreter -> reply with the prompt), measured beside a plain
// loopback echo of the same line in the same run: the ratio of the two is
// what the service channel costs on top of the network stack.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "CCommand.h"
#include "CCommandList.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "CService.h"
#include "CServiceThread.h"
#include "CSingleConnectionEnforcer.h"
#include "CSocketWin.h"
#include "CStatusMessage.h"
#include "CValueKeyword.h"
#include "CTelnet.h"
#include "IServiceExecutor.h"
#include "EchoServer.h"
#include "LoopbackClient.h"
#include "LoopbackPort.h"
#include "ServiceQueue.h"

namespace {

constexpr const char* kLine = "AXIS1.BENCH.VALUE\r\n";
constexpr std::string_view kReply = "1234\r\n-->";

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

// The service channel without a drive core: pool, queue, interpreter with a
// keyword, service thread and the telnet server on a free loopback port.
class TelnetChannel
{
public:
    TelnetChannel()
    {
        CStatusMessage::BuildTable();
        CMessageServiceObject::CreatePool();
        m_service.SetCommandList(&m_list);
        m_service.RegisterCommands(m_list);
        for (std::uint16_t instance = 1; instance <= 2; ++instance) {
            m_list.RegisterCommand(new CValueKeyword(2000, "AXIS#.BENCH.VALUE", instance));
        }
        m_service.GenerateKeywords();
        m_telnet.SetLoopback(true);
        m_telnet.SetPort(m_port);
        m_started = m_service_thread.Start() && m_telnet.Start() == 0;
    }
    ~TelnetChannel()
    {
        m_telnet.Stop();
        m_service_thread.Stop();
        CMessageServiceObject::DestroyPool();
    }
    bool Started() const { return m_started; }
    std::uint16_t Port() const { return m_port; }

private:
    std::uint16_t m_port = FindFreePort();
    CCommandList m_list;
    CService m_service;
    InterpreterExecutor m_executor{m_service};
    vrx::CMessageQueue m_queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    CServiceThread m_service_thread{m_queue, m_executor};
    CSingleConnectionEnforcer m_enforcer;
    CTelnet m_telnet{m_queue, m_enforcer, vrx_sockets::CSocketWin::Instance(), CTelnet::SENDER_IPV4};
    bool m_started = false;
};

void BM_LoopbackEcho(benchmark::State& state)
{
    EchoServer server;
    Client client;
    if (!client.Connect(server.Port())) {
        state.SkipWithError("echo server not reached");
        return;
    }
    for (auto _ : state) {
        if (!client.Send(kLine) || !client.ReadUntilEnd(kLine)) {
            state.SkipWithError("echo lost");
            return;
        }
    }
}
BENCHMARK(BM_LoopbackEcho)->UseRealTime();

void BM_TelnetReadLine(benchmark::State& state)
{
    TelnetChannel channel;
    Client client;
    if (!channel.Started() || !client.Connect(channel.Port())) {
        state.SkipWithError("telnet server not reached");
        return;
    }
    // The first reply shows that the line reaches the keyword.
    if (!client.Send(kLine) || !client.ReadUntilEnd(kReply) || client.Received() != kReply) {
        state.SkipWithError(("unexpected reply: " + client.Received()).c_str());
        return;
    }
    for (auto _ : state) {
        if (!client.Send(kLine) || !client.ReadUntilEnd(kReply)) {
            state.SkipWithError("reply lost");
            return;
        }
    }
}
BENCHMARK(BM_TelnetReadLine)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
