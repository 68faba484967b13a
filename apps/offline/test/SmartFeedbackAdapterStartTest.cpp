// The drive core's smart feedback adapters at the start: one per external
// module master the description's feedback entries call for, each bound to
// its feedback channel with its connector 41 and encoder output; a second
// feedback entry on an FPGA with one master stops the build; and repeated
// starts and stops of a drive with two adapters.
#include <gtest/gtest.h>

#include "AssertException.h"
#include "CDriveCore.h"
#include "CHwInterface.h"
#include "CPositionFeedback.h"
#include "CX41Connector.h"
#include "DescribedDrive.h"
#include "EEO/CChannel.h"
#include "MemoryPowerBoardFiles.h"
#include "ParameterFileTypes.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"

namespace {

constexpr const char* kSfaStartModel = "VRX7T-OPE-2V03S-A100-0000";

TEST(SmartFeedbackAdapterStartTest, OneMasterForTwoFeedbackEntriesStopsTheBuild)
{
    MemoryPowerBoardFiles files;
    const auto one_master = [](CDriveCore& core) {
        const std::uint8_t one = 1;
        ASSERT_EQ(core.GetHwInterface().GetSystemInfo().GetControlFpgaParams().SetFromRecord("EMM#", ParamType::U8,
                                                                                                1, &one),
                  0);
    };
    try {
        StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, kSfaStartModel); }, one_master);
        ADD_FAILURE() << "the build went on";
    } catch (const AssertException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "core/src/CDriveCore");
        EXPECT_EQ(e.GetLine(), 116);
    }
}

TEST(SmartFeedbackAdapterStartTest, RepeatedStartsBuildTwoBoundAdapters)
{
    constexpr int kStarts = 20;
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE(start);
        MemoryPowerBoardFiles files;
        StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, kSfaStartModel); });
        ASSERT_TRUE(drive.IsTelnetStarted());
        CDriveCore& core = drive.Core();
        ASSERT_EQ(core.GetAdapters().size(), 2U);
        ASSERT_EQ(core.GetHwInterface().GetAdapters().size(), 2U);
        EXPECT_EQ(core.GetAdapterImageWriters().size(), 2U);
        for (std::uint16_t id = 1; id <= 2; ++id) {
            CSmartFeedbackAdapter& adapter = *core.GetAdapters()[id - 1U];
            EXPECT_EQ(adapter.GetId(), id);
            EXPECT_EQ(core.GetHwInterface().GetAdapter(id - 1U), &adapter);
            ASSERT_NE(adapter.GetConnector(), nullptr);
            EXPECT_EQ(adapter.GetConnector()->GetNumber(), CX41Connector::NUMBER);
            ASSERT_NE(adapter.GetConnector()->GetFeedback(), nullptr);
            EXPECT_EQ(adapter.GetConnector()->GetFeedback()->GetNumber(), id);
            // The connector's feedback is the drive's channel of that number.
            const auto* channel = dynamic_cast<const CPositionFeedback*>(adapter.GetConnector()->GetFeedback());
            ASSERT_NE(channel, nullptr);
            EXPECT_TRUE(channel->HasSmartFeedbackAdapter());
            const EEO::CChannel* output = core.GetEeo().GetChannel(static_cast<std::uint8_t>(id + 2U));
            ASSERT_NE(output, nullptr);
            EXPECT_EQ(output->GetAdapter(), &adapter);
        }
        // The link never came up: no adapter is initialised.
        EXPECT_FALSE(core.GetAdapters()[0]->IsInitialized());
    }
}

// Clearing the drive's faults re-initialises the adapter of a faulted
// encoder output (here it fails: the adapter's link never came up) and
// leaves the adapters of working outputs alone.
TEST(SmartFeedbackAdapterStartTest, ClearedFaultsReinitialiseTheAdapterOfAFaultedEncoderOutput)
{
    MemoryPowerBoardFiles files;
    StartedDriveCore drive([&files](CDriveCore& core) { DescribeDrive(core, files, kSfaStartModel); });
    ASSERT_TRUE(drive.IsTelnetStarted());
    CDriveCore& core = drive.Core();
    core.Shutdown();
    EEO::CChannel& output = *core.GetEeo().GetChannel(3);
    {
        ScopedLogCapture log;
        ASSERT_EQ(core.ClearFaults(1), 0);
        EXPECT_FALSE(log.Contains("Initialize status:"));
    }
    output.SetStatus(EEO::CChannel::Faulted);
    ScopedLogCapture log;
    ASSERT_EQ(core.ClearFaults(1), 0);
    EXPECT_TRUE(log.Contains("Initialize status:"));
}

}  // namespace
