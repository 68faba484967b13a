// The action rows' values through the real program: what a parameter,
// condition value or task parameter reads is taken back as itself, and the
// values come back unchanged through three saves on the card, each loaded in
// a fresh drive, and through DRV.NVSAVE and DRV.NVLOAD; a condition value
// follows the keyword its source reads now, whatever order the card's file
// restores the row, the keyword's scaling and a capture channel's claim in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

// A row's value: the lines that set the row up, the value keyword, the
// value written and what it reads.
struct SActionValueCase
{
    std::vector<std::string> setup;
    std::string keyword;
    std::string written;
    std::string reading;
};

// Rows read in one unit state: the lines that select it, then the rows.
struct SActionValueGroup
{
    std::vector<std::string> units;
    std::vector<SActionValueCase> rows;
};

// The lines of a row whose condition compares with the keyword its source
// names.
std::vector<std::string> ActionValuesBoundRow(const std::string& row, const std::string& keyword)
{
    return {row + ".SOURCE 26", row + ".TASK 1", row + ".SOURCETEXT " + keyword, row + ".CONDITION 3"};
}

std::string ActionValuesNumber(const std::string& reading) { return reading.substr(0, reading.find(' ')); }

}  // namespace

class ActionValuesRoundTripTest : public FreshProgramTest
{
protected:
    void Take(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            ASSERT_EQ(Ask(line), "") << line;
        }
    }

    std::vector<std::string> Readings(const std::vector<std::string>& keywords)
    {
        std::vector<std::string> readings;
        for (const std::string& keyword : keywords) {
            readings.push_back(Ask(keyword));
        }
        return readings;
    }

    // Three saves on the card, each loaded in a fresh drive, then DRV.NVSAVE,
    // DRV.RSTVAR and DRV.NVLOAD: every reply empty, every reading as before.
    void SaveAndLoad(const std::vector<std::string>& keywords, const std::vector<std::string>& readings)
    {
        for (int cycle = 1; cycle <= 3; ++cycle) {
            ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
            ASSERT_NO_FATAL_FAILURE(Restart());
            ASSERT_EQ(Ask("SD.LOADPARAM"), "");
            EXPECT_EQ(Readings(keywords), readings) << "after the card's load " << cycle;
        }
        for (const char* line : {"DRV.NVSAVE", "DRV.RSTVAR", "DRV.NVLOAD"}) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        EXPECT_EQ(Readings(keywords), readings) << "after DRV.NVLOAD";
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// Condition values on recordable keywords, and the other values in ordinary
// units, each written, read, written back as read, then saved and loaded.
TEST_F(ActionValuesRoundTripTest, EveryValueReadIsTakenBackAndComesBackThroughBothSaves)
{
    const std::vector<SActionValueGroup> groups = {
        {{},
         {
             {ActionValuesBoundRow("ACTION2", "AXIS1.IL.COMMANGLE"), "ACTION2.CONDITIONVALUE", "119.998",
              "119.998000 [deg]"},
             {ActionValuesBoundRow("ACTION3", "AXIS1.IL.VCMD"), "ACTION3.CONDITIONVALUE", "100", "100.000000 [Vrms L-N]"},
             {ActionValuesBoundRow("ACTION4", "FB1.SCALED.P"), "ACTION4.CONDITIONVALUE", "100", "100.000000 [deg]"},
             {ActionValuesBoundRow("ACTION5", "FB2.SCALED.P"), "ACTION5.CONDITIONVALUE", "100", "100.000000 [deg]"},
             {ActionValuesBoundRow("ACTION6", "VBUS.ICAP"), "ACTION6.CONDITIONVALUE", "100", "100.000000 [Arms]"},
             {ActionValuesBoundRow("ACTION7", "VBUS.ICAPLIMIT"), "ACTION7.CONDITIONVALUE", "2097151.999",
              "2097151.999000 [Arms]"},
             {{"ACTION8.TASK 12", "ACTION8.SOURCE 4", "ACTION8.CONDITION 7"}, "ACTION8.CONDITIONVALUE", "-8356.994",
              "-8356.994000 [rpm]"},
             {{"ACTION9.TASK 12", "ACTION9.SOURCE 15", "ACTION9.CONDITION 7"}, "ACTION9.CONDITIONVALUE", "-8356.995",
              "-8356.995000 [rpm]"},
             {{"ACTION10.TASK 12", "ACTION10.SOURCE 16", "ACTION10.CONDITION 7"}, "ACTION10.CONDITIONVALUE",
              "7780.944", "7780.944000 [rpm]"},
         }},
        {{"AXIS1.UNIT.PROTARY 0"},
         {
             {{"ACTION11.TASK 12", "ACTION11.SOURCE 17", "ACTION11.CONDITION 7"}, "ACTION11.CONDITIONVALUE",
              "2117831.050380", "2117831.000000 [Counts]"},
             {{"ACTION12.SOURCE 4", "ACTION12.TASK 19"}, "ACTION12.TASKPARAM", "8443987.824890",
              "8443988.000000 [Counts]"},
         }},
        {{"AXIS1.UNIT.VROTARY 2"},
         {
             {{"ACTION13.SOURCE 4", "ACTION13.TASK 8"}, "ACTION13.TASKPARAM", "8493.288939", "8493.289000 [deg/s]"},
         }},
        {{"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.VROTARY 3", "AXIS1.UNIT.PIN 3", "AXIS1.UNIT.POUT 7"},
         {
             {ActionValuesBoundRow("ACTION14", "AXIS1.VL.FB"), "ACTION14.CONDITIONVALUE", "1234.567",
              "1234.567000 [(PIN/POUT)/s]"},
             {ActionValuesBoundRow("ACTION15", "AXIS1.VL.CMD"), "ACTION15.CONDITIONVALUE", "-1234.567",
              "-1234.567000 [(PIN/POUT)/s]"},
             {ActionValuesBoundRow("ACTION16", "AXIS1.MT.VCMD"), "ACTION16.CONDITIONVALUE", "999.999",
              "999.999000 [(PIN/POUT)/s]"},
             {ActionValuesBoundRow("ACTION17", "AXIS1.FBUS.V"), "ACTION17.CONDITIONVALUE", "0.001",
              "0.001000 [(PIN/POUT)/s]"},
             {ActionValuesBoundRow("ACTION18", "AXIS1.VL.ERR"), "ACTION18.CONDITIONVALUE", "-0.001",
              "-0.001000 [(PIN/POUT)/s]"},
             {ActionValuesBoundRow("ACTION19", "AXIS1.VL.FBFILTER"), "ACTION19.CONDITIONVALUE", "12.345",
              "12.345000 [(PIN/POUT)/s]"},
         }},
        {{"AXIS1.UNIT.PROTARY 3", "AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1"},
         {
             {{"ACTION20.SOURCE 4", "ACTION20.TASK 19"}, "ACTION20.TASKPARAM", "-9004976275868288",
              "-9004976275868288.000000 [PIN/POUT]"},
         }},
        // A linear motor, velocities in um/s.
        {{"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 1", "AXIS1.UNIT.VLINEAR 2"},
         {
             {{"ACTION21.SOURCE 4", "ACTION21.TASK 8"}, "ACTION21.TASKPARAM", "-913668.460", "-913668.544000 [um/s]"},
         }},
    };
    for (const SActionValueGroup& group : groups) {
        SCOPED_TRACE(group.units.empty() ? std::string("default units") : group.units.front());
        ASSERT_NO_FATAL_FAILURE(Take(group.units));
        std::vector<std::string> keywords;
        std::vector<std::string> readings;
        for (const SActionValueCase& row : group.rows) {
            SCOPED_TRACE(row.keyword + " " + row.written);
            ASSERT_NO_FATAL_FAILURE(Take(row.setup));
            EXPECT_EQ(Ask(row.keyword + " " + row.written), "");
            EXPECT_EQ(Ask(row.keyword), row.reading);
            EXPECT_EQ(Ask(row.keyword + " " + ActionValuesNumber(row.reading)), "");
            EXPECT_EQ(Ask(row.keyword), row.reading);
            keywords.push_back(row.keyword);
            readings.push_back(row.reading);
        }
        ASSERT_NO_FATAL_FAILURE(SaveAndLoad(keywords, readings));
        ASSERT_NO_FATAL_FAILURE(Restart());
    }
}

// A row whose condition value's range came from a keyword bound earlier, or
// whose source names no keyword yet: the range is that of the source and
// converter the row reads now, both saves answer nothing, and every load
// ends with the value saved.
TEST_F(ActionValuesRoundTripTest, TheRangeFollowsTheSourceAndConverterReadNowAndLoadsEndWithTheSavedValue)
{
    // A current source that was once given a keyword name, and one whose
    // name was cleared: their value keeps the current's range.
    ASSERT_NO_FATAL_FAILURE(Take({"ACTION23.SOURCE 25", "ACTION23.SOURCETEXT ACTION32.RUNCOUNT", "ACTION23.SOURCEID 1",
                                  "ACTION23.CONDITIONVALUE -10.5", "ACTION27.SOURCE 25",
                                  "ACTION27.SOURCETEXT EEO3.STATUS", "ACTION27.SOURCETEXT clear"}));
    EXPECT_EQ(Ask("ACTION27.SOURCETEXT"), "");
    EXPECT_EQ(Ask("ACTION27.CONDITIONVALUE 10.5"), "");
    // A scaled feedback position bound before its ratio is set; the card's
    // file restores the row before the ratio.
    ASSERT_NO_FATAL_FAILURE(Take(ActionValuesBoundRow("ACTION2", "FB1.SCALED.P")));
    ASSERT_NO_FATAL_FAILURE(Take({"FB1.SCALED.PIN 1000", "FB1.SCALED.POUT 360", "ACTION2.CONDITIONVALUE 100"}));
    // A recordable source whose keyword is not named yet.
    ASSERT_NO_FATAL_FAILURE(Take({"ACTION5.SOURCE 26"}));
    // Values taken at the default ratio that the ratio set afterwards cannot
    // show: each is held at the bound on its side, which is taken back.
    ASSERT_NO_FATAL_FAILURE(Take(ActionValuesBoundRow("ACTION3", "FB2.SCALED.P")));
    ASSERT_NO_FATAL_FAILURE(Take(ActionValuesBoundRow("ACTION4", "FB2.SCALED.P")));
    ASSERT_NO_FATAL_FAILURE(Take({"ACTION3.CONDITIONVALUE 1000", "ACTION4.CONDITIONVALUE -1000",
                                  "FB2.SCALED.PIN 4294967295", "FB2.SCALED.POUT 1"}));
    const std::string bound = "9223369251568486.000000";
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE"), bound + " [deg]");
    EXPECT_EQ(Ask("ACTION3.CONDITIONVALUE " + bound), "");
    const std::vector<std::string> keywords = {"ACTION23.CONDITIONVALUE", "ACTION27.CONDITIONVALUE",
                                               "ACTION2.CONDITIONVALUE", "DRV.HELP ACTION2.CONDITIONVALUE",
                                               "ACTION5.CONDITIONVALUE", "ACTION5.SOURCE",
                                               "ACTION3.CONDITIONVALUE", "ACTION4.CONDITIONVALUE",
                                               "DRV.HELP ACTION4.CONDITIONVALUE"};
    const std::vector<std::string> readings = Readings(keywords);
    EXPECT_EQ(readings[0], "-10.500000 [Arms]");
    EXPECT_EQ(readings[1], "10.500000 [Arms]");
    EXPECT_EQ(readings[2], "100.000000 [deg]");
    EXPECT_TRUE(readings[3].ends_with("\r\nActual value = 100.000000 [deg]")) << readings[3];
    EXPECT_EQ(readings[4],
              "Error: [0338] Recordable Parameter on Action Source is not set, Condition Value range is undefined.");
    EXPECT_EQ(readings[6], bound + " [deg]");
    EXPECT_EQ(readings[7], "-" + bound + " [deg]");
    EXPECT_NE(readings[8].find("\r\nMinval = -" + bound + "\r\nMaxval = " + bound + "\r\n"), std::string::npos)
        << readings[8];
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad(keywords, readings));
}

// A condition value on a capture channel's position stays in the units of
// the channel's own source while a motion task claims the channel, so the
// card brings back the value it held whatever the claim and the order the
// file restores the row and the motion task in.
TEST_F(ActionValuesRoundTripTest, ACaptureClaimLeavesABoundConditionValueInItsOwnUnits)
{
    ASSERT_NO_FATAL_FAILURE(Take(ActionValuesBoundRow("ACTION6", "CAP1.P")));
    ASSERT_NO_FATAL_FAILURE(Take(ActionValuesBoundRow("ACTION7", "CAP1.P")));
    ASSERT_NO_FATAL_FAILURE(Take(ActionValuesBoundRow("ACTION8", "CAP2.P")));
    ASSERT_NO_FATAL_FAILURE(Take({"ACTION6.CONDITIONVALUE 1000", "ACTION7.CONDITIONVALUE 20",
                                  "ACTION8.CONDITIONVALUE 5000"}));
    const std::vector<std::string> keywords = {"ACTION6.CONDITIONVALUE", "ACTION7.CONDITIONVALUE",
                                               "ACTION8.CONDITIONVALUE"};
    const std::vector<std::string> readings = {"1000.000000 [Counts]", "20.000000 [Counts]", "5000.000000 [Counts]"};
    EXPECT_EQ(Readings(keywords), readings);
    // Task 5 claims channel 1, task 12 channel 2, for the axis (whose
    // positions are in Counts16Bit).
    ASSERT_NO_FATAL_FAILURE(Take({"AXIS1.MT.V 5 1000", "AXIS1.MT.TYPE 5 3", "AXIS1.MT.CAP 5 1", "AXIS1.MT.V 12 1000",
                                  "AXIS1.MT.TYPE 12 3", "AXIS1.MT.CAP 12 2", "AXIS1.MT.CNTL 12 5"}));
    EXPECT_EQ(Ask("CAP1.SOURCE"), "11");
    EXPECT_EQ(Ask("CAP2.SOURCE"), "11");
    EXPECT_EQ(Readings(keywords), readings);
    EXPECT_EQ(Ask("ACTION6.CONDITIONVALUE 1000"), "");
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad(keywords, readings));
    EXPECT_EQ(Ask("CAP1.SOURCE"), "11");
    ASSERT_NO_FATAL_FAILURE(Take({"AXIS1.MT.TYPE 5 0", "AXIS1.MT.TYPE 12 0"}));
    EXPECT_EQ(Ask("CAP1.SOURCE"), "1");
    EXPECT_EQ(Readings(keywords), readings);
}
