// The real program's SD card is the folder that VRX_SD_ROOT names. Each test
// leaves the card empty.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScopedSdRoot.h"
#include "StartedProgramTest.h"

namespace {

class SDCardProgramTest : public StartedProgramTest
{
protected:
    static void SetUpTestSuite()
    {
        s_sd = new ScopedSdRoot();  // the program inherits the setting
        StartedProgramTest::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        StartedProgramTest::TearDownTestSuite();
        delete s_sd;
        s_sd = nullptr;
    }

    inline static ScopedSdRoot* s_sd = nullptr;
};

TEST_F(SDCardProgramTest, TheCardIsTheSettingsFolder)
{
    ScopedSdRoot::Write(s_sd->Root() / "hello.txt", "hi");
    EXPECT_EQ(Line("SD.LIST"), "/:\r\nf /hello.txt\r\n\r\n");
    EXPECT_EQ(Line("SD.DELETEFILE /hello.txt"), "");
    EXPECT_TRUE(std::filesystem::is_empty(s_sd->Root()));
}

// With no firmware in flash a backup has nothing to write: it answers 2 and
// leaves no partial package on the card, only the firmware folder.
TEST_F(SDCardProgramTest, AFailedBackupLeavesNoFileBehind)
{
    EXPECT_EQ(Line("SD.BACKUP.START"), "Error: [0002] Data Not Found");
    EXPECT_EQ(Line("SD.LIST"), "/:\r\nd /vrx7t_firmware\r\n\r\n/vrx7t_firmware:\r\n\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(s_sd->Root() / "vrx7t_firmware"));
    EXPECT_EQ(Line("SD.DELETEDIR /vrx7t_firmware"), "");
    EXPECT_TRUE(std::filesystem::is_empty(s_sd->Root()));
}

}  // namespace
