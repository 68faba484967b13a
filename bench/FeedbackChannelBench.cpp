// The cyclic paths of a feedback channel (fault bits, warning bits and the
// Hall sequence check, which acts on every tenth call) against the same
// register reads in a plain loop, measured in the same run. The channel's
// cycle reports its ratio to the baseline as the counter "x_plain".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CControl.h"
#include "CCurrentRegulator.h"
#include "CFpgaFaults.h"
#include "CFpgaFeedback.h"
#include "CHwInterface.h"
#include "CPositionFeedback.h"
#include "CService.h"
#include "CTessaformDrive.h"
#include "Feedback/CFeedback.h"
#include "PooledMemoryResource.h"
#include "RatioMain.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCycles = 100000;
constexpr std::uint8_t kHallDivider = 10;

// An encoder with Hall signals that the channel takes over as type 64.
class HallDevice : public CFeedback
{
public:
    HallDevice() { m_has_halls = 1; }
    bool Initialize() override { return true; }
    std::uint64_t GetResolution() const override { return 1; }
    std::uint64_t GetPositionResolution() const override { return 1; }
};

// One axis and channel FB1 on the simulated FPGA, its Hall map applied.
struct Drive
{
    Drive()
    {
        axes.CreateAxes(1, hw, tessaform, service, memory);
        channel.SetExternalDevice(&device);
        (void)channel.GetUserParameters().SetFeedbackType(64);
        channel.Identify();
    }

    CHwInterface hw;
    CTessaformDrive tessaform;
    CService service;
    PooledMemoryResource memory{0};
    CAxisManager axes;
    HallDevice device;
    CPositionFeedback channel{CId(1), 1, {-1, 64},
                              CPositionFeedback::SHardware{&hw.AddFeedbackModule(CIndex(0)), &hw, &axes, &tessaform}};
};

double ChannelSeconds(Drive& drive)
{
    const auto start = Clock::now();
    for (int i = 0; i < kCycles; ++i) {
        benchmark::DoNotOptimize(drive.channel.GetFaultBits());
        benchmark::DoNotOptimize(drive.channel.GetWarningBits());
        drive.channel.CheckHallSequence(1, 0);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reads the channel's cycle makes, without the channel around them.
double PlainSeconds(Drive& drive)
{
    CFpgaFeedback& fpga = *drive.hw.GetFeedbacks()[0];
    CCommutation& commutation = drive.axes.GetAxis(CId(1))->GetControl().GetCurrentRegulator().GetCommutation();
    std::uint8_t counter = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kCycles; ++i) {
        benchmark::DoNotOptimize(CFpgaFaults::DecodedFeedbackFaults()[0]);
        benchmark::DoNotOptimize(CFpgaFaults::RegisterImage()[14]);
        if (++counter < kHallDivider) {
            continue;
        }
        counter = 0;
        std::uint32_t bits = 0;
        std::uint32_t map = 0;
        benchmark::DoNotOptimize(commutation.ReadCommutationAngle());
        (void)fpga.ReadRegister32(CPositionFeedback::REG_HALL_BITS, bits);
        (void)fpga.ReadRegister32(CFpgaFeedback::REG_HALL_MAP, map);
        std::uint8_t state = static_cast<std::uint8_t>(bits & 0x7U);
        benchmark::DoNotOptimize(CFpgaFeedback::MapHallState(map, state));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FeedbackChannelCycle(benchmark::State& state)
{
    Drive drive;
    if (!drive.channel.IsHallMapApplied()) {
        state.SkipWithError("the channel did not apply its Hall map");
        return;
    }
    double channel = 0.0;
    double plain = 0.0;
    for (auto _ : state) {
        channel += ChannelSeconds(drive);
        plain += PlainSeconds(drive);
    }
    state.SetItemsProcessed(state.iterations() * kCycles);
    state.counters["x_plain"] = plain > 0.0 ? channel / plain : 0.0;
}
BENCHMARK(BM_FeedbackChannelCycle)->Unit(benchmark::kMillisecond);

}  // namespace

VRX_RATIO_MAIN({"BM_FeedbackChannelCycle", "x_plain"})
