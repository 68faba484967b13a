// An action row's condition value over telnet through the real program: the
// help shows its range in the value's own units, the ones the value is read
// and written in, for each source whose value converts; the limits shown
// are taken back as they are shown, and a value past them is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartedProgramTest.h"

namespace {

struct SRangeCase
{
    std::vector<std::string> setup;  // lines before the row's source is set
    const char* source;
    const char* minimum;  // as the help shows it
    const char* maximum;
    const char* units;    // the reading's units text
    const char* below;    // a value past each limit
    const char* above;
};

using ActionConditionValueRangeTest = StartedProgramTest;

}  // namespace

TEST_F(ActionConditionValueRangeTest, TheRangeIsShownInTheValuesUnitsAndTakenAsShown)
{
    const SRangeCase cases[] = {
        // Axis 1 current command and current feedback (9 A peak): the
        // feedback's limit shows rounded up from 11.7903899...
        {{}, "14", "-9.000000", "9.000000", " [Arms]", "-9.001", "9.001"},
        {{}, "25", "-11.790390", "11.790390", " [Arms]", "-11.790391", "11.790391"},
        {{}, "16", "-30000.000000", "30000.000000", " [rpm]", "-30001", "30001"},
        {{}, "17", "-137438953472.000000", "137438953472.000000", " [Counts16Bit]", "-137438953473",
         "137438953473"},
        {{}, "11", "0.000000", "137438953472.000000", " [Counts16Bit]", "-1", "137438953473"},
        // A recordable thousandths keyword: the range its 32-bit internal
        // value holds, in amperes.
        {{"ACTION8.SOURCETEXT AXIS1.IL.CMD"}, "26", "-1141536.403000", "1141536.402000", " [Arms]", "-1141536.404",
         "1141536.403"},
        // No conversion: shown as before.
        {{}, "23", "-32768.000000", "32767.000000", "", "-32769", "32768"},
        // Velocity in rad/s (its limit shows rounded past the internal one)
        // and position in radians.
        {{"AXIS1.UNIT.VROTARY 4"}, "4", "-3141.593000", "3141.593000", " [rad/s]", "-3141.594", "3141.594"},
        {{"AXIS1.UNIT.PROTARY 1"}, "17", "-13176794.633000", "13176794.633000", " [rad]", "-13176794.634",
         "13176794.634"},
    };
    for (const SRangeCase& c : cases) {
        SCOPED_TRACE(std::string("source ") + c.source);
        ASSERT_EQ(Line(std::string("ACTION8.SOURCE ") + c.source), "");
        for (const std::string& line : c.setup) {
            ASSERT_EQ(Line(line), "") << line;
        }
        EXPECT_EQ(Line(std::string("ACTION8.CONDITIONVALUE ") + c.maximum), "");
        EXPECT_EQ(Line("DRV.HELP ACTION8.CONDITIONVALUE"),
                  std::string("Help for: ACTION8.CONDITIONVALUE [DoubleIEEE] [Float] [NV] [ReadWrite] [Grouped]\r\n"
                              "Minval = ") +
                      c.minimum + "\r\nMaxval = " + c.maximum + "\r\nDefault = 0.000000\r\nActual value = " +
                      c.maximum + c.units);
        EXPECT_EQ(Line(std::string("ACTION8.CONDITIONVALUE ") + c.minimum), "");
        EXPECT_EQ(Line("ACTION8.CONDITIONVALUE"), std::string(c.minimum) + c.units);
        EXPECT_EQ(Line(std::string("ACTION8.CONDITIONVALUE ") + c.above),
                  "Error: [0004] Argument greater than maximum.");
        EXPECT_EQ(Line(std::string("ACTION8.CONDITIONVALUE ") + c.below), "Error: [0006] Argument less than minimum.");
        EXPECT_EQ(Line("ACTION8.CONDITIONVALUE"), std::string(c.minimum) + c.units);
    }
    EXPECT_EQ(Line("AXIS1.UNIT.VROTARY 0"), "");
    EXPECT_EQ(Line("AXIS1.UNIT.PROTARY 4"), "");
    EXPECT_EQ(Line("ACTION8.SOURCE 0"), "");
}
