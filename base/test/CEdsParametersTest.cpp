#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CEdsParameters.h"
#include "CEdsParamsBase.h"
#include "CollectingReply.h"
#include "DriveOperational.h"
#include "PrintTypedValue.h"
#include "ScopedLogCapture.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

template <typename T>
Bytes BytesOf(T value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

std::string EdsParametersPrint(std::int32_t type, const void* value)
{
    CollectingReply reply;
    PrintTypedValue(type, value, reply);
    return reply.Text();
}
}  // namespace

TEST(EdsParameterTest, RecordShapeAndRangeChecks)
{
    ScopedLogCapture log;
    CEdsParameterU16 u16("U16", 5, 0, 65535);
    CEdsParameterU8 u8("U8", 1, 1, 1);
    CEdsParameterS32 s32("S32", 0, -2147483647 - 1, 2147483647);
    CEdsParameterU32 u32("U32", 0, 0, 15);
    struct Case
    {
        const char* what;
        CEdsParameter& parameter;
        std::uint8_t type;
        Bytes data;
        EStatus status;
    };
    const Case cases[] = {
        {"U16 with 1 byte", u16, 7, {1}, 1},
        {"U32 type with 2 bytes", u16, 8, {1, 0}, 1},
        {"U16 with 2 bytes", u16, 7, {0x34, 0x12}, 0},
        {"U8 0", u8, 6, {0}, 6},
        {"U8 2", u8, 6, {2}, 4},
        {"U8 1", u8, 6, {1}, 0},
        {"S32 -1", s32, 4, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"U32 FFFFFFFF", u32, 8, {0xFF, 0xFF, 0xFF, 0xFF}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.parameter.SetFromRecord(c.type, static_cast<std::uint16_t>(c.data.size()), c.data.data()),
                  c.status);
    }
    EXPECT_EQ(u16.GetValue(), 0x1234);
    EXPECT_EQ(s32.GetValue(), -1);
    EXPECT_EQ(u32.GetValue(), 0u);
    EXPECT_TRUE(log.Contains("Invalid U16, type = 7 length = 1"));
}

TEST(EdsParameterTest, DoubleBoundsArePrintedAsWholeNumbers)
{
    ScopedLogCapture log;
    CEdsParameterDouble voltage("Voltage", 100.0, 93.549, 106.401);
    const Bytes low = BytesOf(93.0);
    const Bytes high = BytesOf(107.0);
    const Bytes exact = BytesOf(93.549);
    EXPECT_EQ(voltage.SetFromRecord(12, 8, low.data()), 6);
    EXPECT_EQ(voltage.SetFromRecord(12, 8, high.data()), 4);
    EXPECT_EQ(voltage.GetValue(), 100.0);
    EXPECT_EQ(voltage.SetFromRecord(12, 8, exact.data()), 0);
    EXPECT_EQ(voltage.GetValue(), 93.549);
    EXPECT_TRUE(log.Contains("Param Voltage value 93 below minimum 93"));
    EXPECT_TRUE(log.Contains("Param Voltage value 107 above maximum 106"));
}

TEST(EdsParameterTest, StringCapacityIncludesTheNul)
{
    CEdsParameterString text("Text", "default", 32);
    const std::string fits(30, 'x');
    const std::string too_long(31, 'y');
    EXPECT_EQ(text.SetFromRecord(0, 31, reinterpret_cast<const std::uint8_t*>(fits.c_str())), 0);
    EXPECT_EQ(text.SetFromRecord(0, 32, reinterpret_cast<const std::uint8_t*>(too_long.c_str())), 1);
    EXPECT_EQ(std::string(text.GetText()), fits);
    EXPECT_EQ(text.SetFromRecord(0, 3, reinterpret_cast<const std::uint8_t*>("ab")), 0);
    EXPECT_EQ(std::string(text.GetText()), "ab");
    EXPECT_EQ(text.GetSize(), 3);
    EXPECT_EQ(text.GetText()[5], '\0');
    EXPECT_THROW(CEdsParameterString("Bad", "12345678", 8), AssertException);
}

TEST(EdsParameterTest, MacAddressArrayAndUpdateOnlyToZero)
{
    CEdsParameterMacAddress mac("Mac", 0);
    const std::uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(mac.SetFromRecord(1, 6, bytes), 0);
    EXPECT_EQ(mac.GetValue(), 0x060504030201ULL);
    EXPECT_EQ(mac.GetType(), 1);
    EXPECT_EQ(Bytes(mac.GetValuePtr(), mac.GetValuePtr() + mac.GetSize()), Bytes(bytes, bytes + 6));
    EXPECT_EQ(EdsParametersPrint(mac.GetType(), mac.GetValuePtr()), "06-05-04-03-02-01");
    EXPECT_EQ(mac.SetFromRecord(9, 6, bytes), 1);

    CEdsParameterU8Array array("Array");
    const std::uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(array.SetFromRecord(6, 7, eight), 1);
    EXPECT_EQ(array.SetFromRecord(6, 8, eight), 0);
    EXPECT_EQ(array.GetValues()[7], 8);

    SetDriveOperational(false);
    CEdsParameterU8UpdateOnlyToZero lock("Lock", 0, 0, 1);
    const std::uint8_t one = 1;
    EXPECT_EQ(lock.SetFromRecord(6, 1, &one), 0);
    EXPECT_EQ(lock.GetValue(), 1);
    SetDriveOperational(true);
    EXPECT_EQ(lock.SetFromRecord(6, 1, &one), 0);
    EXPECT_EQ(lock.GetValue(), 0);
    EXPECT_EQ(lock.SetFromRecord(8, 3, &one), 0);
    SetDriveOperational(false);
}

TEST(PrintTypedValueTest, FormsOfTheTypes)
{
    const std::uint16_t ten = 10;
    const float half = 0.5F;
    const double third = 1.0 / 3.0;
    const std::int8_t minus = -3;
    EXPECT_EQ(EdsParametersPrint(7, &ten), "10");
    EXPECT_EQ(EdsParametersPrint(11, &half), "0.500000");
    EXPECT_EQ(EdsParametersPrint(12, &third), "0.333333");
    EXPECT_EQ(EdsParametersPrint(2, &minus), "-3");
    EXPECT_EQ(EdsParametersPrint(0, "text"), "text");
    EXPECT_EQ(EdsParametersPrint(10, &ten), "");
    EXPECT_EQ(EdsParametersPrint(13, &ten), "");
    CollectingReply hex;
    hex.SetNumberFormat(1);
    PrintTypedValue(7, &ten, hex);
    EXPECT_EQ(hex.Text(), "0xA");
}

TEST(ParseValuesTest, TextsToTypedBytes)
{
    ScopedLogCapture log;
    struct Case
    {
        std::vector<std::string> texts;
        std::uint8_t type;
        EStatus status;
        Bytes data;
    };
    const Case cases[] = {
        {{"0x10"}, 6, 0, {16}},
        {{"010"}, 6, 0, {8}},
        {{"-1"}, 2, 0, {0xFF}},
        {{"-1"}, 6, 9, {}},
        {{"256"}, 6, 9, {}},
        {{"abc"}, 6, 3, {}},
        {{"12abc"}, 6, 0, {12}},
        {{"1", "2"}, 7, 0, {1, 0, 2, 0}},
        {{"ab", "c"}, 0, 0, {'a', 'b', 0, 'c', 0}},
        {{"00-11-22-33-44-55"}, 1, 0, {0x55, 0x44, 0x33, 0x22, 0x11, 0x00}},
        {{"1"}, 10, 146, {}},
        {{"1"}, 13, 146, {}},
        {{}, 6, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.empty() ? std::string("none") : c.texts[0]);
        std::uint16_t count = 0;
        Bytes data;
        const EStatus status = CEdsParamsBase::ParseValues({"Param", c.texts}, c.type, count, data);
        EXPECT_EQ(status, c.status);
        if (status == 0) {
            EXPECT_EQ(count, c.data.size());
            EXPECT_EQ(data, c.data);
        }
    }
    EXPECT_TRUE(log.Contains("Unable to parse value for param Param (abc)"));
    EXPECT_TRUE(log.Contains("out of range for type 6 (9)"));

    std::uint16_t count = 0;
    Bytes data;
    ASSERT_EQ(CEdsParamsBase::ParseValues({"F", {"0.5"}}, 11, count, data), 0);
    EXPECT_EQ(EdsParametersPrint(11, data.data()), "0.500000");
}

TEST(EdsParamsBaseTest, GroupNameParts)
{
    ScopedLogCapture log;
    char group[33];
    char parameter[33];
    EXPECT_TRUE(CEdsParamsBase::SplitGroupName("TempSensor.Count", group, parameter));
    EXPECT_STREQ(group, "TempSensor");
    EXPECT_STREQ(parameter, "Count");
    EXPECT_FALSE(CEdsParamsBase::SplitGroupName("AxisCount", group, parameter));
    const std::string long_group = std::string(33, 'g') + ".Count";
    EXPECT_FALSE(CEdsParamsBase::SplitGroupName(long_group.c_str(), group, parameter));
    EXPECT_TRUE(log.Contains("Group name or parameter length too big: " + long_group));
}
