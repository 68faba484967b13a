// The cogging teach's Sample inside the sampling window against the same
// bin arithmetic (position to bin, count and sum) in a plain loop over the
// same positions; the last benchmark reports their ratio in the same run
// (Sample over plain, expected within 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "CCoggingCompensation.h"
#include "RatioMain.h"

namespace {

constexpr std::int64_t kRevolution = 4294967296LL;
constexpr std::uint16_t kBins = 256;
constexpr std::size_t kCalls = 100000;

std::vector<std::int64_t> Positions()
{
    std::vector<std::int64_t> positions(kCalls);
    for (std::size_t i = 0; i < kCalls; ++i) {
        positions[i] = static_cast<std::int64_t>(i) * (kRevolution / static_cast<std::int64_t>(kCalls));
    }
    return positions;
}

double g_sample_ns = 0;
double g_plain_ns = 0;

void BM_Sample(benchmark::State& state)
{
    const std::vector<std::int64_t> positions = Positions();
    Controls::CCoggingCompensationFast fast(1);
    std::int64_t position = 0;
    std::int32_t current = 3;
    fast.m_position_source = &position;
    fast.m_sample_source = &current;
    fast.m_sample_divider = 1;
    fast.m_sampling_start = 0;
    fast.m_sampling_end = kRevolution;
    for (auto _ : state) {
        fast.m_histogram = std::make_unique<Controls::CCoggingCompensationFast::Histogram>(0, kRevolution, kBins, 0);
        fast.m_histogram->Calculate();
        fast.m_sampling = false;
        fast.m_finished = false;
        const auto start = std::chrono::steady_clock::now();
        for (const std::int64_t p : positions) {
            position = p;
            fast.Sample();
        }
        g_sample_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(fast.m_histogram->Sums());
    }
}
BENCHMARK(BM_Sample);

void BM_PlainBins(benchmark::State& state)
{
    const std::vector<std::int64_t> positions = Positions();
    std::vector<std::uint16_t> counts(kBins);
    std::vector<double> sums(kBins);
    const double step = static_cast<double>(kRevolution) / (kBins - 1);
    const std::int32_t current = 3;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::int64_t p : positions) {
            const auto index = static_cast<std::uint16_t>(std::llround(static_cast<double>(p) / step));
            counts[index] = static_cast<std::uint16_t>(counts[index] + 1U);
            sums[index] += current;
        }
        g_plain_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_PlainBins);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_sample_ns);
    }
    state.counters["sample_over_plain"] = g_plain_ns > 0 ? g_sample_ns / g_plain_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "sample_over_plain"})
