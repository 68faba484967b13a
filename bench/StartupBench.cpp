// Start-up and stop of a drive as the offline host runs them ("start" then
// "stop" of the offline object, telnet server included).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "COffline.h"

namespace {

std::uint16_t FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t length = sizeof(addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

void BM_OfflineStartStop(benchmark::State& state)
{
    offline::COffline offline_object;
    std::ostringstream out;
    offline_object.WritePort(out, std::to_string(FreeLoopbackPort()));
    for (auto _ : state) {
        offline_object.Start(out);
        if (!offline_object.IsStarted()) {
            state.SkipWithError(("start failed: " + out.str()).c_str());
            break;
        }
        offline_object.Stop(out);
    }
}
BENCHMARK(BM_OfflineStartStop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
