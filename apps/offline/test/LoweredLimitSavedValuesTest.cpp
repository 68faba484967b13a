// End-to-end: a keyword whose maximum follows another keyword keeps a value
// taken before that maximum was lowered, and the drive's own saves give it
// back: SD.SAVEPARAM with SD.LOADPARAM on a fresh drive, and DRV.NVSAVE with
// DRV.NVLOAD. Outside a load the lowered maximum still refuses the value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

const std::string LOWERED_LIMIT_ABOVE = "Error: [0004] Argument greater than maximum.";

// A keyword, the value written before its maximum was lowered and its reading.
struct SLoweredLimitValue
{
    std::string keyword;
    std::string value;
    std::string reads;
};

class LoweredLimitSavedValuesTest : public FreshProgramTest
{
protected:
    // Writes the values, then the lines that lower their maxima; each value
    // stays, above the maximum its DRV.HELP shows; then saves, loads and
    // checks.
    void RunSequence(const std::vector<std::string>& before, const std::vector<SLoweredLimitValue>& values,
                     const std::vector<std::string>& lowering, const std::vector<std::string>& maxima)
    {
        for (const std::string& line : before) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        for (const SLoweredLimitValue& value : values) {
            ASSERT_EQ(Ask(value.keyword + " " + value.value), "") << value.keyword;
        }
        for (const std::string& line : lowering) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(Ask(values[i].keyword), values[i].reads);
            EXPECT_NE(Ask("DRV.HELP " + values[i].keyword).find("\r\nMaxval = " + maxima[i] + "\r\n"), std::string::npos)
                << values[i].keyword;
        }
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        ExpectValues(values, "after DRV.NVLOAD");
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        ExpectValues(values, "after SD.LOADPARAM in a fresh drive");
        // The maxima hold again once the load is done.
        for (const SLoweredLimitValue& value : values) {
            EXPECT_EQ(Ask(value.keyword + " " + value.value), LOWERED_LIMIT_ABOVE) << value.keyword;
        }
        ExpectValues(values, "after the refused writes");
    }

    void ExpectValues(const std::vector<SLoweredLimitValue>& values, const std::string& after)
    {
        for (const SLoweredLimitValue& value : values) {
            EXPECT_EQ(Ask(value.keyword), value.reads) << after;
        }
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// The search current follows the motor's peak current, the sensorless start
// speed the motor's maximum speed.
TEST_F(LoweredLimitSavedValuesTest, ValuesAboveMotorLimitsLoweredLaterComeBack)
{
    RunSequence({"AXIS1.MOTOR.AUTOSET 0"},
                {{"AXIS1.WS.IMAX", "6", "6.000 [Arms]"}, {"AXIS1.SENSORLESS.RPMSTART", "250", "250.000 [rpm]"}},
                {"AXIS1.MOTOR.IPEAK 3", "AXIS1.MOTOR.VMAX 200"}, {"3.000", "200.000"});
}

// A motor memory without a maximum speed leaves MOTOR.VMAX free under
// AUTOSET 1.
class LoweredLimitOldMemoryTest : public LoweredLimitSavedValuesTest
{
protected:
    void BeforeStart() override { ASSERT_EQ(m_program->Command("fb1.memver=0.1"), ""); }
};

TEST_F(LoweredLimitOldMemoryTest, StartSpeedAboveAMaximumSpeedLoweredUnderAutoSetComesBack)
{
    RunSequence({}, {{"AXIS1.SENSORLESS.RPMSTART", "250", "250.000 [rpm]"}}, {"AXIS1.MOTOR.VMAX 200"}, {"200.000"});
}

}  // namespace
