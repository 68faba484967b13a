// The command word of an axis and the motion-protection check: the refusal
// ladder by requester, the validation of whole words, requests and applies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AssertException.h"
#include "CCircularBuffer.h"
#include "CCommandState.h"
#include "CMotionProtection.h"

namespace {

TEST(MotionProtectionTest, RefusesRequestersByTheOwnersAboveThem)
{
    struct SCase
    {
        std::uint16_t mask;
        std::uint16_t source;
        EStatus expected;
    };
    const SCase cases[] = {
        {0x2, 1, 106}, {0x2, 2, 0},     {0x2, 16, 0}, {0x10, 1, 298}, {0x10, 2, 298},
        {0x10, 16, 0}, {0x30, 16, 1},   {0x8, 1, 362}, {0x0, 1, 0},   {0x4, 4, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " source " << c.source);
        CMotionProtection protection;
        protection.SetMask(c.mask);
        EXPECT_EQ(protection.Check(c.source), c.expected);
    }
}

TEST(CommandStateTest, ValidatesWholeWords)
{
    const std::pair<std::uint16_t, EStatus> cases[] = {
        {0x401, 10}, {0x402, 10}, {0x404, 0}, {0x2004, 3}, {0x0105, 3}, {0x4104, 3}, {0x0100, 3}, {0x1001, 0},
        {0x0304, 3},
    };
    for (const auto& [word, expected] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(CCommandState::ValidateCommandWord(word), expected);
    }
}

TEST(CommandStateTest, NewWordIsServiceTorqueAndApplyNotifiesPerChangedPart)
{
    CCommandState state(1, false);
    EXPECT_EQ(state.GetCommandWord(), 0x101);
    EXPECT_EQ(state.GetOpMode(), 0);
    EXPECT_EQ(state.GetCommandSource(), 0);
    int notifications = 0;
    state.RegisterNotification([&](CommandStateNotification) { ++notifications; });

    state.ApplyCommand(0, CCommandState::OP_POSITION);
    EXPECT_EQ(state.GetCommandWord(), 0x104);
    EXPECT_EQ(notifications, 1);
    state.ApplyCommand(CCommandState::SOURCE_GANTRY, CCommandState::OP_VELOCITY);
    EXPECT_EQ(state.GetCommandWord(), 0x1002);
    EXPECT_EQ(state.GetCommandSource(), 4);
    EXPECT_EQ(notifications, 3);
    state.ApplyCommand(0, 0);
    EXPECT_EQ(notifications, 3);
    EXPECT_EQ(state.GetAppliedCopy(), 0x1002);
}

TEST(CommandStateTest, RequestsMarkThePendingBitsUntilApplied)
{
    CCommandState state(1, false);
    EXPECT_EQ(state.RequestCommandWord(0x101), 2);
    EXPECT_EQ(state.RequestCommandWord(0x204), 1);
    EXPECT_EQ(state.GetRawWord() & 0x8080, 0x8080);
    EXPECT_EQ(state.GetRequestedWord(), 0x204);
    EXPECT_EQ(state.RequestCommandWord(0x102), 0x8005);
    EXPECT_EQ(state.RequestOpMode(1), 1);
    state.ApplyCommand(0, 0);
    EXPECT_FALSE(state.HasPending());
    EXPECT_EQ(state.RequestOpMode(3), 4);
    EXPECT_EQ(state.RequestOpMode(2), 0);
    EXPECT_EQ(state.GetRequestedWord(), 0x104);
}

TEST(CommandStateTest, AllowedSourcesFollowAnalogIoAndAxisNumber)
{
    CCommandState first(1, false);
    first.FillAllowedSources();
    EXPECT_EQ(first.GetAllowedSources(), (std::vector<std::uint8_t>{0, 1, 2}));
    CCommandState second(2, true);
    second.FillAllowedSources();
    EXPECT_EQ(second.GetAllowedSources(), (std::vector<std::uint8_t>{0, 1, 2, 3, 4}));
}

TEST(CircularBufferTest, CapacityIsAPowerOfTwoAndAFullBufferDropsItsOldest)
{
    EXPECT_THROW(CCircularBuffer<int>(3), AssertException);
    EXPECT_THROW(CCircularBuffer<int>(0), AssertException);
    CCircularBuffer<int> ring(4);
    for (int i = 1; i <= 6; ++i) {
        ring.Push(i);
    }
    EXPECT_EQ(ring.Count(), 4u);
    EXPECT_EQ(ring.Pop(), 3);
    EXPECT_EQ(ring.At(2), 6);
}

}  // namespace
