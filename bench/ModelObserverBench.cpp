// The hot paths of block models fed by keywords: a keyword write passed by
// the keyword-to-cell observer into one signed 32-bit cell, against a plain
// function pointer doing the same conversion and store; and one update of the
// boxcar moving average at length 2048 against length 1. The last benchmark
// reports both ratios of the same run (targets: the observer within 1.5x of
// the pointer, the long window within 1.2x of the short one).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "RatioMain.h"
#include "Tessaform/CBoxcarFilter.h"
#include "Tessaform/CTessaformDataObserverSetter.h"

namespace {

double g_observer_ns = 0.0;
double g_pointer_ns = 0.0;
double g_boxcar1_ns = 0.0;
double g_boxcar2048_ns = 0.0;

double Elapsed(std::chrono::steady_clock::time_point start, benchmark::State& state)
{
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
}

// The same conversion the observer makes for a double keyword on a signed
// 32-bit cell: truncation toward zero, saturated, NaN to 0.
void StoreDoubleAsS32(void* cell, double value)
{
    std::int32_t converted = 0;
    if (!std::isnan(value)) {
        if (value >= 2147483648.0) {
            converted = std::numeric_limits<std::int32_t>::max();
        } else if (value <= -2147483648.0) {
            converted = std::numeric_limits<std::int32_t>::min();
        } else {
            converted = static_cast<std::int32_t>(value);
        }
    }
    std::memcpy(cell, &converted, sizeof converted);
}

void BM_ObserverWrite(benchmark::State& state)
{
    Tessaform::CTessaformDataObserverSetter observer(DataType::Double);
    std::int32_t cell = 0;
    observer.AddTarget(&cell, DataType::S32, {}, nullptr);
    UObjectData value{};
    value.d = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        value.d += 1.5;
        observer.OnDataWritten(value, CIndex(0));
        benchmark::DoNotOptimize(cell);
    }
    g_observer_ns = Elapsed(start, state);
}
BENCHMARK(BM_ObserverWrite);

void BM_PlainFunctionPointer(benchmark::State& state)
{
    void (*volatile store)(void*, double) = &StoreDoubleAsS32;
    std::int32_t cell = 0;
    double value = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        value += 1.5;
        store(&cell, value);
        benchmark::DoNotOptimize(cell);
    }
    g_pointer_ns = Elapsed(start, state);
}
BENCHMARK(BM_PlainFunctionPointer);

void Boxcar(benchmark::State& state, double frequency, double& result)
{
    Tessaform::CBoxcarFilter filter;
    filter.SetFrequency(frequency, 0);
    std::int64_t sample = 0;
    std::int64_t average = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sample += 7;
        filter.Update(sample, average);
        benchmark::DoNotOptimize(average);
    }
    result = Elapsed(start, state);
    state.counters["length"] = filter.GetLength();
}

void BM_BoxcarLength1(benchmark::State& state) { Boxcar(state, 0.0, g_boxcar1_ns); }
BENCHMARK(BM_BoxcarLength1);

void BM_BoxcarLength2048(benchmark::State& state) { Boxcar(state, 1.0, g_boxcar2048_ns); }
BENCHMARK(BM_BoxcarLength2048);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_observer_ns);
    }
    state.counters["observer_over_pointer"] = g_pointer_ns > 0 ? g_observer_ns / g_pointer_ns : 0.0;
    state.counters["boxcar2048_over_1"] = g_boxcar1_ns > 0 ? g_boxcar2048_ns / g_boxcar1_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "boxcar2048_over_1"}, {"BM_Ratio", "observer_over_pointer"})
