// Reading the 300 Modbus registers of a two-axis drive's default map through
// the register read (the same read cache for both registers of each pair, so
// each pair reads its keyword once), against a baseline in the same run: one keyword read
// through the command list per mapped keyword. The counter "ratio" is the
// map's time over the baseline's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "../testsupport/DescribedDrive.h"
#include "../testsupport/MemoryPowerBoardFiles.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CModbus.h"
#include "RatioMain.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SModbusMapBenchDrive
{
    SModbusMapBenchDrive()
    {
        DescribeDrive(*core, files, "VRX7T-SPE-2V03D-A100-0000");
        core->InitializeDataStorage();
        core->BuildSystemObjects();
        core->StartOperational();
    }
    ~SModbusMapBenchDrive() { core->Shutdown(); }

    MemoryPowerBoardFiles files;
    std::unique_ptr<CDriveCore> core = std::make_unique<CDriveCore>();
};

SModbusMapBenchDrive& ModbusMapBenchDrive()
{
    static SModbusMapBenchDrive drive;
    return drive;
}

double ModbusMapBenchSeconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void BM_ModbusMapReadAllRegisters(benchmark::State& state)
{
    CDriveCore& core = *ModbusMapBenchDrive().core;
    Modbus::CMemoryMap& map = core.GetModbus().GetMemoryMap();
    CCommandList& list = core.GetCommandList();
    if (map.GetAxisCount() != 2) {
        state.SkipWithError("the drive has not two axes");
        return;
    }
    std::uint64_t sink = 0;
    std::uint32_t failures = 0;
    std::uint32_t keyword_reads = 0;
    double map_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        // One cache for the sweep: both registers of every pair read with it.
        Modbus::CMemoryMap::SReadCache cache;
        for (std::uint16_t index = 0; index < Modbus::CMemoryMap::REGISTER_COUNT; ++index) {
            std::uint16_t value = 0;
            EStatus status = 0;
            const Modbus::ErrorCode code = map.ReadRegister(index, value, status, cache);
            failures += code != Modbus::Ok && code != Modbus::RegisterNotMapped ? 1U : 0U;
            sink += value;
        }
        const Clock::time_point b = Clock::now();
        keyword_reads = 0;
        for (std::uint16_t index = 0; index < Modbus::CMemoryMap::REGISTER_COUNT; ++index) {
            const Modbus::CMemoryMap::SEntry& entry = map.GetEntry(index);
            if (entry.id == 0 || map.IsContinuation(index)) {
                continue;
            }
            std::uint64_t value = 0;
            (void)list.GetValue(entry.id, value, entry.element, entry.instance);
            sink += value;
            ++keyword_reads;
        }
        const Clock::time_point c = Clock::now();
        map_seconds += ModbusMapBenchSeconds(b - a);
        baseline_seconds += ModbusMapBenchSeconds(c - b);
        state.SetIterationTime(ModbusMapBenchSeconds(b - a));
    }
    benchmark::DoNotOptimize(sink);
    if (failures != 0) {
        state.SkipWithError("a mapped register failed to read");
        return;
    }
    state.counters["baseline_us"] = baseline_seconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["keyword_reads"] = keyword_reads;
    state.counters["ratio"] = baseline_seconds > 0 ? map_seconds / baseline_seconds : 0;
}
BENCHMARK(BM_ModbusMapReadAllRegisters)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

VRX_RATIO_MAIN({"BM_ModbusMapReadAllRegisters", "ratio"})
