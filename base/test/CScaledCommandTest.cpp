#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "AssertException.h"
#include "CReadOnlyArrayScaledCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteArrayScaledCommand.h"
#include "CReadWriteScaledCommand.h"

namespace {

CCommandRequest ScaledCommandRequest(std::uint8_t operation, std::uint64_t value = 0, std::uintptr_t argument = 0)
{
    CCommandRequest request;
    request.operation = operation;
    request.value = value;
    request.argument = argument;
    return request;
}

std::uint64_t ScaledCommandWord(std::int64_t v) { return static_cast<std::uint64_t>(v); }
std::uint64_t ScaledCommandBits(double v) { return std::bit_cast<std::uint64_t>(v); }

// User value = internal value x 10.
std::shared_ptr<CConvertCommandData> TimesTen()
{
    return std::make_shared<CConvertCommandDataReturnsValue<std::int32_t, std::int32_t>>(
        [](std::int32_t user) { return user / 10; }, [](std::int32_t internal) { return internal * 10; });
}

// A scaled s32 keyword over a variable, internal limits 0..100, default 3.
struct TenfoldKeyword
{
    std::int32_t internal = 7;
    std::unique_ptr<CReadWriteScaledCommand<std::int32_t, std::int32_t>> command{
        MakeCommand<CReadWriteScaledCommand<std::int32_t, std::int32_t>>(
            500, "TEST.SCALED", 1, 3, 0, 0U, 0, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&internal),
            std::make_shared<CSetCmdDataDirect<std::int32_t>>(&internal), TimesTen(),
            std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, 100))};
};

TEST(CReadWriteScaledCommandTest, UserWritesAreCheckedInUserUnitsThenStoredInternally)
{
    TenfoldKeyword k;
    struct Case
    {
        std::int64_t user;
        EStatus status;
        std::int32_t stored;
    };
    const Case cases[] = {{1000, 0, 100}, {1001, CmdStatus::AboveMaximum, 7}, {0, 0, 0}, {-1, CmdStatus::BelowMinimum, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.user));
        k.internal = 7;
        auto write = ScaledCommandRequest(CmdOperation::Write, ScaledCommandWord(c.user));
        EXPECT_EQ(k.command->Execute(write), c.status);
        EXPECT_EQ(write.operation, CmdOperation::Write);
        EXPECT_EQ(k.internal, c.stored);
    }
}

TEST(CReadWriteScaledCommandTest, ReadsBoundsAndDefaultInUserUnitsInternalOperationsUnscaled)
{
    TenfoldKeyword k;
    struct Case
    {
        std::uint8_t operation;
        std::int64_t expected;
    };
    const Case cases[] = {{CmdOperation::Read, 70},   {CmdOperation::ReadInternal, 7}, {CmdOperation::Maximum, 1000},
                          {CmdOperation::Minimum, 0}, {CmdOperation::Default, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.operation));
        auto request = ScaledCommandRequest(c.operation);
        EXPECT_EQ(k.command->Execute(request), 0);
        EXPECT_EQ(request.value, ScaledCommandWord(c.expected));
    }
    auto internal = ScaledCommandRequest(CmdOperation::WriteInternal, 55);  // no limits check at all
    EXPECT_EQ(k.command->Execute(internal), 0);
    EXPECT_EQ(k.internal, 55);

    double factor = 0;
    EXPECT_EQ(k.command->GetScaleFactor(&factor), CmdStatus::UnknownFault);  // converter without scale function
    std::int64_t user = 0;
    EXPECT_EQ(k.command->ToUser(std::int64_t{12}, &user), 0);
    EXPECT_EQ(user, 120);
    std::int64_t back = 0;
    EXPECT_EQ(k.command->ToInternal(std::int64_t{120}, &back), 0);
    EXPECT_EQ(back, 12);
    EXPECT_NE(k.command->GetConverter(), nullptr);
}

TEST(CReadWriteScaledCommandTest, DoubleBoundsAreRoundedToSixDecimals)
{
    double value = 0;
    auto identity = std::make_shared<CConvertCommandDataReturnsValue<double, double>>([](double u) { return u; },
                                                                                       [](double i) { return i; });
    CReadWriteScaledCommand<double, double> cmd(
        501, "TEST.DOUBLE", 1, 0.0, 0, 0U, 0, std::make_shared<CGetCmdDataDirect<double>>(&value),
        std::make_shared<CSetCmdDataDirect<double>>(&value), identity,
        std::make_shared<CCommandLimitsMinMax<double>>(-0.1234567, 0.1234567));
    struct Case
    {
        double user;
        EStatus status;
    };
    const Case cases[] = {{0.123457, 0}, {0.1234571, CmdStatus::AboveMaximum}, {-0.123457, 0},
                          {-0.1234571, CmdStatus::BelowMinimum}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.user));
        auto write = ScaledCommandRequest(CmdOperation::Write, ScaledCommandBits(c.user));
        EXPECT_EQ(cmd.Execute(write), c.status);
    }
    // A value taken within the rounding of a bound is stored as that bound.
    EXPECT_EQ(value, -0.1234567);
}

TEST(CReadWriteScaledCommandTest, AttributesCarryTheUserTypeDataTypeStaysInternal)
{
    std::int64_t internal = 0;
    auto converter = std::make_shared<CConvertCommandDataReturnsValue<double, std::int64_t>>(
        [](double u) { return static_cast<std::int64_t>(u * 4); }, [](std::int64_t i) { return i / 4.0; });
    CReadWriteScaledCommand<double, std::int64_t> cmd(
        502, "TEST.POS", 1, 0, ATT_NV, 0U, 0, std::make_shared<CGetCmdDataDirect<std::int64_t>>(&internal),
        std::make_shared<CSetCmdDataDirect<std::int64_t>>(&internal), converter,
        std::make_shared<CCommandLimitsMinMax<std::int64_t>>(-400, 400));
    EXPECT_EQ(cmd.GetFlags() & ATT_TYPE_MASK, ATT_DOUBLE_IEEE);
    EXPECT_NE(cmd.GetFlags() & ATT_NV, 0U);
    EXPECT_EQ(cmd.GetDataType(), DataType::S64);
    EXPECT_EQ(cmd.GetScaledInternalType(), DataType::S64);
    EXPECT_EQ(cmd.GetScaledUserType(), DataType::Double);

    auto write = ScaledCommandRequest(CmdOperation::Write, ScaledCommandBits(99.75));
    EXPECT_EQ(cmd.Execute(write), 0);
    EXPECT_EQ(internal, 399);
    auto too_big = ScaledCommandRequest(CmdOperation::Write, ScaledCommandBits(100.25));
    EXPECT_EQ(cmd.Execute(too_big), CmdStatus::AboveMaximum);
    auto read = ScaledCommandRequest(CmdOperation::Read);
    EXPECT_EQ(cmd.Execute(read), 0);
    EXPECT_EQ(read.GetDouble(), 99.75);
}

TEST(CReadWriteScaledCommandTest, ConstructionRequiresConverterAndMinMaxLimits)
{
    std::int32_t v = 0;
    auto make = [&](std::shared_ptr<CConvertCommandData> converter, std::shared_ptr<CCommandLimits> limits) {
        CReadWriteScaledCommand<std::int32_t, std::int32_t> cmd(503, "TEST.BAD", 1, 0, 0, 0U, 0,
                                                                 std::make_shared<CGetCmdDataDirect<std::int32_t>>(&v),
                                                                 std::make_shared<CSetCmdDataDirect<std::int32_t>>(&v),
                                                                 std::move(converter), std::move(limits));
    };
    struct Case
    {
        std::shared_ptr<CConvertCommandData> converter;
        std::shared_ptr<CCommandLimits> limits;
        std::int32_t line;
    };
    const Case cases[] = {{nullptr, std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, 1), 303},
                          {TimesTen(), std::make_shared<CCommandLimitsRange<std::int32_t>>(std::vector<std::int32_t>{1, 2}), 318}};
    for (const Case& c : cases) {
        try {
            make(c.converter, c.limits);
            ADD_FAILURE() << "no assertion";
        } catch (const AssertException& e) {
            EXPECT_STREQ(e.GetSourceFile(), "base/include/CReadWriteCommand");
            EXPECT_EQ(e.GetLine(), c.line);
        }
    }
}

TEST(CReadWriteArrayScaledCommandTest, IndexCheckThenUserUnitsPerElement)
{
    std::array<std::int32_t, 9> data{0, 1, 2, 3, 4, 5, 6, 7, 8};
    CReadWriteArrayScaledCommand<std::int32_t, std::int32_t> cmd(
        504, "TEST.SCALEDARRAY", 1, 2, 1, 8, 0, 0U, 0,
        std::make_shared<CGetCmdArrayDataDirect<std::int32_t>>(data.data()),
        std::make_shared<CSetCmdArrayDataDirect<std::int32_t>>(data.data()),
        std::make_shared<CCommandLimitsMinMax<std::int32_t>>(0, 100), nullptr, TimesTen());
    for (std::uint8_t op : {1, 2, 3, 4, 5, 6, 7}) {
        for (std::uintptr_t index : {0U, 9U}) {
            auto request = ScaledCommandRequest(op, 10, index);
            EXPECT_EQ(cmd.Execute(request), CmdStatus::InvalidIndex) << int(op) << " " << index;
        }
    }
    auto write = ScaledCommandRequest(CmdOperation::Write, 1000, 8);
    EXPECT_EQ(cmd.Execute(write), 0);
    EXPECT_EQ(data[8], 100);
    auto too_big = ScaledCommandRequest(CmdOperation::Write, 1001, 8);
    EXPECT_EQ(cmd.Execute(too_big), CmdStatus::AboveMaximum);
    auto read = ScaledCommandRequest(CmdOperation::Read, 0, 3);
    EXPECT_EQ(cmd.Execute(read), 0);
    EXPECT_EQ(read.value, 30U);
    auto raw = ScaledCommandRequest(CmdOperation::ReadInternal, 0, 3);
    EXPECT_EQ(cmd.Execute(raw), 0);
    EXPECT_EQ(raw.value, 3U);
    auto def = ScaledCommandRequest(CmdOperation::Default, 0, 5);
    EXPECT_EQ(cmd.Execute(def), 0);
    EXPECT_EQ(def.value, 20U);

    std::uint32_t count = 0;
    const void* address = nullptr;
    EXPECT_EQ(cmd.GetArrayData(count, address), 0);
    ASSERT_EQ(count, 8U);
    EXPECT_EQ(static_cast<const std::uint64_t*>(address)[0], 10U);
    EXPECT_EQ(static_cast<const std::uint64_t*>(address)[7], 1000U);
    EXPECT_EQ(cmd.GetConverter(), nullptr);  // the array form reports no converter
}

TEST(CReadOnlyScaledCommandTest, ReadsInUserUnitsInternalOnOperation3)
{
    std::int32_t internal = 4;
    CReadOnlyScaledCommand<std::int32_t, std::int32_t> cmd(
        505, "TEST.ROSCALED", 1, 0, 0U, 0, std::make_shared<CGetCmdDataDirect<std::int32_t>>(&internal), TimesTen());
    auto read = ScaledCommandRequest(CmdOperation::Read);
    EXPECT_EQ(cmd.Execute(read), 0);
    EXPECT_EQ(read.value, 40U);
    auto raw = ScaledCommandRequest(CmdOperation::ReadInternal);
    EXPECT_EQ(cmd.Execute(raw), 0);
    EXPECT_EQ(raw.value, 4U);
    auto write = ScaledCommandRequest(CmdOperation::Write, 10);
    EXPECT_EQ(cmd.Execute(write), CmdStatus::ReadOnly);
    EXPECT_NE(cmd.GetConverter(), nullptr);
}

TEST(CReadOnlyArrayScaledCommandTest, ArrayDataRefusesUserValuesBeyond32Bits)
{
    std::array<std::uint16_t, 3> data{1, 2, 3};
    auto converter = std::make_shared<CConvertCommandDataReturnsValue<std::uint64_t, std::uint16_t>>(
        [](std::uint64_t u) { return static_cast<std::uint16_t>(u); },
        [](std::uint16_t i) { return i == 3 ? (std::uint64_t{1} << 32) : std::uint64_t{i} * 1000U; });
    CReadOnlyArrayScaledCommand<std::uint64_t, std::uint16_t> cmd(
        506, "TEST.ROSCALEDARRAY", 1, 0, 2, 0, 0U, 0,
        std::make_shared<CGetCmdArrayDataDirect<std::uint16_t>>(data.data()), converter);
    auto read = ScaledCommandRequest(CmdOperation::Read, 0, 1);
    EXPECT_EQ(cmd.Execute(read), 0);
    EXPECT_EQ(read.value, 2000U);
    auto outside = ScaledCommandRequest(CmdOperation::ReadInternal, 0, 3);
    EXPECT_EQ(cmd.Execute(outside), CmdStatus::InvalidIndex);
    std::uint32_t count = 0;
    const void* address = nullptr;
    EXPECT_EQ(cmd.GetArrayData(count, address), CmdStatus::AboveMaximum);
    data[2] = 4;
    EXPECT_EQ(cmd.GetArrayData(count, address), 0);
    EXPECT_EQ(count, 3U);
    EXPECT_EQ(static_cast<const std::uint64_t*>(address)[2], 4000U);
}

}  // namespace
