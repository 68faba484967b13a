// The keyword scan of a block model at start-up: RegisterModelKeywords of a
// model whose 300 GAIN blocks each declare one keyword, into a command list
// that already holds 3000 keywords, against registering 300 plain double
// keywords into such a list directly. The last benchmark reports the ratio
// of the same run (target: the scan within 3x of the direct registration).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CCommandList.h"
#include "CReadWriteCommand.h"
#include "CTessaformDrive.h"
#include "RatioMain.h"
#include "Tessaform/CModel.h"

namespace {

constexpr std::size_t kDecls = 300;
constexpr std::uint16_t kFilledIds = 1500;  // two instances each: 3000 keywords
constexpr std::uint16_t kGainType = 32;
constexpr std::uint8_t kUserSlot = 5;
constexpr std::size_t kParameterBytes = 64;
constexpr std::size_t kOutputBytes = 16;
// A full keyword declaration: name (32 bytes), units type, three spare bytes, the
// attribute word; GAIN carries its gain's declaration and its output's.
constexpr std::size_t kDeclBytes = 40;
constexpr std::uint32_t kAttributes = 0x10;  // recordable

double g_scan_ns = 0.0;
double g_direct_ns = 0.0;

std::string Name(const char* format, std::size_t k)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(k));
    return text;
}

// A command list holding 3000 keywords: AXIS1 and AXIS2 of 1500 ids.
std::unique_ptr<CCommandList> FilledList()
{
    auto list = std::make_unique<CCommandList>();
    static double cell = 0.0;
    const auto limits = std::make_shared<CCommandLimitsMinMax<double>>(-1.0e9, 1.0e9);
    const auto getter = std::make_shared<CGetCmdDataDirect<double>>(&cell);
    const auto setter = std::make_shared<CSetCmdDataDirect<double>>(&cell);
    for (std::uint16_t id = 1; id <= kFilledIds; ++id) {
        const std::string pattern = Name("AXIS#.FILL%04u", id);
        for (std::uint16_t instance = 1; instance <= 2; ++instance) {
            list->RegisterCommand(new CReadWriteCommand<double>(id, pattern.c_str(), instance, 0.0, 0, 0, 0, true,
                                                                getter, setter, limits));
        }
    }
    return list;
}

// The parameter and output areas of the model's blocks, kept beside it.
struct BenchModel
{
    std::vector<std::uint64_t> parameters = std::vector<std::uint64_t>(kDecls * kParameterBytes / 8, 0);
    std::vector<std::uint64_t> outputs = std::vector<std::uint64_t>(kDecls * kOutputBytes / 8, 0);
    std::shared_ptr<Tessaform::CModel> model;
};

std::unique_ptr<BenchModel> MakeModel(CTessaformDrive& drive)
{
    auto bench = std::make_unique<BenchModel>();
    bench->model = std::make_shared<Tessaform::CModel>(kUserSlot, &drive);
    bench->model->m_slot_number = kUserSlot;
    auto* parameters = reinterpret_cast<std::uint8_t*>(bench->parameters.data());
    auto* outputs = reinterpret_cast<std::uint8_t*>(bench->outputs.data());
    for (std::size_t k = 0; k < kDecls; ++k) {
        std::vector<std::uint8_t> extra(2 * kDeclBytes, 0);
        const std::string keyword = Name("BENCH.GAIN%03u", k);
        std::memcpy(extra.data(), keyword.c_str(), keyword.size() + 1);
        std::memcpy(extra.data() + 36, &kAttributes, sizeof kAttributes);
        const std::string block = Name("G%03u", k);
        (void)bench->model->AddBlock(k, kGainType, block, parameters + k * kParameterBytes, std::move(extra),
                                     outputs + k * kOutputBytes, 0);
        Tessaform::CTessaformModelInfo::BlockInfo& info = bench->model->m_blocks.at(block);
        info.parameterBytes = kParameterBytes;
        info.outputBytes = kOutputBytes;
    }
    drive.Model(kUserSlot) = bench->model;
    return bench;
}

double PerIteration(double total_ns, benchmark::State& state)
{
    return state.iterations() > 0 ? total_ns / static_cast<double>(state.iterations()) : 0.0;
}

void BM_ScanModelKeywords(benchmark::State& state)
{
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CCommandList> list = FilledList();
        auto drive = std::make_unique<CTessaformDrive>();
        drive->SetCommandList(list.get());
        std::unique_ptr<BenchModel> bench = MakeModel(*drive);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        drive->RegisterModelKeywords(bench->model);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!list->FindCommand(Name("BENCH.GAIN%03u", kDecls - 1)).HasValue()) {
            state.SkipWithError("the scan made no keyword");
        }
        drive.reset();
        bench.reset();
        list.reset();
        state.ResumeTiming();
    }
    g_scan_ns = PerIteration(total, state);
}
BENCHMARK(BM_ScanModelKeywords)->Unit(benchmark::kMicrosecond);

void BM_RegisterPlainDoubles(benchmark::State& state)
{
    std::vector<double> values(kDecls, 0.0);
    const auto limits = std::make_shared<CCommandLimitsMinMax<double>>(-1.0e9, 1.0e9);
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CCommandList> list = FilledList();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < kDecls; ++k) {
            const std::string name = Name("BENCH.GAIN%03u", k);
            list->RegisterCommand(new CReadWriteCommand<double>(
                CCommandList::AUTOMATIC_ID, name.c_str(), 1, 0.0, 0, 0, 0, true,
                std::make_shared<CGetCmdDataDirect<double>>(&values[k]),
                std::make_shared<CSetCmdDataDirect<double>>(&values[k]), limits));
        }
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    g_direct_ns = PerIteration(total, state);
}
BENCHMARK(BM_RegisterPlainDoubles)->Unit(benchmark::kMicrosecond);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_scan_ns);
    }
    state.counters["scan_over_direct"] = g_direct_ns > 0 ? g_scan_ns / g_direct_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "scan_over_direct"})
