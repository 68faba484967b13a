// A channel selecting the devices configured from its user parameters: the
// selected type identifies through the channel's FPGA module, and a device
// dropped for another type no longer follows the parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CHwInterface.h"
#include "CPositionFeedback.h"
#include "CollectingReply.h"
#include "Feedback/CFeedback.h"
#include "Feedback/FeedbackType.h"
#include "ScriptedFpgaFeedback.h"

namespace {

using Command = ScriptedFpgaFeedback::Command;

TEST(UserParameterDeviceSelection, SelectedTypesIdentifyAndOnlyTheCurrentDeviceObserves)
{
    const std::vector<std::int16_t> types{FEEDBACK_NO_ENCODER, FEEDBACK_INCREMENTAL, FEEDBACK_BISSC,
                                          FEEDBACK_RESOLVER};
    ScriptedFpgaFeedback fpga;
    CPositionFeedback channel(CId(3), 1, types, CPositionFeedback::SHardware{&fpga.Feedback()});
    CFeedbackUserParameters& parameters = channel.GetUserParameters();

    ASSERT_EQ(parameters.SetFeedbackType(FEEDBACK_BISSC), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_BISSC);
    EXPECT_EQ(channel.GetIdentificationState(), CPositionFeedback::STATE_NO_MOTOR_DATA);
    EXPECT_EQ(channel.GetDevice()->GetResolution(), 1ULL << 26);
    const auto& commands = fpga.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), Command{7, 0x0C13}), commands.end());

    ASSERT_EQ(parameters.SetFeedbackType(FEEDBACK_INCREMENTAL), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_INCREMENTAL);
    EXPECT_EQ(channel.GetDevice()->GetResolution(), 4096U);
    EXPECT_TRUE(channel.GetDevice()->RequiresWakeAndShake());
    const std::size_t count = commands.size();
    ASSERT_EQ(parameters.SetSingleturnBits(24), 0);  // BiSS-C only
    EXPECT_EQ(commands.size(), count);
    // Without a board description the circuit is not type 1: resolutions go
    // to the module shifted by 8 bits.
    ASSERT_EQ(parameters.SetEncoderLines(2000), 0);
    EXPECT_EQ(commands[commands.size() - 2], (Command{14, 8000 << 8}));

    // The board describes no resolver calibration: gain 1, no phase adjustment.
    ASSERT_EQ(parameters.SetFeedbackType(FEEDBACK_RESOLVER), 0);
    channel.Identify();
    EXPECT_EQ(channel.GetIdentifiedType(), FEEDBACK_RESOLVER);
    EXPECT_TRUE(channel.GetDevice()->IsResolver());
    EXPECT_NE(std::find(commands.begin(), commands.end(), Command{12, 63316}), commands.end());
}

// A resolver takes the board's phase adjustment at each reference-phase
// send: a description rewritten through the control board's text access (as
// HW.EDSPARAM does), its list grown meanwhile, reaches a resolver identified
// before.
TEST(UserParameterDeviceSelection, ResolverSendsThePhaseAdjustmentTheBoardHoldsNow)
{
    CHwInterface hw;
    ScriptedFpgaFeedback fpga;
    CPositionFeedback channel(CId(1), 1, {FEEDBACK_AUTO_IDENTIFY, FEEDBACK_NO_ENCODER, FEEDBACK_RESOLVER},
                              CPositionFeedback::SHardware{&fpga.Feedback(), &hw});
    CFeedbackUserParameters& parameters = channel.GetUserParameters();
    ASSERT_EQ(parameters.SetFeedbackType(FEEDBACK_RESOLVER), 0);
    channel.Identify();
    ASSERT_EQ(channel.GetIdentifiedType(), FEEDBACK_RESOLVER);
    const auto& commands = fpga.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), Command{12, 63316}), commands.end());  // none yet

    CollectingReply reply;
    ASSERT_EQ(hw.GetSystemInfo().AccessFile(0, {"Feedback.Count", {"4"}}, reply), 0);
    ASSERT_EQ(hw.GetSystemInfo().AccessFile(0, {"Feedback.ResolverPhaseAdj", {"2.0", "2.0", "2.0", "2.0"}}, reply),
              0);
    ASSERT_EQ(parameters.SetResolverRefPhase(2200), 0);
    // (2.2 + 2.0 - 14.4) x 32768 / 180 = -1856.8.
    EXPECT_EQ(commands.back(), (Command{12, static_cast<std::uint16_t>(-1856)}));
}

}  // namespace
