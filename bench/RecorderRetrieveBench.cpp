// Compact retrieval of 10000 points of 6 channels from a recorder with a
// buffer, against a plain loop writing the same numerals into a string. The
// last benchmark reports the ratio of the two in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "CCharBuf.h"
#include "CCommandDataAddress.h"
#include "CRecorder.h"
#include "RatioMain.h"

namespace {

constexpr std::uint32_t kPoints = 10000;
constexpr int kChannels = 6;

struct Fixture
{
    Fixture() : recorder("REC", 1, *std::pmr::new_delete_resource(), 12, 480000)
    {
        recorder.AllocateBuffer();
        for (int c = 0; c < kChannels; ++c) {
            cells.push_back(std::make_unique<CCommandDataAddress>());
            cells.back()->SetCell(reinterpret_cast<std::uintptr_t>(&cell), 5, "CELL");
            cells.back()->SetId(2);
            recorder.SetChannel(static_cast<std::uint16_t>(c + 1), cells.back().get(), 0);
        }
        recorder.SetNumPoints(kPoints);
        recorder.Arm();
        info.points = kPoints;
        info.samples = kPoints;
        for (int c = 0; c < kChannels; ++c) {
            auto* area = reinterpret_cast<std::int32_t*>(const_cast<std::uint8_t*>(recorder.GetArmedChannel(c).data));
            for (std::uint32_t k = 0; k < kPoints; ++k) {
                area[k] = static_cast<std::int32_t>(k * 37 + c) - 5000;
            }
            info.channels.push_back({cells[c].get(), recorder.GetArmedChannel(c).data, "CELL"});
        }
    }
    std::int32_t cell = 0;
    std::vector<std::unique_ptr<CCommandDataAddress>> cells;
    CRecorder recorder;
    CRecorder::RecordingInfo info;
};

// A reply buffer whose full pieces are appended to one string, as a telnet
// reply's pieces go to the socket.
class StringReply : public CCharBufWithAllocatedBuffer
{
public:
    StringReply() : CCharBufWithAllocatedBuffer(32 * 1024) {}
    std::uint8_t ChannelCode() const override { return 1; }
    void OnFull() override
    {
        m_text += GetView();
        Clear();
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// The same numerals written by a plain loop.
void PlainLoop(const Fixture& f, std::string& out)
{
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    for (std::uint32_t k = 0; k < kPoints; ++k) {
        for (int c = 0; c < kChannels; ++c) {
            if (c != 0) {
                out += ',';
            }
            const std::int32_t v = reinterpret_cast<const std::int32_t*>(f.info.channels[c].data)[k];
            std::uint32_t n = v < 0 ? ((0U - static_cast<std::uint32_t>(v)) << 1U) | 1U : static_cast<std::uint32_t>(v) << 1U;
            while (n != 0) {
                out += digits[n & 0x3FU];
                n >>= 6;
            }
        }
        out += ';';
    }
}

double g_recorder_ns = 0;
double g_plain_ns = 0;

void BM_RecorderCompact(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        StringReply text;
        const auto start = std::chrono::steady_clock::now();
        CRecorder::WriteSamples(f.info, CRecorder::FORMAT_COMPACT, text);
        text.OnFull();
        g_recorder_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(text.Text().data());
    }
}
BENCHMARK(BM_RecorderCompact);

void BM_PlainLoop(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        std::string text;
        const auto start = std::chrono::steady_clock::now();
        PlainLoop(f, text);
        g_plain_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PlainLoop);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_recorder_ns);
    }
    state.counters["recorder_over_plain"] = g_plain_ns > 0 ? g_recorder_ns / g_plain_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "recorder_over_plain"})
