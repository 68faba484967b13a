// The devices configured from the channel's user parameters (incremental,
// Halls only, sine/cosine, resolver) against a scripted FPGA feedback module:
// the command sequences, the resolutions and the reaction to changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CFeedbackCfgGroup.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CHallsOnlyFeedback.h"
#include "Feedback/CIncrementalFeedback.h"
#include "Feedback/CResolverFeedback.h"
#include "Feedback/CSinCosFeedback.h"
#include "Feedback/FeedbackType.h"
#include "ScopedLogCapture.h"
#include "ScriptedFpgaFeedback.h"

namespace {

using Command = ScriptedFpgaFeedback::Command;
using Response = ScriptedFpgaFeedback::Response;
using Commands = std::vector<Command>;

constexpr std::uint32_t kUserParameterFeedbackFailed = 0x04;  // an error bit in the status register

// The user parameters of a channel; an axis uses the channel when `used` is set.
struct UserParameterFeedbackParameters
{
    explicit UserParameterFeedbackParameters(bool used = false) : values({FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER})
    {
        values.SetUsedByAxis([this] { return used_by_axis; });
        used_by_axis = used;
    }
    CFeedbackUserParameters values;
    bool used_by_axis = false;
};

TEST(IncrementalFeedbackTest, InitializeSendsTypeCounterSetupAndResolutionInSetupMode)
{
    struct Case
    {
        const char* name;
        std::int16_t type;
        std::uint32_t multiplier;
        std::uint32_t lines;
        bool linear;
        bool used_by_axis;
        std::uint8_t format;
        std::uint32_t sent;                  // data of command 14
        std::uint64_t resolution;            // GetResolution
        std::uint64_t position_resolution;  // GetPositionResolution
    };
    // Linear: motor pitch 32000 um and line pitch 20,000,000 pm (the defaults)
    // give 1600 lines per pitch; 20,000,000 / 4000 = 5000 lines, 200 counts/mm.
    const Case cases[] = {
        {"rotary", 10, 4, 1024, false, false, 1, 4096, 4096, 1ULL << 32},
        {"rotary shifted", 10, 4, 1024, false, false, 0, 1048576, 4096, 1ULL << 32},
        {"step/direction", 13, 1, 1000, false, false, 1, 1000, 1000, 1ULL << 32},
        {"linear used by an axis", 11, 4, 1024, true, true, 1, 6400, 200, (1000ULL << 32) / 32000},
        {"linear without an axis", 11, 4, 1024, true, false, 1, 0, 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserParameterFeedbackParameters parameters(c.used_by_axis);
        ASSERT_EQ(parameters.values.SetEncoderLines(c.lines), 0);
        ASSERT_EQ(parameters.values.SetMechType(c.linear ? CFeedbackUserParameters::LINEAR
                                                         : CFeedbackUserParameters::ROTARY),
                  0);
        ScriptedFpgaFeedback fpga;
        CIncrementalFeedback device(fpga.Feedback(), c.type, parameters.values, c.type == 10, c.multiplier, c.format);
        EXPECT_TRUE(device.Initialize());
        EXPECT_EQ(fpga.Commands(), (Commands{{45, 1},
                                             {6, static_cast<std::uint32_t>(c.type)},
                                             {10, 3409110},
                                             {47, c.format},
                                             {14, c.sent},
                                             {45, 0}}));
        EXPECT_EQ(device.GetResolution(), c.resolution);
        EXPECT_EQ(device.GetPositionResolution(), c.position_resolution);
        EXPECT_EQ(device.RequiresWakeAndShake(), c.type != 10);
        EXPECT_TRUE(device.UsesUserResolution());
    }
}

// A failed step ends the initialisation where it stands: the module stays
// in setup mode.
TEST(IncrementalFeedbackTest, FailingStepFailsAndStaysInSetupMode)
{
    ScopedLogCapture log;
    UserParameterFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    CIncrementalFeedback device(fpga.Feedback(), 10, parameters.values, true, 4, 1);
    fpga.Script(14, Response{0, kUserParameterFeedbackFailed, {}});
    EXPECT_FALSE(device.Initialize());
    EXPECT_EQ(fpga.Commands().back(), (Command{14, 4096}));
    EXPECT_TRUE(log.Contains("Warning Failed to set FB Resolution (1)"));

    ScriptedFpgaFeedback type_fails;
    CIncrementalFeedback other(type_fails.Feedback(), 11, parameters.values, false, 4, 1);
    type_fails.Script(6, Response{0, kUserParameterFeedbackFailed, {}});
    EXPECT_FALSE(other.Initialize());
    EXPECT_EQ(type_fails.Commands(), (Commands{{45, 1}, {6, 11}}));
    EXPECT_TRUE(log.Contains("Warning Failed to set FB type (1)"));
}

TEST(IncrementalFeedbackTest, LinearDivisionsByZeroGiveZero)
{
    UserParameterFeedbackParameters parameters(true);
    ASSERT_EQ(parameters.values.SetMechType(CFeedbackUserParameters::LINEAR), 0);
    parameters.values.SetLinePitch(3999);  // below multiplier x 1000
    parameters.values.SetMotorPitch(0);
    ScriptedFpgaFeedback fpga;
    CIncrementalFeedback incremental(fpga.Feedback(), 11, parameters.values, false, 4, 1);
    CSinCosFeedback sine(fpga.Feedback(), 21, parameters.values, false, 1);
    EXPECT_EQ(incremental.GetResolution(), 0U);
    EXPECT_EQ(incremental.GetPositionResolution(), 0U);
    parameters.values.SetLinePitch(999);
    EXPECT_EQ(sine.GetResolution(), 0U);
    parameters.values.SetLinePitch(0);
    EXPECT_TRUE(incremental.Initialize());
    EXPECT_EQ(fpga.Commands()[4], (Command{14, 0}));
}

// A watched change reconfigures in setup mode at once; a device that is
// gone no longer hears the changes.
TEST(IncrementalFeedbackTest, ObservesLinesUntilDestroyed)
{
    UserParameterFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    {
        CIncrementalFeedback device(fpga.Feedback(), 10, parameters.values, true, 4, 1);
        ASSERT_TRUE(device.Initialize());
        ASSERT_TRUE(device.Initialize());  // observes once, initialises again
        const std::size_t before = fpga.Commands().size();
        ASSERT_EQ(parameters.values.SetEncoderLines(2048), 0);
        (void)parameters.values.SetResolverKtr(1000);  // not watched
        EXPECT_EQ(Commands(fpga.Commands().begin() + static_cast<std::ptrdiff_t>(before), fpga.Commands().end()),
                  (Commands{{45, 1}, {47, 1}, {14, 8192}, {45, 0}}));
    }
    const std::size_t after = fpga.Commands().size();
    ASSERT_EQ(parameters.values.SetEncoderLines(512), 0);
    EXPECT_EQ(fpga.Commands().size(), after);
}

TEST(HallsOnlyFeedbackTest, SendsPolesTimesThreeAndFollowsTheMotorPoles)
{
    ScopedLogCapture log;
    UserParameterFeedbackParameters parameters;
    parameters.values.SetMotorPoles(6);
    ScriptedFpgaFeedback fpga;
    CHallsOnlyFeedback device(fpga.Feedback(), 12, parameters.values, 0);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (Commands{{45, 1}, {6, 12}, {47, 0}, {43, 18 << 8}, {45, 0}}));
    EXPECT_EQ(device.GetResolution(), 18U);
    EXPECT_EQ(device.GetPositionResolution(), 1ULL << 32);
    EXPECT_FALSE(device.HasHalls());
    EXPECT_FALSE(device.Initialize());  // observes only once

    fpga.Script(43, Response{0, kUserParameterFeedbackFailed, {}});
    parameters.values.SetMotorPoles(8);
    EXPECT_EQ(Commands(fpga.Commands().end() - 4, fpga.Commands().end()),
              (Commands{{45, 1}, {47, 0}, {43, 24 << 8}, {45, 0}}));
    EXPECT_TRUE(log.Contains("Info Failed to set Resolution 6144 (1)"));
}

TEST(SinCosFeedbackTest, InitializeSetsLinesAndCalibrationBandwidth)
{
    UserParameterFeedbackParameters parameters;
    ASSERT_EQ(parameters.values.SetEncoderLines(2048), 0);
    ScriptedFpgaFeedback fpga;
    CSinCosFeedback device(fpga.Feedback(), 20, parameters.values, true, 1);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (Commands{{45, 1}, {6, 20}, {47, 1}, {14, 2048}, {45, 0}}));
    EXPECT_EQ(fpga.GetRegister(CSinCosFeedback::REG_CALIBRATION_BANDWIDTH), 1024U);
    EXPECT_EQ(device.GetResolution(), 34359738368ULL);
    EXPECT_FALSE(device.RequiresWakeAndShake());

    // Linear without an axis sends 256 lines; 20 um lines give 50 lines/mm.
    ASSERT_EQ(parameters.values.SetMechType(CFeedbackUserParameters::LINEAR), 0);
    EXPECT_EQ(fpga.Commands()[fpga.Commands().size() - 2], (Command{14, 256}));
    EXPECT_EQ(device.GetResolution(), 50ULL << 24);
    EXPECT_EQ(device.GetPositionResolution(), 50ULL << 24);
    parameters.used_by_axis = true;
    device.Reconfigure();
    EXPECT_EQ(fpga.Commands()[fpga.Commands().size() - 2], (Command{14, 1600}));
}

TEST(SinCosFeedbackTest, FailingResolutionSkipsTheBandwidthAndStaysInSetupMode)
{
    ScopedLogCapture log;
    UserParameterFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    CSinCosFeedback device(fpga.Feedback(), 21, parameters.values, false, 1);
    fpga.Script(14, Response{0, kUserParameterFeedbackFailed, {}});
    EXPECT_FALSE(device.Initialize());
    EXPECT_EQ(fpga.Commands().back().first, 14U);
    EXPECT_EQ(fpga.GetRegister(CSinCosFeedback::REG_CALIBRATION_BANDWIDTH), 0U);
    EXPECT_TRUE(log.Contains("Warning Failed to set FB Resolution (1)"));
}

// A board description of the resolver's input, as the channel hands it.
CResolverFeedback::BoardEntry Board(double gain_pct, double phase_adjustment)
{
    SFeedbackConfig board;
    board.ResolverSineCalibrationGainPct = gain_pct;
    board.ResolverPhaseAdj = phase_adjustment;
    return [board]() -> const SFeedbackConfig& { return board; };
}

TEST(ResolverFeedbackTest, InitializeSendsPolesRatioPhaseAndGain)
{
    UserParameterFeedbackParameters parameters;  // 2 poles, RESKTR 500, RESREFPHASE 2200
    ScriptedFpgaFeedback fpga;
    CResolverFeedback device(fpga.Feedback(), parameters.values, Board(100.0, 0.0), 1);
    EXPECT_TRUE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (Commands{{45, 1}, {6, 40}, {47, 1}, {14, 1}, {13, 28287}, {12, 63316}, {45, 0}}));
    EXPECT_EQ(fpga.GetRegister(CResolverFeedback::REG_CALIBRATION_BANDWIDTH), 16U);
    EXPECT_EQ(fpga.GetRegister(68) & 0xFFFFU, 0U);
    EXPECT_EQ(device.GetResolution(), 1ULL << 24);
    EXPECT_TRUE(device.IsResolver());
    EXPECT_FALSE(device.Initialize());  // observes only once
}

TEST(ResolverFeedbackTest, BoardGainIsCheckedAndScaled)
{
    struct Case
    {
        double gain_pct;
        double stored_gain;
        std::uint16_t register_value;
        const char* log;
    };
    const Case cases[] = {
        {125.0, 1.25, 0xD000, nullptr},
        {100.0, 1.0, 0x0000, nullptr},
        {160.0, 0.9, 0xF333, "Info Failed to set gain scale from system info (4)"},
        {-5.0, 0.9, 0xF333, "Info Failed to set gain scale from system info (6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain_pct);
        ScopedLogCapture log;
        UserParameterFeedbackParameters parameters;
        parameters.values.SetInitSineCalGain(0.9);
        std::uint64_t seen = 0;
        ASSERT_TRUE(parameters.values.AttachObserver(
            new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
                [&seen](std::uint64_t bits) { seen |= bits; })));
        ScriptedFpgaFeedback fpga;
        CResolverFeedback device(fpga.Feedback(), parameters.values, Board(c.gain_pct, 0.0), 1);
        EXPECT_DOUBLE_EQ(parameters.values.GetInitSineCalGain(), c.stored_gain);
        EXPECT_EQ(seen, c.log == nullptr ? CFeedbackUserParameters::CHANGE_INIT_SINE_CAL_GAIN : 0U);
        if (c.log != nullptr) {
            EXPECT_TRUE(log.Contains(c.log));
        }
        ASSERT_TRUE(device.Initialize());
        EXPECT_EQ(fpga.GetRegister(68) & 0xFFFFU, c.register_value);
    }
}

TEST(ResolverFeedbackTest, ChangesAreSentWithoutSetupModeOnePerNotification)
{
    ScopedLogCapture log;
    UserParameterFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    CResolverFeedback device(fpga.Feedback(), parameters.values, Board(100.0, 2.0), 1);
    ASSERT_TRUE(device.Initialize());
    // (2.2 + 2.0 - 14.4) x 32768 / 180 = -1856.8.
    EXPECT_EQ(fpga.Commands()[5], (Command{12, static_cast<std::uint16_t>(-1856)}));
    const std::size_t before = fpga.Commands().size();

    ASSERT_EQ(parameters.values.SetResolverPoles(8), 0);
    ASSERT_EQ(parameters.values.SetResolverKtr(1000), 0);
    fpga.Script(12, Response{0, kUserParameterFeedbackFailed, {}});
    ASSERT_EQ(parameters.values.SetResolverRefPhase(14400), 0);
    parameters.values.Notify(CFeedbackUserParameters::CHANGE_RESOLVER_KTR |
                             CFeedbackUserParameters::CHANGE_RESOLVER_REF_PHASE);
    // 3 Hz threshold / 0.18626 = 16.
    EXPECT_EQ(Commands(fpga.Commands().begin() + static_cast<std::ptrdiff_t>(before), fpga.Commands().end()),
              (Commands{{47, 1}, {14, 4}, {11, 16}, {13, 14143}, {12, 364}, {13, 14143}}));
    EXPECT_EQ(device.GetResolution(), 4ULL << 24);
    EXPECT_TRUE(log.Contains("Warning Failed to set resolver reference phase (1)"));
}

TEST(ResolverFeedbackTest, FailingRatioStopsInitializeWithBothLogs)
{
    ScopedLogCapture log;
    UserParameterFeedbackParameters parameters;
    ScriptedFpgaFeedback fpga;
    CResolverFeedback device(fpga.Feedback(), parameters.values, Board(100.0, 0.0), 0);
    fpga.Script(13, Response{0, kUserParameterFeedbackFailed, {}});
    EXPECT_FALSE(device.Initialize());
    EXPECT_EQ(fpga.Commands(), (Commands{{45, 1}, {6, 40}, {47, 0}, {14, 1 << 8}, {13, 28287}}));
    EXPECT_TRUE(log.Contains("Warning Failed to set resolver resolver Ktr (1)"));
    EXPECT_TRUE(log.Contains("Info Failed to set resolver Ktr (1)"));
}

}  // namespace
