// Keyword line execution through the interpreter with a full keyword table:
// a read, a write and an unknown keyword.
#include <benchmark/benchmark.h>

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

void BM_ReadLine(benchmark::State& state)
{
    SDrive& drive = Drive();
    // PARAM1000 sits in group 1000 % 37 = 1.
    if (!drive.Answers(state, "axis2.group1.param1000", "1234\r\n-->")) {
        return;
    }
    for (auto _ : state) {
        drive.Run("axis2.group1.param1000");
    }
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

BENCHMARK_MAIN();
