#include <gtest/gtest.h>

#include <vector>

#include "CDriveCore.h"
#include "CHwInterface.h"
#include "ModelImage.h"
#include "ScopedLogCapture.h"
#include "SimulatedFlash.h"
#include "StartedDriveCore.h"

// A fresh drive has no block models in flash: the start reports the model
// memory and the missing action-table model, and goes on.
TEST(TessaformLoadingTest, StartWithoutModelsReportsTheMissingActionTableModel)
{
    ScopedLogCapture log;
    {
        StartedDriveCore drive;
        ASSERT_TRUE(drive.IsTelnetStarted());
    }
    EXPECT_TRUE(log.Contains("Total Tessaform Model Memory Available (bytes) [0x80000]"));
    EXPECT_TRUE(log.Contains("Loading model [ModelActionFactory]"));
    EXPECT_EQ(log.Count("No Action_Table model in Flash Memory"), 1u);
}

// An action-table image whose block count runs past the end of the file is
// refused before any record is used.
TEST(TessaformLoadingTest, BrokenActionTableImageFailsTheLoad)
{
    ScopedLogCapture log;
    {
        std::vector<std::uint8_t> image(ModelImage::RECORDS_OFFSET, 0);
        ModelImageBytes::WriteI32(&image[ModelImage::BLOCK_COUNT_OFFSET], 3);
        StartedDriveCore drive({}, [&image](CDriveCore& core) {
            ASSERT_EQ(SimulatedFlash::WriteFileTo(*core.GetHwInterface().GetFlashDriver(), "ModelActionFactory", image), 0);
        });
        ASSERT_TRUE(drive.IsTelnetStarted());
    }
    EXPECT_TRUE(log.Contains("Model image block["));
    EXPECT_TRUE(log.Contains("LoadModel failed [1]"));
    EXPECT_FALSE(log.Contains("No Action_Table model in Flash Memory"));
}
