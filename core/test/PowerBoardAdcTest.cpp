// The service thread applies simulated-hardware bit 1 between command lines:
// the power board's ADC blocks answer 220 on every channel while it is set.
// (The bits are set before the drive's threads run, or by a keyword on the
// service thread: no other thread may write them.)
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CDriveCore.h"
#include "CDriveUserManager.h"
#include "CHwInterface.h"
#include "CodeShowingDisplay.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

TEST(PowerBoardAdcTest, SimulatedHardwareBitOneDisablesBothAdcBlocks)
{
    for (const std::uint32_t bits : {0U, 2U}) {
        SCOPED_TRACE(bits);
        // Outlives the drive, which may show it a code until it stops.
        CodeShowingDisplay display;
        StartedDriveCore drive(0, bits);
        ASSERT_TRUE(drive.IsTelnetStarted());
        TelnetClient client;
        ASSERT_TRUE(client.Connect(drive.Port()));
        auto line = [&client](const std::string& text) {
            EXPECT_TRUE(client.Send(text + "\r\n"));
            return client.ReadUntil("-->", std::chrono::seconds(10));
        };
        const std::string expected = bits == 0 ? "0 [Counts]\r\n-->" : "220 [Counts]\r\n-->";
        for (int channel = 0; channel < 8; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_EQ(line("POWER1.ADC " + std::to_string(channel)), expected);
        }
        EXPECT_EQ(line("POWER1.ADC 8"), "Error: [0060] Invalid index (out-of-range)!\r\n-->");
        // The blocks follow the bit when it changes: cleared, they read again
        // (the debug variables need the Maintainer role).
        display.ShowFor(drive.Core().GetUserManager());
        ASSERT_EQ(line("DRV.PWDROOT"), "\r\n-->");
        ASSERT_EQ(line("DRV.PWDROOT " + display.Code()), "\r\n-->");
        EXPECT_EQ(line("DRV.MEMADDR CHwInterface.m_simulated_hardware_bits"), "\r\n-->");
        EXPECT_EQ(line("DRV.MEMDATA 0"), "\r\n-->");
        EXPECT_EQ(line("POWER1.ADC 0"), "0 [Counts]\r\n-->");
    }
}

}  // namespace
