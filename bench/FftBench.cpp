// The mixed-radix FFT of 2048 and 1000 points against a plain O(n^2) DFT of
// the same length in the same run; the last benchmark reports the speed-up
// (DFT time over FFT time) of each length.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "Fft.h"
#include "RatioMain.h"

namespace {

using ControlLoops::Complex;

std::vector<Complex> Signal(int n)
{
    std::vector<Complex> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = Complex(std::sin(0.37 * i), std::cos(1.3 * i));
    }
    return x;
}

// The plain DFT with a precomputed twiddle table.
void PlainDft(const std::vector<Complex>& table, const std::vector<Complex>& x, std::vector<Complex>& y)
{
    const std::size_t n = x.size();
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum = 0.0;
        std::size_t index = 0;
        for (std::size_t j = 0; j < n; ++j) {
            sum += x[j] * table[index];
            index += k;
            if (index >= n) {
                index -= n;
            }
        }
        y[k] = sum;
    }
}

std::map<int, double> g_fft_ns;
std::map<int, double> g_dft_ns;

void BM_Fft(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<Complex> x = Signal(n);
    std::vector<Complex> y(x.size());
    double total = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ControlLoops::Fft(n, x.data(), y.data()));
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(y.data());
    }
    g_fft_ns[n] = total / static_cast<double>(runs);
}
BENCHMARK(BM_Fft)->Arg(2048)->Arg(1000);

void BM_PlainDft(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<Complex> x = Signal(n);
    std::vector<Complex> table(x.size()), y(x.size());
    for (int i = 0; i < n; ++i) {
        table[static_cast<std::size_t>(i)] = std::polar(1.0, -2.0 * std::numbers::pi * i / n);
    }
    double total = 0.0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlainDft(table, x, y);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(y.data());
    }
    g_dft_ns[n] = total / static_cast<double>(runs);
}
BENCHMARK(BM_PlainDft)->Arg(2048)->Arg(1000);

// The speed-up of each length; at 2048 points it should be 30 or more.
void BM_Speedup(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_fft_ns.size());
    }
    for (const int n : {2048, 1000}) {
        const double fft = g_fft_ns[n];
        state.counters["dft_over_fft_" + std::to_string(n)] = fft > 0 ? g_dft_ns[n] / fft : 0.0;
    }
}
BENCHMARK(BM_Speedup)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Speedup", "dft_over_fft_1000"}, {"BM_Speedup", "dft_over_fft_2048"})
