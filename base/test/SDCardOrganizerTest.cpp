// The SD card's folder: SD paths and their checked host form, the card's
// folders, the file and directory wrappers, and the firmware model name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SDCardManager.h"
#include "SDCardOrganizer.h"
#include "SDDir.h"
#include "SDFile.h"
#include "ScopedLogCapture.h"
#include "ScopedSdRoot.h"

namespace {

namespace fs = std::filesystem;

TEST(SDCardOrganizerTest, PathsStayInsideTheCard)
{
    ScopedSdRoot sd;
    SDCardOrganizer card(sd.Root());
    ScopedSdRoot::Write(sd.Outside() / "secret.txt", "outside");
    fs::create_directories(sd.Root() / "a");
    ScopedSdRoot::Write(sd.Root() / "a" / "in.txt", "inside");
    fs::create_directory_symlink(sd.Outside(), sd.Root() / "out");
    fs::create_symlink(sd.Outside() / "secret.txt", sd.Root() / "secret");
    fs::create_symlink(sd.Outside() / "missing", sd.Root() / "dangling");
    fs::create_directory_symlink(sd.Root() / "a", sd.Root() / "alias");

    const fs::path root = fs::canonical(sd.Root());
    const struct
    {
        const char* path;
        EStatus status;
        fs::path host;
    } cases[] = {
        {"/", 0, root},
        {"", 0, root},
        {"/a/in.txt", 0, root / "a" / "in.txt"},
        {"a/in.txt", 0, root / "a" / "in.txt"},  // a missing leading "/" counts as "/"
        {"//a/./in.txt", 0, root / "a" / "in.txt"},
        {"/new/file", 0, root / "new" / "file"},
        {"/alias/in.txt", 0, root / "a" / "in.txt"},  // a link inside the card is followed
        {"/..", 357, {}},
        {"/../outside/secret.txt", 357, {}},
        {"/a/../a/in.txt", 357, {}},
        {"/out", 357, {}},
        {"/out/secret.txt", 357, {}},
        {"/secret", 357, {}},
        {"/dangling", 357, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fs::path host;
        EXPECT_EQ(card.ToHostPath(c.path, host), c.status);
        if (c.status == 0) {
            EXPECT_EQ(host, c.host);
        }
    }
    // Removing a link removes the link, never its target: its own path is checked.
    fs::path link;
    EXPECT_EQ(card.ToHostPath("/out", link, false), 0);
    EXPECT_EQ(link, root / "out");

    // Nothing outside is opened, written or removed.
    SDFile secret(card, "/out/secret.txt");
    EXPECT_EQ(secret.Open(SDFile::Mode::Create), 357);
    EXPECT_EQ(secret.Remove(), 357);
    EXPECT_FALSE(secret.Exists());
    SDFile escape(card, "/a/in.txt");
    EXPECT_EQ(escape.Rename("/out/stolen.txt"), 357);
    EXPECT_EQ(SDDir(card, "/out").Create(), 357);
    EXPECT_EQ(SDFile(card, "/secret").Remove(), 0);
    EXPECT_EQ(SDFile(card, "/out").Remove(), 0);
    EXPECT_EQ(ScopedSdRoot::Read(sd.Outside() / "secret.txt"), "outside");
    EXPECT_FALSE(fs::exists(sd.Outside() / "stolen.txt"));
}

TEST(SDCardOrganizerTest, TheRootIsMadeOwnerOnlyAndNeverTheHostRoot)
{
    ScopedSdRoot sd;
    SDCardOrganizer card(sd.Root());
    EXPECT_FALSE(fs::exists(sd.Root()));
    fs::path host;
    ASSERT_EQ(card.ToHostPath("/x", host), 0);
    struct stat info {};
    ASSERT_EQ(::stat(sd.Root().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700U);

    for (const char* root : {"/", ""}) {
        SCOPED_TRACE(root);
        SDCardOrganizer host_root{fs::path(root)};
        EXPECT_EQ(host_root.ToHostPath("/tmp", host), 357);
        EXPECT_EQ(SDDir(host_root, "/tmp").Create(), 357);
    }
}

TEST(SDCardOrganizerTest, FoldersOfTheFileTypes)
{
    ScopedSdRoot sd;
    SDCardOrganizer card(sd.Root());
    ScopedLogCapture log;
    std::string path;
    EXPECT_EQ(card.FindDirectory("drive", SDCardOrganizer::ParameterFile, path), 95);
    ASSERT_EQ(card.EnsureDirectory("drive", SDCardOrganizer::LogFile, path), 0);
    EXPECT_EQ(path, "/vrx7t_drives/drive/log_files");
    EXPECT_TRUE(fs::is_directory(sd.Root() / "vrx7t_drives" / "drive" / "log_files"));
    EXPECT_EQ(card.FindDirectory("drive", SDCardOrganizer::DriveInfoFile, path), 0);
    EXPECT_EQ(path, "/vrx7t_drives/drive");
    EXPECT_EQ(card.EnsureDirectory(nullptr, SDCardOrganizer::FirmwareFile, path), 0);
    EXPECT_EQ(path, "/vrx7t_firmware");

    for (std::uint8_t type : {2, 4}) {
        EXPECT_EQ(card.FindDirectory("drive", type, path), 1);
        EXPECT_TRUE(log.Contains("File Type [" + std::to_string(type) + "] no supported"));
    }
    // A drive name is one plain name.
    for (const char* name : {"..", ".", "", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(card.EnsureDirectory(name, SDCardOrganizer::ParameterFile, path), 357);
    }
    EXPECT_EQ(card.EnsureDirectory("second", SDCardOrganizer::ParameterFile, path), 0);
    ScopedSdRoot::Write(sd.Root() / "vrx7t_drives" / "file.txt", "not a drive");
    std::vector<std::string> folders;
    ASSERT_EQ(card.GetDriveFolders(folders), 0);
    EXPECT_EQ(folders, (std::vector<std::string>{"/vrx7t_drives/drive", "/vrx7t_drives/second"}));
}

TEST(SDCardOrganizerTest, FilesAndDirectories)
{
    ScopedSdRoot sd;
    SDCardOrganizer card(sd.Root());
    SDFile file(card, "/d/f.txt");
    EXPECT_EQ(file.Open(SDFile::Mode::Create), 96);  // its folder is missing
    ASSERT_EQ(SDDir(card, "/d/e").Create(), 0);
    ASSERT_EQ(file.Open(SDFile::Mode::Create), 0);
    ASSERT_EQ(file.Write("abc", 3), 0);
    file.Close();
    EXPECT_EQ(file.Write("x", 1), 96);
    std::uint32_t size = 0;
    ASSERT_EQ(file.Size(size), 0);
    EXPECT_EQ(size, 3U);
    EXPECT_EQ(SDFile(card, "/d").Size(size), 95);

    // A read-only file keeps its mode when opened.
    ::chmod((sd.Root() / "d" / "f.txt").c_str(), 0444);
    ASSERT_EQ(file.Open(SDFile::Mode::Read), 0);
    file.Close();
    struct stat info {};
    ::stat((sd.Root() / "d" / "f.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0444U);

    // A named pipe is opened without waiting for a peer, and is no file.
    ASSERT_EQ(::mkfifo((sd.Root() / "pipe").c_str(), 0600), 0);
    SDFile pipe(card, "/pipe");
    ASSERT_EQ(pipe.Open(SDFile::Mode::Read), 0);
    EXPECT_EQ(pipe.Size(size), 95);
    pipe.Close();
    EXPECT_EQ(SDFile(card, "/pipe").Open(SDFile::Mode::Create), 96);
    EXPECT_EQ(pipe.Remove(), 0);

    const std::string longest = "/d/" + std::string(252, 'n');
    EXPECT_EQ(file.Rename(longest + "x"), 3);
    ASSERT_EQ(file.Rename(longest), 0);
    EXPECT_TRUE(fs::exists(sd.Root() / "d" / std::string(252, 'n')));

    SDDir dir(card, "/d");
    std::vector<std::string> files;
    std::vector<std::string> directories;
    EXPECT_EQ(dir.List(files, directories), 96);
    ScopedSdRoot::Write(sd.Root() / "d" / "b.txt", "");
    ScopedSdRoot::Write(sd.Root() / "d" / "a.txt", "");
    dir.SetListing(true);
    ASSERT_EQ(dir.List(files, directories), 0);
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.txt", std::string(252, 'n')}));
    EXPECT_EQ(directories, (std::vector<std::string>{"e"}));

    EXPECT_EQ(dir.Remove(), 97);  // not empty
    EXPECT_EQ(SDDir(card, "/d/e").Remove(), 0);
    EXPECT_EQ(SDDir(card, "/d/e").Remove(), 357);
    EXPECT_EQ(SDDir(card, "/").Remove(), 357);
    EXPECT_EQ(SDFile(card, "/").Remove(), 357);
    EXPECT_EQ(SDFile(card, "/d/a.txt").Remove(), 0);
    EXPECT_EQ(SDFile(card, "/d/a.txt").Remove(), 96);
}

// A Replace file made beside a taken name, left behind as by a writer that
// was ended while it wrote, is removed by the next Replace of that name, and
// only it: a person's copies beside the name stay.
TEST(SDCardOrganizerTest, TheNextReplaceRemovesWhatAnEndedOneLeftBesideItsName)
{
    ScopedSdRoot sd;
    SDCardOrganizer card(sd.Root());
    const fs::path folder = sd.Root() / "d";
    ScopedSdRoot::Write(folder / "f.txt~", "taken");
    const std::vector<std::string> copies{"f.txt~backup", "f.txt~AbC123", "f.txt~.AbC123", "f.txt.bak"};
    for (const std::string& copy : copies) {
        ScopedSdRoot::Write(folder / copy, "a copy");
    }
    const std::set<std::string> before = ScopedSdRoot::Entries(folder);
    std::string left;
    {
        SDFile ended(card, "/d/f.txt~");
        ASSERT_EQ(ended.Open(SDFile::Mode::Replace), 0);
        for (const std::string& name : ScopedSdRoot::Entries(folder)) {
            if (before.count(name) == 0) {
                left = name;
            }
        }
        ASSERT_FALSE(left.empty());
        // Kept under another name while the object removes its file, then
        // put back: what a writer that ended leaves.
        fs::create_hard_link(folder / left, folder / "hold");
    }
    fs::rename(folder / "hold", folder / left);
    EXPECT_EQ(left.rfind(".vrx-partial.f.txt~.", 0), 0U) << left;

    SDFile next(card, "/d/f.txt~");
    ASSERT_EQ(next.Open(SDFile::Mode::Replace), 0);
    ASSERT_EQ(next.Write("new", 3), 0);
    ASSERT_EQ(next.Rename("/d/f.txt"), 0);
    // The new file took the "~" name, then its own.
    std::set<std::string> after = before;
    after.erase("f.txt~");
    after.insert("f.txt");
    EXPECT_EQ(ScopedSdRoot::Entries(folder), after);
    for (const std::string& copy : copies) {
        EXPECT_EQ(ScopedSdRoot::Read(folder / copy), "a copy") << copy;
    }
    EXPECT_EQ(ScopedSdRoot::Read(folder / "f.txt"), "new");
}

// A file opened for reading keeps its own size while another writer puts a
// new file under its path; closed, the path's file counts.
TEST(SDCardOrganizerTest, AnOpenFileHasTheSizeOfWhatWasOpened)
{
    ScopedSdRoot sd;
    SDCardOrganizer card(sd.Root());
    ScopedSdRoot::Write(sd.Root() / "p.txt", "old");
    SDFile file(card, "/p.txt");
    ASSERT_EQ(file.Open(SDFile::Mode::Read), 0);
    ScopedSdRoot::Write(sd.Root() / "new.txt", "a longer file");
    fs::rename(sd.Root() / "new.txt", sd.Root() / "p.txt");
    std::uint32_t size = 0;
    ASSERT_EQ(file.Size(size), 0);
    EXPECT_EQ(size, 3U);
    file.Close();
    ASSERT_EQ(file.Size(size), 0);
    EXPECT_EQ(size, 13U);
}

TEST(SDCardManagerNameTest, FirmwareModelNameFromTheFieldbusLetter)
{
    ScopedLogCapture log;
    const struct
    {
        const char* model;
        EStatus status;
        const char* name;
    } cases[] = {
        {"VRX7T-SPE-2V03S-A100-0000", 0, "VRX7T-S-(EC)-A"},
        {"VRX7T-OPC-2V03S-A100-0000", 0, "VRX7T-S-(CO)-A"},
        {"VRX7T-SPN-2V03S-A100-0000", 0, "VRX7T-S-(GN)-A"},
        {"VRX7T-LDS-2V03S-A100-0000", 0, "VRX7T-S-(GN)-A"},
        {"VRX7T-SPI-2V03S-A100-0000", 0, "VRX7T-S-(GN)-A"},
        {"VRX7T-SPP-2V03S-A100-0000", 1, "VRX7T-S-"},
        {"VRX7T-SP", 1, "VRX7T-S-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        std::string name;
        EXPECT_EQ(SDCardManager::BuildFirmwareModel(c.model, name), c.status);
        EXPECT_EQ(name, c.name);
    }
    EXPECT_TRUE(log.Contains("Unknown drive model: VRX7T-SPP-2V03S-A100-0000"));
    int unknown = 0;
    for (const std::string& line : log.Lines()) {
        unknown += line.find("Unknown drive model") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(unknown, 1) << "a short model string is not logged";

    const std::string model = "VRX7T-S-(EC)-A";
    EXPECT_EQ(SDCardManager::MatchFirmwareName(model, "VRX7T-S-(EC)-A-1.2.i00s"), 0);
    EXPECT_EQ(SDCardManager::MatchFirmwareName(model, "VRX7T-S-(CO)-A-1.2.i00s"), 1);
    EXPECT_EQ(SDCardManager::MatchFirmwareName(model, "VRX7T-S-(EC)-A-1.2.i00s.bak"), 1);
}

}  // namespace
