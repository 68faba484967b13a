// The service thread applies simulated-hardware bit 1 between command lines:
// the power board's ADC blocks then answer 220 on every channel.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "CDriveCore.h"
#include "CHwInterface.h"
#include "StartedDriveCore.h"
#include "TelnetClient.h"

namespace {

TEST(PowerBoardAdcTest, SimulatedHardwareBitOneDisablesBothAdcBlocks)
{
    StartedDriveCore drive;
    ASSERT_TRUE(drive.IsTelnetStarted());
    TelnetClient client;
    ASSERT_TRUE(client.Connect(drive.Port()));
    auto line = [&client](const std::string& text) {
        EXPECT_TRUE(client.Send(text + "\r\n"));
        return client.ReadUntil("-->", std::chrono::seconds(10));
    };
    EXPECT_EQ(line("POWER1.ADC 3"), "0\r\n-->");
    // Set before the next line; the service thread applies it after that line.
    drive.Core().GetHwInterface().m_simulated_hardware_bits = 0x2;
    EXPECT_EQ(line("POWER1.ADC 3"), "0\r\n-->");
    for (int channel = 0; channel < 8; ++channel) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(line("POWER1.ADC " + std::to_string(channel)), "220\r\n-->");
    }
    EXPECT_EQ(line("POWER1.ADC 8"), "Error: [0060] Invalid index (out-of-range)!\r\n-->");
}

}  // namespace
