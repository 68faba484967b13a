// Loading a 512-block binary model image from the simulated flash (read,
// check, plan, allocate, copy and register every block), against reading the
// same file into a buffer. The last benchmark reports the ratio of the two in
// the same run; the load should stay within three times the plain read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "../testsupport/ModelImageBuilder.h"
#include "CFlashDirectory.h"
#include "CFlashDriver.h"
#include "CFlashDriverFactory.h"
#include "CQSpiFake.h"
#include "CTessaformDrive.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "RatioMain.h"
#include "TfLoader.h"

namespace {

constexpr const char* FILE_NAME = "ModelActionFactory";

// Total time and count of the timed loads and reads.
double g_load_ns = 0.0;
double g_read_ns = 0.0;
double g_loads = 0.0;
double g_reads = 0.0;

struct Fixture
{
    Fixture()
    {
        CFlashDirectory::ResetSharedState();
        driver = CFlashDriverFactory::CreateFlashDriver(flash);
        const std::vector<std::uint8_t> image = ModelImageBuilder::MakeImage(Tessaform::CTessaformModelInfo::MAX_BLOCKS);
        auto file = IFileFactory::CreateFile(*driver, FILE_NAME);
        const auto size = static_cast<std::uint32_t>(image.size());
        if (!file || file->OpenWithSize(IFile::ModeWriteNew, size, true) != 0 || file->Write(0, image.data(), size) != 0 ||
            file->Close(false) != 0) {
            ok = false;
        }
    }
    ~Fixture() { CFlashDirectory::ResetSharedState(); }

    CQSpiFake flash;
    std::unique_ptr<CFlashDriver> driver;
    bool ok = true;
};

void BM_LoadModel(benchmark::State& state)
{
    Fixture f;
    CTessaformDrive drive;
    TfLoader loader;
    for (auto _ : state) {
        loader.SetUp(drive);
        auto file = IFileFactory::CreateFile(*f.driver, FILE_NAME);
        const auto start = std::chrono::steady_clock::now();
        const EStatus status = loader.LoadModel(*file, 0);
        g_load_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        g_loads += 1.0;
        if (!f.ok || status != 0) {
            state.SkipWithError("the image did not load");
            break;
        }
    }
}
BENCHMARK(BM_LoadModel);

void BM_ReadFile(benchmark::State& state)
{
    Fixture f;
    std::vector<std::uint8_t> buffer(TfLoader::BlockBufferSize);
    for (auto _ : state) {
        auto file = IFileFactory::CreateFile(*f.driver, FILE_NAME);
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t size = 0;
        EStatus status = file->Open(IFile::ModeRead, false);
        if (status == 0) {
            status = file->GetSize(size);
        }
        if (status == 0) {
            status = file->Read(0, buffer.data(), size);
        }
        (void)file->Close(true);
        g_read_ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        g_reads += 1.0;
        benchmark::DoNotOptimize(buffer.data());
        if (!f.ok || status != 0) {
            state.SkipWithError("the file could not be read");
            break;
        }
    }
}
BENCHMARK(BM_ReadFile);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_load_ns);
    }
    // Mean load time over mean read time.
    state.counters["load_over_read"] =
        g_read_ns > 0 && g_loads > 0 ? (g_load_ns / g_loads) / (g_read_ns / g_reads) : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "load_over_read"})
