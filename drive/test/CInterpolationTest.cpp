// Set-point interpolation (linear, second order, PVT), the reciprocal table,
// the interpolation method settings and the PT motion's segments.
#include <gtest/gtest.h>

#include <vector>

#include "CInterpolation.h"
#include "ConstantTables.h"
#include "CPTMotion.h"
#include "CPVTMotion.h"
#include "CStandardInterpolatedMotion.h"

namespace {

TEST(InterpolationTest, LinearMethodSplitsANewSetPointEvenlyOverThePeriod)
{
    CInterpolation interpolation(1);
    interpolation.SetTimeBase(4, 256, 0, 2);
    interpolation.SetPosition(0);
    SInterpolationOutput out;
    const std::int64_t expected[] = {25, 50, 75, 100};
    for (std::uint32_t d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        ASSERT_EQ(interpolation.Interpolate(100, 0, d, out), 0);
        EXPECT_EQ(out.position, expected[d]);
        EXPECT_EQ(out.velocity, 25);
    }
    // Without a new set-point the next period extrapolates the last one.
    ASSERT_EQ(interpolation.Interpolate(100, 0, 0, out), 0);
    EXPECT_EQ(out.position, 125);
    // A step index at or beyond the time base is refused.
    EXPECT_EQ(interpolation.Interpolate(100, 0, 4, out), 3);
}

TEST(InterpolationTest, SecondOrderMethodFollowsConstantSteps)
{
    CInterpolation interpolation(1);
    interpolation.SetTimeBase(4, 256, 0, 2);
    ASSERT_EQ(interpolation.SetInterpolationMode(CInterpolation::METHOD_SECOND_ORDER), 0);
    interpolation.SetPosition(0);
    SInterpolationOutput out;
    std::int64_t setpoint = 0;
    for (int period = 0; period < 3; ++period) {
        setpoint += 400;
        interpolation.MarkNewSetPoint();
        for (std::uint32_t d = 0; d < 4; ++d) {
            ASSERT_EQ(interpolation.Interpolate(setpoint, 0, d, out), 0);
        }
        EXPECT_EQ(out.position, setpoint);
    }
    EXPECT_EQ(out.velocity, 100);
}

TEST(InterpolationTest, ReciprocalTableGivesShiftAndMultiplier)
{
    struct SCase
    {
        std::uint32_t t;
        std::uint16_t k;
        std::uint32_t r;
    };
    const SCase cases[] = {{1, 30, 0x40000000}, {2, 31, 0x40000000}, {3, 32, 0x55555555}, {1024, 40, 0x40000000}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.t);
        const CInterpolation::SReciprocal r = CInterpolation::Reciprocal(c.t);
        EXPECT_EQ(r.shift, c.k);
        EXPECT_EQ(r.multiplier, c.r);
    }
    // x·R >> K is x / T for every T of the table.
    for (std::uint32_t t = 1; t <= CInterpolation::RECIPROCAL_COUNT; ++t) {
        const CInterpolation::SReciprocal r = CInterpolation::Reciprocal(t);
        const std::uint64_t x = 1000000;
        ASSERT_NEAR(static_cast<double>((x * r.multiplier) >> r.shift), static_cast<double>(x / t), 1.0) << t;
    }
}

// The motion component divides through the program's writable reciprocal
// table, not a private copy: a changed record is what it uses.
TEST(InterpolationTest, ReciprocalsComeFromTheSharedTable)
{
    SDivisorReciprocal& record = DivisorReciprocalTable()[6];
    const SDivisorReciprocal saved = record;
    record = {0x12345678, 44};
    const CInterpolation::SReciprocal r = CInterpolation::Reciprocal(7);
    record = saved;
    EXPECT_EQ(r.multiplier, 0x12345678U);
    EXPECT_EQ(r.shift, 44);
}

TEST(InterpolationTest, MethodSettingsCheckTheTimeBase)
{
    CInterpolation interpolation(1);
    interpolation.SetTimeBase(3, 192, 0, 0);
    EXPECT_EQ(interpolation.SetInterpolationMode(CInterpolation::METHOD_SECOND_ORDER), 3);
    EXPECT_EQ(interpolation.GetMode(), CInterpolation::METHOD_LINEAR);
    interpolation.SetTimeBase(8, 512, 0, 3);
    EXPECT_EQ(interpolation.SetInterpolationMode(CInterpolation::METHOD_SECOND_ORDER), 0);
    EXPECT_EQ(interpolation.SetInterpolationMode(CInterpolation::METHOD_PVT), 0);
    EXPECT_EQ(interpolation.GetTimeBase(), 0u);
    EXPECT_EQ(interpolation.SetInterpolationMode(3), 3);
    EXPECT_EQ(interpolation.GetMode(), CInterpolation::METHOD_PVT);
}

TEST(InterpolationTest, PvtMeetsItsSetPointAndStopsAfterSetPointsCease)
{
    CInterpolation interpolation(1);
    ASSERT_EQ(interpolation.SetInterpolationMode(CInterpolation::METHOD_PVT), 0);
    interpolation.SetTimeBase(4, 256, 0, 2);
    interpolation.SetPosition(0);
    SInterpolationOutput out;
    // One set-point: 200000 reached with 50000 per step after four steps
    // (the period's last step has index 0); the cubic's 1/6 is 341/2048,
    // which leaves the position within 0.1 % of the set-point.
    for (std::uint32_t d : {1U, 2U, 3U, 0U}) {
        interpolation.Interpolate(200000, 50000, d, out);
    }
    EXPECT_NEAR(static_cast<double>(out.position), 200000.0, 200.0);
    EXPECT_NEAR(static_cast<double>(out.velocity), 50000.0, 2.0);

    // Four periods without set-points: extrapolation, then the stop at
    // 5000 per step² from the last velocity.
    std::vector<std::int32_t> velocities;
    for (int period = 0; period < 4; ++period) {
        for (std::uint32_t d : {1U, 2U, 3U, 0U}) {
            interpolation.Interpolate(0, 0, d, out);
            velocities.push_back(out.velocity);
        }
    }
    EXPECT_EQ(velocities[0], 50000);
    EXPECT_EQ(interpolation.GetTimeBase(), 0u);
    EXPECT_EQ(interpolation.IsPvtEnded(), 1);
    // The stop's steps fall by 5000 each.
    std::size_t first_stop = 0;
    while (first_stop < velocities.size() && velocities[first_stop] == 50000) {
        ++first_stop;
    }
    ASSERT_LT(first_stop + 2, velocities.size());
    EXPECT_EQ(velocities[first_stop], 45000);
    EXPECT_EQ(velocities[first_stop + 1], 40000);
    EXPECT_EQ(velocities[first_stop + 2], 35000);
}

TEST(InterpolatedMotionTest, PtBuffersEightPointsAndRunsTheirSegments)
{
    CPTMotion pt(1);
    EXPECT_EQ(pt.Begin(0), 5);
    EXPECT_EQ(pt.AddPoint({100, 0, 0}), 6);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pt.AddPoint({100 * (i + 1), 0, 10}), 0);
    }
    EXPECT_EQ(pt.AddPoint({900, 0, 10}), 4);
    pt.Reset();
    ASSERT_EQ(pt.AddPoint({100, 0, 10}), 0);
    ASSERT_EQ(pt.AddPoint({300, 0, 10}), 0);
    ASSERT_EQ(pt.Begin(0), 0);
    EXPECT_EQ(pt.Begin(0), 7);
    SInterpolationOutput out;
    std::vector<EStatus> statuses;
    for (int step = 0; step < 20; ++step) {
        statuses.push_back(pt.Step(out));
        if (step == 0) {
            EXPECT_EQ(out.position, 10);
            EXPECT_EQ(out.velocity, 10);
        }
        if (step == 10) {
            EXPECT_EQ(out.velocity, 20);
        }
    }
    for (int step = 0; step < 19; ++step) {
        EXPECT_EQ(statuses[step], 0) << step;
    }
    EXPECT_EQ(statuses[19], 1);
    EXPECT_EQ(out.position, 300);
    EXPECT_EQ(pt.Step(out), 8);
}

TEST(InterpolatedMotionTest, KindsAnswerTheOperationsTheyDoNotSupport)
{
    CStandardInterpolatedMotion standard(1);
    CPVTMotion pvt(1);
    EXPECT_EQ(standard.AddPoint({1, 0, 1}), 2);
    EXPECT_EQ(standard.Begin(0), 2);
    EXPECT_EQ(pvt.Begin(0), 2);
    SInterpolationOutput out;
    EXPECT_EQ(pvt.Step(out), 2);
    EXPECT_EQ(pvt.AddPoint({1, 0, 1}), 0);

    CInterpolation interpolation(1);
    interpolation.SetTimeBase(2, 128, 0, 1);
    interpolation.SetPosition(0);
    standard.Configure(interpolation, 10, 0, 0);
    EXPECT_EQ(standard.Step(out), 0);
    EXPECT_EQ(out.position, 5);
    standard.Configure(interpolation, 10, 0, 2);
    EXPECT_EQ(standard.Step(out), 3);
}

}  // namespace
