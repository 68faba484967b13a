// The drive's own parameter file applied through the text parameter processor
// (the path of SD.LOADPARAM: the whole file in a parser buffer, the header
// check, then every line as a keyword write) on a started drive whose
// compensation table AXIS1.IL.COMPTABLE.DATA holds the argument's number of
// elements; baseline in the same run: DRV.NVLIST of the same state. Before
// each load the table is brought back to a fresh drive's two zero elements,
// so every element line of the file is written, as on a fresh drive. The
// counter "ratio" is the load's time over the listing's; "us_per_element"
// what the table adds to the load, per element (the load's time less that of
// the drive's file with a fresh drive's table, over the table's length), to
// compare a short table with a long one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "../testsupport/DescribedDrive.h"
#include "../testsupport/MemoryPowerBoardFiles.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CFileParserBuffer.h"
#include "CManager.h"
#include "CProcessor.h"
#include "CService.h"
#include "RatioMain.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* TABLE = "AXIS1.IL.COMPTABLE.DATA";
constexpr const char* TABLE_SIZE = "AXIS1.IL.COMPTABLE.DATA.SIZE";
constexpr std::uint64_t FRESH_SIZE = 2;

// Collects the listing whole (the drive's file is larger than a reply).
class CTextSink : public CCharBufWithAllocatedBuffer
{
public:
    CTextSink() : CCharBufWithAllocatedBuffer(32768) {}
    std::uint8_t ChannelCode() const override { return 1; }
    void OnFull() override
    {
        text.append(GetView());
        Clear();
    }
    std::string Take()
    {
        OnFull();
        std::string result;
        result.swap(text);
        return result;
    }
    std::string text;
};

struct SDrive
{
    SDrive()
    {
        DescribeDrive(*core, files, "VRX7T-SPE-2V03D-A100-0000");
        core->InitializeDataStorage();
        core->BuildSystemObjects();
        core->StartOperational();
        manager = core->GetNvManager();
        service = core->GetService();
    }
    ~SDrive() { core->Shutdown(); }

    CCommand* Find(const char* name) const
    {
        std::uint16_t id = 0;
        std::uint16_t instance = 1;
        if (!service->FindKeyword(name, id, instance)) {
            return nullptr;
        }
        return core->GetCommandList().GetCommandInstance(id, instance);
    }

    MemoryPowerBoardFiles files;
    std::unique_ptr<CDriveCore> core = std::make_unique<CDriveCore>();
    NvParameters::CManager* manager = nullptr;
    CService* service = nullptr;
};

SDrive& Drive()
{
    static SDrive drive;
    return drive;
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The value element `index` of the table holds in the saved state.
std::int64_t Element(std::uint32_t index)
{
    return static_cast<std::int64_t>(index % 2001) - 1000;
}

void BM_LoadOwnFileWithTable(benchmark::State& state)
{
    SDrive& drive = Drive();
    const auto length = static_cast<std::uint32_t>(state.range(0));
    CCommand* table = drive.Find(TABLE);
    CCommand* size = drive.Find(TABLE_SIZE);
    const auto fresh_table = [&] {
        (void)size->SetValue(FRESH_SIZE);
        (void)table->SetValue(0, 0);
        (void)table->SetValue(0, 1);
    };
    const auto load = [&drive](const std::string& text) {
        NvParameters::CFileParserBuffer parser;
        parser.Append(text.data(), text.size());
        const EStatus header = parser.CheckHeader();
        NvParameters::CProcessor processor(*drive.service);
        return static_cast<EStatus>(header | processor.Process(parser));
    };
    CTextSink sink;
    if (table == nullptr || size == nullptr) {
        state.SkipWithError("no compensation table");
        return;
    }
    fresh_table();
    if (drive.manager->ListParameters(sink) != 0) {
        state.SkipWithError("DRV.NVLIST failed");
        return;
    }
    const std::string fresh_file = sink.Take();
    if (size->SetValue(length) != 0) {
        state.SkipWithError("no compensation table of that length");
        return;
    }
    for (std::uint32_t index = 0; index < length; ++index) {
        if (table->SetValue(static_cast<std::uint64_t>(Element(index)), index) != 0) {
            state.SkipWithError("table element refused");
            return;
        }
    }
    if (drive.manager->ListParameters(sink) != 0) {
        state.SkipWithError("DRV.NVLIST failed");
        return;
    }
    const std::string file = sink.Take();

    double load_seconds = 0;
    double fresh_seconds = 0;
    double list_seconds = 0;
    EStatus status = 0;
    for (auto _ : state) {
        // One element to write, so that this load too goes over the file a
        // second time to see that nothing more changes.
        fresh_table();
        (void)table->SetValue(1, 0);
        const Clock::time_point a = Clock::now();
        status |= load(fresh_file);
        const Clock::time_point b = Clock::now();
        fresh_table();
        const Clock::time_point c = Clock::now();
        status |= load(file);
        const Clock::time_point d = Clock::now();
        status |= drive.manager->ListParameters(sink);
        const Clock::time_point e = Clock::now();
        benchmark::DoNotOptimize(sink.Take());
        fresh_seconds += Seconds(b - a);
        load_seconds += Seconds(d - c);
        list_seconds += Seconds(e - d);
        state.SetIterationTime(Seconds(d - c));
    }
    std::uint64_t loaded_size = 0;
    std::uint64_t last = 0;
    (void)size->GetValue(loaded_size);
    (void)table->GetValue(last, length - 1);
    if (status != 0 || loaded_size != length || static_cast<std::int64_t>(last) != Element(length - 1)) {
        state.SkipWithError("the file did not load back whole");
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ratio"] = list_seconds > 0 ? load_seconds / list_seconds : 0;
    state.counters["list_ms"] = list_seconds * 1000 / iterations;
    state.counters["us_per_element"] = (load_seconds - fresh_seconds) * 1e6 / iterations / length;
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_LoadOwnFileWithTable)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

VRX_RATIO_MAIN({"BM_LoadOwnFileWithTable", "ratio"})
