// The keyword number parsers, on the shapes of value a client types.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "Utilities.h"

namespace {

constexpr std::string_view kTexts[] = {"0", "12345", "-32768", "1.5", "-0.125", "0x1F", "18446744073709551615"};

void BM_ParseInt64Text(benchmark::State& state)
{
    for (auto _ : state) {
        for (std::string_view text : kTexts) {
            std::int64_t value = 0;
            benchmark::DoNotOptimize(ParseInt64Text(0x1, text, value));
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kTexts)));
}
BENCHMARK(BM_ParseInt64Text);

void BM_ParseUInt64Text(benchmark::State& state)
{
    for (auto _ : state) {
        for (std::string_view text : kTexts) {
            std::uint64_t value = 0;
            benchmark::DoNotOptimize(ParseUInt64Text(0, text, value));
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(kTexts)));
}
BENCHMARK(BM_ParseUInt64Text);

}  // namespace

BENCHMARK_MAIN();
