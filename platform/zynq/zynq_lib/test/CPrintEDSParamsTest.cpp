// The record printer of HW.PRINTEDS: one line per record, arrays and text
// lists, refused text records, and records shorter than their type.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CPrintEDSParams.h"
#include "CollectingReply.h"
#include "ParameterFileTypes.h"

namespace {

struct Printed
{
    EStatus status;
    std::string text;
};

Printed PrintEDSParamsPrint(const char* name, std::uint8_t type, std::vector<std::uint8_t> bytes)
{
    CollectingReply reply(1024);
    CPrintEDSParams printer(reply);
    const EStatus status = printer.SetFromRecord(name, type, static_cast<std::uint16_t>(bytes.size()), bytes.data());
    return {status, reply.Text()};
}

std::vector<std::uint8_t> PrintEDSParamsBytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(CPrintEDSParamsTest, RecordsPrintAsOneLineOrAList)
{
    const struct
    {
        const char* name;
        std::uint8_t type;
        std::vector<std::uint8_t> bytes;
        const char* text;
    } cases[] = {
        {"RegenFitted", ParamType::U8, {1}, "RegenFitted (U8): 1\r\n"},
        {"Pair", ParamType::U16, {1, 0, 2, 0}, "Pair (U16) (Length 2):\r\n  1, 2\r\n"},
        {"Model", ParamType::String, PrintEDSParamsBytes(std::string("ABC", 4)), "Model (String): ABC\r\n"},
        {"Names", ParamType::String, PrintEDSParamsBytes(std::string("A\0BC\0", 5)), "Names (String) (Length 2):\r\n  A, BC\r\n"},
        {"Odd", 40, {7}, "Odd (Unknown): "},
        // Shorter than its type: printed from the bytes it has.
        {"Short", ParamType::U32, {2, 1}, "Short (U32): 258\r\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Printed printed = PrintEDSParamsPrint(entry.name, entry.type, entry.bytes);
        EXPECT_EQ(printed.status, 0);
        EXPECT_EQ(printed.text.rfind(entry.text, 0), 0u) << printed.text;
    }
}

TEST(CPrintEDSParamsTest, TextRecordsThatDoNotFillTheirCountAreRefused)
{
    for (const std::string& bytes : {std::string("ABCD"), std::string("A\0BC", 4)}) {
        const Printed printed = PrintEDSParamsPrint("Text", ParamType::String, PrintEDSParamsBytes(bytes));
        EXPECT_EQ(printed.status, 3);
        EXPECT_EQ(printed.text, "Text (String)");
    }
}

}  // namespace
