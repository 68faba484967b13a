// The VBUS keywords over telnet on the default model: thresholds from the
// power-board description, the over-voltage fault threshold read-only without
// a role, and the calibration keywords writing the power board's register.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CFpgaRmmFake.h"
#include "OfflineKeywordSession.h"

namespace {

class BusVoltageKeywordsTest : public OfflineKeywordSession
{
protected:
    // Read after a reply: the service thread then waits for the next line.
    std::uint32_t CalibrationRegister()
    {
        std::uint32_t value = 0;
        EXPECT_EQ(Hw().GetRmmFake().Read(0x1014, value), 0);
        return value;
    }
};

TEST_F(BusVoltageKeywordsTest, WithoutRoleOverVoltageThresholdIsReadOnlyAndCalibrationHidden)
{
    EXPECT_EQ(Line("VBUS.OVFTHRESH"), "420 [Vdc]" + kPrompt);
    EXPECT_EQ(Line("VBUS.OVFTHRESH 400"), "Error: [0007] Command is read-only." + kPrompt);
    EXPECT_EQ(Line("VBUS.CALGAIN"), "Error: [0291] Insufficient privilege." + kPrompt);
    EXPECT_EQ(Line("VBUS.OVWTHRESH 901"), "Error: [0004] Argument greater than maximum." + kPrompt);
    EXPECT_EQ(Line("VBUS.OVWTHRESH 800"), kPrompt);
    EXPECT_EQ(Line("VBUS.OVWTHRESH"), "800 [Vdc]" + kPrompt);
    EXPECT_EQ(Line("VBUS.UVMODE 2"), "Error: [0004] Argument greater than maximum." + kPrompt);
    // Without a role the under-voltage fault threshold stays at or below VOver.
    EXPECT_EQ(Line("VBUS.UVFTHRESH 421"), "Error: [0004] Argument greater than maximum." + kPrompt);
}

TEST_F(BusVoltageKeywordsTest, WithRoleThresholdWritableAndCalibrationReachesRegister)
{
    BecomeMaintainer();
    EXPECT_EQ(Line("VBUS.OVFTHRESH 400"), kPrompt);
    EXPECT_EQ(Line("VBUS.OVFTHRESH"), "400 [Vdc]" + kPrompt);
    EXPECT_EQ(Line("VBUS.UVFTHRESH 1000"), kPrompt);

    EXPECT_EQ(Line("VBUS.CALGAIN"), "100.000 [%]" + kPrompt);
    EXPECT_EQ(Line("VBUS.CALGAIN 106.401"), kPrompt);
    EXPECT_EQ((CalibrationRegister() >> 8) & 0xFF, 0x7FU);
    EXPECT_EQ(Line("VBUS.CALGAIN"), "106.401 [%]" + kPrompt);
    EXPECT_EQ(Line("VBUS.CALOFFSET 1"), kPrompt);
    EXPECT_EQ(CalibrationRegister() & 0xFF, 0x04U);
    EXPECT_EQ((CalibrationRegister() >> 8) & 0xFF, 0x7FU);
    EXPECT_EQ(Line("VBUS.CALGAIN 106.402"), "Error: [0004] Argument greater than maximum." + kPrompt);
}

}  // namespace
