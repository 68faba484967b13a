#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CCommandLimits.h"
#include "CConvertCommandData.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"

namespace {

std::uint64_t CommandLimitsSigned(std::int64_t v) { return static_cast<std::uint64_t>(v); }

struct CheckCase
{
    std::int64_t value;
    EStatus expected;
};

void ExpectChecks(CCommandLimits& limits, const std::vector<CheckCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(limits.Check(CommandLimitsSigned(c.value)), c.expected);
    }
}

TEST(CCommandLimitsTest, MinMaxNarrowsByTheValueType)
{
    CCommandLimitsMinMax<std::uint8_t> u8(0, 100);
    ExpectChecks(u8, {{100, 0}, {101, 4}, {256, 4}, {-1, 4}, {0x100000000LL, 4}});

    CCommandLimitsMinMax<std::int16_t> s16(-10, 100);
    ExpectChecks(s16, {{-10, 0}, {-11, 6}, {-40000, 6}, {40000, 4}, {101, 4}});

    CCommandLimitsMinMax<bool> b(false, true);
    ExpectChecks(b, {{0, 0}, {1, 0}, {2, 4}, {-1, 6}});

    CCommandLimitsMinMax<double> d(-1.5, 2.5);
    EXPECT_EQ(d.Check(CCommandValue::From(2.5)), 0);
    EXPECT_EQ(d.Check(CCommandValue::From(2.6)), 4);
    EXPECT_EQ(d.Check(CCommandValue::From(-1.6)), 6);
    EXPECT_EQ(d.Check(CCommandValue::From(std::numeric_limits<double>::quiet_NaN())), 0);
}

TEST(CCommandLimitsTest, MinMaxBoundsAndQueries)
{
    EXPECT_THROW((CCommandLimitsMinMax<int>(5, 4)), AssertException);
    CCommandLimitsMinMax<std::int32_t> equal(-7, -7);
    CCommandRequest r;
    r.operation = CmdOperation::Minimum;
    EXPECT_EQ(equal.Query(r), 0);
    EXPECT_EQ(static_cast<std::int64_t>(r.value), -7);
    r.operation = CmdOperation::ValueList;
    EXPECT_EQ(equal.Query(r), CmdStatus::InvalidData);
    EXPECT_EQ(equal.GetTypeFlags(), ATT_INT32 | ATT_SIGNED);
}

TEST(CCommandLimitsTest, RangeListsSortedValues)
{
    CCommandLimitsRange<std::uint8_t> range{5, 1, 3};
    CCommandRequest r;
    r.operation = CmdOperation::ValueList;
    ASSERT_EQ(range.Query(r), 0);
    ASSERT_EQ(r.GetListCount(), 3U);
    const auto* values = static_cast<const std::uint64_t*>(r.GetListAddress());
    EXPECT_EQ(values[0], 1U);
    EXPECT_EQ(values[1], 3U);
    EXPECT_EQ(values[2], 5U);
    ExpectChecks(range, {{3, 0}, {2, 9}, {256, 4}});
    EXPECT_EQ(range.GetMaximum(), 5U);
    EXPECT_EQ(range.GetMinimum(), 1U);
    EXPECT_EQ(range.GetTypeFlags(), 0x202U);

    // Negative values sort in signed order, so the minimum is the smallest value.
    CCommandLimitsRange<std::int16_t> signed_range{3, -2, 0};
    EXPECT_EQ(static_cast<std::int64_t>(signed_range.GetMinimum()), -2);
    EXPECT_EQ(signed_range.GetMaximum(), 3U);
}

TEST(CCommandLimitsTest, TextLimits)
{
    CCommandLimitsCharData<> text(8);
    EXPECT_EQ(text.Check(CCommandValue::From("12345678")), 0);
    EXPECT_EQ(text.Check(CCommandValue::From("123456789")), CmdStatus::TooManyCharacters);
    EXPECT_EQ(text.Check(0), CmdStatus::UnknownFault);
    EXPECT_EQ(text.GetMaxLength(), 8);
}

TEST(CCommandLimitsTest, NullPoliciesAndConverterWithoutScale)
{
    CGetCommandDataNull getter;
    std::uint64_t v = 0;
    EXPECT_EQ(getter.Get(v), 1);
    CSetCommandDataNull setter;
    EXPECT_EQ(setter.Set(CCommandRequest{}), 1);
    EXPECT_THROW(setter.SetValueRef(v), AssertException);

    CConvertCommandDataReturnsValue<std::int32_t, std::int32_t> times10([](std::int32_t u) { return u / 10; },
                                                                       [](std::int32_t i) { return i * 10; });
    double factor = 0;
    EXPECT_EQ(times10.GetScaleFactor(&factor), 1);
    std::uint64_t word = 70;
    EXPECT_EQ(times10.ToInternalInPlace(word), 0);
    EXPECT_EQ(word, 7U);
    word = 0x100000000ULL;
    EXPECT_EQ(times10.ToUserInPlace(word), CmdStatus::AboveMaximum);
}

TEST(CCommandLimitsTest, SetterNarrowingFormsDiffer)
{
    std::uint8_t target = 0;
    CSetCmdDataDirect<std::uint8_t> setter(&target);
    CCommandRequest r;
    r.value = 300;
    EXPECT_EQ(setter.Set(r), CmdStatus::AboveMaximum);
    EXPECT_EQ(target, 0);
    EXPECT_THROW(setter.SetValue(300), AssertException);
    try {
        (void)setter.SetValue(300);
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "base/include/CmdHndlDataTypes");
        EXPECT_EQ(e.GetLine(), 453);
    }
    EXPECT_EQ(setter.SetValue(200), 0);
    EXPECT_EQ(target, 200);

    enum class EByte : std::uint8_t { Zero };
    EByte e = EByte::Zero;
    CSetCmdDataDirect<EByte> enum_setter(&e);
    enum_setter.SetValueRef(0x1FF);  // one-byte enumerations keep the low byte
    EXPECT_EQ(static_cast<int>(e), 0xFF);
}

}  // namespace
