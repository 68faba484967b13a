// "start" builds the hardware interface with both simulated safety modules
// ready for their start-up and answering one safety-over-EtherCAT
// connection per axis.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CDriveCore.h"
#include "CHwInterface.h"
#include "COffline.h"
#include "Safety/CPassThroughPlusSimulation.h"
#include "Safety/CSmmSimulation.h"
#include "TelnetClient.h"

namespace {

TEST(SafetySimulationStartTest, StartHoldsBothSimulatedModulesInPhaseOne)
{
    offline::COffline host;
    std::ostringstream out;
    host.WritePort(out, std::to_string(TelnetClient::FindFreePort()));
    host.Start(out);
    ASSERT_TRUE(host.IsStarted());
    CHwInterface& hw = host.GetDriveCore()->GetHwInterface();
    ASSERT_EQ(hw.GetSystemInfo().GetAxisCount(), 1);

    CSafetyDeviceSimulation* modules[] = {&hw.GetSmmSimulation(), &hw.GetPassThroughPlusSimulation()};
    for (CSafetyDeviceSimulation* module : modules) {
        EXPECT_EQ(module->GetPhase(), 1u);
        Safety::CUartFrame answer;
        answer.bytes.fill(0x55);
        EXPECT_EQ(module->GetFsoeAnswer(answer), 0);
        EXPECT_EQ(answer.Channel(), 0x34);
        EXPECT_EQ(answer.Flags(), 0);
        EXPECT_EQ(std::vector<std::uint8_t>(answer.Payload(), answer.Payload() + answer.Length()),
                  std::vector<std::uint8_t>(31, 0));
    }
    host.Stop(out);
}

}  // namespace
