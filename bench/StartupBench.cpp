// Start-up of a drive: in process ("start" then "stop" of the offline object,
// telnet server included), and through the real vrx-offline program, where
// "start" up to the first telnet answer is set against the program's own
// launch up to its first prompt, measured in the same run, and the program's
// resident memory after the start is reported.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "../testsupport/DescribedDrive.h"
#include "../testsupport/MemoryPowerBoardFiles.h"
#include "CDriveCore.h"
#include "CFpgaRmmFake.h"
#include "COffline.h"
#include "CPowerBoard.h"
#include "CTessaformModelLoader.h"
#include "LoopbackClient.h"
#include "LoopbackPort.h"
#include "OfflineProgram.h"
#include "RatioMain.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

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

// The drive core's start in process (description, storage, system objects,
// threads) with the four built-in models in flash, against the same start
// without any model file. The ratio is reported on the second benchmark.
double g_with_models_ms = 0;

double CoreStartMilliseconds(bool models)
{
    const Clock::time_point begin = Clock::now();
    MemoryPowerBoardFiles files;
    auto core = std::make_unique<CDriveCore>();
    DescribeDrive(*core, files, "VRX7T-OPE-2V03S-A100-0000");
    if (models) {
        (void)CTessaformModelLoader::PreloadModels(*core->GetHwInterface().GetFlashDriver());
    }
    core->InitializeDataStorage();
    core->BuildSystemObjects();
    core->StartOperational();
    const double elapsed = 1000 * Seconds(Clock::now() - begin);
    core->Shutdown();
    core.reset();
    return elapsed;
}

void BM_CoreStartWithBuiltInModels(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        total += CoreStartMilliseconds(true);
    }
    g_with_models_ms = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
    state.counters["start_ms"] = g_with_models_ms;
}
BENCHMARK(BM_CoreStartWithBuiltInModels)->Unit(benchmark::kMillisecond);

void BM_CoreStartWithoutModelFiles(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        total += CoreStartMilliseconds(false);
    }
    const double without = state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
    state.counters["start_ms"] = without;
    state.counters["with_models_over_without"] = without > 0 ? g_with_models_ms / without : 0;
}
BENCHMARK(BM_CoreStartWithoutModelFiles)->Unit(benchmark::kMillisecond);

// "start" up to the answer to the first telnet line (an empty line, answered
// with the prompt). Counters: the baseline, the launch of the same program up
// to its first prompt; the ratio of the two; the resident memory after the
// start.
void BM_ProgramStartToTelnetAnswer(benchmark::State& state)
{
    double launch_seconds = 0;
    double start_seconds = 0;
    double resident_mib = 0;
    for (auto _ : state) {
        const Clock::time_point launched = Clock::now();
        OfflineProgram program;
        if (!program.Started() || !program.ReadPrompt()) {
            state.SkipWithError(("no prompt from " + OfflineProgram::Path()).c_str());
            break;
        }
        launch_seconds += Seconds(Clock::now() - launched);
        const std::uint16_t port = FindFreePort();
        if (!program.Command("port=" + std::to_string(port))) {
            state.SkipWithError("port not set");
            break;
        }
        const Clock::time_point begin = Clock::now();
        Client client;
        if (!program.Command("start") || !client.Connect(port) || !client.Send("\r\n") ||
            !client.ReadUntilEnd("-->")) {
            state.SkipWithError(("no telnet answer after start: " + program.Received()).c_str());
            break;
        }
        const double elapsed = Seconds(Clock::now() - begin);
        start_seconds += elapsed;
        state.SetIterationTime(elapsed);
        resident_mib += program.ResidentMiB();
    }
    const double runs = static_cast<double>(state.iterations());
    if (runs > 0 && launch_seconds > 0) {
        state.counters["launch_ms"] = 1000 * launch_seconds / runs;
        state.counters["x_launch"] = start_seconds / launch_seconds;
        state.counters["rss_MiB"] = resident_mib / runs;
    }
}
BENCHMARK(BM_ProgramStartToTelnetAnswer)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

VRX_RATIO_MAIN({"BM_CoreStartWithoutModelFiles", "with_models_over_without"}, {"BM_ProgramStartToTelnetAnswer", "x_launch"})
