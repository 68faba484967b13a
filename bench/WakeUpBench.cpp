// The small keyword round trip after a pause, when every thread on the way
// sleeps: the real vrx-offline program against a bare two-thread hand-off
// measured in the same run. The hand-off server has the drive's shape without
// its work: one thread sleeps in select on the client socket and hands each
// line through a mutex and condition variable to a second thread, which sends
// the reply. Before each timed round trip the client pauses, so that both
// sides have gone to sleep. The counter "x_handoff" is the drive's round trip
// over the hand-off's.
//
// BM_IdleTicks checks that an idle started drive burns no processor time:
// the clock ticks the program uses in 5 s without a client and with a
// connected, silent client (both must be 0).
#include <benchmark/benchmark.h>

#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "LoopbackClient.h"
#include "LoopbackPort.h"
#include "OfflineProgram.h"
#include "RatioMain.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSmallLine = "USER.INT1\r\n";
constexpr std::string_view kSmallReply = "0\r\n-->";
// Longer than every spin on the way (the drive watches for 50 us before it
// sleeps), short enough for many round trips.
constexpr std::chrono::microseconds kPause{500};
constexpr int kRoundTrips = 200;

// The bare hand-off: a receiving thread asleep in select hands each received
// chunk to a replying thread asleep on a condition variable.
class HandOffServer
{
public:
    HandOffServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof(address);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 1);
        m_receiver = std::thread([this] { Receive(); });
        m_replier = std::thread([this] { Reply(); });
    }
    ~HandOffServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        const int client = m_client.load();
        if (client >= 0) {
            ::shutdown(client, SHUT_RDWR);
        }
        m_receiver.join();
        m_replier.join();
        ::close(m_listener);
        if (client >= 0) {
            ::close(client);
        }
    }
    std::uint16_t Port() const { return m_port; }

private:
    void Receive()
    {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_client.store(client);
        char chunk[4096];
        for (;;) {
            fd_set read_set;
            FD_ZERO(&read_set);
            FD_SET(client, &read_set);
            if (::select(client + 1, &read_set, nullptr, nullptr, nullptr) <= 0) {
                return;
            }
            if (::recv(client, chunk, sizeof(chunk), 0) <= 0) {
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_pending;
            }
            m_changed.notify_one();
        }
    }
    void Reply()
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_pending > 0 || m_stopping; });
                if (m_stopping) {
                    return;
                }
                --m_pending;
            }
            (void)::send(m_client.load(), kSmallReply.data(), kSmallReply.size(), MSG_NOSIGNAL);
        }
    }

    int m_listener = -1;
    std::atomic<int> m_client{-1};
    std::uint16_t m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pending = 0;
    bool m_stopping = false;
    std::thread m_receiver;
    std::thread m_replier;
};

// The program with a started drive on a free port.
class StartedProgram
{
public:
    StartedProgram() : m_port(FindFreePort())
    {
        m_ready = m_program.Started() && m_program.ReadPrompt() &&
                  m_program.Command("port=" + std::to_string(m_port)) && m_program.Command("start");
    }
    bool Ready() const { return m_ready; }
    std::uint16_t Port() const { return m_port; }
    int Pid() const { return m_program.Pid(); }

private:
    OfflineProgram m_program;
    std::uint16_t m_port;
    bool m_ready = false;
};

// The mean round trip of `count` lines, each sent after the pause.
double PausedRoundTripSeconds(Client& client, std::string_view reply, int count, bool& ok)
{
    Clock::duration total{};
    for (int i = 0; i < count && ok; ++i) {
        std::this_thread::sleep_for(kPause);
        const Clock::time_point start = Clock::now();
        ok = client.Send(kSmallLine) && client.ReadUntilEnd(reply);
        total += Clock::now() - start;
    }
    return std::chrono::duration<double>(total).count() / count;
}

void BM_PausedRoundTrip(benchmark::State& state)
{
    HandOffServer hand_off;
    Client hand_off_client;
    StartedProgram program;
    Client drive_client;
    if (!hand_off_client.Connect(hand_off.Port()) || !program.Ready() || !drive_client.Connect(program.Port())) {
        state.SkipWithError("channel not reached");
        return;
    }
    bool ok = true;
    double drive_total = 0;
    double hand_off_total = 0;
    for (auto _ : state) {
        const double hand_off_time = PausedRoundTripSeconds(hand_off_client, kSmallReply, kRoundTrips, ok);
        const double drive_time = PausedRoundTripSeconds(drive_client, kSmallReply, kRoundTrips, ok);
        if (!ok) {
            state.SkipWithError("reply lost");
            return;
        }
        state.SetIterationTime(drive_time);
        drive_total += drive_time;
        hand_off_total += hand_off_time;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["drive_us"] = drive_total * 1e6 / iterations;
    state.counters["hand_off_us"] = hand_off_total * 1e6 / iterations;
    state.counters["x_handoff"] = drive_total / hand_off_total;
}
BENCHMARK(BM_PausedRoundTrip)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// User plus system time of the process in clock ticks.
long ProcessTicks(int pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(file, text);
    // The fields after the command name, which ends with the last ')'.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

void BM_IdleTicks(benchmark::State& state)
{
    StartedProgram program;
    if (!program.Ready()) {
        state.SkipWithError("drive not started");
        return;
    }
    long without_client = 0;
    long with_client = 0;
    for (auto _ : state) {
        // Start-up work settles first.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long before = ProcessTicks(program.Pid());
        std::this_thread::sleep_for(std::chrono::seconds(5));
        without_client = ProcessTicks(program.Pid()) - before;

        Client client;
        if (!client.Connect(program.Port()) || !client.Send(kSmallLine) || !client.ReadUntilEnd(kSmallReply)) {
            state.SkipWithError("client not served");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        before = ProcessTicks(program.Pid());
        std::this_thread::sleep_for(std::chrono::seconds(5));
        with_client = ProcessTicks(program.Pid()) - before;
    }
    state.counters["ticks_without_client"] = static_cast<double>(without_client);
    state.counters["ticks_with_client"] = static_cast<double>(with_client);
}
BENCHMARK(BM_IdleTicks)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

VRX_RATIO_MAIN({"BM_PausedRoundTrip", "x_handoff"}, {"BM_IdleTicks", "ticks_with_client"})
