// The real program's SD card is the folder that VRX_SD_ROOT names. Each test
// leaves the card empty.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScopedSdRoot.h"
#include "StartedSdProgramTest.h"

namespace {

class SDCardProgramTest : public StartedSdProgramTest
{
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

// Deleting the card's root with its contents removes every file and folder
// below it, deepest first, and then refuses to remove the root itself: the
// card stays, empty, and the reply says the operation was prohibited.
TEST_F(SDCardProgramTest, DeletingTheRootEmptiesTheCardAndAnswersProhibited)
{
    ScopedSdRoot::Write(s_sd->Root() / "top.txt", "1");
    ScopedSdRoot::Write(s_sd->Root() / "a" / "b" / "deep.txt", "2");
    std::filesystem::create_directories(s_sd->Root() / "a" / "empty");
    ScopedSdRoot::Write(s_sd->Root() / "c" / "side.txt", "3");
    EXPECT_EQ(Line("SD.DELETEDIR / -r"), "Error: [0357] SD Card operation prohibited.");
    EXPECT_TRUE(std::filesystem::is_directory(s_sd->Root()));
    EXPECT_TRUE(std::filesystem::is_empty(s_sd->Root()));
    EXPECT_EQ(Line("SD.LIST"), "/:\r\n\r\n");
    // An empty card: the root alone, refused the same way.
    EXPECT_EQ(Line("SD.DELETEDIR / -R"), "Error: [0357] SD Card operation prohibited.");
    EXPECT_TRUE(std::filesystem::is_directory(s_sd->Root()));
}

}  // namespace
