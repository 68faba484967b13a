// Taking apart a received cyclic safety frame: copying it into a receive
// frame and parsing its three blocks, against copying the 258-byte frame
// alone. The last benchmark reports the ratio of the two in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "RatioMain.h"
#include "Safety/CSafetyRxFrame.h"

namespace {

constexpr int kFrames = 1000;

// Drive process data, a write request of a U16 and a done answer.
Safety::CUartFrame CyclicFrame()
{
    Safety::CUartFrame frame;
    frame.SetChannel(Safety::CUartFrame::CHANNEL_CYCLIC);
    const std::uint8_t payload[] = {18, 0, 0, 1, 2, 0, 0, 0, 3, 1, 0, 0, 0, 0, 4, 0, 0, 0, 5,
                                    5, 2, 0x20, 0xE4, 0x01, 0x02, 1, 26};
    for (std::size_t i = 0; i < sizeof(payload); ++i) {
        frame.Payload()[i] = payload[i];
    }
    frame.SetLength(sizeof(payload));
    return frame;
}

double g_parse_ns = 0;
double g_copy_ns = 0;

void BM_CopyAndParse(benchmark::State& state)
{
    const Safety::CUartFrame frame = CyclicFrame();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            benchmark::DoNotOptimize(&frame);
            Safety::CSafetyRxFrame received(frame);
            benchmark::DoNotOptimize(received.Parse());
            benchmark::DoNotOptimize(received.AnswerCode());
        }
        g_parse_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CopyAndParse);

void BM_CopyFrame(benchmark::State& state)
{
    const Safety::CUartFrame frame = CyclicFrame();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            benchmark::DoNotOptimize(&frame);
            Safety::CUartFrame copy = frame;
            benchmark::DoNotOptimize(copy.bytes.data());
            benchmark::ClobberMemory();
        }
        g_copy_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CopyFrame);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_parse_ns);
    }
    state.counters["parse_over_copy"] = g_copy_ns > 0 ? g_parse_ns / g_copy_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "parse_over_copy"})
