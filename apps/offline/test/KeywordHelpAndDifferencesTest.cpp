// The help of one element of an information array and the listing of values
// that differ from their defaults, through the real program: the element is
// shown once, and a text array element whose value and default come from the
// same text area is compared by its own texts.
#include <gtest/gtest.h>

#include <string>

#include "StartedProgramTest.h"

namespace {

class KeywordHelpAndDifferencesTest : public StartedProgramTest
{
};

// The help's actual value of an information array element is what reading
// that element writes, once; an element that prints nothing shows nothing.
TEST_F(KeywordHelpAndDifferencesTest, HelpOfAnInformationArrayElementShowsItOnce)
{
    ASSERT_EQ(Line("AXIS1.MT.P 3 1000"), "");
    ASSERT_EQ(Line("AXIS1.MT.V 3 100"), "");
    const std::string task =
        "[3]   1000.000 [Counts16Bit]   100.000 [rpm]   0   10000.169 [rpm/s]   10000.169 [rpm/s]   -1   0 [ms]";
    const std::string head = "Help for: AXIS1.MT.LIST [Array]\r\nItem type = Info\r\nIndex range = [0 to 31]\r\n";
    EXPECT_EQ(Line("AXIS1.MT.LIST 3"), task);
    EXPECT_EQ(Line("DRV.HELP AXIS1.MT.LIST 3"), head + "Index = 3\r\nActual value = " + task);
    EXPECT_EQ(Line("DRV.HELP AXIS1.MT.LIST 4"), head + "Index = 4\r\nActual value = ");
    ASSERT_EQ(Line("AXIS1.MT.CLEAR 3"), "");
}

// Every changed MODBUS.MAP element is listed with its value and its default,
// a mapped register whose default is empty as well as one mapped elsewhere;
// set back, they are gone again.
TEST_F(KeywordHelpAndDifferencesTest, DifferencesListChangedTextArrayElements)
{
    const std::string unchanged = "FB1.LASTIDENTIFIED 45 (1)\r\n";
    ASSERT_EQ(Line("DRV.DIFVAR"), unchanged);
    ASSERT_EQ(Line("MODBUS.MAP 40013 AXIS1.PL.FB"), "");
    ASSERT_EQ(Line("MODBUS.MAP 40001 AXIS1.MT.P#3"), "");
    EXPECT_EQ(Line("DRV.DIFVAR"), unchanged +
                                      "MODBUS.MAP 40001 AXIS1.MT.P#3 (AXIS1.PL.FB)\r\n"
                                      "MODBUS.MAP 40013 AXIS1.PL.FB (Empty)\r\n");
    ASSERT_EQ(Line("MODBUS.MAP 40013 Empty"), "");
    ASSERT_EQ(Line("MODBUS.MAP 40001 AXIS1.PL.FB"), "");
    EXPECT_EQ(Line("DRV.DIFVAR"), unchanged);
}

}  // namespace
