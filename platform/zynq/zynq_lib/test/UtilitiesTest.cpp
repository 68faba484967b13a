#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssertException.h"
#include "Utilities.h"

namespace {

constexpr std::uint64_t kAttSigned = 0x1;
constexpr std::uint64_t kAttFloat = 0x20;
constexpr std::uint64_t kAttString = 0x80;

struct UCase
{
    std::uint64_t flags;
    const char* text;
    std::uint8_t result;
    std::uint64_t value;
};

struct SCase
{
    std::uint64_t flags;
    const char* text;
    std::uint8_t result;
    std::int64_t value;
};

}  // namespace

TEST(ParseTextTest, UnsignedTexts)
{
    const UCase cases[] = {
        {0, "18446744073709551615", 0, 18446744073709551615ull},
        {0, "18446744073709551616", 253, 0},
        {0, "99999999999999999999", 253, 0},
        {0, "123456789012345678901", 253, 0},
        {0, "1.5", 1, 1500},
        {0, "1.23456", 250, 1234},
        {0, ".25", 1, 250},
        {0, "18446744073709551.615", 1, 18446744073709551615ull},
        {0, "18446744073709551.616", 253, 0},
        // The point further left than in the limit text: too large all the same.
        {0, "99999999999999999.99", 253, 0},
        {0, "1000000000000000000.0", 253, 0},
        {0, "0x1F", 0, 31},
        {0, "0xffffFFFFffffFFFF", 0, 0xFFFFFFFFFFFFFFFFull},
        {0, "0X1F", 255, 0},
        {0, "0x1G2", 255, 2},  // the digits read from the end stay
        {0, "-5", 252, 0},
        {0, "", 0, 0},
        {0, "1.2.3", 255, 0},
        {0, "12a", 255, 0},
        {kAttFloat, "17179869184000000", 0, 17179869184000000ull},
        {kAttFloat, "17179869184000001", 253, 0},
        {kAttFloat, "0x7FFFFFFFFFFFFFFF", 0, 0x7FFFFFFFFFFFFFFFull},
    };
    for (const UCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint64_t value = 77;
        EXPECT_EQ(ParseUInt64Text(c.flags, c.text, value), c.result);
        EXPECT_EQ(value, c.value);
    }
    // The text ends at its first NUL.
    std::uint64_t value = 0;
    EXPECT_EQ(ParseUInt64Text(0, std::string_view("12\0x", 4), value), 0);
    EXPECT_EQ(value, 12u);
}

TEST(ParseTextTest, SignedTexts)
{
    const SCase cases[] = {
        {kAttSigned, "-0.5", 1, -500},
        {0x40, "-7", 0, -7},
        {0, "-7", 252, 0},
        {kAttSigned, "-", 251, 0},
        {kAttSigned | kAttString, "-", 0, 0},
        {kAttSigned, "-9223372036854775808", 0, std::numeric_limits<std::int64_t>::min()},
        {kAttSigned, "-9223372036854775809", 253, 0},
        {0, "9223372036854775807", 0, std::numeric_limits<std::int64_t>::max()},
        {0, "9223372036854775808", 253, 0},
        {0, "9223372036854775.807", 1, std::numeric_limits<std::int64_t>::max()},
        {0, "9223372036854775.808", 253, 0},
        {kAttSigned, "-9223372036854775.808", 1, std::numeric_limits<std::int64_t>::min()},
        {0, "999999999999999999.9", 253, 0},
        {kAttFloat, "9223372036854775", 0, 9223372036854775},
        {kAttFloat, "9223372036854776", 253, 0},
        {kAttFloat | kAttSigned, "-9223372036854776", 253, 0},
        {0, "2.0005", 250, 2000},
        {0, "0xFFFFFFFFFFFFFFFF", 0, -1},
        {kAttSigned, "-0x10", 0, -16},
        {0, "1e3", 255, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t value = 77;
        EXPECT_EQ(ParseInt64Text(c.flags, c.text, value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST(ParseTextTest, FloatsAddressesAndUInt32)
{
    double d = 1;
    EXPECT_EQ(ParseDoubleText("1e3", d), 255);
    EXPECT_EQ(ParseDoubleText("-.5", d), 0);
    EXPECT_EQ(d, -0.5);
    EXPECT_EQ(ParseDoubleText("-", d), 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(ParseDoubleText("1.2.3", d), 255);
    float f = 0;
    EXPECT_EQ(ParseFloatText("2.25", f), 0);
    EXPECT_EQ(f, 2.25f);
    EXPECT_EQ(ParseFloatText("nan", f), 255);

    std::uint64_t ip = 0;
    EXPECT_EQ(ParseIPv4Text("192.168.0.1", ip), 0);
    EXPECT_EQ(ip, 0xC0A80001u);
    for (const char* bad : {"256.1.1.1", "1.2.3", "1.2.3.4.", "1.2.3.4 ", "1234.1.1.1", "a.b.c.d", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseIPv4Text(bad, ip), 255);
    }

    struct Case { const char* text; bool ok; std::uint32_t value; };
    for (const Case& c : {Case{"0x1F", true, 31}, Case{"017", true, 15}, Case{"4294967295", true, 0xFFFFFFFFu},
                          Case{"4294967296", false, 0xFFFFFFFFu}, Case{"12x", false, 12},
                          Case{"-1", true, 0xFFFFFFFFu}, Case{"99999999999999999999", false, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.text);
        std::uint32_t value = 5;
        EXPECT_EQ(ParseUInt32(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
    std::uint16_t small = 0;
    EXPECT_TRUE(ParseUInt16("0xFFFF", small));
    EXPECT_EQ(small, 0xFFFF);
    EXPECT_FALSE(ParseUInt16("65536", small));
}

// A number setting reads decimal (leading zeros included) or "0x"
// hexadecimal; anything else, or more than 32 bits, gives no value.
TEST(ParseTextTest, NumberSettings)
{
    constexpr const char* kName = "VRX_UTILITIES_TEST_NUMBER";
    unsetenv(kName);
    EXPECT_EQ(NumberSetting(kName, 7), std::optional<std::uint32_t>(7));
    struct Case { const char* text; std::optional<std::uint32_t> value; };
    for (const Case& c : {Case{"", 7}, Case{"0", 0}, Case{"0123", 123}, Case{"4294967295", 0xFFFFFFFFu},
                          Case{"0x2A", 42}, Case{"0XffffFFFF", 0xFFFFFFFFu}, Case{"4294967296", std::nullopt},
                          Case{"0x100000000", std::nullopt}, Case{"-1", std::nullopt}, Case{"+1", std::nullopt},
                          Case{"abc", std::nullopt}, Case{" 1", std::nullopt}, Case{"1 ", std::nullopt},
                          Case{"0x", std::nullopt}, Case{"0x-1", std::nullopt}, Case{"12x", std::nullopt},
                          Case{"1.5", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        setenv(kName, c.text, 1);
        EXPECT_EQ(NumberSetting(kName, 7), c.value);
    }
    unsetenv(kName);
}

TEST(ParseTextTest, StringToNumbers)
{
    std::int32_t i32 = 9;
    EXPECT_EQ(StringToInt32("  -42abc", i32), 0);
    EXPECT_EQ(i32, -42);
    EXPECT_EQ(StringToInt32("2147483648", i32), 3);
    EXPECT_EQ(StringToInt32("abc", i32), 3);
    EXPECT_EQ(i32, -42);
    std::uint32_t u32 = 0;
    EXPECT_EQ(StringToUInt32("4294967295", u32), 0);
    EXPECT_EQ(u32, 0xFFFFFFFFu);
    EXPECT_EQ(StringToUInt32("4294967296", u32), 3);
    std::int64_t i64 = 0;
    EXPECT_EQ(StringToInt64(" 9223372036854775807", i64), 0);
    EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(StringToInt64("9223372036854775808", i64), 3);
    double d = 0;
    EXPECT_EQ(StringToDouble("1.5e2x", d), 0);
    EXPECT_EQ(d, 150.0);
    EXPECT_EQ(StringToDouble("1e999", d), 3);
    float f = 0;
    EXPECT_EQ(StringToFloat("1e39", f), 3);
    EXPECT_EQ(StringToFloat(".", f), 3);
}

TEST(TextHelpersTest, FixedPointMacAndOrdinals)
{
    EXPECT_EQ(FixedPoint3ToString(5), "0.005");
    EXPECT_EQ(FixedPoint3ToString(45), "0.045");
    EXPECT_EQ(FixedPoint3ToString(1234), "1.234");
    EXPECT_EQ(FixedPoint3ToString(-1250), "-1.250");
    EXPECT_EQ(FixedPoint3ToString(0), "0.000");
    EXPECT_EQ(FixedPoint3ToString(std::numeric_limits<std::int64_t>::min()), "-9223372036854775.808");
    EXPECT_EQ(UFixedPoint3ToString(18446744073709551615ull), "18446744073709551.615");

    const std::uint8_t mac[6] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    EXPECT_EQ(MacAddressToString(mac), "0A-1B-2C-3D-4E-5F");
    const SMacAddress parsed = StringToMacAddress("0A-1b-2C-3d-4E-5f");
    EXPECT_TRUE(parsed.valid);
    EXPECT_EQ(std::memcmp(parsed.bytes.data(), mac, 6), 0);
    EXPECT_TRUE(StringToMacAddress("000000000A-1-2-3-4-5").valid);
    for (const char* bad : {"0A-1B-2C-3D-4E", "100-1-2-3-4-5", "0A-1B-2C-3D-4E-5F-", "0A-1B--3D-4E-5F",
                            "0A-1B-2C-3D-4E-5G", "FFFFFFFFFFFFFFFFFFFFFFFF-1-2-3-4-5"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(StringToMacAddress(bad).valid);
    }

    EXPECT_EQ(OrdinalText(1), "1st");
    EXPECT_EQ(OrdinalText(2), "2nd");
    EXPECT_EQ(OrdinalText(3), "3rd");
    EXPECT_EQ(OrdinalText(0), "0th");
    EXPECT_EQ(OrdinalText(22), "22th");
    EXPECT_EQ(OrdinalText(255), "255th");
    EXPECT_THROW(OrdinalText(256), CIdAssertException);

    for (const char* word : {"0", "CLR", "Clear", "empty", ""}) {
        EXPECT_TRUE(IsClearWord(word)) << word;
    }
    EXPECT_FALSE(IsClearWord("00"));
    EXPECT_TRUE(EqualsIgnoreCase("AbC", "aBc"));
    EXPECT_FALSE(EqualsIgnoreCase("abc", "abcd"));
    EXPECT_FALSE(EqualsIgnoreCase("\xe4", "\xc4"));
}

TEST(TextHelpersTest, Splitting)
{
    char text[] = " a  b ";
    char* tokens[kMaxTokens] = {};
    ASSERT_EQ(SplitTokens(text, ' ', tokens), 2u);
    EXPECT_STREQ(tokens[0], "a");
    EXPECT_STREQ(tokens[1], "b");

    char many[] = "1,2,3,4,5,6,7,8,9,10,11,12";
    ASSERT_EQ(SplitTokens(many, ',', tokens), 10u);
    EXPECT_STREQ(tokens[9], "10");
    EXPECT_STREQ(many + 21, "11,12");  // not scanned past the tenth token

    EXPECT_EQ(SplitString("a,,b;c,", ",;"), (std::vector<std::string>{"a", "", "b", "c"}));
    EXPECT_TRUE(SplitString("", ",").empty());
    EXPECT_EQ(SplitString("abc", ","), (std::vector<std::string>{"abc"}));
    std::string six[6];
    EXPECT_EQ(SplitString6("1 2 3 4 5 6 7 8", " ", six), 6u);
    EXPECT_EQ(six[5], "6");

    std::string spaced = " a\tb\r\nc ";
    RemoveWhitespace(spaced);
    EXPECT_EQ(spaced, "abc");
}

TEST(TextHelpersTest, CopyZeroPaddedAndHostFileSize)
{
    std::uint8_t field[6];
    std::memset(field, 0xEE, sizeof(field));
    CopyZeroPadded(field, sizeof(field), "abc", 3);
    const std::uint8_t expected[6] = {'a', 'b', 'c', 0, 0, 0};
    EXPECT_EQ(std::memcmp(field, expected, 6), 0);
    try {
        CopyZeroPadded(field, sizeof(field), "1234567", 7);
        FAIL() << "no assertion";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "platform/zynq/zynq_lib/src/Utilities");
        EXPECT_EQ(e.GetLine(), 25);
    }

    char name[] = "/tmp/vrx_filesize_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "12345", 5), 5);
    close(fd);
    std::uint64_t size = 99;
    EXPECT_TRUE(GetHostFileSize(name, size));
    EXPECT_EQ(size, 5u);
    std::remove(name);
    EXPECT_FALSE(GetHostFileSize(name, size));
    EXPECT_EQ(size, 0u);
}

TEST(NumericHelpersTest, LogsMasksAndMantissas)
{
    EXPECT_EQ(CeilLog2(1), 0);
    EXPECT_EQ(CeilLog2(5), 3);
    EXPECT_EQ(CeilLog2(8), 3);
    EXPECT_EQ(CeilLog2(0), -1);
    EXPECT_EQ(CeilLog2(-4), -1);
    EXPECT_EQ(CeilLog2(std::numeric_limits<std::int32_t>::max()), 31);
    const std::uint8_t bits[] = {0, 0, 1, 2, 2, 3};
    for (std::uint32_t n = 0; n < 6; ++n) {
        EXPECT_EQ(BitsForCount(n), bits[n]) << n;
    }
    EXPECT_EQ(BitsForCount(0x80000001u), 32);
    EXPECT_EQ(MaskFromBitWidth(0), 0u);
    EXPECT_EQ(MaskFromBitWidth(12), 0xFFFu);
    EXPECT_EQ(MaskFromBitWidth(32), 0xFFFFFFFFu);
    EXPECT_THROW(MaskFromBitWidth(33), std::exception);

    const SMantissaShift half = DoubleToMantissaShift32(0.5);
    EXPECT_EQ(half.mantissa, 1073741824);
    EXPECT_EQ(half.shift, 31);
    const SMantissaShift negative = DoubleToMantissaShift32(-3.0);
    EXPECT_EQ(negative.mantissa, -1610612736);
    EXPECT_EQ(negative.shift, 29);
    EXPECT_EQ(DoubleToMantissaShift32(1e-20).mantissa, 0);
    EXPECT_EQ(DoubleToMantissaShift32(3e9).shift, 0);
    // 0 doubles to the shift limit; infinity packs to 0.
    EXPECT_EQ(DoubleToMantissaShift16(0.0), 64u << 16);
    EXPECT_EQ(DoubleToMantissaShift16(0.5), (15u << 16) | 16384u);
    EXPECT_EQ(DoubleToMantissaShift16(-0.5), (15u << 16) | 0xC000u);
    EXPECT_EQ(DoubleToMantissaShift16(INFINITY), 0u);
    const SMantissaShift ten = DoubleToMantissaShiftBits(10, 3.0);
    EXPECT_EQ(ten.mantissa, 768);
    EXPECT_EQ(ten.shift, 8);
    EXPECT_EQ(DoubleToMantissaShiftBits(10, 0.0).shift, 0);
}

TEST(NumericHelpersTest, ByteOrder)
{
    std::uint8_t bytes[4] = {};
    WriteBigEndian32(0x12345678u, bytes);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(ReadBigEndian32(bytes), 0x12345678u);
    WriteBigEndian16(0xABCD, bytes);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(ReadBigEndian16(bytes), 0xABCD);

    const std::uint8_t source[5] = {1, 2, 3, 4, 5};
    std::uint8_t out[5] = {};
    ReverseBytes(source, out, 5);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[4], 1);
    ReverseBytes(out, out, 5);
    EXPECT_EQ(std::memcmp(out, source, 5), 0);
}
