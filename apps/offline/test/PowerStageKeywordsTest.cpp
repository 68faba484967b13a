// The power-stage supervision's keywords over telnet on the default model
// (VBusAcNominal 240, RegenLow 380, RegenHigh 400, VOver 420, InRushOn 100,
// InRushOff 85, ExtRegenPower 3000, one power-board fan): the AC and DC
// nominal with the thresholds and the field weakening that follow them, the
// keywords that only a role may change, the temperature keywords and the fan
// keywords.
#include <gtest/gtest.h>

#include <string>

#include "OfflineKeywordSession.h"

namespace {

using PowerStageKeywordsTest = OfflineKeywordSession;

TEST_F(PowerStageKeywordsTest, AcNominalScalesRegenerationAndInrushThresholds)
{
    EXPECT_EQ(Line("VBUS.ACNOMINAL 241"), "Error: [0004] Argument greater than maximum." + kPrompt);
    ASSERT_EQ(Line("VBUS.ACNOMINAL 240"), kPrompt);
    EXPECT_EQ(Value("VBUS.DCNOMINAL"), "339 [V]");
    EXPECT_EQ(Value("REGEN.VOLTSLOW"), "380 [Vdc]");
    EXPECT_EQ(Value("REGEN.VOLTSHIGH"), "400 [Vdc]");
    EXPECT_EQ(Value("VBUS.INRUSHON"), "100 [Vdc]");
    EXPECT_EQ(Value("VBUS.INRUSHOFF"), "85 [Vdc]");

    ASSERT_EQ(Line("VBUS.ACNOMINAL 120"), kPrompt);
    // The axis's field weakening takes the nominal mains voltage.
    ASSERT_EQ(Line("DRV.MEMADDR CFieldWeakening.m_vac_nominal"), kPrompt);
    EXPECT_EQ(Line("DRV.MEMDATA"), "120.000000" + kPrompt);
    EXPECT_EQ(Value("REGEN.VOLTSLOW"), "190 [Vdc]");
    EXPECT_EQ(Value("REGEN.VOLTSHIGH"), "210 [Vdc]");
    EXPECT_EQ(Value("VBUS.INRUSHON"), "50 [Vdc]");
    EXPECT_EQ(Value("VBUS.INRUSHOFF"), "35 [Vdc]");

    ASSERT_EQ(Line("VBUS.DCNOMINAL 325"), kPrompt);
    EXPECT_EQ(Value("VBUS.ACNOMINAL"), "230 [Vrms]");
    EXPECT_EQ(Value("VBUS.DCNOMINAL"), "325 [V]");
}

TEST_F(PowerStageKeywordsTest, WithoutRoleThresholdsAreReadOnlyAndAbsentSensorsAnswer)
{
    EXPECT_EQ(Value("VBUS.OVFTHRESH"), "420 [Vdc]");
    EXPECT_EQ(Line("REGEN.VOLTSLOW 370"), "Error: [0007] Command is read-only." + kPrompt);
    EXPECT_EQ(Line("VBUS.OVFTHRESH 400"), "Error: [0007] Command is read-only." + kPrompt);
    EXPECT_EQ(Line("VBUS.INRUSHON 90"), "Error: [0007] Command is read-only." + kPrompt);
    EXPECT_EQ(Line("VBUS.ICAPLIMIT 40"), "Error: [0007] Command is read-only." + kPrompt);
    EXPECT_EQ(Line("VBUS.CALGAIN"), "Error: [0291] Insufficient privilege." + kPrompt);
    EXPECT_EQ(Line("REGEN.WATTEXT 3001"), "Error: [0004] Argument greater than maximum." + kPrompt);
    EXPECT_EQ(Line("REGEN.TEST"), "Error: [0158] Inrush relay open although closed inrush relay expected." + kPrompt);
    EXPECT_EQ(Value("REGEN.TESTSTATUS"), "0 (Not Started)");
    // Without a regeneration sensor the REGEN.TEMP keywords are hidden.
    EXPECT_EQ(Line("REGEN.TEMP"), "Error: [0085] Command was not found." + kPrompt);
    EXPECT_EQ(Line("HW.TEMP1"), "Error: [0085] Command was not found." + kPrompt);
    EXPECT_EQ(Value("DRV.TEMPFTHRESH"), "100.000 [degC]");
    EXPECT_EQ(Value("DRV.TEMPWTHRESH"), "85.000 [degC]");
    EXPECT_EQ(Value("AXIS1.UTFTHRESH"), "-20.000 [degC]");
    EXPECT_EQ(Line("AXIS2.TEMP"), "Error: [0085] Command was not found." + kPrompt);
    EXPECT_EQ(Value("HW.FANSPEED1"), "0.000 [rpm]");
    EXPECT_EQ(Line("HW.FANSPEED1 5"), "Error: [0007] Command is read-only." + kPrompt);
}

TEST_F(PowerStageKeywordsTest, WithRolesThresholdsAndFanTestDutyAreWritable)
{
    BecomeProduction();
    // The inrush thresholds' defaults are the board's values.
    const std::string on_help = Value("DRV.HELP VBUS.INRUSHON");
    EXPECT_NE(on_help.find("\r\nDefault = 100\r\n"), std::string::npos) << on_help;
    const std::string off_help = Value("DRV.HELP VBUS.INRUSHOFF");
    EXPECT_NE(off_help.find("\r\nDefault = 85\r\n"), std::string::npos) << off_help;
    EXPECT_EQ(Line("REGEN.VOLTSLOW 370"), kPrompt);
    EXPECT_EQ(Value("REGEN.VOLTSLOW"), "370 [Vdc]");
    EXPECT_EQ(Line("VBUS.INRUSHON 90"), kPrompt);
    EXPECT_EQ(Value("VBUS.INRUSHON"), "90 [Vdc]");
    EXPECT_EQ(Line("VBUS.ICAPLIMIT 25"), kPrompt);
    EXPECT_EQ(Value("VBUS.ICAPLIMIT"), "25.000 [Arms]");
    EXPECT_NE(Value("HW.TEMP1").find(" [degC]"), std::string::npos);

    EXPECT_EQ(Line("TEST.FANDUTYCYCLE 5000"), "Error: [0046] Test mode is off." + kPrompt);
    ASSERT_EQ(Line("TEST.MODE 1"), kPrompt);
    EXPECT_EQ(Line("TEST.FANDUTYCYCLE 5000"), kPrompt);
    EXPECT_EQ(Value("TEST.FANDUTYCYCLE"), "5000");
    EXPECT_EQ(Line("TEST.FANDUTYCYCLE 16384"), "Error: [0004] Argument greater than maximum." + kPrompt);
    ASSERT_EQ(Line("TEST.MODE 0"), kPrompt);
}

}  // namespace
