// Edge values on the keyword line through the real program: an array index
// past 16 bits, and hexadecimal values on thousandths keywords whose
// thousandths do not fit in 64 bits. Neither may reach another element or
// store another value.
#include <gtest/gtest.h>

#include <string>

#include "StartedProgramTest.h"

namespace {

const std::string OUT_OF_RANGE_INDEX = "Error: [0060] Invalid index (out-of-range)!";
const std::string OUT_OF_DATA_RANGE = "Error: [0009] Argument is out of data-range.";

class KeywordValueEdgesTest : public StartedProgramTest
{
};

// An element index has 16 bits: reading at 65536 + k must not read element k,
// for every kind of array (thousandths, double, info, integer, read-only).
// Each element k is set first, so that a read that wraps would show it.
TEST_F(KeywordValueEdgesTest, AReadPastIndex65535AnswersInvalidIndex)
{
    ASSERT_EQ(Line("AXIS1.MT.P 0 7"), "");
    ASSERT_EQ(Line("AXIS1.MT.P 3 1000"), "");
    ASSERT_EQ(Line("AXIS1.MT.V 3 100"), "");
    ASSERT_EQ(Line("TF.USERBUFFER 0 2.5"), "");
    ASSERT_EQ(Line("CMP1.DIR 1 1"), "");
    struct Case
    {
        const char* read;     // the element within the range
        const char* element;  // its reply
        const char* wrapped;  // an index past 65535 whose low 16 bits are the element's
    };
    const Case cases[] = {
        {"AXIS1.MT.P 0", "7.000 [Counts16Bit]", "AXIS1.MT.P 65536"},
        {"AXIS1.MT.P 0", "7.000 [Counts16Bit]", "AXIS1.MT.P 4294901760"},
        {"TF.USERBUFFER 0", "2.500000", "TF.USERBUFFER 65536"},
        {"AXIS1.MT.LIST 3",
         "[3]   1000.000 [Counts16Bit]   100.000 [rpm]   0   10000.169 [rpm/s]   10000.169 [rpm/s]   -1   0 [ms]",
         "AXIS1.MT.LIST 65539"},
        {"CMP1.DIR 1", "1", "CMP1.DIR 65537"},
        {"CMP1.STATE 1", "0", "CMP1.STATE 65537"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrapped);
        EXPECT_EQ(Line(c.read), c.element);
        EXPECT_EQ(Line(c.wrapped), OUT_OF_RANGE_INDEX);
    }
    // The largest index that still fits 32 bits and the first one past it.
    EXPECT_EQ(Line("AXIS1.MT.P 4294967295"), OUT_OF_RANGE_INDEX);
    EXPECT_EQ(Line("AXIS1.MT.P 4294967296"), OUT_OF_RANGE_INDEX);

    ASSERT_EQ(Line("AXIS1.MT.CLEAR 3"), "");
    ASSERT_EQ(Line("AXIS1.MT.P 0 0"), "");
    ASSERT_EQ(Line("TF.USERBUFFER 0 0"), "");
    ASSERT_EQ(Line("CMP1.DIR 1 3"), "");
}

// Hexadecimal text has no range of its own; times 1000 it must still fit the
// signed 64 bits, else the keyword answers 9 as for the same number in
// decimal and keeps its value. Values that fit take the usual way, limits
// included (4 and 6 at the edges of what fits).
TEST_F(KeywordValueEdgesTest, HexadecimalThousandthsThatDoNotFitAreRefused)
{
    struct Case
    {
        const char* write;
        std::string reply;
        const char* read;
        const char* value;
    };
    const Case cases[] = {
        {"AXIS1.PL.ERRFTHRESH 0x2000000000000008", OUT_OF_DATA_RANGE, "AXIS1.PL.ERRFTHRESH", "65536.000 [Counts16Bit]"},
        {"AXIS1.IL.LIMITP 0x2000000000000002", OUT_OF_DATA_RANGE, "AXIS1.IL.LIMITP", "9.000 [Arms]"},
        {"AXIS1.SWLS.LIMIT0 0x7FFFFFFFFFFFFFFF", OUT_OF_DATA_RANGE, "AXIS1.SWLS.LIMIT0", "0.000 [Counts16Bit]"},
        // 9223372036854776 and -9223372036854776: one past what fits either way.
        {"AXIS1.SWLS.LIMIT0 0x20C49BA5E353F8", OUT_OF_DATA_RANGE, "AXIS1.SWLS.LIMIT0", "0.000 [Counts16Bit]"},
        {"AXIS1.SWLS.LIMIT0 0xFFDF3B645A1CAC08", OUT_OF_DATA_RANGE, "AXIS1.SWLS.LIMIT0", "0.000 [Counts16Bit]"},
        {"AXIS1.SWLS.LIMIT0 0x20C49BA5E353F7", "Error: [0004] Argument greater than maximum.", "AXIS1.SWLS.LIMIT0",
         "0.000 [Counts16Bit]"},
        {"AXIS1.SWLS.LIMIT0 0xFFDF3B645A1CAC09", "Error: [0006] Argument less than minimum.", "AXIS1.SWLS.LIMIT0",
         "0.000 [Counts16Bit]"},
        {"AXIS1.SWLS.LIMIT0 0xFFFFFFFFFFFFFFFF", "", "AXIS1.SWLS.LIMIT0", "-1.000 [Counts16Bit]"},
        {"AXIS1.SWLS.LIMIT0 0x10", "", "AXIS1.SWLS.LIMIT0", "16.000 [Counts16Bit]"},
        // An array element takes the same conversion.
        {"AXIS1.MT.P 0 0x2000000000000008", OUT_OF_DATA_RANGE, "AXIS1.MT.P 0", "0.000 [Counts16Bit]"},
        {"AXIS1.MT.P 0 0x10", "", "AXIS1.MT.P 0", "16.000 [Counts16Bit]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        EXPECT_EQ(Line(c.write), c.reply);
        EXPECT_EQ(Line(c.read), c.value);
    }
    ASSERT_EQ(Line("AXIS1.SWLS.LIMIT0 0"), "");
    ASSERT_EQ(Line("AXIS1.MT.P 0 0"), "");
}

}  // namespace
