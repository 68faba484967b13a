// Printing the slave information document (ECAT.PRINTESI's getter) of the
// default model's drive into a reply buffer that collects it in memory,
// against libxml2 parsing the same document, in the same run. The counter
// "generate_over_libxml2" is the generation's time over the parse's: the
// generator, which walks the whole dictionary, should take no longer than
// reading its result back.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <chrono>
#include <memory>
#include <string>

#include "../fieldbus/ethercat/src/CEtherCat.h"
#include "../testsupport/CollectingReply.h"
#include "../testsupport/DescribedDrive.h"
#include "../testsupport/MemoryPowerBoardFiles.h"
#include "BuildModelStringList.h"
#include "CCanOpenStack.h"
#include "CDriveCore.h"
#include "RatioMain.h"

namespace {

using Clock = std::chrono::steady_clock;

// The keyword's reply buffer size; it hands its text on when half full.
constexpr std::uint32_t kEsiBench_ReplyCapacity = 4096;

double g_esi_generate_ns = 0;
double g_esi_parse_ns = 0;

struct SEsiBenchDrive
{
    SEsiBenchDrive()
    {
        DescribeDrive(*core, files, BuildModelStringList().front().c_str());
        core->InitializeDataStorage();
        core->BuildSystemObjects();
        core->StartOperational();
    }
    ~SEsiBenchDrive() { core->Shutdown(); }

    // Null when the drive has no EtherCAT fieldbus.
    CCanOpenStack* Stack()
    {
        auto* fieldbus = dynamic_cast<EtherCat::CEtherCat*>(core->GetFieldbus());
        return fieldbus == nullptr ? nullptr : &fieldbus->GetStack();
    }

    MemoryPowerBoardFiles files;
    std::unique_ptr<CDriveCore> core = std::make_unique<CDriveCore>();
};

SEsiBenchDrive& EsiBenchDrive()
{
    static SEsiBenchDrive drive;
    return drive;
}

double EsiBenchMeanNs(Clock::duration total, const benchmark::State& state)
{
    const auto runs = static_cast<double>(state.iterations());
    return runs > 0 ? std::chrono::duration<double, std::nano>(total).count() / runs : 0.0;
}

// One document, printed once, for the parse.
const std::string& EsiBenchDocument()
{
    static const std::string document = [] {
        CCanOpenStack* stack = EsiBenchDrive().Stack();
        CollectingReply reply(kEsiBench_ReplyCapacity);
        if (stack == nullptr || stack->PrintEsi(reply) != STATUS_SUCCESS) {
            return std::string();
        }
        return reply.Text();
    }();
    return document;
}

void BM_EsiGenerate(benchmark::State& state)
{
    CCanOpenStack* stack = EsiBenchDrive().Stack();
    if (stack == nullptr) {
        state.SkipWithError("the drive has no EtherCAT fieldbus");
        return;
    }
    CollectingReply reply(kEsiBench_ReplyCapacity);
    Clock::duration total{};
    std::size_t bytes = 0;
    for (auto _ : state) {
        reply.Reset();
        const Clock::time_point start = Clock::now();
        const EStatus status = stack->PrintEsi(reply);
        total += Clock::now() - start;
        if (status != STATUS_SUCCESS) {
            state.SkipWithError("ECAT.PRINTESI failed");
            return;
        }
        bytes = reply.Text().size();
    }
    g_esi_generate_ns = EsiBenchMeanNs(total, state);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EsiGenerate)->Unit(benchmark::kMillisecond);

void BM_EsiLibxml2Parse(benchmark::State& state)
{
    const std::string& document = EsiBenchDocument();
    if (document.empty()) {
        state.SkipWithError("no document to parse");
        return;
    }
    Clock::duration total{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        xmlDocPtr parsed = xmlReadMemory(document.data(), static_cast<int>(document.size()), "esi.xml", nullptr,
                                         XML_PARSE_NONET);
        total += Clock::now() - start;
        if (parsed == nullptr) {
            state.SkipWithError("libxml2 refused the document");
            return;
        }
        xmlFreeDoc(parsed);
    }
    g_esi_parse_ns = EsiBenchMeanNs(total, state);
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_EsiLibxml2Parse)->Unit(benchmark::kMillisecond);

void BM_EsiRatio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_esi_generate_ns);
    }
    state.counters["generate_over_libxml2"] = g_esi_parse_ns > 0 ? g_esi_generate_ns / g_esi_parse_ns : 0.0;
}
BENCHMARK(BM_EsiRatio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_EsiRatio", "generate_over_libxml2"})
