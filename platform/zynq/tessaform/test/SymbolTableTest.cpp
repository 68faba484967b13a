#include <gtest/gtest.h>

#include <string>

#include "parse_blocks/SymbolTable.h"

namespace {

struct Reading
{
    std::string key;
    MdlValue value;
    bool quoted = false;
};

Reading Integer(const SymbolTable& table, const std::string& line)
{
    Reading reading;
    table.ReadIntegerValue(line, reading.key, reading.value, reading.quoted);
    return reading;
}

Reading Number(const SymbolTable& table, const std::string& line)
{
    Reading reading;
    table.ReadNumberValue(line, reading.key, reading.value, reading.quoted);
    return reading;
}

}  // namespace

TEST(SymbolTableTest, TakesLinesApartIntoKeyAndValue)
{
    SymbolTable table;
    const Reading order = Integer(table, "      Order\t\t  \"-1\"\r\n");
    EXPECT_EQ(order.key, "Order");
    EXPECT_TRUE(order.quoted);
    EXPECT_EQ(order.value.type, MdlValue::INTEGER);
    EXPECT_EQ(order.value.count, 1u);
    EXPECT_EQ(order.value.integer, -1);

    const Reading hex = Integer(table, "Mask \"0x1F\"\n");
    EXPECT_EQ(hex.value.type, MdlValue::INTEGER);
    EXPECT_EQ(hex.value.integer, 31);
    const Reading hex_number = Number(table, "Mask \"0x1F\"\n");
    EXPECT_EQ(hex_number.value.type, MdlValue::NUMBER);
    EXPECT_EQ(hex_number.value.number, 31.0);
    EXPECT_EQ(Number(table, "Gain \"-2.5e1\"\n").value.number, -25.0);

    const Reading bare = Integer(table, "  Block {\n");
    EXPECT_EQ(bare.key, "Block{");
    EXPECT_FALSE(bare.quoted);

    const Reading text = Number(table, "CondType \"NOOP\"\n");
    EXPECT_EQ(text.value.type, MdlValue::TEXT);
    EXPECT_EQ(text.value.text, "NOOP");
    EXPECT_EQ(text.value.count, 4u);

    // A quoted value with blanks is cut at its first blank, in every reading.
    Reading blanks;
    table.ReadTextValue("SampleTime \"Inherit from model\"\n", blanks.key, blanks.value, blanks.quoted);
    EXPECT_EQ(blanks.value.text, "Inherit");
    const Reading blank_number = Number(table, "SampleTime \"Inherit from model\"\n");
    EXPECT_EQ(blank_number.value.type, MdlValue::TEXT);
    EXPECT_EQ(blank_number.value.text, "Inherit");
    Reading long_text;
    table.ReadTextValue("Name \"" + std::string(300, 'n') + "\"\n", long_text.key, long_text.value, long_text.quoted);
    EXPECT_EQ(long_text.value.text.size(), 255u);
    EXPECT_EQ(long_text.value.count, 255u);
}

TEST(SymbolTableTest, MaskVariablesOfTheInnermostScopeWin)
{
    SymbolTable table;
    table.PushScope();
    table.DeclareMaskVariables("gain=@1;name=@2;;offset=@3;broken;bad=@x");
    table.AssignMaskValues("2.5|Loop|0x10|7");
    table.PushScope();
    table.DeclareMaskVariables("offset=@1;late=@2");
    table.AssignMaskValues("||4|5");

    for (const Reading& reading : {Integer(table, "K \"gain\"\n"), Number(table, "K \"gain\"\n")}) {
        EXPECT_EQ(reading.value.type, MdlValue::NUMBER);
        EXPECT_EQ(reading.value.number, 2.5);
    }
    const Reading name = Integer(table, "K \"name\"\n");
    EXPECT_EQ(name.value.type, MdlValue::TEXT);
    EXPECT_EQ(name.value.text, "Loop");
    // Empty pieces take no number: "4" is value 1 of the inner scope.
    EXPECT_EQ(Number(table, "K \"offset\"\n").value.number, 4.0);
    EXPECT_EQ(Number(table, "K \"late\"\n").value.number, 5.0);
    const Reading unknown = Number(table, "K \"nothing\"\n");
    EXPECT_EQ(unknown.value.type, MdlValue::TEXT);
    EXPECT_EQ(unknown.value.text, "nothing");

    table.PopScope();
    EXPECT_EQ(Number(table, "K \"offset\"\n").value.number, 16.0);
    EXPECT_EQ(Number(table, "K \"late\"\n").value.type, MdlValue::TEXT);

    MdlValue untouched;
    untouched.number = 9.0;
    bool found = false;
    table.LookUpSymbol("broken", untouched, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(untouched.number, 9.0);
    table.PopScope();
    table.PopScope();
    table.AssignMaskValues("1|2");
    EXPECT_EQ(table.ScopeCount(), 0u);
}
