#include "EdsGenerator/CParameter.h"
#include "EdsTestHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using namespace EdsGenerator;
using Bytes = std::vector<std::uint8_t>;
using EdsTest::ErrorText;

TEST(EdsParameter, ConvertsTextsByTypeCodeLittleEndian)
{
    struct Case
    {
        std::int32_t type;
        std::vector<std::string> texts;
        Bytes bytes;
    };
    const Case cases[] = {
        {TypeMacAddress, {"0-1b-2-ff-4-5"}, {0x00, 0x1B, 0x02, 0xFF, 0x04, 0x05}},
        {TypeMacAddress,
         {"00-00-00-00-00-00", "1-2-3-4-5-6"},
         {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}},
        {TypeString, {"ab", ""}, {'a', 'b', 0, 0}},
        {TypeU16, {"70000"}, {0x70, 0x11}},
        {TypeU8, {"12abc"}, {12}},
        {TypeS32, {"0x10"}, {0, 0, 0, 0}},
        {TypeS32, {" +42"}, {42, 0, 0, 0}},
        {TypeS8, {"-1", "300"}, {0xFF, 0x2C}},
        {TypeS16, {"-2"}, {0xFE, 0xFF}},
        {TypeS32, {"-2147483648"}, {0x00, 0x00, 0x00, 0x80}},
        {TypeU32, {"-1"}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {TypeU32, {"4294967295"}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {TypeS64, {"-9223372036854775808"}, {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {TypeU64, {"18446744073709551615"}, Bytes(8, 0xFF)},
        {TypeU64, {"420906795035"}, {0x1B, 0, 0, 0, 0x62, 0, 0, 0}},
        {TypeFloat, {"1.5"}, {0x00, 0x00, 0xC0, 0x3F}},
        {TypeDouble, {"-2.5"}, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " " + c.texts.front());
        const CParameter parameter("P.Name", c.type, c.texts);
        EXPECT_EQ(parameter.Data(), c.bytes);
        EXPECT_EQ(parameter.Size(), static_cast<std::int32_t>(c.bytes.size()));
        EXPECT_EQ(parameter.Name(), "P.Name");
        EXPECT_EQ(parameter.Type(), c.type);
        EXPECT_EQ(parameter.Values(), c.texts);
    }
}

TEST(EdsParameter, NoTextsGiveNoBytesForEveryAcceptedType)
{
    for (std::int32_t type = TypeString; type <= TypeDouble; ++type) {
        if (type == TypeFixShift) {
            continue;
        }
        SCOPED_TRACE(type);
        const CParameter parameter("Empty", type, {});
        EXPECT_EQ(parameter.Size(), 0);
        EXPECT_TRUE(parameter.Data().empty());
    }
}

TEST(EdsParameter, RefusedTextsAndTypesThrowTheirTexts)
{
    struct Case
    {
        std::int32_t type;
        std::vector<std::string> texts;
        std::string message;
    };
    const Case runtime_cases[] = {
        {TypeMacAddress, {"00-11-22"}, "Failed parsing MAC 00-11-22"},
        {TypeMacAddress, {"00-00-00-00-00-00", ""}, "Failed parsing MAC "},
        {TypeFixShift, {"1"}, "Invalid type"},
        {TypeFixShift, {}, "Invalid type"},
        {13, {"1"}, "Invalid type"},
        {-1, {}, "Invalid type"},
    };
    for (const auto& c : runtime_cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorText<std::runtime_error>([&] { CParameter("X", c.type, c.texts); }),
                  c.message);
    }
    const Case argument_cases[] = {
        {TypeS8, {"abc"}, "invalid stoi argument"},
        {TypeS32, {"-"}, "invalid stoi argument"},
        {TypeU16, {"x1"}, "invalid stoul argument"},
        {TypeS64, {""}, "invalid stoll argument"},
        {TypeU64, {" "}, "invalid stoull argument"},
        {TypeFloat, {"x"}, "invalid stof argument"},
        {TypeDouble, {"."}, "invalid stod argument"},
    };
    for (const auto& c : argument_cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorText<std::invalid_argument>([&] { CParameter("X", c.type, c.texts); }),
                  c.message);
    }
    const Case range_cases[] = {
        {TypeS32, {"2147483648"}, "stoi argument out of range"},
        {TypeS8, {"-2147483649"}, "stoi argument out of range"},
        {TypeU32, {"4294967296"}, "stoul argument out of range"},
        {TypeU8, {"-4294967296"}, "stoul argument out of range"},
        {TypeS64, {"9223372036854775808"}, "stoll argument out of range"},
        {TypeU64, {"18446744073709551616"}, "stoull argument out of range"},
        {TypeU64, {"99999999999999999999999"}, "stoull argument out of range"},
        {TypeFloat, {"1e39"}, "stof argument out of range"},
        {TypeDouble, {"1e400"}, "stod argument out of range"},
    };
    for (const auto& c : range_cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorText<std::out_of_range>([&] { CParameter("X", c.type, c.texts); }),
                  c.message);
    }
}

TEST(EdsParameter, ReplaceAllDeletesEveryOccurrence)
{
    EXPECT_EQ(ReplaceAll(ReplaceAll(" \"A B\" ", " ", ""), "\"", ""), "AB");
    // Deleting one occurrence may join a new one; it is deleted too.
    EXPECT_EQ(ReplaceAll("aabb", "ab", ""), "");
    EXPECT_EQ(ReplaceAll("1, 2 ,3", " ", ""), "1,2,3");
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    // A replacement holding the pattern ends instead of growing without end.
    EXPECT_EQ(ReplaceAll("a-a", "a", "aa"), "aa-aa");
}
} // namespace
