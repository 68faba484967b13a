#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>

#include "CConvert.h"
#include "CConvertCommandData.h"
#include "KIGainConversion.h"
#include "PLKPGainConversion.h"
#include "ValueConversions.h"

namespace {

TEST(DoubleToFractionTest, ShortestDecimalFraction)
{
    struct SCase
    {
        double value;
        std::int64_t numerator;
        std::int64_t denominator;
    };
    const SCase cases[] = {
        {0.25, 25, 100}, {0.1234567, 1234567, 10000000}, {3.0, 3, 1},
        {0.0, 0, 1}, {-0.5, -5, 10}, {0.12345678, 1234567, 10000000},
    };
    for (const auto& c : cases) {
        std::int64_t numerator = -1;
        std::int64_t denominator = -1;
        DoubleToFraction(c.value, numerator, denominator);
        EXPECT_EQ(numerator, c.numerator) << c.value;
        EXPECT_EQ(denominator, c.denominator) << c.value;
    }
}

// Against an exhaustive search over every fraction within small limits.
TEST(NearestFractionTest, MatchesAnExhaustiveSearch)
{
    const std::int64_t max_numerators[] = {0, 1, 2, 3, 5, 8, 13};
    const std::int64_t min_numerators[] = {0, -1, -4, -13};
    const std::int64_t max_denominators[] = {1, 2, 3, 5, 7, 11};
    for (const std::int64_t max_numerator : max_numerators) {
        for (const std::int64_t min_numerator : min_numerators) {
            for (const std::int64_t max_denominator : max_denominators) {
                for (std::int64_t denominator = 1; denominator <= 12; ++denominator) {
                    for (std::int64_t numerator = -50; numerator <= 50; ++numerator) {
                        // The nearest by search: the distances compared
                        // crosswise, ties to the smaller denominator, then
                        // to the numerator nearer to 0.
                        std::int64_t best_p = 0;
                        std::int64_t best_q = 0;
                        for (std::int64_t q = 1; q <= max_denominator; ++q) {
                            for (std::int64_t p = min_numerator; p <= max_numerator; ++p) {
                                const auto distance = [&](std::int64_t fp, std::int64_t fq) {
                                    const std::int64_t d = numerator * fq - fp * denominator;
                                    return d < 0 ? -d : d;
                                };
                                const bool first = best_q == 0;
                                const std::int64_t here = first ? 0 : distance(p, q) * best_q;
                                const std::int64_t best = first ? 0 : distance(best_p, best_q) * q;
                                if (first || here < best || (here == best && q == best_q && (p < 0 ? -p : p) <
                                                                                              (best_p < 0 ? -best_p : best_p))) {
                                    best_p = p;
                                    best_q = q;
                                }
                            }
                        }
                        std::int64_t p = 0;
                        std::int64_t q = 0;
                        NearestFraction(numerator, denominator, min_numerator, max_numerator, max_denominator, p, q);
                        ASSERT_EQ(std::make_pair(p, q), std::make_pair(best_p, best_q))
                            << numerator << "/" << denominator << " within [" << min_numerator << ", "
                            << max_numerator << "] / [1, " << max_denominator << "]";
                    }
                }
            }
        }
    }
}

// The feedback scale's limits: numerators of 32 bits, denominators of 31.
TEST(NearestFractionTest, NearestWithinThirtyTwoBitLimits)
{
    struct SCase
    {
        std::int64_t numerator;
        std::int64_t denominator;
        std::int64_t nearest_numerator;
        std::int64_t nearest_denominator;
    };
    const SCase cases[] = {
        // 3000 + 1/k for the largest k whose numerator fits.
        {3000000001, 1000000, 2147481001, 715827},
        // 1500 itself is nearer than 1500 + 1/k.
        {-15000000001, 10000000, -1500, 1},
        // Past the limits: the nearest end.
        {30000000000000, 1, 2147483647, 1},
        {-30000000000000, 1, -2147483648, 1},
        // Within the limits: the value in lowest terms.
        {1000123456, 1000000, 15626929, 15625},
        {1, 10000000, 1, 10000000},
    };
    for (const SCase& c : cases) {
        std::int64_t p = 0;
        std::int64_t q = 0;
        NearestFraction(c.numerator, c.denominator, -2147483648LL, 2147483647LL, 2147483647LL, p, q);
        EXPECT_EQ(p, c.nearest_numerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(q, c.nearest_denominator) << c.numerator << "/" << c.denominator;
    }
}

TEST(ValueConversionsTest, FixedKeywordConversions)
{
    EXPECT_EQ(MotorAngleToUser(32768), 180);
    EXPECT_EQ(MotorAngleToInternal(180), 32768);
    EXPECT_EQ(MotorAngleToUser(65535), 360);
    EXPECT_EQ(MotorAngleToInternal(360), 0);  // a full turn is the zero angle

    EXPECT_EQ(FeedRateToUser(65535), 100000u);
    EXPECT_EQ(FeedRateToUser(32768), 50001u);
    EXPECT_EQ(FeedRateToInternal(100000), 65535);
    EXPECT_EQ(FeedRateToInternal(200000), 65535);  // saturates at the 16-bit fraction

    EXPECT_EQ(AnalogVoltageToUser(26112), 10000);
    EXPECT_EQ(AnalogVoltageToUser(-26112), -10000);
    EXPECT_EQ(AnalogVoltageToInternal(-10000), -26112);
    EXPECT_EQ(AnalogVoltageToUser(1), 0);   // 0.383 mV
    EXPECT_EQ(AnalogVoltageToUser(2), 1);   // 0.766 mV
    EXPECT_EQ(AnalogVoltageScale(), 0.38296568627450983);  // 10000 / 26112, the keywords' scale factor

    EXPECT_EQ(FeedbackMemoryValueToUser(9960), 0);
    EXPECT_EQ(FeedbackMemoryValueToInternal(FeedbackMemoryValueToUser(13470)), 13470);

    EXPECT_EQ(AnalogCutoffToInternal(0), 1);  // never below 1
    EXPECT_EQ(AnalogCutoffToInternal(AnalogCutoffToUser(1000)), 1000);

    EXPECT_EQ(MicrosecondsToTicks(1000), 16u);
    EXPECT_EQ(MicrosecondsToTicks(31), 0u);
    EXPECT_EQ(MicrosecondsToTicks(32), 1u);  // 0.512 ticks
    EXPECT_EQ(TicksToMicroseconds(3), 188u);  // 187.5 rounds up
}

// The block gains hold per-sample values: an integral gain in Hz becomes
// x * 2 pi / fs, a position-loop gain x / fs, for the block's sample rate fs.
TEST(ValueConversionsTest, BlockModelGains)
{
    const KIGainConversion ki(16000.0);
    EXPECT_NEAR(ki.ToInternal(16000.0 / 6.283185307179586), 1.0, 1e-12);
    EXPECT_NEAR(ki.ToInternal(2546.479), 1.0, 1e-6);
    EXPECT_NEAR(ki.ToUser(1.0), 2546.479089, 1e-6);
    EXPECT_NEAR(KIGainConversion(4000.0).ToInternal(4000.0 / 6.283185307179586), 1.0, 1e-12);
    const PLKPGainConversion kp(4000.0);
    EXPECT_DOUBLE_EQ(kp.ToInternal(40.0), 0.01);
    EXPECT_DOUBLE_EQ(kp.ToUser(0.01), 40.0);
    EXPECT_DOUBLE_EQ(PLKPGainConversion(16000.0).ToInternal(40.0), 0.0025);

    // The keyword converters over them work on doubles.
    const auto converter = PLKPGainConversion::MakeConverter(4000.0);
    std::uint64_t word = std::bit_cast<std::uint64_t>(40.0);
    ASSERT_EQ(converter->ToInternalInPlace(word), 0);
    EXPECT_DOUBLE_EQ(std::bit_cast<double>(word), 0.01);
    const auto ki_converter = KIGainConversion::MakeConverter(16000.0);
    word = std::bit_cast<std::uint64_t>(1.0);
    ASSERT_EQ(ki_converter->ToUserInPlace(word), 0);
    EXPECT_NEAR(std::bit_cast<double>(word), 2546.479089, 1e-6);
}

}  // namespace
