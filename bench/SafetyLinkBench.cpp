// One cycle of the safety link in its cyclic state with software simulation
// against the simulated safe motion monitor in its operational phase, against
// handing the module the same request frame and taking its answer directly.
// The last benchmark reports the ratio of the two in the same run, from the
// fastest block of cycles of each (the machine may be shared).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "RatioMain.h"
#include "Safety/CSmmSimulation.h"
#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDataLinkLayer.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CFirmwareUpdateDataHandler.h"
#include "Safety/CSafetyParametersDataHandler.h"

namespace {

constexpr int kCycles = 1000;

// A link that has brought the simulated module through its start-up.
struct LinkedModule
{
    LinkedModule()
    {
        module.SetPhase(1);
        link.m_enable_sw_simulation = 1;
        link.m_simulation = &module;
        for (int i = 0; i < 500 && !(link.GetState() == Safety::CDataLinkLayer::Cyclic && module.GetPhase() == 4);
             ++i) {
            link.RunCycle();
        }
    }
    bool Ready() { return link.GetState() == Safety::CDataLinkLayer::Cyclic && module.GetPhase() == 4; }

    CSmmSimulation module;
    Safety::CDriveParameters parameters{1, {}};
    Safety::CCyclicData image;
    Safety::SafetyDriveValues values;
    Safety::CCyclicDataHandler cyclic{parameters, image, values};
    Safety::CSafetyParametersDataHandler parameter_handler;
    Safety::CVerifyFirmwareInformation information;
    Safety::CFirmwareUpdateDataHandler firmware_handler{information};
    Safety::CDataLinkLayer link{nullptr, &cyclic, &parameter_handler, &firmware_handler, &parameters};
};

double g_link_ns = 0;
double g_direct_ns = 0;

void BM_LinkCycle(benchmark::State& state)
{
    LinkedModule linked;
    if (!linked.Ready()) {
        state.SkipWithError("the simulated module did not reach its operational phase");
        return;
    }
    double fastest = 0;
    std::int64_t cycles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCycles; ++i) {
            linked.link.RunCycle();
        }
        const double block = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        fastest = cycles == 0 || block < fastest ? block : fastest;
        cycles += kCycles;
    }
    g_link_ns = fastest / kCycles;
    state.SetItemsProcessed(cycles);
}
BENCHMARK(BM_LinkCycle);

void BM_ModuleDirect(benchmark::State& state)
{
    LinkedModule linked;
    if (!linked.Ready()) {
        state.SkipWithError("the simulated module did not reach its operational phase");
        return;
    }
    // The request frame the link sends in its cyclic state.
    Safety::CUartFrame request;
    std::uint8_t length = 0;
    (void)linked.cyclic.BuildTransmitFrame(request.Payload(), Safety::CUartFrame::MAX_PAYLOAD, length);
    request.SetChannel(Safety::CUartFrame::CHANNEL_CYCLIC);
    request.SetLength(length);
    Safety::CUartFrame answer;
    double fastest = 0;
    std::int64_t cycles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kCycles; ++i) {
            benchmark::DoNotOptimize(linked.module.HandleRequestFrame(request, CSafetyDeviceSimulation::LINK_MAIN));
            benchmark::DoNotOptimize(linked.module.GetAnswerFrame(answer, CSafetyDeviceSimulation::LINK_MAIN));
            benchmark::ClobberMemory();
        }
        const double block = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        fastest = cycles == 0 || block < fastest ? block : fastest;
        cycles += kCycles;
    }
    g_direct_ns = fastest / kCycles;
    state.SetItemsProcessed(cycles);
}
BENCHMARK(BM_ModuleDirect);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_link_ns);
    }
    state.counters["link_over_direct"] = g_direct_ns > 0 ? g_link_ns / g_direct_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "link_over_direct"})
