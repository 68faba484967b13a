// Scaled keywords whose bounds, shown in user units, are rounded: a user
// value at a shown bound converts back just past the internal bound, and is
// stored as that bound; a value past the shown bound is still refused.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "CReadWriteArrayScaledCommand.h"
#include "CReadWriteScaledCommand.h"

namespace {

// User value = internal value x 2/3, both rounded half away from zero: the
// internal bound 10 shows as 7, and 7 converts back to 11.
template <typename TU, typename TI>
std::shared_ptr<CConvertCommandData> ScaledBoundsTwoThirds()
{
    return std::make_shared<CConvertCommandDataReturnsValue<TU, TI>>(
        [](TU user) { return static_cast<TI>(std::llround(static_cast<double>(user) * 1.5)); },
        [](TI internal) { return static_cast<TU>(std::llround(static_cast<double>(internal) / 1.5)); });
}

CCommandRequest ScaledBoundsRequest(std::uint8_t operation, std::int64_t value, std::uintptr_t argument = 0)
{
    CCommandRequest request;
    request.operation = operation;
    request.value = static_cast<std::uint64_t>(value);
    request.argument = argument;
    return request;
}

TEST(ScaledCommandBoundsTest, ValueAtAShownBoundIsStoredAsTheBound)
{
    std::int32_t internal = 0;
    CReadWriteScaledCommand<std::int64_t, std::int32_t> command(
        510, "TEST.BOUNDS", 1, 0, 0, 0U, 0, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&internal),
        std::make_shared<CSetCmdDataDirect<std::int32_t>>(&internal), ScaledBoundsTwoThirds<std::int64_t, std::int32_t>(),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-10, 10));
    for (const std::uint8_t operation : {CmdOperation::Maximum, CmdOperation::Minimum}) {
        auto bound = ScaledBoundsRequest(operation, 0);
        ASSERT_EQ(command.Execute(bound), 0);
        EXPECT_EQ(static_cast<std::int64_t>(bound.value), operation == CmdOperation::Maximum ? 7 : -7);
    }
    struct Case
    {
        std::int64_t user;
        EStatus status;
        std::int32_t stored;
    };
    const Case cases[] = {{7, 0, 10},    {-7, 0, -10}, {6, 0, 9}, {-6, 0, -9}, {8, CmdStatus::AboveMaximum, 5},
                          {-8, CmdStatus::BelowMinimum, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.user));
        internal = 5;
        auto write = ScaledBoundsRequest(CmdOperation::Write, c.user);
        EXPECT_EQ(command.Execute(write), c.status);
        EXPECT_EQ(internal, c.stored);
    }
    // The stored bound reads as the bound shown.
    internal = 10;
    auto read = ScaledBoundsRequest(CmdOperation::Read, 0);
    ASSERT_EQ(command.Execute(read), 0);
    EXPECT_EQ(read.value, 7U);
}

TEST(ScaledCommandBoundsTest, ArrayElementsAndUnsignedValuesAlike)
{
    std::array<std::int32_t, 3> elements{};
    CReadWriteArrayScaledCommand<std::int64_t, std::int32_t> array(
        511, "TEST.BOUNDSARRAY", 1, 0, 1, 2, 0, 0U, 0,
        std::make_shared<CGetCmdArrayDataDirect<std::int32_t>>(elements.data()),
        std::make_shared<CSetCmdArrayDataDirect<std::int32_t>>(elements.data()),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(-10, 10), nullptr,
        ScaledBoundsTwoThirds<std::int64_t, std::int32_t>());
    auto element_max = ScaledBoundsRequest(CmdOperation::Write, 7, 2);
    EXPECT_EQ(array.Execute(element_max), 0);
    auto element_min = ScaledBoundsRequest(CmdOperation::Write, -7, 1);
    EXPECT_EQ(array.Execute(element_min), 0);
    EXPECT_EQ(elements, (std::array<std::int32_t, 3>{0, -10, 10}));

    std::uint32_t rate = 3;
    CReadWriteScaledCommand<std::uint64_t, std::uint32_t> unsigned_command(
        512, "TEST.BOUNDSUNSIGNED", 1, 3, 0, 0U, 0, std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&rate),
        std::make_shared<CSetCmdDataDirect<std::uint32_t>>(&rate),
        ScaledBoundsTwoThirds<std::uint64_t, std::uint32_t>(),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1, 10));
    auto at_maximum = ScaledBoundsRequest(CmdOperation::Write, 7);
    EXPECT_EQ(unsigned_command.Execute(at_maximum), 0);
    EXPECT_EQ(rate, 10U);
    auto past_maximum = ScaledBoundsRequest(CmdOperation::Write, 8);
    EXPECT_EQ(unsigned_command.Execute(past_maximum), CmdStatus::AboveMaximum);
    EXPECT_EQ(rate, 10U);
}

}  // namespace
