// Identification of the feedback channels when a drive starts in process
// against the simulated encoder memory, and the motor auto-set that follows
// it over telnet. Channel state is read only after the drive's threads ended.
#include <gtest/gtest.h>

#include <string>

#include "CDriveCore.h"
#include "CFeedbackCfgGroup.h"
#include "CFeedbackManager.h"
#include "CFeedbackMemorySimulation.h"
#include "CFpgaCurrentLoop.h"
#include "CHwInterface.h"
#include "CPositionFeedback.h"
#include "DescribedTelnetDrive.h"
#include "Feedback/CFeedback.h"
#include "ScopedLogCapture.h"

namespace {

constexpr const char* kFeedbackIdentificationStartOneAxisModel = "VRX7T-OPE-2V03S-A100-0000";
constexpr const char* kMotorDataRefused = "Unable to set motor parameters from feedback memory.";
constexpr const char* kNoSfd3 =
    "base/src/Feedback/CUniFeedback:70: Warning Error FPGA did not complete command successfully "
    "(cmd:0x6 data:0x2d status:0x8)";
constexpr const char* kNoIdealEncoder =
    "base/src/Feedback/CUniFeedback:70: Warning Error FPGA did not complete command successfully "
    "(cmd:0x6 data:0x3f status:0x8)";

class FeedbackIdentificationStartTest : public ::testing::Test, protected DescribedTelnetDrive
{
protected:
    void TearDown() override { StopDescribed(); }

    // The encoder memories answer through the new drive's FPGA before its
    // system objects are built.
    void StartWithEncoders()
    {
        StartDescribed(kFeedbackIdentificationStartOneAxisModel, [this](CDriveCore& core) {
            ASSERT_TRUE(m_encoders.Attach(&core.GetHwInterface().GetGeneralPurposeFake()));
        });
    }
    CPositionFeedback& Channel(CDriveCore& core, std::uint16_t id)
    {
        auto* channel = dynamic_cast<CPositionFeedback*>(core.GetFeedbackManager().FindFeedback(id));
        EXPECT_NE(channel, nullptr);
        return *channel;
    }

    offline::CFeedbackMemorySimulation m_encoders;
};

TEST_F(FeedbackIdentificationStartTest, SfdOnFb1IdentifiesAndOwnsTheMotorParameters)
{
    ScopedLogCapture log;
    StartWithEncoders();
    // The simulated memory holds a motor that the drive takes whole.
    EXPECT_FALSE(log.Contains(kMotorDataRefused));
    // FB1 finds its encoder at once; FB2's search leaves out the block-model
    // feedbacks (57 to 61) and the ideal encoder (63) that its board offers
    // for selection, so no command of the search fails.
    EXPECT_EQ(log.Count(kNoIdealEncoder), 0U);
    EXPECT_EQ(log.Count("did not complete command"), 0U);
    // Each search first tries the stored type code, logged unsigned.
    EXPECT_EQ(log.Count("Debug Auto-Identifying FB1, 4294967295"), 1U);
    EXPECT_EQ(log.Count("Debug Auto-Identifying FB2, 4294967295"), 1U);

    EXPECT_EQ(Ask("AXIS1.MOTOR.VMAX"), "5120 [rpm]");
    EXPECT_EQ(Ask("AXIS1.MOTOR.ICONT 2"), "Error: [0007] Command is read-only.");
    EXPECT_EQ(Ask("AXIS1.MOTOR.VMAX 2000"), "Error: [0007] Command is read-only.");
    EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET 40 1"), "Error: [0350] Cannot set reserved parameter value.");
    EXPECT_EQ(Ask("AXIS1.MOTOR.DISAUTOSET 40 0"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.AUTOSET 0"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.ICONT 2"), "");
    EXPECT_EQ(Ask("AXIS1.MOTOR.ICONT"), "2.000 [Arms]");
    // The SFD gives the commutation angle: no commutation search is armed.
    EXPECT_EQ(Ask("AXIS1.WS.STATE"), "11");

    CDriveCore& core = Halt();
    CPositionFeedback& fb1 = Channel(core, 1);
    EXPECT_EQ(fb1.GetIdentificationState(), CPositionFeedback::STATE_IDENTIFIED);
    EXPECT_EQ(fb1.GetIdentifiedType(), 45);
    EXPECT_EQ(fb1.GetLastIdentifiedType(), 45);
    EXPECT_FALSE(fb1.GetDevice()->RequiresWakeAndShake());
    EXPECT_EQ(fb1.GetSoftwareFaultBits(), 0U);
    // What the axes ask comes from the SFD: absolute, single-turn, with a
    // motor memory and the commutation angle, 2^24 counts per turn.
    EXPECT_TRUE(fb1.IsAbsolute());
    EXPECT_FALSE(fb1.IsAbsoluteMultiturn());
    EXPECT_TRUE(fb1.HasMotorMemory());
    EXPECT_EQ(fb1.GetDeviceState(), 2);
    EXPECT_EQ(fb1.GetResolution(), 1U << 24);
    // A real encoder feeds axis 1's current loop its normal inputs.
    EXPECT_EQ(core.GetHwInterface().GetCurrentLoop(0).GetActiveInputs(), CFpgaCurrentLoop::NORMAL_INPUTS);
    // FB2 can host an adapter, so it searches too; the simulated SFD is not
    // on its circuit and the adapter's link is down: the search finds nothing.
    CPositionFeedback& fb2 = Channel(core, 2);
    EXPECT_EQ(fb2.GetUserParameters().GetFeedbackType(), -1);
    EXPECT_EQ(fb2.GetIdentificationState(), CPositionFeedback::STATE_FAILED);
    EXPECT_EQ(fb2.GetIdentifiedType(), 0);
    EXPECT_EQ(fb2.GetSoftwareFaultBits(), CPositionFeedback::FAULT_SET_TYPE);
}

// With no encoder on FB1 the search reports each encoder that does not
// answer and ends without a device; the ideal encoder and the block-model
// feedbacks are not searched.
TEST_F(FeedbackIdentificationStartTest, NoEncoderOnFb1EndsWithoutADevice)
{
    ASSERT_EQ(m_encoders.SetIdentified(1, 1), STATUS_SUCCESS);
    ScopedLogCapture log;
    StartWithEncoders();
    EXPECT_EQ(log.Count(kNoSfd3), 1U);
    EXPECT_EQ(log.Count(kNoIdealEncoder), 0U);
    EXPECT_EQ(log.Count("Identifying FB1, 63"), 0U);
    EXPECT_FALSE(log.Contains(kMotorDataRefused));
    // No device gave the motor: the name stays the default.
    EXPECT_EQ(Ask("AXIS1.MOTOR.NAME"), "empty");

    CDriveCore& core = Halt();
    CPositionFeedback& fb1 = Channel(core, 1);
    EXPECT_EQ(fb1.GetIdentificationState(), CPositionFeedback::STATE_FAILED);
    EXPECT_EQ(fb1.GetIdentifiedType(), 0);
    EXPECT_EQ(fb1.GetSoftwareFaultBits(), CPositionFeedback::FAULT_SET_TYPE);
}

// The ideal encoder answers on a channel whose selection names it.
TEST_F(FeedbackIdentificationStartTest, SelectedIdealEncoderIdentifies)
{
    ASSERT_EQ(m_encoders.SetIdentified(1, 1), STATUS_SUCCESS);
    StartDescribed(kFeedbackIdentificationStartOneAxisModel, [this](CDriveCore& core) {
        ASSERT_TRUE(m_encoders.Attach(&core.GetHwInterface().GetGeneralPurposeFake(), [&core](std::uint16_t id) {
            auto* channel = dynamic_cast<CPositionFeedback*>(core.GetFeedbackManager().FindFeedback(id));
            return channel != nullptr ? channel->GetUserParameters().GetFeedbackType() : std::int16_t{1};
        }));
    });
    EXPECT_EQ(Ask("FB1.IDENTIFIED"), "0 (No Feedback Identified)");
    EXPECT_EQ(Ask("FB1.SELECT 63"), "");
    EXPECT_EQ(Ask("FB1.IDENTIFIED"), "63 (description not found)");
    EXPECT_EQ(Ask("FB2.IDENTIFIED"), "0 (No Feedback Identified)");

    CDriveCore& core = Halt();
    EXPECT_EQ(Channel(core, 1).GetIdentificationState(), CPositionFeedback::STATE_IDENTIFIED);
    EXPECT_EQ(Channel(core, 1).GetSoftwareFaultBits(), 0U);
    // The ideal encoder on axis 1's own channel feeds its current loop from
    // the simulation: the alternate input set.
    EXPECT_EQ(core.GetHwInterface().GetCurrentLoop(0).GetActiveInputs(), CFpgaCurrentLoop::ALTERNATE_INPUTS);
}

// FB1 on a circuit of type 2 (which serves the EnDat types) with the simulated
// EnDat encoder behind it: a rotary single-turn EnDat 2.1 encoder with 2^19 steps.
TEST_F(FeedbackIdentificationStartTest, SelectedEndatOnACircuitOfType2Identifies)
{
    ASSERT_EQ(m_encoders.SetIdentified(1, 30), STATUS_SUCCESS);
    StartDescribed(kFeedbackIdentificationStartOneAxisModel, [this](CDriveCore& core) {
        ASSERT_TRUE(m_encoders.Attach(&core.GetHwInterface().GetGeneralPurposeFake()));
        CFeedbackCfgGroup& boards = core.GetHwInterface().GetSystemInfo().GetControlFactoryParams().Feedback();
        for (std::size_t i = 0; i < boards.GetCount(); ++i) {
            SFeedbackConfig& record = boards.GetRecord(i);
            if (record.Id.Get() == 1) {
                record.CircuitType = 2;
                CFeedbackCfgGroup::SetTypesSupported(record, CFeedbackCfgGroup::CircuitTypeMask(2));
            }
        }
    });
    EXPECT_EQ(Ask("FB1.SELECT 30"), "");
    EXPECT_EQ(Ask("FB1.IDENTIFIED").rfind("30 (", 0), 0U);
    const std::string info = Ask("FB1.INFO");
    EXPECT_NE(info.find("\r\nSingle-turn bits: 19\r\nMulti-turn bits: 0\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\r\nEnDat protocol: 2.1\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\r\nEncoder model: 12 (Single turn rotary)\r\n"), std::string::npos) << info;

    CDriveCore& core = Halt();
    CPositionFeedback& fb1 = Channel(core, 1);
    EXPECT_EQ(fb1.GetIdentifiedType(), 30);
    EXPECT_TRUE(fb1.IsDeviceIdentified());
    EXPECT_EQ(fb1.GetDevice()->GetSingleturnBits(), 19);
}

}  // namespace
