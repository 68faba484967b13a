// Keyword line execution through the interpreter with a full keyword table:
// a read, a write and an unknown keyword, and the keyword lookup alone, set
// against a bare std::lower_bound over the same names measured in the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CMessageServiceObject.h"
#include "CService.h"
#include "CStatusMessage.h"
#include "CValueKeyword.h"
#include "RatioMain.h"

namespace {

class CDropCharBuf : public CCharBufWithAllocatedBuffer
{
public:
    CDropCharBuf() : CCharBufWithAllocatedBuffer(32768) {}
    std::uint8_t ChannelCode() const override { return 1; }
    // Drops what the interpreter hands on, keeping a copy only while asked.
    void OnFull() override
    {
        if (keep) {
            kept += GetText();
        }
        Clear();
    }
    bool keep = false;
    std::string kept;
};

// About 3000 names: 1500 per-axis keywords with two instances each.
struct SDrive
{
    SDrive()
    {
        CStatusMessage::BuildTable();
        service.SetCommandList(&list);
        service.RegisterCommands(list);
        for (std::uint16_t i = 0; i < 1500; ++i) {
            names.push_back("AXIS#.GROUP" + std::to_string(i % 37) + ".PARAM" + std::to_string(i));
            for (std::uint16_t instance = 1; instance <= 2; ++instance) {
                list.RegisterCommand(new CValueKeyword(static_cast<std::uint16_t>(2000 + i), names.back().c_str(), instance));
            }
        }
        service.GenerateKeywords();
    }

    void Run(const char* line)
    {
        buffer.Clear();
        message.Set(line, 0, std::char_traits<char>::length(line), &buffer, false);
        service.ExecuteLine(&message, 1);
    }

    // Runs the line once and tells whether its reply is the expected one, so
    // that each benchmark measures the path it names.
    bool Answers(benchmark::State& state, const char* line, const std::string& reply)
    {
        buffer.keep = true;
        buffer.kept.clear();
        Run(line);
        buffer.keep = false;
        const std::string answer = buffer.kept + buffer.GetText();
        if (answer != reply) {
            state.SkipWithError(("unexpected reply to " + std::string(line) + ": " + answer).c_str());
            return false;
        }
        return true;
    }

    CCommandList list;
    CService service;
    CDropCharBuf buffer;
    CMessageServiceObject message{};
    std::vector<std::string> names;
};

SDrive& Drive()
{
    static SDrive drive;
    return drive;
}

constexpr const char* kReadName = "axis2.group1.param1000";
constexpr const char* kReadKey = "AXIS2.GROUP1.PARAM1000";

// The names of the drive's keyword table, in upper case and sorted.
const std::vector<std::string>& SortedNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> upper;
        for (const CService::SKeywordEntry& entry : Drive().service.GetKeywordTable()) {
            std::string name = entry.name;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
            upper.push_back(std::move(name));
        }
        std::sort(upper.begin(), upper.end());
        return upper;
    }();
    return names;
}

bool LowerBoundFinds(const std::string& key)
{
    const std::vector<std::string>& names = SortedNames();
    const auto found = std::lower_bound(names.begin(), names.end(), key);
    return found != names.end() && *found == key;
}

// Nanoseconds of one bare lookup: the best of a few timed batches.
double LowerBoundNanoseconds()
{
    static const double nanoseconds = [] {
        const std::string key = kReadKey;
        constexpr int BATCH = 200000;
        double best = 0;
        for (int round = 0; round < 5; ++round) {
            const auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < BATCH; ++i) {
                benchmark::DoNotOptimize(LowerBoundFinds(key));
            }
            const double each =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() / BATCH;
            best = (round == 0 || each < best) ? each : best;
        }
        return best;
    }();
    return nanoseconds;
}

// Reports the time of one iteration as a multiple of the bare lookup.
void ReportAgainstLowerBound(benchmark::State& state, std::chrono::steady_clock::time_point begin)
{
    const double each = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count() /
                        static_cast<double>(state.iterations());
    state.counters["x_lower_bound"] = each / LowerBoundNanoseconds();
}

// The baseline: std::lower_bound over the same names, already in upper case.
void BM_LowerBound(benchmark::State& state)
{
    const std::string key = kReadKey;
    if (!LowerBoundFinds(key)) {
        state.SkipWithError("name not in the table");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LowerBoundFinds(key));
    }
    state.counters["names"] = static_cast<double>(SortedNames().size());
}
BENCHMARK(BM_LowerBound);

// The interpreter's lookup of the same name, given in lower case.
void BM_FindKeyword(benchmark::State& state)
{
    SDrive& drive = Drive();
    std::uint16_t id = 0;
    std::uint16_t instance = 0;
    if (!drive.service.FindKeyword(kReadName, id, instance) || instance != 2) {
        state.SkipWithError("keyword not found");
        return;
    }
    LowerBoundNanoseconds();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drive.service.FindKeyword(kReadName, id, instance));
    }
    ReportAgainstLowerBound(state, begin);
}
BENCHMARK(BM_FindKeyword);

void BM_ReadLine(benchmark::State& state)
{
    SDrive& drive = Drive();
    // PARAM1000 sits in group 1000 % 37 = 1.
    if (!drive.Answers(state, kReadName, "1234\r\n-->")) {
        return;
    }
    LowerBoundNanoseconds();
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        drive.Run(kReadName);
    }
    ReportAgainstLowerBound(state, begin);
    state.counters["keywords"] = static_cast<double>(drive.service.GetKeywordTable().size());
}
BENCHMARK(BM_ReadLine);

void BM_WriteLine(benchmark::State& state)
{
    SDrive& drive = Drive();
    if (!drive.Answers(state, "AXIS1.GROUP1.PARAM1000 -12", "\r\n-->")) {
        return;
    }
    for (auto _ : state) {
        drive.Run("AXIS1.GROUP1.PARAM1000 -12");
    }
}
BENCHMARK(BM_WriteLine);

void BM_UnknownKeywordLine(benchmark::State& state)
{
    SDrive& drive = Drive();
    if (!drive.Answers(state, "AXIS1.NO.SUCH.KEYWORD 5", "Error: [0085] Command was not found.\r\n-->")) {
        return;
    }
    for (auto _ : state) {
        drive.Run("AXIS1.NO.SUCH.KEYWORD 5");
    }
}
BENCHMARK(BM_UnknownKeywordLine);

}  // namespace

VRX_RATIO_MAIN({"BM_FindKeyword", "x_lower_bound"}, {"BM_ReadLine", "x_lower_bound"})
