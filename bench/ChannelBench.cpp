// The keyword channel of the real vrx-offline program against a plain
// loopback echo measured in the same run: a small read's round trip, a large
// reply's transfer, and pipelined lines. Each benchmark reports its ratio to
// the baseline as the counter "x_echo"; the large reply's baseline includes
// the reply's execution in process, and "x_echo_alone" compares the drive
// with the echo of the same bytes alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "CCharBuf.h"
#include "CDriveCore.h"
#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "COffline.h"
#include "EchoServer.h"
#include "LoopbackClient.h"
#include "LoopbackPort.h"
#include "OfflineProgram.h"
#include "RatioMain.h"
#include "ServiceQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSmallLine = "USER.INT1\r\n";
constexpr std::string_view kSmallReply = "0\r\n-->";
// An erased power-board flash sector printed in hex: 128 KiB of reply text.
constexpr std::string_view kLargeLine = "HW.PBFLASHDUMP 6\r\n";
constexpr std::string_view kPrompt = "-->";
constexpr int kPipelinedLines = 10000;

// The program with a started drive and a connected telnet client.
class DriveChannel
{
public:
    DriveChannel() : m_port(FindFreePort())
    {
        m_ready = m_program.Started() && m_program.ReadPrompt() &&
                  m_program.Command("port=" + std::to_string(m_port)) && m_program.Command("start") &&
                  m_client.Connect(m_port);
    }
    bool Ready() const { return m_ready; }
    Client& TelnetClient() { return m_client; }

private:
    OfflineProgram m_program;
    std::uint16_t m_port;
    Client m_client;
    bool m_ready = false;
};

// Times `count` runs of `step` (false ends the run and reports an error).
template <typename Step>
double SecondsPer(int count, Step step, bool& ok)
{
    const auto start = Clock::now();
    for (int i = 0; i < count && ok; ++i) {
        ok = step();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

// Runs `count` baseline steps and `count` drive steps per iteration (the
// drive's time is the iteration time) and reports both and their ratio. The
// baseline's time is increased by `baseline_extra` seconds per step.
template <typename BaselineStep, typename DriveStep>
void Compare(benchmark::State& state, int count, BaselineStep baseline_step, DriveStep drive_step,
             double baseline_extra = 0)
{
    bool ok = true;
    double drive_total = 0;
    double baseline_total = 0;
    double echo_total = 0;
    for (auto _ : state) {
        const double echo_time = SecondsPer(count, baseline_step, ok);
        const double baseline_time = echo_time + baseline_extra;
        const double drive_time = SecondsPer(count, drive_step, ok);
        if (!ok) {
            state.SkipWithError("reply lost");
            return;
        }
        state.SetIterationTime(drive_time);
        drive_total += drive_time;
        baseline_total += baseline_time;
        echo_total += echo_time;
    }
    state.counters["drive_us"] = drive_total * 1e6;
    state.counters["baseline_us"] = baseline_total * 1e6;
    state.counters["x_echo"] = drive_total / baseline_total;
    if (baseline_extra > 0) {
        // The drive against the echo of the same bytes alone.
        state.counters["x_echo_alone"] = drive_total / echo_total;
    }
}

void BM_SmallReadRoundTrip(benchmark::State& state)
{
    EchoServer echo;
    Client echo_client;
    DriveChannel drive;
    if (!echo_client.Connect(echo.Port()) || !drive.Ready()) {
        state.SkipWithError("channel not reached");
        return;
    }
    Client& client = drive.TelnetClient();
    Compare(
        state, 200, [&] { return echo_client.Send(kSmallLine) && echo_client.ReadUntilEnd(kSmallLine); },
        [&] { return client.Send(kSmallLine) && client.ReadUntilEnd(kSmallReply); });
}
BENCHMARK(BM_SmallReadRoundTrip)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

// Discards the reply of a line executed in process and tells when it is done.
class DoneBuffer : public CCharBufWithAllocatedBuffer
{
public:
    DoneBuffer() : CCharBufWithAllocatedBuffer(32768) {}
    std::uint8_t ChannelCode() const override { return 1; }
    // Runs on service_thread.
    void OnFull() override
    {
        const bool done = GetLength() >= kPrompt.size() &&
                          std::string_view(GetText() + GetLength() - kPrompt.size(), kPrompt.size()) == kPrompt;
        Clear();
        if (done) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
            m_changed.notify_all();
        }
    }
    bool WaitDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool done = m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_done; });
        m_done = false;
        return done;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
};

// The line's execution in a drive started in this process: posted to its
// service thread with a reply buffer that discards the text.
double InProcessExecutionSeconds(std::string_view line, int count, bool& ok)
{
    offline::COffline offline_object;
    std::ostringstream out;
    offline_object.WritePort(out, std::to_string(FindFreePort()));
    offline_object.Start(out);
    CDriveCore* core = offline_object.GetDriveCore();
    if (core == nullptr) {
        ok = false;
        return 0;
    }
    DoneBuffer buffer;
    const std::string text(line.substr(0, line.size() - 2));
    const double seconds = SecondsPer(
        count,
        [&] {
            CMessageServiceObject* message = CMessageServiceObject::Allocate();
            if (message == nullptr) {
                return false;
            }
            message->Set(text.c_str(), ServiceQueue::SENDER_TELNET, text.size() + 1, &buffer, false);
            return core->GetServiceQueue().Send(&message) && buffer.WaitDone();
        },
        ok);
    offline_object.Stop(out);
    return seconds;
}

void BM_LargeReplyTransfer(benchmark::State& state)
{
    bool ok = true;
    const double execution = InProcessExecutionSeconds(kLargeLine, 20, ok);
    DriveChannel drive;
    if (!ok || !drive.Ready()) {
        state.SkipWithError("drive not reached");
        return;
    }
    Client& client = drive.TelnetClient();
    if (!client.Send(kLargeLine) || !client.ReadUntilEnd(kPrompt)) {
        state.SkipWithError("no reply");
        return;
    }
    const std::string reply = client.Received();
    EchoServer echo;
    Client echo_client;
    if (!echo_client.Connect(echo.Port())) {
        state.SkipWithError("echo not reached");
        return;
    }
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
    state.counters["execution_us"] = execution * 1e6;
    Compare(
        state, 5, [&] { return echo_client.Send(reply) && echo_client.ReadCount(reply.size()); },
        [&] { return client.Send(kLargeLine) && client.ReadUntilEnd(kPrompt); }, execution);
}
BENCHMARK(BM_LargeReplyTransfer)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_PipelinedLines(benchmark::State& state)
{
    std::string lines;
    std::string replies;
    for (int i = 0; i < kPipelinedLines; ++i) {
        lines += kSmallLine;
        replies += kSmallReply;
    }
    EchoServer echo;
    Client echo_client;
    DriveChannel drive;
    if (!echo_client.Connect(echo.Port()) || !drive.Ready()) {
        state.SkipWithError("channel not reached");
        return;
    }
    Client& client = drive.TelnetClient();
    // The replies fit the socket buffers, so one send before reading works.
    Compare(
        state, 1, [&] { return echo_client.Send(lines) && echo_client.ReadCount(lines.size()); },
        [&] { return client.Send(lines) && client.ReadCount(replies.size()); });
    const double drive_seconds = state.counters["drive_us"] / 1e6;
    const double echo_seconds = state.counters["baseline_us"] / 1e6;
    const double lines_run = kPipelinedLines * static_cast<double>(state.iterations());
    state.counters["drive_lines_per_s"] = lines_run / drive_seconds;
    state.counters["echo_lines_per_s"] = lines_run / echo_seconds;
}
BENCHMARK(BM_PipelinedLines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

VRX_RATIO_MAIN({"BM_SmallReadRoundTrip", "x_echo"}, {"BM_LargeReplyTransfer", "x_echo_alone"}, {"BM_PipelinedLines", "x_echo"})
