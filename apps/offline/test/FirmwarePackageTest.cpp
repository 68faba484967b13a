// Signed packages on a started drive: the image loader brings a package made
// and signed in the test into flash (TRANSFER.* over telnet), refuses altered
// packages without leaving anything behind, the SD firmware load copies an
// image from the card and action 519 loads it, and the SD backup writes the
// loaded firmware back to the card byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CCommand.h"
#include "CDriveCore.h"
#include "CFlashDriver.h"
#include "CImageLoader.h"
#include "COffline.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "SDCardManager.h"
#include "ScopedLogCapture.h"
#include "ScopedSdRoot.h"
#include "SignedPackage.h"
#include "TelnetClient.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace PackageTest;

constexpr const char* kUsageLoad = "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\n";
constexpr const char* kFirmwareVersion = "M_02-13-00-000";

class FirmwarePackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KeySet::Get().SetEnvironment();
        Start();
        m_model = Core().GetSDCardManager()->GetFirmwareModel();
    }
    void TearDown() override
    {
        Stop();
        KeySet::ClearEnvironment();
    }
    void Start()
    {
        std::ostringstream out;
        const std::uint16_t port = TelnetClient::FindFreePort();
        m_host.WritePort(out, std::to_string(port));
        m_host.Start(out);
        ASSERT_TRUE(m_host.IsStarted());
        ASSERT_TRUE(m_client.Connect(port, 5s));
    }
    void Stop()
    {
        m_client.Close();
        std::ostringstream out;
        m_host.Stop(out);
    }

    CDriveCore& Core() { return *m_host.GetDriveCore(); }
    std::string Ask(const std::string& line) { return m_client.Ask(line, 20s); }

    // The bytes of a committed flash file; empty when there is none.
    std::string FlashFile(const char* name)
    {
        std::unique_ptr<IFile> file = IFileFactory::CreateFile(*Core().GetHwInterface().GetFlashDriver(), name);
        std::uint32_t size = 0;
        if (!file || file->Open(IFile::ModeRead, true) != 0 || file->GetSize(size) != 0) {
            return {};
        }
        std::string bytes(size, '\0');
        EXPECT_EQ(file->Read(0, bytes.data(), size), 0);
        (void)file->Close(true);
        return bytes;
    }

    std::vector<Image> Firmware() const
    {
        return {{"FwPackageA", kFirmwareVersion, Pattern(70000, 1)}, {"FsblCtrlOperational", "1.0", Pattern(500, 2)}};
    }
    std::string FirmwarePackage() const
    {
        return BuildPackage({"#MODEL:" + m_model, "#FILEVER:1.0"}, Firmware());
    }
    std::int32_t Process(const std::string& package)
    {
        WriteBytes("package.i00s", package.data(), package.size());
        return Core().GetImageLoader().ProcessFile("package.i00s");
    }

    ScopedLogCapture m_log;
    ScopedSdRoot m_sd;
    ScopedWorkingDirectory m_work;
    offline::COffline m_host;
    TelnetClient m_client;
    std::string m_model;
};

// The trailer of a package whose text changed, computed afresh.
std::string WithNewTrailer(std::string package)
{
    const std::string body = package.substr(0, package.size() - 24);
    CCrc32 crc;
    crc.Update(body.data(), body.size());
    char end[32] = {};
    std::snprintf(end, sizeof(end), "#FILEEND:0x%X", static_cast<unsigned>(crc.GetValue()));
    return body + std::string(end, 24);
}

TEST_F(FirmwarePackageTest, LoadedPackageComesBackFromTheBackup)
{
    const std::string package = FirmwarePackage();
    ASSERT_EQ(Process(package), 0);
    EXPECT_EQ(Ask("TRANSFER.STATE"), "3");
    EXPECT_EQ(Ask("TRANSFER.STATUS"), "0");
    // The slot flag is set: the second slot's names.
    const std::vector<Image> images = Firmware();
    EXPECT_EQ(FlashFile("FwPackageB"), std::string(images[0].data.begin(), images[0].data.end()));
    EXPECT_EQ(FlashFile("FsblCtrlFallback"), std::string(images[1].data.begin(), images[1].data.end()));
    EXPECT_EQ(FlashFile("FwPackageA"), "");
    EXPECT_EQ(FlashFile("FwImageMetaInfo").substr(0, 10), "#FILESIZE:");
    EXPECT_EQ(m_work.Files(), std::vector<std::string>{"package.i00s"});

    // The backup reads the firmware from the same slot names: on the first
    // slot (flag clear) the second slot's files are not read.
    // A failed backup removes the package it began.
    Core().GetHwInterface().GetSystemInfo().m_active_package_slot = 0;
    EXPECT_EQ(Ask("SD.BACKUP.START"), "Error: [0002] Data Not Found");
    const fs::path folder = m_sd.Root() / "vrx7t_firmware";
    EXPECT_TRUE(fs::is_empty(folder));
    Core().GetHwInterface().GetSystemInfo().m_active_package_slot = 1;
    ASSERT_EQ(Ask("DRV.FALLBACKINFO"), "Fallback Firmware\r\nVersion               : \r\nSlot                  : B\r\n");
    // What an ended backup left beside its file under the drive's own name
    // goes; a person's copies beside it stay, whatever they are called.
    const std::vector<fs::path> copies{folder / "FW.i00s~backup", folder / "FW.i00s~OLD123"};
    for (const fs::path& copy : copies) {
        ScopedSdRoot::Write(copy, "a copy");
    }
    ScopedSdRoot::Write(folder / ".vrx-partial.FW.i00s~.k2J8mQ", "an ended backup");
    ASSERT_EQ(Ask("SD.BACKUP.START"), "");
    for (const fs::path& copy : copies) {
        EXPECT_EQ(ScopedSdRoot::Read(copy), "a copy") << copy;
    }
    EXPECT_FALSE(fs::exists(folder / ".vrx-partial.FW.i00s~.k2J8mQ"));
    const fs::path image = folder / (m_model + "-02-13-00-000.i00s");
    EXPECT_TRUE(ScopedSdRoot::Read(image) == package) << "backup differs from the package";
    EXPECT_FALSE(fs::exists(folder / "FW.i00s~"));
    const fs::path drive = m_sd.Root() / "vrx7t_drives" / "no-name";
    EXPECT_TRUE(fs::exists(drive / "parameters.vrx"));
    EXPECT_EQ(ScopedSdRoot::Read(drive / "drv_info.txt"), Ask("DRV.INFO"));
    EXPECT_EQ(Ask("SD.BACKUP.STATUS"), "0");

    EXPECT_EQ(Ask("SD.BACKUP.START -x"),
              "Usage: SD.BACKUP [-n]. '-n' implies no-overwrite\r\nError: [0086] Wrong argument for parameter.");
    EXPECT_EQ(Ask("SD.BACKUP.START -n"), "Error: [0086] Wrong argument for parameter.");
    EXPECT_TRUE(fs::exists(folder / "FW.i00s~"));
    EXPECT_TRUE(ScopedSdRoot::Read(image) == package);
    // Without "-n" the image is replaced.
    ASSERT_EQ(Ask("SD.BACKUP.START"), "");
    EXPECT_FALSE(fs::exists(folder / "FW.i00s~"));
}

// The power board's FPGA images of a firmware package are not written to
// flash: the board loads them itself on its next boot.
TEST_F(FirmwarePackageTest, PowerBoardFpgaImagesStayOutOfFlash)
{
    std::vector<Image> images = Firmware();
    images.push_back({"FpgaPowerOperational", "1.0", Pattern(200, 5)});
    images.push_back({"FpgaPowerOperationalS7", "1.0", Pattern(300, 6)});
    ASSERT_EQ(Process(BuildPackage({"#MODEL:" + m_model, "#FILEVER:1.0"}, images)), 0);
    EXPECT_EQ(Ask("TRANSFER.STATE"), "3");
    EXPECT_EQ(FlashFile("FwPackageB").size(), 70000U);
    EXPECT_EQ(FlashFile("FpgaPowerOperational"), "");
    EXPECT_EQ(FlashFile("FpgaPowerOperationalS7"), "");
    EXPECT_EQ(m_work.Files(), std::vector<std::string>{"package.i00s"});
    EXPECT_EQ(m_log.Count("Spartan6 PB FPGA will be downloaded on boot."), 1U);
    EXPECT_EQ(m_log.Count("Spartan7 PB FPGA will be downloaded on boot."), 1U);
}

TEST_F(FirmwarePackageTest, RefusedPackagesLeaveNothingBehind)
{
    const std::vector<Image> firmware = Firmware();
    const std::string good = FirmwarePackage();

    Bytes flipped = firmware[0].data;
    flipped[1000] ^= 0x40;
    std::string altered = good;
    const std::string original_hex = HexLines(firmware[0].data);
    altered.replace(altered.find(original_hex), original_hex.size(), HexLines(flipped));

    std::string wrong_crc = good;
    wrong_crc[wrong_crc.size() - 24 + 12] = wrong_crc[wrong_crc.size() - 24 + 12] == '1' ? '2' : '1';

    const std::string other_model = BuildPackage({"#MODEL:VRX7T-S-(XX)-A"}, firmware);
    const std::string escaping = BuildPackage({}, {{"../x", "1", Pattern(64, 3)}});

    const struct
    {
        const char* what;
        std::string package;
        std::int32_t status;
    } cases[] = {
        {"one flipped data byte", WithNewTrailer(altered), -20},
        {"wrong CRC", wrong_crc, -20},
        {"another firmware model", other_model, -7},
        {"image name leaving the folder", escaping, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Process(c.package), c.status);
        EXPECT_EQ(Ask("TRANSFER.STATE"), "-1");
        EXPECT_EQ(Ask("TRANSFER.STATUS"), std::to_string(c.status));
        for (const char* name : {"FwPackageA", "FwPackageB", "FsblCtrlOperational", "FsblCtrlFallback",
                                 "FwImageMetaInfo"}) {
            EXPECT_EQ(FlashFile(name), "") << name;
        }
        EXPECT_EQ(m_work.Files(), std::vector<std::string>{"package.i00s"});
        EXPECT_FALSE(fs::exists(m_work.Base() / "x"));
    }

    // One operational firmware image alone is stored as the test image.
    const Image single{"FwCtrlOperational", "1.0", Pattern(300, 4)};
    ASSERT_EQ(Process(BuildPackage({}, {single})), 0);
    EXPECT_EQ(Ask("TRANSFER.STATE"), "3");
    EXPECT_EQ(FlashFile("FwCtrlTest"), std::string(single.data.begin(), single.data.end()));
    EXPECT_EQ(FlashFile("FwCtrlOperational"), "");
    EXPECT_EQ(m_work.Files(), std::vector<std::string>{"package.i00s"});
}

// A host file of an image's name left in the working directory (by a run
// that ended half way, for example) is written over by the check, not a
// reason to refuse the package.
TEST_F(FirmwarePackageTest, LeftOverImageFileDoesNotStopTheLoad)
{
    const std::string stale(100000, 'x');
    WriteBytes("FwPackageA", stale.data(), stale.size());
    ASSERT_EQ(Process(FirmwarePackage()), 0);
    EXPECT_EQ(Ask("TRANSFER.STATE"), "3");
    const std::vector<Image> images = Firmware();
    EXPECT_EQ(FlashFile("FwPackageB"), std::string(images[0].data.begin(), images[0].data.end()));
    EXPECT_EQ(m_work.Files(), std::vector<std::string>{"package.i00s"});
    EXPECT_FALSE(m_log.Contains("Unable to open mfs file"));
    EXPECT_FALSE(m_log.Contains("Failed to create MFS file."));
}

TEST_F(FirmwarePackageTest, FirmwareLoadFromTheCard)
{
    const std::string package = FirmwarePackage();
    const std::string name = m_model + "-02-13-00-000.i00s";
    ScopedSdRoot::Write(m_sd.Root() / "vrx7t_firmware" / name, package);
    std::string other = m_model;
    other.replace(other.find('('), 4, "(ZZ)");

    EXPECT_EQ(Ask("SD.LOADFW.START -f " + other + "-02-13-00-000.i00s"),
              std::string(kUsageLoad) + "Error: [0328] Firmware name invalid");
    ASSERT_EQ(Ask("SD.LOADFW.START -f " + name), "");
    EXPECT_TRUE(ScopedSdRoot::Read(m_work.Dir() / "fw_sd_update") == package);
    EXPECT_EQ(Ask("SD.LOADFW.START -f " + name),
              std::string(kUsageLoad) + "Error: [0330] Failed to make in-memory copy of FW file from SD Card");

    CCommand* load = Core().GetCommandList().GetCommandInstance(SDCardManager::ID_LOADFW_IMAGE, 1);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->RunAction(1, 0, 0), 0);
    EXPECT_EQ(Ask("SD.LOADFW.STATUS"), "0");
    EXPECT_EQ(Ask("SD.LOADFW.PROGRESS"), "0");
    EXPECT_FALSE(fs::exists(m_work.Dir() / "fw_sd_update"));
    EXPECT_EQ(FlashFile("FwPackageB").size(), 70000U);

    // Without a copy to load: the loader refuses, the status says so.
    EXPECT_EQ(load->RunAction(1, 0, 0), 331);
    EXPECT_EQ(Ask("SD.LOADFW.STATUS"), "331");
}

// No client reaches the action that consumes the copy: it refuses the loads
// of its own run, and the next start removes it.
TEST_F(FirmwarePackageTest, LeftOverCopyIsRemovedByTheNextStart)
{
    const std::string name = m_model + "-02-13-00-000.i00s";
    ScopedSdRoot::Write(m_sd.Root() / "vrx7t_firmware" / name, FirmwarePackage());
    const std::string refused =
        std::string(kUsageLoad) + "Error: [0330] Failed to make in-memory copy of FW file from SD Card";
    ASSERT_EQ(Ask("SD.LOADFW.START -f " + name), "");
    EXPECT_EQ(Ask("SD.LOADFW.START -f " + name), refused);
    EXPECT_EQ(Ask("SD.LOADFW.STATUS"), "330");
    Stop();
    EXPECT_TRUE(fs::exists(m_work.Dir() / "fw_sd_update"));
    Start();
    EXPECT_FALSE(fs::exists(m_work.Dir() / "fw_sd_update"));
    EXPECT_EQ(Ask("SD.LOADFW.START -f " + name), "");
    EXPECT_EQ(Ask("SD.LOADFW.STATUS"), "0");
    EXPECT_EQ(Ask("SD.LOADFW.START -f " + name), refused);
}

}  // namespace
