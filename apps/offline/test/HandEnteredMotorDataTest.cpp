// End-to-end: motor data a user enters by hand for an encoder that gives
// none (AXIS1.MOTOR.AUTOSET 1 frees the motor keywords then) comes back
// through the flash (DRV.NVSAVE, DRV.NVLOAD) and through the card
// (SD.SAVEPARAM, SD.LOADPARAM on a fresh drive, whose SFD3 locked the motor
// keywords, and again after DRV.RSTVAR, which locks them with the SFD3), two
// cycles each; the selection of such an encoder alone frees them too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

const std::string HAND_ENTERED_READ_ONLY = "Error: [0007] Command is read-only.";

// A motor keyword written by hand and what it reads afterwards.
struct SHandEnteredValue
{
    std::string write;
    std::string keyword;
    std::string reads;
};

// The settings that leave FB1 without a device with valid motor data, and
// the motor keywords they leave free.
struct SHandEnteredCase
{
    std::vector<std::string> select;
    std::vector<SHandEnteredValue> values;
};

class HandEnteredMotorDataTest : public FreshProgramTest
{
protected:
    void ExpectValues(const SHandEnteredCase& row, const std::string& after)
    {
        for (const SHandEnteredValue& value : row.values) {
            EXPECT_EQ(Ask(value.keyword), value.reads) << after;
        }
        // The axis still sets the dynamic-brake current (AUTOSET 1).
        EXPECT_EQ(Ask("AXIS1.DBILIMIT 1"), HAND_ENTERED_READ_ONLY) << after;
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

TEST_F(HandEnteredMotorDataTest, ComesBackThroughBothSavesForEveryEncoderWithoutMotorData)
{
    const std::vector<SHandEnteredValue> both = {
        {"AXIS1.MOTOR.R 5", "AXIS1.MOTOR.R", "5.000 [Ohm]"},
        {"AXIS1.MOTOR.IDMAX 8.5", "AXIS1.MOTOR.IDMAX", "8.500 [Arms]"},
    };
    // Only an SFD3 is fitted: FB1 finds no device for the other types (the
    // adapter types included). Without an encoder the memory's first
    // keywords stay locked (MOTOR.R among them), the later ones are free.
    std::vector<SHandEnteredCase> cases = {
        {{"FB1.SELECT 1"}, {{"AXIS1.MOTOR.IDMAX 8.5", "AXIS1.MOTOR.IDMAX", "8.500 [Arms]"}}},
        // The SFD3 selected, its connector in its other mode: the peak current
        // is restored in the load's first group, the connector's mode before it.
        {{"X1.MODE 1", "FB1.SELECT 45"},
         {{"AXIS1.MOTOR.IPEAK 122.150", "AXIS1.MOTOR.IPEAK", "122.150 [Arms]"},
          {"AXIS1.MOTOR.IDMAX 8.5", "AXIS1.MOTOR.IDMAX", "8.500 [Arms]"}}},
    };
    for (const char* type : {"46", "110", "111", "112", "120", "121", "130", "131", "132", "133", "134", "136", "140", "141"}) {
        cases.push_back({{std::string("FB1.SELECT ") + type}, both});
    }
    for (const SHandEnteredCase& row : cases) {
        SCOPED_TRACE(row.select.back());
        // The defaults: the SFD3 with its motor data, the motor keywords locked.
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        ASSERT_EQ(Ask("AXIS1.MOTOR.IDMAX 8"), HAND_ENTERED_READ_ONLY);
        for (const std::string& setting : row.select) {
            ASSERT_EQ(Ask(setting), "") << setting;
        }
        ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 1"), "");
        for (const SHandEnteredValue& value : row.values) {
            ASSERT_EQ(Ask(value.write), "") << value.write;
        }
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        for (const char* cycle : {"first", "second"}) {
            EXPECT_EQ(Ask("DRV.NVLOAD"), "") << cycle;
            ExpectValues(row, std::string("DRV.NVLOAD, ") + cycle);
            EXPECT_EQ(Ask("DRV.NVSAVE"), "") << cycle;
        }
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        ExpectValues(row, "SD.LOADPARAM in a fresh drive");
        EXPECT_EQ(Ask("SD.SAVEPARAM"), "");
        // The reset brings the SFD3 back, which locks them again; the card's
        // second file frees them as the fresh drive's did.
        EXPECT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX"), "9.000 [Arms]");
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX 8"), HAND_ENTERED_READ_ONLY);
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        ExpectValues(row, "SD.LOADPARAM after DRV.RSTVAR");
        // Selecting the encoder without motor data frees them by itself.
        EXPECT_EQ(Ask("DRV.RSTVAR"), "");
        for (const std::string& setting : row.select) {
            EXPECT_EQ(Ask(setting), "") << setting;
        }
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX 8"), "");
        EXPECT_EQ(Ask("AXIS1.MOTOR.IDMAX"), "8.000 [Arms]");
        EXPECT_EQ(Ask("AXIS1.DBILIMIT 1"), HAND_ENTERED_READ_ONLY);
    }
}

}  // namespace

// On a model whose drive peak current lies above the motor's, the
// dynamic-brake current the axis sets is the motor's continuous current
// bounded by its peak current: it follows a change of either, in either
// order, and so whatever order a load restores them in (the continuous
// current's line comes before the peak current's).
class HandEnteredPeakCurrentTest : public HandEnteredMotorDataTest
{
protected:
    void BeforeStart() override { ASSERT_EQ(m_program->Command("model=VRX7T-OPE-4V12S-A100-A000"), ""); }

    void ExpectDbiLimit(const std::string& shown, const std::string& after)
    {
        EXPECT_EQ(Ask("AXIS1.MOTOR.IPEAK"), "11.802 [Arms]") << after;
        EXPECT_EQ(Ask("AXIS1.DBILIMIT"), shown + " [Arms]") << after;
        const std::string listing = Ask("DRV.NVLIST");
        EXPECT_NE(listing.find("\r\n#AXIS1.DBILIMIT " + shown + "\r\n"), std::string::npos) << after;
    }
};

TEST_F(HandEnteredPeakCurrentTest, AutomaticDbiLimitFollowsThePeakCurrentLiveAndThroughEveryLoad)
{
    ASSERT_EQ(Ask("AXIS1.MOTOR.AUTOSET 1"), "");
    ASSERT_EQ(Ask("FB1.SELECT 134"), "");
    ASSERT_EQ(Ask("AXIS1.MOTOR.TYPE 2"), "");
    // The continuous current first: the default peak current bounds it.
    ASSERT_EQ(Ask("AXIS1.MOTOR.ICONT 249.550"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "9.000 [Arms]");
    // The peak current afterwards, down and up.
    ASSERT_EQ(Ask("AXIS1.MOTOR.IPEAK 5"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "5.000 [Arms]");
    ASSERT_EQ(Ask("AXIS1.MOTOR.IPEAK 11.802"), "");
    ExpectDbiLimit("11.802", "written");
    // A continuous current below the peak current is the value itself.
    ASSERT_EQ(Ask("AXIS1.MOTOR.ICONT 4"), "");
    EXPECT_EQ(Ask("AXIS1.DBILIMIT"), "4.000 [Arms]");
    ASSERT_EQ(Ask("AXIS1.MOTOR.ICONT 249.550"), "");
    ExpectDbiLimit("11.802", "written again");

    ASSERT_EQ(Ask("DRV.NVSAVE"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectDbiLimit("11.802", "DRV.NVLOAD");
    EXPECT_EQ(Ask("DRV.RSTVAR"), "");
    EXPECT_EQ(Ask("DRV.NVLOAD"), "");
    ExpectDbiLimit("11.802", "DRV.RSTVAR and DRV.NVLOAD");
    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    ExpectDbiLimit("11.802", "SD.LOADPARAM in a fresh drive");
}
