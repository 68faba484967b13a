// The real program's SD card is the folder that VRX_SD_ROOT names. Each test
// leaves the card empty.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScopedSdRoot.h"
#include "StartedSdProgramTest.h"

namespace {

namespace fs = std::filesystem;

class SDCardProgramTest : public StartedSdProgramTest
{
};

// The host's file attribute requests and its immutable attribute (as
// <linux/fs.h> gives them, whose other names clash with the drive's).
const unsigned long kSdProgramGetFlags = _IOR('f', 1, long);
const unsigned long kSdProgramSetFlags = _IOW('f', 2, long);
constexpr int kSdProgramImmutable = 0x10;

// The permission bits of a file (0 when it is missing).
unsigned SdProgramMode(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0U;
}

// Sets or clears the host's immutable attribute of a file, whose mode then
// cannot be changed, by its owner nor by root; false where the host or the
// test's rights do not allow it.
bool SdProgramSetImmutable(const fs::path& path, bool on)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, kSdProgramGetFlags, &flags) == 0;
    if (done) {
        flags = on ? (flags | kSdProgramImmutable) : (flags & ~kSdProgramImmutable);
        done = ::ioctl(fd, kSdProgramSetFlags, &flags) == 0;
    }
    ::close(fd);
    return done;
}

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

// A read leaves a file's mode as it is, and is refused only when the file
// cannot be read: a read-only file on the card, a hard link on the card to a
// read-only file outside it, a read-only file of another owner, and the
// drive's own files that SD.LOADPARAM reads keep mode 0444; so does each
// file whose mode cannot be changed at all (immutable), which is read all
// the same. (The tests run as root, whom a mode never stops: the file of
// another owner shows that its mode stays; the immutable file is the one
// whose mode the drive cannot change.)
TEST_F(SDCardProgramTest, ReadingAFileKeepsItsMode)
{
    const fs::path root = s_sd->Root();
    const fs::path far = s_sd->Outside() / "far.txt";
    ScopedSdRoot::Write(root / "ro.txt", "read only\r\n");
    ScopedSdRoot::Write(root / "theirs.txt", "another owner's\r\n");
    ScopedSdRoot::Write(far, "outside\r\n");
    fs::create_hard_link(far, root / "hl.txt");
    ASSERT_EQ(::chown((root / "theirs.txt").c_str(), 65534, 65534), 0);
    ASSERT_EQ(Line("SD.SAVEPARAM"), "");
    const fs::path drive = root / "vrx7t_drives" / "no-name";
    const std::vector<fs::path> files{root / "ro.txt", root / "theirs.txt", far, drive / "parameters.vrx",
                                      drive / "drv_info.txt"};
    // Each file that the host lets the test make immutable is checked again
    // so; the attribute goes before the card is emptied.
    std::vector<fs::path> immutable;
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "immutable" : "mode 0444");
        for (const fs::path& file : files) {
            ASSERT_EQ(::chmod(file.c_str(), 0444), 0) << file;
        }
        if (locked) {
            for (const fs::path& file : files) {
                if (SdProgramSetImmutable(file, true)) {
                    immutable.push_back(file);
                }
            }
        }
        EXPECT_EQ(Line("SD.READFILE /ro.txt"), "read only\r\n");
        EXPECT_EQ(Line("SD.READFILE /hl.txt"), "outside\r\n");
        EXPECT_EQ(Line("SD.READFILE /theirs.txt"), "another owner's\r\n");
        EXPECT_EQ(Line("SD.LOADPARAM"), "");
        for (const fs::path& file : files) {
            EXPECT_EQ(SdProgramMode(file), 0444U) << file;
        }
    }
    // Where the host gives no immutable attribute, the second pass checks
    // mode 0444 alone.
    for (const fs::path& file : immutable) {
        EXPECT_TRUE(SdProgramSetImmutable(file, false)) << file;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        fs::remove_all(entry.path());
    }
    fs::remove(far);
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
