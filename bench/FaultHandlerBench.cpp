// The fault handler's per-cycle paths against plain baselines: reporting the
// words of all 17 sources when every word is latched already (the steady
// state of a faulted drive) against the same 17 compares under an
// uncontended std::mutex, and GetFaultNumber(10) with three sources latched
// against a plain loop over the same table entries.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <mutex>

#include "CFaultHandler.h"
#include "CHwInterface.h"

namespace {

constexpr std::size_t SOURCES = CFaultHandler::SOURCE_COUNT;

// A word per source with the bits of its first table entries (and a bit
// without entry for the sources without a table).
std::array<std::uint32_t, SOURCES> LatchedWords()
{
    std::array<std::uint32_t, SOURCES> words{};
    for (std::uint8_t source = 0; source < SOURCES; ++source) {
        std::uint32_t word = 0x80000000U;
        std::size_t taken = 0;
        for (const CFaultHandler::STableEntry& entry : CFaultHandler::GetTable(source)) {
            if (taken++ < 3) {
                word |= entry.mask;
            }
        }
        words[source] = word;
    }
    return words;
}

void BM_SetFaultBitsAllLatched(benchmark::State& state)
{
    CHwInterface hw;
    CFaultHandler handler(2, hw);
    const std::array<std::uint32_t, SOURCES> words = LatchedWords();
    for (std::uint8_t source = 0; source < SOURCES; ++source) {
        (void)handler.SetFaultBits(source, words[source]);
    }
    for (auto _ : state) {
        for (std::uint8_t source = 0; source < SOURCES; ++source) {
            benchmark::DoNotOptimize(handler.SetFaultBits(source, words[source]));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(SOURCES));
}
BENCHMARK(BM_SetFaultBitsAllLatched);

void BM_BaselineMutexCompares(benchmark::State& state)
{
    std::mutex mutex;
    const std::array<std::uint32_t, SOURCES> words = LatchedWords();
    std::array<std::uint32_t, SOURCES> latched = words;
    benchmark::DoNotOptimize(latched.data());
    for (auto _ : state) {
        for (std::size_t source = 0; source < SOURCES; ++source) {
            std::lock_guard<std::mutex> lock(mutex);
            benchmark::DoNotOptimize(words[source] & ~latched[source]);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(SOURCES));
}
BENCHMARK(BM_BaselineMutexCompares);

constexpr std::uint8_t LATCHED_SOURCES[] = {2, 6, 8};
constexpr std::uint32_t LATCHED_WORD = 0x0F0F0F0FU;

void BM_GetFaultNumber10(benchmark::State& state)
{
    CHwInterface hw;
    CFaultHandler handler(2, hw);
    for (std::uint8_t source : LATCHED_SOURCES) {
        (void)handler.SetFaultBits(source, LATCHED_WORD);
    }
    const CId index(10);
    for (auto _ : state) {
        benchmark::DoNotOptimize(handler.GetFaultNumber(index).Value());
    }
}
BENCHMARK(BM_GetFaultNumber10);

void BM_BaselinePlainLoop(benchmark::State& state)
{
    struct SSlot
    {
        std::uint8_t source;
        std::uint32_t word;
    };
    std::array<SSlot, 3> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i] = {LATCHED_SOURCES[i], LATCHED_WORD};
    }
    benchmark::DoNotOptimize(slots.data());
    for (auto _ : state) {
        std::array<FaultNumber, 10> numbers{};
        std::size_t found = 0;
        for (const SSlot& slot : slots) {
            for (const CFaultHandler::STableEntry& entry : CFaultHandler::GetTable(slot.source)) {
                if ((entry.mask & slot.word) != 0 && found < numbers.size()) {
                    numbers[found++] = static_cast<FaultNumber>(CFaultHandler::GetNumberBase(slot.source) + entry.number);
                }
            }
        }
        benchmark::DoNotOptimize(numbers[9]);
    }
}
BENCHMARK(BM_BaselinePlainLoop);

}  // namespace

BENCHMARK_MAIN();
