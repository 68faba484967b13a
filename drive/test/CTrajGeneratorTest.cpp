// The trajectory generator stepped cycle by cycle: the profile of a move,
// the feed rate, the velocity clamp, halting, arming and blending.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CTrajGenerator.h"

namespace {

struct SSample
{
    std::int32_t velocity;
    std::int64_t position;
    std::uint32_t state;
};

class TrajGeneratorTest : public ::testing::Test
{
protected:
    void StartMove(std::int64_t target, std::uint32_t velocity, std::uint32_t acceleration,
                   std::uint32_t deceleration, std::uint32_t blend = 0)
    {
        m_generator.Start(MoveCommand{target, velocity, blend, acceleration, deceleration});
        EXPECT_FALSE(m_generator.CanStart());
    }
    SSample StepOnce()
    {
        SSample sample{};
        EXPECT_FALSE(m_generator.Step(sample.velocity, sample.position, sample.state));
        return sample;
    }
    // Steps until the state code is 0 or a step bound is hit.
    std::vector<SSample> RunToRest(std::size_t bound = 10000)
    {
        std::vector<SSample> samples;
        for (std::size_t i = 0; i < bound; ++i) {
            samples.push_back(StepOnce());
            if (samples.back().state == CTrajGenerator::STATE_IDLE) {
                break;
            }
        }
        return samples;
    }

    CTrajGenerator m_generator{1};
};

TEST_F(TrajGeneratorTest, MoveFromRestAcceleratesCruisesAndLandsExactlyOnTarget)
{
    StartMove(1000, 10, 1, 1);
    const std::vector<SSample> samples = RunToRest();
    ASSERT_GE(samples.size(), 14u);
    for (std::int32_t k = 1; k <= 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(samples[k - 1].velocity, k);
        EXPECT_EQ(samples[k - 1].state, CTrajGenerator::STATE_CHANGING);
    }
    EXPECT_EQ(samples[10].state, CTrajGenerator::STATE_AT_VELOCITY);
    EXPECT_EQ(samples[10].velocity, 10);

    // The state sequence after cruising: 3 while braking, 7 on arrival, 6
    // once, then idle.
    const auto tail = samples.end() - 4;
    EXPECT_EQ(tail[0].state, CTrajGenerator::STATE_DECELERATING);
    EXPECT_EQ(tail[1].state, CTrajGenerator::STATE_REACHED);
    EXPECT_EQ(tail[1].position, 1000);
    EXPECT_EQ(tail[2].state, CTrajGenerator::STATE_FINISHED);
    EXPECT_EQ(tail[3].state, CTrajGenerator::STATE_IDLE);
    // The braking velocities never rise and the position never passes 1000.
    std::int32_t last_velocity = 10;
    for (const SSample& s : samples) {
        EXPECT_LE(s.position, 1000);
        if (s.state == CTrajGenerator::STATE_DECELERATING) {
            EXPECT_LE(s.velocity, last_velocity);
            last_velocity = s.velocity;
        }
    }
    EXPECT_EQ(m_generator.GetExceptionCase(), 0);
    EXPECT_EQ(m_generator.ErrorWord(), 0u);
}

TEST_F(TrajGeneratorTest, NegativeMoveMirrorsThePositiveOne)
{
    m_generator.SetPosition(5000);
    StartMove(4000, 10, 1, 1);
    const std::vector<SSample> samples = RunToRest();
    EXPECT_EQ(samples[9].velocity, -10);
    EXPECT_EQ((samples.end() - 3)->position, 4000);
    EXPECT_EQ((samples.end() - 3)->state, CTrajGenerator::STATE_REACHED);
}

TEST_F(TrajGeneratorTest, FeedRateScalesTheTargetVelocity)
{
    struct SCase
    {
        std::uint16_t feed_rate;
        std::uint32_t velocity;
        std::int32_t expected;
    };
    const SCase cases[] = {{0xFFFF, 1000, 1000}, {0x7FFF, 1000, 500}, {0, 0x20000, 2}, {0, 0xFFFF, 0}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.feed_rate);
        CTrajGenerator generator(1);
        generator.SetFeedRate(c.feed_rate);
        generator.Start(MoveCommand{1000000000, c.velocity, 0, 1, 1});
        ASSERT_FALSE(generator.CanStart());
        std::int32_t v = 0;
        std::int64_t p = 0;
        std::uint32_t s = 0;
        generator.Step(v, p, s);
        EXPECT_EQ(generator.GetTargetVelocity(), c.expected);
    }
}

TEST_F(TrajGeneratorTest, VelocityAboveTheLimitIsClampedWithErrorBit)
{
    StartMove(1LL << 40, (1U << 27) + 5, 1U << 27, 1U << 27);
    StepOnce();
    EXPECT_EQ(m_generator.GetTargetVelocity(), 1 << 27);
    EXPECT_EQ(m_generator.GetVelocity(), 1 << 27);
    EXPECT_EQ(m_generator.ErrorWord() & CTrajGenerator::ERROR_VELOCITY_LIMITED, CTrajGenerator::ERROR_VELOCITY_LIMITED);

    CTrajGenerator exact(1);
    exact.Start(MoveCommand{-(1LL << 40), 1U << 27, 0, 1, 1});
    exact.CanStart();
    std::int32_t v = 0;
    std::int64_t p = 0;
    std::uint32_t s = 0;
    exact.Step(v, p, s);
    EXPECT_EQ(exact.ErrorWord(), 0u);
}

TEST_F(TrajGeneratorTest, HaltBeforeTheBrakingPointStopsShort)
{
    StartMove(1000, 10, 1, 1);
    SSample s{};
    for (int i = 0; i < 30; ++i) {
        s = StepOnce();
    }
    ASSERT_EQ(s.state, CTrajGenerator::STATE_AT_VELOCITY);
    const std::int64_t halted_at = s.position;
    EXPECT_FALSE(m_generator.Halt());
    EXPECT_EQ(m_generator.GetMode(), CTrajGenerator::MODE_STOPPING);
    std::int32_t expected = 9;
    for (; expected > 0; --expected) {
        s = StepOnce();
        EXPECT_EQ(s.velocity, expected);
        EXPECT_EQ(s.state, CTrajGenerator::STATE_CHANGING);
    }
    s = StepOnce();
    EXPECT_EQ(s.velocity, 0);
    EXPECT_EQ(s.position, halted_at + 45);
    EXPECT_EQ(StepOnce().state, CTrajGenerator::STATE_IDLE);
    // Nothing is left to halt.
    EXPECT_TRUE(m_generator.Halt());
}

TEST_F(TrajGeneratorTest, HaltInsideTheBrakingDistanceEndsExactlyOnTarget)
{
    StartMove(1000, 10, 1, 1);
    SSample s{};
    do {
        s = StepOnce();
    } while (s.state != CTrajGenerator::STATE_DECELERATING);
    EXPECT_FALSE(m_generator.Halt());
    EXPECT_EQ(m_generator.GetMode(), CTrajGenerator::MODE_RUNNING);
    const std::vector<SSample> rest = RunToRest();
    EXPECT_EQ((rest.end() - 3)->position, 1000);
    EXPECT_EQ((rest.end() - 3)->state, CTrajGenerator::STATE_REACHED);
}

TEST_F(TrajGeneratorTest, CanStartWithoutStoredMoveRefusesAndNothingMoves)
{
    EXPECT_TRUE(m_generator.CanStart());
    const SSample s = StepOnce();
    EXPECT_EQ(s.state, CTrajGenerator::STATE_IDLE);
    EXPECT_EQ(s.position, 0);
    EXPECT_EQ(m_generator.GetMode(), CTrajGenerator::MODE_IDLE);
    // A stored but unarmed move does not start either.
    m_generator.Start(MoveCommand{100, 10, 0, 1, 1});
    EXPECT_EQ(StepOnce().state, CTrajGenerator::STATE_IDLE);
    EXPECT_TRUE(m_generator.Stop());
}

TEST_F(TrajGeneratorTest, BlendedMovePassesItsTargetAtFullVelocity)
{
    StartMove(200, 10, 1, 1, CTrajGenerator::BLEND_BIT);
    SSample s{};
    for (int i = 0; i < 100 && s.position <= 200; ++i) {
        s = StepOnce();
    }
    EXPECT_GT(s.position, 200);
    EXPECT_EQ(s.velocity, 10);
    EXPECT_EQ(s.state, CTrajGenerator::STATE_AT_VELOCITY);
}

TEST_F(TrajGeneratorTest, StopEndsAtOnceKeepingThePosition)
{
    StartMove(1000, 10, 1, 1);
    for (int i = 0; i < 5; ++i) {
        StepOnce();
    }
    const std::int64_t position = m_generator.GetPositionCommand();
    EXPECT_FALSE(m_generator.Stop());
    const SSample s = StepOnce();
    EXPECT_EQ(s.velocity, 0);
    EXPECT_EQ(s.state, CTrajGenerator::STATE_IDLE);
    EXPECT_EQ(s.position, position);
}

TEST_F(TrajGeneratorTest, ReversalWithTooLittleRoomRampsDownThenReachesTheTarget)
{
    StartMove(100000, 100, 10, 10);
    for (int i = 0; i < 20; ++i) {
        StepOnce();
    }
    const std::int64_t here = m_generator.GetPositionCommand();
    StartMove(here - 10, 100, 10, 10);
    const SSample first = StepOnce();
    EXPECT_EQ(m_generator.ExceptionFlag(), 1);
    EXPECT_EQ(first.velocity, 90);
    const std::vector<SSample> rest = RunToRest();
    ASSERT_GE(rest.size(), 3u);
    EXPECT_EQ((rest.end() - 3)->position, here - 10);
    EXPECT_EQ(m_generator.FaultWord(), 0u);
}

// A new target closer than the stopping distance: the generator ramps to 0
// past it; what follows depends on the overshoot selector (0 ends the move
// with a fault, 1 drives back, 4 drives back and reports it).
TEST_F(TrajGeneratorTest, TargetInsideTheStoppingDistanceOvershootsThenFollowsTheSelector)
{
    struct SCase
    {
        std::uint8_t selector;
        std::uint32_t fault;
        std::uint32_t error;
        bool back_at_target;
    };
    const SCase cases[] = {
        {0, CTrajGenerator::FAULT_OVERSHOOT, 0, false},
        {1, 0, 0, true},
        {4, 0, CTrajGenerator::ERROR_OVERSHOOT, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.selector));
        CTrajGenerator generator{1};
        generator.SetOvershootSelector(c.selector);
        std::int32_t velocity = 0;
        std::int64_t position = 0;
        std::uint32_t state = 0;
        generator.Start(MoveCommand{100000, 10, 0, 1, 1});
        ASSERT_FALSE(generator.CanStart());
        for (int i = 0; i < 15; ++i) {
            generator.Step(velocity, position, state);
        }
        ASSERT_EQ(velocity, 10);
        const std::int64_t target = position + 5;
        generator.Start(MoveCommand{target, 10, 0, 1, 1});
        ASSERT_FALSE(generator.CanStart());
        std::int64_t farthest = position;
        for (int i = 0; i < 1000 && !(i > 0 && state == CTrajGenerator::STATE_IDLE); ++i) {
            generator.Step(velocity, position, state);
            farthest = std::max(farthest, position);
        }
        EXPECT_EQ(state, CTrajGenerator::STATE_IDLE);
        EXPECT_GT(farthest, target);
        EXPECT_EQ(generator.FaultWord(), c.fault);
        EXPECT_EQ(generator.ErrorWord(), c.error);
        if (c.back_at_target) {
            EXPECT_EQ(position, target);
        } else {
            EXPECT_EQ(position, farthest);
            EXPECT_EQ(generator.GetMode(), CTrajGenerator::MODE_IDLE);
        }
    }
}

}  // namespace
