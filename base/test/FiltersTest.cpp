#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AssertException.h"
#include "BiquadLowPassCoefficients.h"
#include "CExponentialFilter.h"
#include "CMovingAverage.h"
#include "ScopedLogCapture.h"

namespace {

std::vector<std::int32_t> Feed(CMovingAverage& average, const std::vector<std::int16_t>& samples)
{
    std::vector<std::int32_t> results;
    for (auto sample : samples) {
        results.push_back(average.Add(sample));
    }
    return results;
}

TEST(CMovingAverageTest, RoundedAverageOverTheWindow)
{
    CMovingAverage average(4);
    EXPECT_EQ(Feed(average, {1, 1, 1, 1}), (std::vector<std::int32_t>{0, 1, 1, 1}));
    // The oldest samples leave the window.
    EXPECT_EQ(Feed(average, {9, 9, 9, 9, 0}), (std::vector<std::int32_t>{3, 5, 7, 9, 7}));

    // Negative sums shift arithmetically (toward minus infinity).
    CMovingAverage negative(4);
    EXPECT_EQ(Feed(negative, {-1, -1, -1, -1}), (std::vector<std::int32_t>{0, 0, -1, -1}));

    // Full-scale samples do not overflow the sum.
    CMovingAverage large(1024);
    std::int32_t last = 0;
    for (int i = 0; i < 2048; ++i) {
        last = large.Add(32767);
    }
    EXPECT_EQ(last, 32767);
}

TEST(CMovingAverageTest, LengthMustBeAPowerOfTwo)
{
    for (std::uint16_t length : {0, 3, 6, 1000}) {
        try {
            CMovingAverage average(length);
            ADD_FAILURE() << "no assertion for " << length;
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "CMovingAverage");
        }
    }
    EXPECT_NO_THROW(CMovingAverage(1));
}

TEST(CExponentialFilterTest, FixedPointAlphaAndScaledValue)
{
    const auto half = CExponentialFilter::Split(0.5);
    EXPECT_EQ(half.mantissa, 1073741824);
    EXPECT_EQ(half.shift, 31);

    CExponentialFilter filter(1000);
    filter.Setup(0);
    EXPECT_EQ(filter.GetAlpha().mantissa, 0);
    EXPECT_EQ(filter.GetAlpha().shift, 0);
    EXPECT_EQ(filter.GetOneMinusAlpha().mantissa, 1073741824);  // 1 = 2^30 / 2^30
    EXPECT_EQ(filter.GetOneMinusAlpha().shift, 30);
    EXPECT_EQ(filter.GetScaledValue(), 1000);

    filter.Setup(16);
    EXPECT_EQ(filter.GetSampleCount(), 16u);
    const double alpha = std::exp(-1.0 / 16.0);
    const auto a = filter.GetAlpha();
    const auto b = filter.GetOneMinusAlpha();
    EXPECT_NEAR(std::ldexp(a.mantissa, -a.shift), alpha, 1e-9);
    EXPECT_NEAR(std::ldexp(b.mantissa, -b.shift), 1.0 - alpha, 1e-9);
    EXPECT_GE(a.mantissa, 1 << 30);
    EXPECT_GE(b.mantissa, 1 << 30);
    // v * 2^s / m: the scaled value grows by 1 / alpha.
    EXPECT_EQ(filter.GetScaledValue(), static_cast<std::int32_t>(1000 / alpha));
    EXPECT_EQ(filter.GetState()[0], 0);
    EXPECT_EQ(filter.GetState()[1], 0);

    // A scaled value near the 32-bit limit stays within it.
    CExponentialFilter big(INT32_MAX);
    big.Setup(1);
    EXPECT_EQ(big.GetScaledValue(), INT32_MAX);
}

double DcGain(const CBiquadCoefficients& c) { return (c.b0 + c.b1 + c.b2) / (1.0 - c.a1 - c.a2); }

void ExpectUnity(const CBiquadCoefficients& c)
{
    EXPECT_EQ(c.b0, 1.0);
    EXPECT_EQ(c.b1, 0.0);
    EXPECT_EQ(c.b2, 0.0);
    EXPECT_EQ(c.a1, 0.0);
    EXPECT_EQ(c.a2, 0.0);
}

TEST(BiquadLowPassCoefficientsTest, LowPassWithUnityDcGain)
{
    CBiquadCoefficients c;
    ASSERT_EQ(BiquadLowPassCoefficients(c, 1000.0, 16000.0), 0);
    EXPECT_EQ(c.type, 6u);
    EXPECT_NEAR(DcGain(c), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(c.b1, 2.0 * c.b0);
    EXPECT_DOUBLE_EQ(c.b2, c.b0);
    // Poles inside the unit circle: |a2| < 1, |a1| < 1 - a2.
    EXPECT_LT(std::fabs(c.a2), 1.0);
    EXPECT_LT(std::fabs(c.a1), 1.0 - c.a2);
    // Just below the 98.3 % bound still gives a filter.
    EXPECT_EQ(BiquadLowPassCoefficients(c, 16000.0 * 0.49, 16000.0), 0);
}

TEST(BiquadLowPassCoefficientsTest, CutOffAboveNyquistLeavesUnity)
{
    CBiquadCoefficients c;
    ASSERT_EQ(BiquadLowPassCoefficients(c, 1000.0, 16000.0), 0);
    EXPECT_EQ(BiquadLowPassCoefficients(c, 0.6 * 16000.0, 16000.0), 337);
    ExpectUnity(c);
    ASSERT_EQ(BiquadLowPassCoefficients(c, 1000.0, 16000.0), 0);
    EXPECT_EQ(BiquadLowPassCoefficients(c, 16000.0, 16000.0), 0);
    ExpectUnity(c);
}

TEST(BiquadLowPassCoefficientsTest, UnformableCoefficientsAreLoggedAndLeaveUnity)
{
    ScopedLogCapture capture;
    CBiquadCoefficients c;
    // A negative half-rate cut-off drives the bandwidth term to infinity.
    ASSERT_EQ(BiquadLowPassCoefficients(c, 1000.0, 16000.0), 0);
    EXPECT_EQ(BiquadLowPassCoefficients(c, -8000.0, 16000.0), 1);
    ExpectUnity(c);
    EXPECT_TRUE(capture.Contains("Error Biquad resolves to infinity, set to unity (-inf)"));
    // A zero cut-off has no defined bandwidth term: refused the same way,
    // never NaN coefficients.
    ASSERT_EQ(BiquadLowPassCoefficients(c, 1000.0, 16000.0), 0);
    EXPECT_EQ(BiquadLowPassCoefficients(c, 0.0, 16000.0), 1);
    ExpectUnity(c);
}

}  // namespace
