// Log lines that a reader looks up by their source and line: the drive core's
// start-up failures, the feedback manager's refused axis registrations and a
// keyword that timed out each name the source file and line the drive's log
// gives them, wherever the code that writes them sits.
#include <gtest/gtest.h>

#include <memory>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CDigitalIo.h"
#include "CDigitalIoManager.h"
#include "CDriveCore.h"
#include "CFeedbackManager.h"
#include "CId.h"
#include "CService.h"
#include "DescribedDrive.h"
#include "FeedbackManagerContainer.h"
#include "MemoryPowerBoardFiles.h"
#include "ScopedLogCapture.h"
#include "StartedDriveCore.h"

namespace {

TEST(LogLineSourcesTest, LinesCarryTheSourceAndLineTheLogGivesThem)
{
    ScopedLogCapture log;
    {
        // No block models in flash: there is nothing to link.
        StartedDriveCore drive;
        ASSERT_TRUE(drive.IsTelnetStarted());
    }
    {
        // Connector 22 of this board has lost its digital I/Os.
        MemoryPowerBoardFiles files;
        StartedDriveCore drive(
            [&files](CDriveCore& core) { DescribeDrive(core, files, "VRX7T-SPE-2V03D-A100-0000"); }, {},
            [](CDriveCore& core) {
                for (const auto& dio : core.GetDigitalIoManager()->GetDios()) {
                    if (dio && dio->GetConnectorId() == 22) {
                        dio->SetConnectorId(0);
                    }
                }
            });
        ASSERT_TRUE(drive.IsTelnetStarted());
        CDriveCore& core = drive.Core();
        core.Shutdown();
        // Axis 1 registered again, and a command of axis 1 that timed out.
        core.GetFeedbackManager().RegisterAxis(*core.GetAxisManager().GetAxis(CId(1)));
        core.GetService()->OnThreadMonitor(2, CId(1), 1261);
        EXPECT_TRUE(core.GetService()->CheckCommandTimeout(CId(1)));
    }
    FeedbackManagerContainer sources;
    ASSERT_TRUE(sources.AddAxis(1));
    EXPECT_FALSE(sources.AddAxis(1));

    for (const char* line : {
             "core/src/CDriveCore:396: Error Tessaform Initialization failed, check error log and correct model.",
             "core/src/CDriveCore:380: Error Failed to setup X22 connector",
             "drive/src/CFeedbackManager:73: Error Cannot register axis 1 because an axis with the same id is "
             "already registered",
             "base/src/FeedbackManagerContainer:21: Error Axis 1 has already been added",
             "base/src/CService:3099: Error Command AXIS1.EN timed out with ID 1261",
         }) {
        EXPECT_EQ(log.Count(line), 1U) << line;
    }
}

}  // namespace
