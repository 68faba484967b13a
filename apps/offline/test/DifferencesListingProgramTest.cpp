// DRV.DIFVAR through the real program lists each changed keyword with the
// value its read shows and the parameter files carry: accelerations past the
// signed 64-bit range of thousandths, and a capture channel's own settings
// while a motion task's claim runs the channel with others; and the same
// lines after the card's file is loaded in a fresh drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FreshProgramTest.h"
#include "ScopedSdRoot.h"

namespace {

class DifferencesListingProgramTest : public FreshProgramTest
{
protected:
    // The lines of DRV.DIFVAR that begin with `prefix`.
    std::string DifferencesOf(const std::string& prefix)
    {
        const std::string listing = Ask("DRV.DIFVAR");
        std::string lines;
        for (std::size_t at = 0; at < listing.size();) {
            const std::size_t end = listing.find("\r\n", at);
            const std::string line = listing.substr(at, end == std::string::npos ? std::string::npos : end - at + 2);
            if (line.starts_with(prefix)) {
                lines += line;
            }
            at = end == std::string::npos ? listing.size() : end + 2;
        }
        return lines;
    }

    void SaveAndLoadInAFreshDrive()
    {
        ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_EQ(Ask("SD.LOADPARAM"), "");
    }

    ScopedSdRoot m_sd;  // made before SetUp starts the program, which takes the setting
};

// In the user unit of PIN/POUT 4294967295 the accelerations take values past
// 2^63 thousandths, which their reads show unsigned: DRV.DIFVAR shows them so
// too (it showed 17179821905000005.632 as -1266922168709545.984), before and
// after the card.
TEST_F(DifferencesListingProgramTest, LargeAccelerationsAreListedAsTheyRead)
{
    // Task 5 has a velocity, so that the card carries it.
    for (const std::string line :
         {"AXIS1.UNIT.ACCROTARY 3", "AXIS1.UNIT.PIN 4294967295", "AXIS1.UNIT.POUT 1", "AXIS1.MT.V 5 1000"}) {
        ASSERT_EQ(Ask(line), "") << line;
    }
    const std::string value = "17179821905000005.632";
    const std::string unit = " [(PIN/POUT)/s^2]";
    const struct
    {
        std::string keyword;
        std::string element;
        std::string fallback;
    } keywords[] = {
        {"AXIS1.FBUS.ACC", "", "715839984631.808"}, {"AXIS1.FBUS.DEC", "", "715839984631.808"},
        {"AXIS1.JOG.ACC", "", "2147471971057.664"}, {"AXIS1.JOG.DEC", "", "2147471971057.664"},
        {"AXIS1.HOME.ACC", "", "715839984631.808"}, {"AXIS1.HOME.DEC", "", "715839984631.808"},
        {"AXIS1.SM.ACC", "", "2147471971057.664"},  {"AXIS1.SM.DEC", "", "2147471971057.664"},
        {"AXIS1.CS.DEC", "", "715824012722.176"},   {"AXIS1.ZEROACC", "", "0.000"},
        {"AXIS1.MT.ACC", " 5", "715839984631.808"}, {"AXIS1.MT.DEC", " 5", "715839984631.808"},
    };
    for (const auto& k : keywords) {
        ASSERT_EQ(Ask(k.keyword + k.element + " " + value), "") << k.keyword;
        ASSERT_EQ(Ask(k.keyword + k.element), value + unit) << k.keyword;
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written" : "after the card in a fresh drive");
        for (const auto& k : keywords) {
            EXPECT_EQ(DifferencesOf(k.keyword + " "), k.keyword + k.element + " " + value + " (" + k.fallback + ")\r\n");
        }
        if (pass == 0) {
            ASSERT_NO_FATAL_FAILURE(SaveAndLoadInAFreshDrive());
        }
    }
}

// A motion task's claim runs capture channel 1 with the axis position and
// continuous re-arm; the parameter files carry the channel's own settings,
// and so does DRV.DIFVAR: nothing for settings at their defaults (it listed
// "CAP1.SOURCE 11 (1)" and "CAP1.REARM 1 (0)"), the own ones where they
// differ, before and after the card, which brings the claim back.
TEST_F(DifferencesListingProgramTest, CaptureSettingsUnderAClaimAreListedAsTheFilesCarryThem)
{
    const struct
    {
        std::vector<std::string> own;
        std::string listed;
    } cases[] = {
        {{}, ""},
        {{"CAP1.SOURCE 2"}, "CAP1.SOURCE 2 (1)\r\n"},
        {{"CAP1.SOURCE 2", "CAP1.REARM 2"}, "CAP1.REARM 2 (0)\r\nCAP1.SOURCE 2 (1)\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        for (const std::string& line : c.own) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        for (const std::string line : {"AXIS1.MT.V 12 1000", "AXIS1.MT.CNTL 12 4246762117", "AXIS1.MT.CAP 12 1"}) {
            ASSERT_EQ(Ask(line), "") << line;
        }
        ASSERT_EQ(Ask("CAP1.SOURCE"), "11");
        EXPECT_EQ(DifferencesOf("CAP1."), c.listed);
        ASSERT_NO_FATAL_FAILURE(SaveAndLoadInAFreshDrive());
        ASSERT_EQ(Ask("CAP1.SOURCE"), "11");
        EXPECT_EQ(DifferencesOf("CAP1."), c.listed) << "after the card in a fresh drive";
        ASSERT_EQ(Ask("DRV.RSTVAR"), "");
    }
}

}  // namespace
