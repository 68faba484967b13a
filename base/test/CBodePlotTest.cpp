// The frequency-response excitation's state preparation: mode timers, the
// pseudo-random sequence mask, the chirp sweep and the frequency and
// duration conversions of its keywords.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CBodePlot.h"

namespace {

TEST(CBodePlotTest, ChirpModeLoadsBothTimersFromTheChirpTime)
{
    CBodePlot bode(1);
    bode.SetModeTimer(5);
    EXPECT_EQ(bode.GetModeTimer(), 80u);
    bode.SetMode(CBodePlot::ModeChirp);
    EXPECT_EQ(bode.GetModeTimer(), 16000u);
    EXPECT_EQ(bode.GetModeTimerDefault(), 16000u);
    EXPECT_EQ(bode.GetGap(), 1);
    // Any other mode reloads the timer from its default; mode 0 leaves it.
    bode.SetModeTimer(2);
    bode.SetMode(CBodePlot::ModeNone);
    bode.SetMode(CBodePlot::ModeSine);
    EXPECT_EQ(bode.GetModeTimer(), 32u);
    EXPECT_EQ(bode.GetMode(), CBodePlot::ModeSine);
}

TEST(CBodePlotTest, ChirpSweepEndsAtTheEndFrequency)
{
    struct Case
    {
        std::uint32_t start, end, time;
        std::uint8_t mode;
    };
    // Frequencies in thousandths of Hz, times in ms; the last two sweep down.
    const Case cases[] = {{100, 1000000, 1000, 1}, {100, 1000000, 1000, 2}, {5000, 8000000, 500, 1},
                          {1, 2500000, 10000, 2},  {900000, 1000, 2000, 1}, {8000000, 1, 750, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.end) + " mode " + std::to_string(c.mode));
        CBodePlot bode(1);
        bode.SetChirpStartFrequency(c.start);
        bode.SetChirpEndFrequency(c.end);
        bode.SetChirpTime(c.time);
        bode.SetChirpMode(c.mode);
        const double seconds = c.time / 1000.0;
        const double reached = c.start / 1000.0 + bode.GetChirpCoefficient() * std::pow(seconds, c.mode);
        EXPECT_NEAR(reached, c.end / 1000.0, 1e-6);
    }
    // The default chirp (0.1 Hz to 1 kHz in one second), linear: 999.9.
    CBodePlot bode(1);
    bode.SetChirpMode(CBodePlot::ChirpLinear);
    EXPECT_DOUBLE_EQ(bode.GetChirpCoefficient(), 999.9);
}

TEST(CBodePlotTest, PrbDepthGivesTheSequenceMask)
{
    struct Case
    {
        std::uint8_t depth;
        std::uint32_t mask;
    };
    const Case cases[] = {{4, 15}, {19, 0x7FFFF}, {31, 0x7FFFFFFF}, {32, 0xFFFFFFFF}, {40, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.depth));
        CBodePlot bode(1);
        bode.SetMode(CBodePlot::ModePrb);
        bode.SetPrbDepth(c.depth);
        EXPECT_EQ(bode.GetPrbMask(), c.mask);
        EXPECT_EQ(bode.GetPrbGenerator(), 1u);
        // PRB mode takes the mask from the stored depth again.
        bode.SetMode(CBodePlot::ModePrb);
        EXPECT_EQ(bode.GetPrbMask(), c.mask);
    }
}

TEST(CBodePlotTest, ConvertersScaleFrequenciesAndDurations)
{
    CBodePlot bode(1);
    std::uint32_t internal = 0;
    ASSERT_EQ(bode.FrequencyToInternal(1000, internal), 0);
    EXPECT_EQ(internal, 268435u);
    EXPECT_EQ(bode.FrequencyToUser(internal), 999u);
    ASSERT_EQ(bode.FrequencyToInternal(8000000, internal), 0);
    EXPECT_EQ(internal, 0x80000000u);
    // Beyond 32 bits, in the user value or the result.
    EXPECT_EQ(bode.FrequencyToInternal(0x100000000ULL, internal), 4);
    EXPECT_EQ(bode.FrequencyToInternal(20000000, internal), 4);

    // Gap 2: 1.000 s is 24000 excitation steps.
    ASSERT_EQ(bode.DurationToInternal(1000, internal), 0);
    EXPECT_EQ(internal, 24000u);
    EXPECT_EQ(bode.DurationToUser(24000), 1000u);
    EXPECT_EQ(bode.DurationToInternal(0x100000000ULL, internal), 4);
    EXPECT_EQ(bode.DurationToInternal(0xFFFFFFFFULL, internal), 4);
}

} // namespace
