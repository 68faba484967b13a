// The VBUS keywords over telnet on the default model: thresholds from the
// power-board description, the over-voltage fault threshold read-only without
// a role and bounded by the drive's bus voltage, the calibration keywords
// writing the power board's register and the capacitor current keywords.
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
    // The drive's bus voltage of 1000 V bounds the threshold.
    EXPECT_EQ(Line("VBUS.OVFTHRESH 1001"), "Error: [0004] Argument greater than maximum." + kPrompt);
    EXPECT_EQ(Line("VBUS.OVFTHRESH 1000"), kPrompt);
    EXPECT_EQ(Line("VBUS.OVFTHRESH"), "1000 [Vdc]" + kPrompt);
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

// The capacitor current and its limit hold Q10 amperes: the recorder is told
// the scale 1000 / 2^10 of the thousandths, and a written limit is kept as
// the nearest Q10 value that reads as it (5.001 A converts to 5121, which
// reads 5.000 A; 5122 reads 5.001 A and is kept). The
// model's board limit is 8 A, so the limit takes 0.8 A to 80 A; a value
// taken that lies below the smallest Q10 limit is that limit.
TEST_F(BusVoltageKeywordsTest, CapacitorCurrentKeywordsHoldQ10Amperes)
{
    EXPECT_EQ(Line("REC.CH1 VBUS.ICAP"), kPrompt);
    const std::string info = Line("REC.CHINFO");
    EXPECT_NE(info.find("CH1.NAME: VBUS.ICAP\r\nCH1.WIDTH: 4\r\nCH1.TYPE: Integer\r\n"
                        "CH1.SCALE: 9.76562500000000000e-04\r\nCH1.SCALETYPE: Other\r\nCH1.UNITS: [Arms]\r\n"),
              std::string::npos)
        << info;
    EXPECT_EQ(Line("VBUS.ICAP"), "0.000 [Arms]" + kPrompt);
    EXPECT_EQ(Line("VBUS.ICAPLIMIT"), "8.000 [Arms]" + kPrompt);

    BecomeMaintainer();
    struct SCase
    {
        const char* write;
        const char* reply;
        const char* reads;
    };
    const SCase cases[] = {
        {"5.001", "", "5.001 [Arms]"},
        {"0.8", "", "0.800 [Arms]"},
        {"0.799", "Error: [0006] Argument less than minimum.", "0.800 [Arms]"},
        {"80", "", "80.000 [Arms]"},
        {"80.001", "Error: [0004] Argument greater than maximum.", "80.000 [Arms]"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.write);
        EXPECT_EQ(Line(std::string("VBUS.ICAPLIMIT ") + c.write), c.reply + kPrompt);
        EXPECT_EQ(Line("VBUS.ICAPLIMIT"), c.reads + kPrompt);
    }
}

}  // namespace
