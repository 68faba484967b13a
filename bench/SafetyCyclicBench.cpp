// One full exchange of the safety link's cyclic channel through its handler:
// BuildTransmitFrame of the drive's payload (its 18-byte block and a pending
// 4-byte request) and ReceiveFrame of the module's payload (its 33-byte block
// and a 2-byte answer that keeps the request open), against copying the same
// bytes between the same buffers. The last benchmark reports the ratio of
// the two in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "RatioMain.h"
#include "Safety/CCyclicData.h"
#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDriveParameters.h"

namespace {

constexpr int kExchanges = 1000;
constexpr std::uint8_t kRequest[] = {7, 1, 1, 3};

// The module's payload: its block, no request, "still busy" for the drive's
// request.
std::vector<std::uint8_t> ModulePayload()
{
    std::vector<std::uint8_t> payload{33};
    for (std::uint8_t i = 0; i < 33; ++i) {
        payload.push_back(static_cast<std::uint8_t>(i * 7));
    }
    payload.push_back(0);
    payload.push_back(2);
    payload.push_back(0x20);
    payload.push_back(0);
    return payload;
}

struct Channel
{
    Channel()
    {
        handler.SetLinkState(3);
        values.position[0] = 0x01020304;
        values.current[1] = -5;
        (void)handler.CreateRequest(kRequest, sizeof(kRequest), nullptr, 0, nullptr, true);
    }
    Safety::CDriveParameters parameters{2, {}};
    Safety::CCyclicData data;
    Safety::SafetyDriveValues values;
    Safety::CCyclicDataHandler handler{parameters, data, values};
};

double g_exchange_ns = 0;
double g_copy_ns = 0;

// The fastest of the timed blocks, per exchange.
template <typename Body>
void TimeBlocks(benchmark::State& state, double& result, Body body)
{
    double fastest = 0;
    std::int64_t exchanges = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kExchanges; ++i) {
            body();
        }
        const double block = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        fastest = exchanges == 0 || block < fastest ? block : fastest;
        exchanges += kExchanges;
    }
    result = fastest / kExchanges;
    state.SetItemsProcessed(exchanges);
}

void BM_CyclicExchange(benchmark::State& state)
{
    Channel channel;
    const std::vector<std::uint8_t> module = ModulePayload();
    const std::uint8_t* received = module.data();
    const auto received_length = static_cast<std::uint8_t>(module.size());
    std::uint8_t payload[255] = {};
    Safety::CCyclicDataHandler& handler = channel.handler;
    TimeBlocks(state, g_exchange_ns, [&] {
        std::uint8_t length = 0;
        benchmark::DoNotOptimize(handler.BuildTransmitFrame(payload, 255, length));
        benchmark::DoNotOptimize(handler.ReceiveFrame(received, received_length));
        benchmark::ClobberMemory();
    });
    if (payload[19] != sizeof(kRequest) || channel.data[1] != 7) {
        state.SkipWithError("the exchange did not carry the request and the module's block");
    }
}
BENCHMARK(BM_CyclicExchange);

void BM_CopyTheBytes(benchmark::State& state)
{
    Channel channel;
    const std::vector<std::uint8_t> module = ModulePayload();
    const std::uint8_t* received = module.data();
    std::uint8_t* data = channel.data.data();
    const Safety::SafetyDriveValues* values = &channel.values;
    std::uint8_t payload[255] = {};
    std::uint8_t answer[2] = {};
    TimeBlocks(state, g_copy_ns, [&] {
        benchmark::DoNotOptimize(values);
        std::memcpy(payload + 1, values, 18);
        std::memcpy(payload + 20, kRequest, sizeof(kRequest));
        benchmark::DoNotOptimize(received);
        std::memcpy(data, received + 1, 33);
        std::memcpy(answer, received + 36, 2);
        benchmark::DoNotOptimize(answer);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_CopyTheBytes);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_exchange_ns);
    }
    state.counters["exchange_ns"] = g_exchange_ns;
    state.counters["copy_ns"] = g_copy_ns;
    state.counters["exchange_over_copy"] = g_copy_ns > 0 ? g_exchange_ns / g_copy_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "exchange_over_copy"})
