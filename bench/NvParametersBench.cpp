// DRV.NVSAVE, DRV.NVLOAD and DRV.NVLIST on a started drive with 3,000 added
// NV keywords of mixed types, each set against a plain baseline measured in
// the same run: raw-reading every saved keyword once and writing the bytes as
// one flash file; reading that file once and writing each value back with one
// name lookup and one raw write; printing the listing lines with snprintf
// into a plain buffer. The counter "ratio" is the manager's time over the
// baseline's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../testsupport/DescribedDrive.h"
#include "../testsupport/MemoryPowerBoardFiles.h"
#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CDriveCore.h"
#include "CEmptyCommand.h"
#include "CFlashDriver.h"
#include "CManager.h"
#include "CService.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "RatioMain.h"

namespace {

using Clock = std::chrono::steady_clock;

// An NV keyword that keeps its value (or text) in memory.
class CBenchNvKeyword : public CCommand
{
public:
    CBenchNvKeyword(std::uint16_t id, const char* name, std::uint16_t instance, std::uint64_t type_flags)
        : CCommand(id, name, instance, ATT_NV | ATT_GROUPED | type_flags)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal:
            request.value = (GetFlags() & ATT_STRING) != 0 ? CCommandValue::From(m_text.c_str()) : m_value;
            return STATUS_SUCCESS;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal:
            if ((GetFlags() & ATT_STRING) != 0) {
                m_text = request.GetText();
            } else {
                m_value = request.value;
            }
            return STATUS_SUCCESS;
        case CmdOperation::Default: request.value = 0; return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }
    EStatus ResetToDefault() override
    {
        m_value = 0;
        m_text = "text";
        return STATUS_SUCCESS;
    }

private:
    std::uint64_t m_value = 1234;
    std::string m_text = "text";
};

class CDropBuffer : public CCharBufWithAllocatedBuffer
{
public:
    CDropBuffer() : CCharBufWithAllocatedBuffer(32768) {}
    std::uint8_t ChannelCode() const override { return 1; }
    void OnFull() override
    {
        bytes += GetLength();
        Clear();
    }
    std::size_t bytes = 0;
};

struct SDrive
{
    SDrive()
    {
        // Described like the started program's drive: the stored keywords
        // (the Modbus map's default names the axes' keywords) load back.
        DescribeDrive(*core, files, "VRX7T-SPE-2V03D-A100-0000");
        core->InitializeDataStorage();
        core->BuildSystemObjects();
        core->StartOperational();
        CCommandList& list = core->GetCommandList();
        static constexpr std::uint64_t TYPES[] = {ATT_INT16 | ATT_SIGNED, ATT_INT32, ATT_INT64 | ATT_SIGNED,
                                                  ATT_DOUBLE_IEEE, ATT_STRING};
        std::uint16_t added = 0;
        for (std::uint16_t id = 2100; id < 3700 && added < 3000; ++id) {
            bool taken = false;
            for (const CCommand* command : list.GetInstances(id)) {
                taken = taken || (command != nullptr && command != CEmptyCommand::Instance());
            }
            if (taken) {
                continue;
            }
            names.push_back("BENCH#.NV" + std::to_string(id));
            for (std::uint16_t instance = 1; instance <= 2; ++instance) {
                list.RegisterCommand(new CBenchNvKeyword(id, names.back().c_str(), instance, TYPES[id % 5]));
                ++added;
            }
        }
        core->GetService()->GenerateKeywords();
        manager = core->GetNvManager();
    }
    ~SDrive() { core->Shutdown(); }

    MemoryPowerBoardFiles files;
    std::unique_ptr<CDriveCore> core = std::make_unique<CDriveCore>();
    NvParameters::CManager* manager = nullptr;
    std::vector<std::string> names;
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

void AppendLe(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Raw-reads every saved keyword once and writes the same bytes as one file.
void SaveBaseline(SDrive& drive, std::vector<std::uint8_t>& bytes)
{
    bytes.assign({1, 0, 0, 0});
    CCommandList& list = drive.core->GetCommandList();
    for (const CService::SKeywordEntry& entry : drive.core->GetService()->GetKeywordTable()) {
        CCommand* command = list.GetCommandInstance(entry.id, entry.instance);
        if (!command->IsNvCandidate() || (command->GetFlags() & ATT_NV_LAST) != 0) {
            continue;
        }
        std::uint64_t value = 0;
        (void)command->GetRawValue(value);
        bytes.insert(bytes.end(), entry.name.begin(), entry.name.end());
        bytes.push_back(0);
        bytes.push_back(0);
        if (command->GetDataType() == DataType::Text) {
            const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
            const std::size_t length = std::strlen(text) + 1;
            AppendLe(bytes, length, 2);
            bytes.insert(bytes.end(), text, text + length);
        } else {
            AppendLe(bytes, 8, 2);
            AppendLe(bytes, value, 8);
        }
    }
    bytes.insert(bytes.end(), {0xFF, 0, 0});
    auto file = IFileFactory::CreateFile(*drive.core->GetHwInterface().GetFlashDriver(), "BenchBaseline");
    (void)file->OpenWithSize(IFile::ModeWriteNew, static_cast<std::uint32_t>(bytes.size()), true);
    (void)file->Write(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    (void)file->Close(false);
}

// Reads the saved file once and writes each value back with one lookup.
void LoadBaseline(SDrive& drive, std::vector<std::uint8_t>& bytes)
{
    auto file = IFileFactory::CreateFile(*drive.core->GetHwInterface().GetFlashDriver(),
                                         NvParameters::CManager::USER_FILE);
    std::uint32_t size = 0;
    (void)file->Open(IFile::ModeRead, true);
    (void)file->GetSize(size);
    bytes.resize(size);
    (void)file->Read(0, bytes.data(), size);
    (void)file->Close(false);
    CCommandList& list = drive.core->GetCommandList();
    CService& service = *drive.core->GetService();
    for (std::size_t at = 4; at + 3 < size;) {
        const char* name = reinterpret_cast<const char*>(bytes.data() + at);
        at += std::strlen(name) + 1;
        const std::uint8_t type = bytes[at];
        const std::size_t length = bytes[at + 1] | bytes[at + 2] << 8;
        at += 3;
        std::uint64_t value = 0;
        if (type == 0) {
            value = CCommandValue::From(reinterpret_cast<const char*>(bytes.data() + at));
        } else {
            std::memcpy(&value, bytes.data() + at, length < 8 ? length : 8);
        }
        std::uint16_t id = 0;
        std::uint16_t instance = 0;
        if (service.FindKeyword(name, id, instance)) {
            (void)list.SetRawValue(id, value, 0, instance, 64);
        }
        at += length;
    }
}

// The listed lines through snprintf into a plain buffer.
std::size_t ListBaseline(SDrive& drive, std::vector<char>& buffer)
{
    std::size_t used = 0;
    CCommandList& list = drive.core->GetCommandList();
    for (const CService::SKeywordEntry& entry : drive.core->GetService()->GetKeywordTable()) {
        CCommand* command = list.GetCommandInstance(entry.id, entry.instance);
        if (entry.hidden || !command->IsNvCandidate()) {
            continue;
        }
        std::uint64_t value = 0;
        (void)command->GetValue(value);
        if (buffer.size() - used < 256) {
            used = 0;
        }
        const std::uint8_t type = command->GetDataType();
        const int n =
            type == DataType::Text     ? std::snprintf(buffer.data() + used, 256, "%s %s\r\n", entry.name.c_str(),
                                                       reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value)))
            : type == DataType::Double ? std::snprintf(buffer.data() + used, 256, "%s %lf\r\n", entry.name.c_str(),
                                                       CCommandValue(value).ToDouble())
                                       : std::snprintf(buffer.data() + used, 256, "%s %lld\r\n", entry.name.c_str(),
                                                       static_cast<long long>(value));
        used += static_cast<std::size_t>(n > 0 ? n : 0);
    }
    return used;
}

template <typename Subject, typename Baseline>
void Compare(benchmark::State& state, Subject&& subject, Baseline&& baseline)
{
    double subject_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        subject();
        const Clock::time_point b = Clock::now();
        baseline();
        const Clock::time_point c = Clock::now();
        subject_seconds += Seconds(b - a);
        baseline_seconds += Seconds(c - b);
        state.SetIterationTime(Seconds(b - a));
    }
    std::size_t saved = 0;
    SDrive& drive = Drive();
    for (const CService::SKeywordEntry& entry : drive.core->GetService()->GetKeywordTable()) {
        saved += drive.core->GetCommandList().GetCommandInstance(entry.id, entry.instance)->IsNvCandidate() ? 1 : 0;
    }
    state.counters["nv_keywords"] = static_cast<double>(saved);
    state.counters["ratio"] = baseline_seconds > 0 ? subject_seconds / baseline_seconds : 0;
    state.counters["baseline_ms"] = baseline_seconds * 1000 / static_cast<double>(state.iterations());
}

void BM_NvSave(benchmark::State& state)
{
    SDrive& drive = Drive();
    std::vector<std::uint8_t> bytes;
    EStatus status = 0;
    Compare(state, [&] { status |= drive.manager->Save(nullptr); }, [&] { SaveBaseline(drive, bytes); });
    if (status != 0) {
        state.SkipWithError("DRV.NVSAVE failed");
    }
}
BENCHMARK(BM_NvSave)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NvLoad(benchmark::State& state)
{
    SDrive& drive = Drive();
    if (drive.manager->Save(nullptr) != 0) {
        state.SkipWithError("DRV.NVSAVE failed");
        return;
    }
    std::vector<std::uint8_t> bytes;
    EStatus status = 0;
    Compare(state, [&] { status |= drive.manager->LoadAndNotify(nullptr, false); },
            [&] { LoadBaseline(drive, bytes); });
    if (status != 0) {
        state.SkipWithError("DRV.NVLOAD failed");
    }
}
BENCHMARK(BM_NvLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NvList(benchmark::State& state)
{
    SDrive& drive = Drive();
    CDropBuffer reply;
    std::vector<char> plain(32768);
    std::size_t sink = 0;
    EStatus status = 0;
    Compare(state, [&] { status |= drive.manager->ListParameters(reply); },
            [&] { sink += ListBaseline(drive, plain); });
    benchmark::DoNotOptimize(sink);
    if (status != 0) {
        state.SkipWithError("DRV.NVLIST failed");
    }
}
BENCHMARK(BM_NvList)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

VRX_RATIO_MAIN({"BM_NvSave", "ratio"}, {"BM_NvList", "ratio"}, {"BM_NvLoad", "ratio"})
