// The VBUS keywords over telnet on the default model: thresholds from the
// power-board description, the over-voltage fault threshold read-only without
// a role, and the calibration keywords writing the power board's register.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "COffline.h"
#include "TelnetClient.h"

namespace {

constexpr auto kTimeout = std::chrono::seconds(20);
const std::string kPrompt = "\r\n-->";

class BusVoltageKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::ostringstream out;
        m_host.WritePort(out, std::to_string(m_port));
        m_host.Start(out);
        ASSERT_EQ(out.str(), "");
        ASSERT_TRUE(m_client.Connect(m_port));
        ASSERT_EQ(Line("DRV.LOGIN admin 0-0000-00000"), kPrompt);
    }

    void TearDown() override
    {
        m_client.Close();
        std::ostringstream out;
        m_host.Stop(out);
    }

    std::string Line(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        return m_client.ReadUntil("-->", kTimeout);
    }

    // Read after a reply: the service thread then waits for the next line.
    std::uint32_t CalibrationRegister()
    {
        std::uint32_t value = 0;
        EXPECT_EQ(m_host.GetDriveCore()->GetHwInterface().GetRmmFake().Read(0x1014, value), 0);
        return value;
    }

    void BecomeMaintainer()
    {
        UserMgmt::CDriveUserManager& users = m_host.GetDriveCore()->GetUserManager();
        ASSERT_EQ(Line("DRV.PWDROOT"), kPrompt);
        ASSERT_EQ(Line(std::string("DRV.PWDROOT ") + users.GetDisplayedCode()), kPrompt);
    }

    std::uint16_t m_port = TelnetClient::FindFreePort();
    offline::COffline m_host;
    TelnetClient m_client;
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
