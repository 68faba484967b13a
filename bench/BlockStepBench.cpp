// The block interpreter's step: 10^6 per-sample calls each of LOWPASS_S64,
// LOOKUP and GAIN_S64 through the routine word in the block's parameter area,
// against the same arithmetic written inline here. The last benchmark reports
// the three ratios of the same run, from the fastest of five repetitions of
// each (target: each within 1.5x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <numbers>

#include "CTessaformDrive.h"
#include "RatioMain.h"
#include "Tessaform/CModel.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"

namespace {

using namespace BlockLibrary;
using BlockRef::Load;
using BlockRef::Store;

constexpr std::int64_t SAMPLES = 1000000;
constexpr int REPETITIONS = 5;

double g_lowpass_block_ns = 0.0;
double g_lowpass_inline_ns = 0.0;
double g_lookup_block_ns = 0.0;
double g_lookup_inline_ns = 0.0;
double g_gain_block_ns = 0.0;
double g_gain_inline_ns = 0.0;

// Keeps the fastest of the repetitions: on a busy machine the slower runs
// measure the other load, not the code.
void Record(double& best, std::chrono::steady_clock::time_point start, benchmark::State& state)
{
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double per_call = state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
    best = best == 0.0 ? per_call : std::min(best, per_call);
}

struct SBlock
{
    SBlock() { BlockRef::Reset(); }
    SBlockAreas Areas(Tessaform::CModel* model = nullptr)
    {
        return {parameters.data(), parameters.size(), outputs.data(), outputs.size(), model};
    }
    alignas(8) std::array<std::uint8_t, 128> parameters{};
    alignas(8) std::array<std::uint8_t, 64> outputs{};
};

// ---- LOWPASS_S64 ----

void BM_LowPassBlock(benchmark::State& state)
{
    SBlock block;
    alignas(8) std::int64_t input = 1000;
    alignas(8) double prediction = 0.0;
    BlockRef::SetWord(block.parameters.data(), CLowPassFilterS64::INPUT, BlockRef::Of(&input));
    BlockRef::SetWord(block.parameters.data(), CLowPassFilterS64::PREDICTION, BlockRef::Of(&prediction));
    Store<double>(block.parameters.data() + CLowPassFilterS64::CUTOFF, 100.0);
    Store<double>(block.parameters.data() + CLowPassFilterS64::DAMPING, 0.5);
    (void)CLowPassFilterS64::Prepare(block.Areas());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        input += 3;
        RunSample(block.parameters.data(), block.outputs.data(), CLowPassFilterS64::ROUTINE);
        benchmark::DoNotOptimize(block.outputs);
    }
    Record(g_lowpass_block_ns, start, state);
}
BENCHMARK(BM_LowPassBlock)->Iterations(SAMPLES)->Repetitions(REPETITIONS);

// The inline versions keep their state and parameters in memory, as a block
// does between samples; only the dispatch through the parameter area differs.
struct SLowPassState
{
    std::int64_t k1, k2, a, b, c, d, e, f, output;
};

void BM_LowPassInline(benchmark::State& state)
{
    const double w = 2.0 * std::numbers::pi * 100.0 / 16000.0;
    alignas(8) std::int64_t input = 1000;
    SLowPassState s{};
    s.k1 = static_cast<std::int64_t>(16777216.0 * (1.0 - 1.0 / (w * w + 2.0 * w + 1.0)) + 0.5);
    s.k2 = static_cast<std::int64_t>(16777216.0 * 0.5 * w / (0.5 * w + 1.0) + 0.5);
    s.a = s.b = s.c = s.e = s.f = input;
    const std::int64_t* source = &input;
    benchmark::DoNotOptimize(source);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        input += 3;
        const std::int64_t x = *source;
        s.c = s.b;
        s.b = s.a;
        s.a = x;
        const std::int64_t t = x - s.d - s.e;
        s.d += static_cast<std::int64_t>(static_cast<std::uint64_t>(t) * static_cast<std::uint64_t>(s.k1)) >> 24;
        const std::int64_t y =
            (static_cast<std::int64_t>(static_cast<std::uint64_t>(s.k2) * static_cast<std::uint64_t>(s.d)) >> 24) +
            s.e;
        s.f = s.e;
        s.e = y;
        s.output = y;
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    Record(g_lowpass_inline_ns, start, state);
}
BENCHMARK(BM_LowPassInline)->Iterations(SAMPLES)->Repetitions(REPETITIONS);

// ---- LOOKUP ----

void BM_LookupBlock(benchmark::State& state)
{
    CTessaformDrive drive;
    Tessaform::CModel model(5, &drive);
    SBlock block;
    const std::uint32_t table = model.AddTable(64 * sizeof(double));
    for (std::size_t i = 0; i < 64; ++i) {
        Store<double>(model.GetTable(table)->data() + 8 * i, static_cast<double>(i * i));
    }
    alignas(8) double input = 0.0;
    std::uint8_t* p = block.parameters.data();
    BlockRef::SetWord(p, CLookupTableDbl::INPUT, BlockRef::Of(&input));
    Store<std::uint32_t>(p + CLookupTableDbl::TABLE, table);
    p[CLookupTableDbl::TABLE_ON] = 1;
    Store<std::int32_t>(p + CLookupTableDbl::LENGTH, 64);
    Store<double>(p + CLookupTableDbl::MINIMUM, 0.0);
    Store<double>(p + CLookupTableDbl::MAXIMUM, 63.0);
    (void)CLookupTableDbl::Prepare(block.Areas(&model));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        input += 0.37;
        if (input > 70.0) {
            input = -3.0;
        }
        RunSample(p, block.outputs.data(), CLookupTableDbl::ROUTINE);
        benchmark::DoNotOptimize(block.outputs);
    }
    Record(g_lookup_block_ns, start, state);
}
BENCHMARK(BM_LookupBlock)->Iterations(SAMPLES)->Repetitions(REPETITIONS);

struct SLookupState
{
    double minimum, bin, last, output;
    std::uint32_t length;
    const double* table;
    std::uint8_t modulo_on;
    std::int64_t modulo;
};

void BM_LookupInline(benchmark::State& state)
{
    std::array<double, 64> table{};
    for (std::size_t i = 0; i < 64; ++i) {
        table[i] = static_cast<double>(i * i);
    }
    SLookupState s{0.0, 1.0, 0.0, 0.0, 64, table.data(), 0, 0};
    alignas(8) double input = 0.0;
    const double* source = &input;
    benchmark::DoNotOptimize(source);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        input += 0.37;
        if (input > 70.0) {
            input = -3.0;
        }
        double x = *source;
        if (s.modulo_on != 0 && s.modulo > 0) {
            x = static_cast<double>(static_cast<std::int64_t>(x) % s.modulo);
            if (x < s.minimum) {
                x += static_cast<double>(s.modulo);
            }
        }
        s.last = x;
        const double u = x - s.minimum;
        const double position = u / s.bin;
        if (!(position >= 0.0)) {
            s.output = s.table[0];
        } else if (position >= static_cast<double>(s.length - 1)) {
            s.output = s.table[s.length - 1];
        } else {
            const auto i = static_cast<std::uint32_t>(position);
            s.output = s.table[i] + (u - i * s.bin) * (s.table[i + 1] - s.table[i]) / s.bin;
        }
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    Record(g_lookup_inline_ns, start, state);
}
BENCHMARK(BM_LookupInline)->Iterations(SAMPLES)->Repetitions(REPETITIONS);

// ---- GAIN_S64 (an exact quotient: numerator 1, denominator 3) ----

void BM_GainBlock(benchmark::State& state)
{
    SBlock block;
    alignas(8) std::int64_t input = 10;
    std::uint8_t* p = block.parameters.data();
    BlockRef::SetWord(p, 0, BlockRef::Of(&input));
    Store<std::int64_t>(p + 8, 1);
    Store<std::int64_t>(p + 16, 3);
    (void)PrepareGainS64(block.Areas());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        input += 7;
        RunSample(p, block.outputs.data(), GAIN_ROUTINE);
        benchmark::DoNotOptimize(block.outputs);
    }
    Record(g_gain_block_ns, start, state);
}
BENCHMARK(BM_GainBlock)->Iterations(SAMPLES)->Repetitions(REPETITIONS);

void BM_GainInline(benchmark::State& state)
{
    __extension__ typedef __int128 Int128;
    alignas(8) std::int64_t input = 10;
    std::int64_t numerator = 1;
    std::int64_t denominator = 3;
    benchmark::DoNotOptimize(numerator);
    benchmark::DoNotOptimize(denominator);
    std::int64_t output = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        input += 7;
        benchmark::DoNotOptimize(input);
        const Int128 product = static_cast<Int128>(input) * static_cast<std::int32_t>(numerator);
        output = static_cast<std::int64_t>(static_cast<std::uint64_t>(product / denominator));
        benchmark::DoNotOptimize(output);
    }
    Record(g_gain_inline_ns, start, state);
}
BENCHMARK(BM_GainInline)->Iterations(SAMPLES)->Repetitions(REPETITIONS);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_gain_block_ns);
    }
    const auto ratio = [](double block, double inline_ns) { return inline_ns > 0 ? block / inline_ns : 0.0; };
    state.counters["lowpass_block_over_inline"] = ratio(g_lowpass_block_ns, g_lowpass_inline_ns);
    state.counters["lookup_block_over_inline"] = ratio(g_lookup_block_ns, g_lookup_inline_ns);
    state.counters["gain_block_over_inline"] = ratio(g_gain_block_ns, g_gain_inline_ns);
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "lowpass_block_over_inline"}, {"BM_Ratio", "lookup_block_over_inline"}, {"BM_Ratio", "gain_block_over_inline"})
