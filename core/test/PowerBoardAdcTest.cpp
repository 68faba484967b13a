// The service thread applies simulated-hardware bit 1 between command lines:
// the power board's ADC blocks then answer 220 on every channel. (The bits are
// set before the drive's threads run: no other thread may write them later.)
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
    for (const std::uint32_t bits : {0U, 2U}) {
        SCOPED_TRACE(bits);
        StartedDriveCore drive(0, bits);
        ASSERT_TRUE(drive.IsTelnetStarted());
        TelnetClient client;
        ASSERT_TRUE(client.Connect(drive.Port()));
        auto line = [&client](const std::string& text) {
            EXPECT_TRUE(client.Send(text + "\r\n"));
            return client.ReadUntil("-->", std::chrono::seconds(10));
        };
        const std::string expected = bits == 0 ? "0\r\n-->" : "220\r\n-->";
        for (int channel = 0; channel < 8; ++channel) {
            SCOPED_TRACE(channel);
            EXPECT_EQ(line("POWER1.ADC " + std::to_string(channel)), expected);
        }
        EXPECT_EQ(line("POWER1.ADC 8"), "Error: [0060] Invalid index (out-of-range)!\r\n-->");
    }
}

}  // namespace
