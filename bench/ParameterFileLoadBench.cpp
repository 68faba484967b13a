// The drive's own parameter file loaded from the card (SD.LOADPARAM: the file
// read whole into a parser buffer, the header check, then every line as a
// keyword write) on a started drive of an offered model whose compensation
// table AXIS1.IL.COMPTABLE.DATA holds the argument's number of elements;
// baseline in the same run: DRV.NVLIST of the same state. The card is a
// folder of its own; SD.SAVEPARAM writes both files the loads read. Before
// each load the table is brought back to a fresh drive's two zero elements,
// so every element line of the file is written, as on a fresh drive. The
// counter "ratio" is the load's time over the listing's; "us_per_element"
// what the table adds to the load, per element (the load's time less that of
// the drive's file with a fresh drive's table, saved in a second drive
// folder, over the table's length), to compare a short table with a long one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "../testsupport/DescribedDrive.h"
#include "../testsupport/MemoryPowerBoardFiles.h"
#include "../testsupport/ScopedSdRoot.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CManager.h"
#include "CService.h"
#include "CmdHndlDataTypes.h"
#include "RatioMain.h"
#include "SDCardManager.h"
#include "SDCardOrganizer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* MODEL = "VRX7T-OPE-2V03S-A100-0000";
constexpr const char* TABLE = "AXIS1.IL.COMPTABLE.DATA";
constexpr const char* TABLE_SIZE = "AXIS1.IL.COMPTABLE.DATA.SIZE";
constexpr std::uint64_t FRESH_SIZE = 2;
// The second drive folder, which holds the drive's file with a fresh table.
constexpr const char* FRESH_FOLDER = "fresh";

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
        DescribeDrive(*core, files, MODEL);
        core->InitializeDataStorage();
        core->BuildSystemObjects();
        core->StartOperational();
        manager = core->GetNvManager();
        service = core->GetService();
        card_manager = core->GetSDCardManager();
    }
    ~SDrive() { core->Shutdown(); }
    SDrive(const SDrive&) = delete;
    SDrive& operator=(const SDrive&) = delete;

    CCommand* Find(const char* name) const
    {
        std::uint16_t id = 0;
        std::uint16_t instance = 1;
        if (!service->FindKeyword(name, id, instance)) {
            return nullptr;
        }
        return core->GetCommandList().GetCommandInstance(id, instance);
    }

    // SD.LOADPARAM -d <folder>.
    EStatus Load(const char* folder) const
    {
        const char* texts[] = {"-d", folder};
        ObjectData::Info arguments{2, texts};
        return card_manager->LoadParams(arguments);
    }

    ScopedSdRoot card;  // before the drive, which takes the setting when it builds its card
    MemoryPowerBoardFiles files;
    std::unique_ptr<CDriveCore> core = std::make_unique<CDriveCore>();
    NvParameters::CManager* manager = nullptr;
    CService* service = nullptr;
    SDCardManager* card_manager = nullptr;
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
    if (table == nullptr || size == nullptr || drive.card_manager == nullptr) {
        state.SkipWithError("no compensation table or no card");
        return;
    }
    // The drive's file with a fresh table, moved to the second folder; then
    // the drive's file with the table in the drive's own folder.
    namespace fs = std::filesystem;
    const fs::path drives = drive.card.Root() / SDCardOrganizer::DRIVES_FOLDER;
    fresh_table();
    if (drive.card_manager->SaveParams(nullptr) != 0) {
        state.SkipWithError("SD.SAVEPARAM failed");
        return;
    }
    std::error_code ec;
    fs::remove_all(drives / FRESH_FOLDER, ec);
    for (const fs::directory_entry& folder : fs::directory_iterator(drives, ec)) {
        if (folder.path().filename() != FRESH_FOLDER) {
            fs::rename(folder.path(), drives / FRESH_FOLDER, ec);
            break;
        }
    }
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
    if (ec || drive.card_manager->SaveParams(nullptr) != 0) {
        state.SkipWithError("SD.SAVEPARAM failed");
        return;
    }
    CTextSink sink;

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
        status |= drive.Load(FRESH_FOLDER);
        const Clock::time_point b = Clock::now();
        fresh_table();
        const Clock::time_point c = Clock::now();
        status |= drive.card_manager->LoadOwnParams();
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
    std::uintmax_t file_bytes = 0;
    for (const fs::directory_entry& folder : fs::directory_iterator(drives, ec)) {
        if (folder.path().filename() != FRESH_FOLDER) {
            file_bytes = fs::file_size(folder.path() / SDCardManager::PARAMETER_FILE, ec);
        }
    }
    state.counters["file_bytes"] = static_cast<double>(file_bytes);
}
BENCHMARK(BM_LoadOwnFileWithTable)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

VRX_RATIO_MAIN({"BM_LoadOwnFileWithTable", "ratio"})
