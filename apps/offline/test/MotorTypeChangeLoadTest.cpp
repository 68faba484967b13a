// Settings a later motor type change leaves as they were, through the real
// program: field weakening enabled on a rotary motor, and velocity limits
// above the new type's maximum. The flash (DRV.NVSAVE, DRV.NVLOAD) and a fresh
// drive's SD.LOADPARAM bring such a state back without an error, while a
// write outside a load still answers the type's own bounds.
#include <gtest/gtest.h>

#include <string>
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
    void SaveAndLoad(const std::vector<std::string>& writes, const std::vector<SMotorTypeChangeReading>& readings)
    {
        for (const std::string& line : writes) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        Expect(readings, "the writes");
        ASSERT_EQ(Ask("DRV.NVSAVE"), "");
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
        EXPECT_EQ(Ask("DRV.NVLOAD"), "");
        Expect(readings, "DRV.NVLOAD");
        ASSERT_EQ(Ask("DRV.NVCLEAR " + std::to_string(NvParameters::CManager::DEFAULT_CLEAR_WORD)), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        EXPECT_EQ(Ask("SD.LOADPARAM"), "");
        Expect(readings, "a fresh drive's SD.LOADPARAM");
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

}  // namespace
