// End-to-end: the keywords that the built-in loop model of axis 1 declares
// answer over telnet on the started program (default one-axis model): the
// gains and filters with the model's values and limits, the feedback scale
// behind AXIS1.PL.KFB and the compensation table with its resize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "StartedProgramTest.h"

namespace {

class LoopModelKeywordsProgramTest : public StartedProgramTest
{
protected:
    struct Exchange
    {
        const char* line;
        const char* reply;
    };

    void Expect(std::initializer_list<Exchange> exchanges)
    {
        for (const Exchange& exchange : exchanges) {
            SCOPED_TRACE(exchange.line);
            EXPECT_EQ(Line(exchange.line), exchange.reply);
        }
    }
};

TEST_F(LoopModelKeywordsProgramTest, GainsAndFiltersAnswerWithTheModelsValuesAndLimits)
{
    Expect({
        {"AXIS1.VL.KP", "0.500000"},
        {"AXIS1.VL.ARZF3", "5000.000000 [Hz]"},
        // The one-axis drive loads no loop model for a second axis.
        {"AXIS2.VL.KP", "Error: [0085] Command was not found."},
        {"AXIS1.VL.ARTYPE3 6", "Error: [0004] Argument greater than maximum."},
        {"AXIS1.PL.KFB.POUT 0", "Error: [0006] Argument less than minimum."},
    });
}

TEST_F(LoopModelKeywordsProgramTest, FeedbackScaleWritesTheModelsNumeratorAndDenominator)
{
    Expect({
        {"AXIS1.PL.KFB 2", ""},
        {"AXIS1.PL.KFB.PIN", "2"},
        {"AXIS1.PL.KFB.POUT", "1"},
        {"AXIS1.PL.KFB 1", ""},
        {"AXIS1.PL.KFB.PIN", "1"},
    });
}

TEST_F(LoopModelKeywordsProgramTest, CompensationTableResizesWithinItsLimits)
{
    (void)s_program->Command("log");
    Expect({
        {"AXIS1.IL.COMPTABLE.DATA.SIZE", "2"},
        {"AXIS1.IL.COMPTABLE.DATA.SIZE 1", "Error: [0006] Argument less than minimum."},
        {"AXIS1.IL.COMPTABLE.DATA.SIZE 10", ""},
        {"AXIS1.IL.COMPTABLE.DATA.SIZE", "10"},
        {"AXIS1.IL.COMPTABLE.DATA 9", "0"},
        {"AXIS1.IL.COMPTABLE.DATA 10", "Error: [0060] Invalid index (out-of-range)!"},
    });
    EXPECT_NE(s_program->Command("log").find("Resizing Integer Table to size: 10"), std::string::npos);
}

// A suite of its own, so that its program is fresh whatever ran before in
// the same process (the suite above resizes the table).
class LoopModelFreshTableProgramTest : public LoopModelKeywordsProgramTest
{
};

// The model declares the table with the size keyword's minimum length 2:
// the table starts with two zero values, the table list and the NV checksum
// show it, and no length below 2 is taken.
TEST_F(LoopModelFreshTableProgramTest, CompensationTableStartsWithTwoValues)
{
    const std::string checksum = Line("DRV.NVCHECK");
    EXPECT_TRUE(!checksum.empty() && std::all_of(checksum.begin(), checksum.end(),
                                                 [](unsigned char c) { return std::isdigit(c) != 0; }))
        << checksum;
    const std::string tables = Line("TF.LOOKUPTABLELIST");
    EXPECT_NE(tables.find("Table Name:Loops:CompensationTable\r\nModel:1\r\nSize:2\r\n"), std::string::npos) << tables;
    Expect({
        {"AXIS1.IL.COMPTABLE.DATA.SIZE", "2"},
        {"AXIS1.IL.COMPTABLE.DATA", "[0] 0\r\n[1] 0\r\n"},
        {"AXIS1.IL.COMPTABLE.DATA 2", "Error: [0060] Invalid index (out-of-range)!"},
        {"AXIS1.IL.COMPTABLE.DATA.SIZE 0", "Error: [0006] Argument less than minimum."},
        {"AXIS1.IL.COMPTABLE.DATA.SIZE 2", ""},
        {"AXIS1.IL.COMPTABLE.DATA.SIZE", "2"},
    });
}

}  // namespace
