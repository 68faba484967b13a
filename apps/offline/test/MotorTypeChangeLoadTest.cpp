// Settings a later motor type change leaves as they were, through the real
// program: field weakening enabled on a rotary motor, and velocity limits
// above the new type's maximum. The flash (DRV.NVSAVE, DRV.NVLOAD) and a fresh
// drive's SD.LOADPARAM bring such a state back without an error, while a
// write outside a load still answers the type's own bounds; the velocity
// limits' range shows those bounds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CManager.h"
#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

struct SMotorTypeChangeReading
{
    std::string keyword;
    std::string reads;
};

class MotorTypeChangeLoadTest : public FreshProgramTest
{
protected:
    void Expect(const std::vector<SMotorTypeChangeReading>& readings, const std::string& after)
    {
        for (const SMotorTypeChangeReading& reading : readings) {
            EXPECT_EQ(Ask(reading.keyword), reading.reads) << reading.keyword << " after " << after;
        }
    }

    // The writes (each taken), then the state comes back from the flash after
    // a reset and from the card in a fresh drive.
    // `then` (when given) runs after each of the three readings and leaves
    // the readings as they were.
    void SaveAndLoad(const std::vector<std::string>& writes, const std::vector<SMotorTypeChangeReading>& readings,
                     const std::function<void(const std::string&)>& then = {})
    {
        for (const std::string& line : writes) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        const auto check = [&](const std::string& after) {
            Expect(readings, after);
            if (then) {
                then(after);
            }
        };
        check("the writes");
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        check("DRV.NVLOAD");
        ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        check("a fresh drive's SD.LOADPARAM");
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// Every type that refuses field weakening.
TEST_F(MotorTypeChangeLoadTest, FieldWeakeningEnabledBeforeATypeWithoutItComesBack)
{
    for (const std::string type : {"1", "2", "4", "10"}) {
        SCOPED_TRACE("motor type " + type);
        ASSERT_NO_FATAL_FAILURE(SaveAndLoad(
            {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 0", "AXIS1.MOTOR.FIELDWEAKENING 1", "AXIS1.MOTOR.TYPE " + type},
            {{"AXIS1.MOTOR.TYPE", type}, {"AXIS1.MOTOR.FIELDWEAKENING", "1 (Enabled)"}}));
        // Outside a load the type still rules the write.
        EXPECT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING 0"), "");
        EXPECT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING 1"), "Error: [0104] Command not supported on this motor type");
        EXPECT_EQ(Ask("AXIS1.MOTOR.FIELDWEAKENING"), "0 (Disabled)");
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    }
}

// Type 2 bounds the limits to 8985 rpm; the limits were set under type 0.
TEST_F(MotorTypeChangeLoadTest, VelocityLimitsAboveALaterTypesMaximumComeBack)
{
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad(
        {"AXIS1.MOTOR.AUTOSET 0", "AXIS1.VL.LIMITP 20000", "AXIS1.VL.LIMITN -12000.5", "AXIS1.MOTOR.TYPE 2"},
        {{"AXIS1.MOTOR.TYPE", "2"},
         {"AXIS1.VL.LIMITP", "20000.000 [rpm]"},
         {"AXIS1.VL.LIMITN", "-12000.500 [rpm]"}}));
    // Outside a load the type's maximum still bounds a write.
    EXPECT_EQ(Ask("AXIS1.VL.LIMITP 9000"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("AXIS1.VL.LIMITN -9000"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Ask("AXIS1.VL.LIMITP"), "20000.000 [rpm]");
    EXPECT_EQ(Ask("AXIS1.VL.LIMITP 8985"), "");
}

// A two-pole induction motor allows 35940 rpm, above the 30000 rpm the
// limits are kept within: their range shows 30000, every value in it is taken
// as written and one beyond it is refused and changes nothing, also once the
// state came back from the flash or the card.
TEST_F(MotorTypeChangeLoadTest, VelocityLimitsTakeTheWholeRangeTheyShow)
{
    const auto expect_range = [this](const std::string& after) {
        SCOPED_TRACE("after " + after);
        for (const auto& [keyword, range] : {std::pair{"AXIS1.VL.LIMITN", "Minval = -30000.000\r\nMaxval = 0.000"},
                                             std::pair{"AXIS1.VL.LIMITP", "Minval = 0.000\r\nMaxval = 30000.000"}}) {
            const std::string help = Ask(std::string("DRV.HELP ") + keyword);
            EXPECT_NE(help.find(std::string("\r\n") + range + "\r\n"), std::string::npos) << help;
        }
        const struct
        {
            const char* write;
            const char* answer;
            const char* reads;
        } writes[] = {
            {"AXIS1.VL.LIMITN -31000", "Error: [0006] Argument less than minimum.", "-5000.000 [rpm]"},
            {"AXIS1.VL.LIMITP 30000.001", "Error: [0004] Argument greater than maximum.", "25000.000 [rpm]"},
            {"AXIS1.VL.LIMITP 32000", "Error: [0004] Argument greater than maximum.", "25000.000 [rpm]"},
            {"AXIS1.VL.LIMITN -30000", "", "-30000.000 [rpm]"},
            {"AXIS1.VL.LIMITP 30000", "", "30000.000 [rpm]"},
            {"AXIS1.VL.LIMITN -29999.5", "", "-29999.500 [rpm]"},
        };
        for (const auto& [write, answer, reads] : writes) {
            EXPECT_EQ(Ask(write), answer) << write;
            const std::string keyword = std::string(write).substr(0, std::string(write).find(' '));
            EXPECT_EQ(Ask(keyword), reads) << write;
        }
        EXPECT_EQ(Ask("AXIS1.VL.LIMITN -5000"), "");
        EXPECT_EQ(Ask("AXIS1.VL.LIMITP 25000"), "");
    };
    ASSERT_NO_FATAL_FAILURE(SaveAndLoad({"AXIS1.MOTOR.AUTOSET 0", "AXIS1.MOTOR.TYPE 2", "AXIS1.MOTOR.POLES 2",
                                         "AXIS1.MOTOR.VRATED 30000", "AXIS1.VL.LIMITN -5000", "AXIS1.VL.LIMITP 25000"},
                                        {{"AXIS1.VL.LIMITN", "-5000.000 [rpm]"}, {"AXIS1.VL.LIMITP", "25000.000 [rpm]"}},
                                        expect_range));
}

}  // namespace
