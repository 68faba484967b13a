// Start-up and stop of a drive as the offline host runs them ("start" then
// "stop" of the offline object, telnet server included).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "COffline.h"
#include "LoopbackPort.h"

namespace {

void BM_OfflineStartStop(benchmark::State& state)
{
    offline::COffline offline_object;
    std::ostringstream out;
    offline_object.WritePort(out, std::to_string(FindFreePort()));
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
