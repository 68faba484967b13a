// The SD keywords over telnet on a started drive whose SD card is a fresh
// temporary folder: listing, saving and loading the drive folder's files,
// reading and deleting, and paths that try to leave the card.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "CDriveCore.h"
#include "COffline.h"
#include "CSystemInfo.h"
#include "ScopedSdRoot.h"
#include "TelnetClient.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// True when the text has the shape of the pattern, in which "9" stands for
// one decimal digit and every other character for itself.
bool HasShape(std::string_view text, std::string_view pattern)
{
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// The number after the label on its line of the SD.INFO reply.
std::uint64_t NumberAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    return at == std::string::npos ? ~0ULL : std::stoull(text.substr(at + label.size()));
}

// The lines of the drive information that the SD card's checks read.
std::string DriveInfoText(const std::string& model, const std::string& version)
{
    return "Drive information\r\nFirmware model        : " + model + "\r\nSerial number         : 0-0000-00000\r\n" +
           "Firmware\r\nVersion               : " + version + "\r\n";
}

class SDCardKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override { Start(""); }
    void TearDown() override
    {
        m_client.Close();
        std::ostringstream out;
        m_host.Stop(out);
    }

    void Start(const std::string& model)
    {
        std::ostringstream out;
        const std::uint16_t port = TelnetClient::FindFreePort();
        m_host.WritePort(out, std::to_string(port));
        if (!model.empty()) {
            m_host.WriteModel(out, model);
        }
        m_host.Start(out);
        ASSERT_TRUE(m_host.IsStarted());
        ASSERT_TRUE(m_client.Connect(port, 5s));
        // The drive model string that DRV.INFO prints and drv_info.txt holds;
        // start-up wrote it before the drive's threads ran.
        m_model = m_host.GetDriveCore()->GetHwInterface().GetSystemInfo().GetShortModelNumber();
    }

    // The reply to a line without its closing CR LF and prompt.
    std::string Ask(const std::string& line)
    {
        EXPECT_TRUE(m_client.Send(line + "\r\n"));
        std::string reply = m_client.ReadUntil("-->", 20s);
        const std::string tail = "\r\n-->";
        if (reply.size() >= tail.size() && reply.compare(reply.size() - tail.size(), tail.size(), tail) == 0) {
            reply.erase(reply.size() - tail.size());
        }
        return reply;
    }

    fs::path DriveFolder(const std::string& name = "no-name") const
    {
        return m_sd.Root() / "vrx7t_drives" / name;
    }

    // Every path below the card's folder whose name ends in "~".
    int TemporaryFiles() const
    {
        int count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(m_sd.Root())) {
            count += entry.path().filename().string().back() == '~' ? 1 : 0;
        }
        return count;
    }

    ScopedSdRoot m_sd;  // before the drive: "start" takes the setting
    offline::COffline m_host;
    TelnetClient m_client;
    std::string m_model;
};

TEST_F(SDCardKeywordsTest, SaveParamWritesTheDriveFolder)
{
    EXPECT_EQ(Ask("SD.LIST"), "/:\r\n\r\n");
    EXPECT_EQ(Ask("USER.INT1 3"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(Ask("SD.LIST"),
              "/:\r\nd /vrx7t_drives\r\n\r\n/vrx7t_drives:\r\nd /vrx7t_drives/no-name\r\n\r\n"
              "/vrx7t_drives/no-name:\r\nf /vrx7t_drives/no-name/drv_info.txt\r\n"
              "f /vrx7t_drives/no-name/parameters.vrx\r\n\r\n");
    EXPECT_EQ(ScopedSdRoot::Read(DriveFolder() / "drv_info.txt"), Ask("DRV.INFO"));

    const std::string parameters = ScopedSdRoot::Read(DriveFolder() / "parameters.vrx");
    const std::string creation = "# File Created on SD at (drive time): 9999d:99h:99m:99s\r\n";
    ASSERT_TRUE(HasShape(parameters.substr(0, creation.size()), creation)) << parameters.substr(0, 80);
    EXPECT_EQ(parameters.substr(creation.size()), Ask("DRV.NVLIST"));
    EXPECT_NE(parameters.find("\r\nUSER.INT1 3\r\n"), std::string::npos);
    EXPECT_EQ(TemporaryFiles(), 0);

    // Again: the drive information stays, the parameter file is replaced.
    ScopedSdRoot::Write(DriveFolder() / "drv_info.txt", "kept");
    EXPECT_EQ(Ask("USER.INT1 9"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(ScopedSdRoot::Read(DriveFolder() / "drv_info.txt"), "kept");
    EXPECT_NE(ScopedSdRoot::Read(DriveFolder() / "parameters.vrx").find("\r\nUSER.INT1 9\r\n"), std::string::npos);
    EXPECT_EQ(TemporaryFiles(), 0);
}

TEST_F(SDCardKeywordsTest, ReadDeleteStatusAndInfo)
{
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(Ask("SD.LIST /vrx7t_drives/no-name/drv_info.txt"), "Error: [0355] SD Card file is not directory.");
    EXPECT_EQ(Ask("SD.READFILE /nope"), "Error: [0096] File error trying to access the SD Card.");
    EXPECT_EQ(Ask("SD.READFILE /vrx7t_drives/no-name/drv_info.txt"),
              ScopedSdRoot::Read(DriveFolder() / "drv_info.txt"));
    EXPECT_EQ(Ask("SD.READFILE /vrx7t_drives"), "Error: [0095] File not found on SD Card.");
    ScopedSdRoot::Write(m_sd.Root() / "empty.txt", "");
    EXPECT_EQ(Ask("SD.READFILE /empty.txt"), "");
    EXPECT_EQ(Ask("SD.READFILE"), "Error: [0091] Wrong number of arguments for parameter.");

    EXPECT_EQ(Ask("SD.DELETEFILE /empty.txt"), "");
    EXPECT_EQ(Ask("SD.DELETEFILE /empty.txt"), "Error: [0096] File error trying to access the SD Card.");
    EXPECT_EQ(Ask("SD.DELETEDIR /x y"), "Arguments: <dir-to-delete> [-r]\r\nError: [0086] Wrong argument for parameter.");
    EXPECT_EQ(Ask("SD.DELETEDIR /vrx7t_drives"), "Error: [0097] File system error accessing the SD card.");
    EXPECT_EQ(Ask("SD.DELETEDIR /vrx7t_drives/no-name/drv_info.txt"), "Error: [0357] SD Card operation prohibited.");
    EXPECT_EQ(Ask("SD.DELETEDIR /vrx7t_drives -R"), "");
    EXPECT_FALSE(fs::exists(m_sd.Root() / "vrx7t_drives"));
    EXPECT_TRUE(fs::is_directory(m_sd.Root()));

    EXPECT_EQ(Ask("SD.STATUS"), "0 (Ready)");
    const std::string info = Ask("SD.INFO");
    const std::uint64_t capacity = NumberAfter(info, "Capacity: ");
    const std::uint64_t used = NumberAfter(info, "\r\nUsed:     ");
    const std::uint64_t free = NumberAfter(info, "\r\nFree:     ");
    EXPECT_EQ(info, "Capacity: " + std::to_string(capacity) + " MB\r\nUsed:     " + std::to_string(used) +
                        " MB\r\nFree:     " + std::to_string(free) + " MB\r\n");
    EXPECT_EQ(used, capacity - free);

    // Logging to the card: an open, empty file (nothing feeds it here).
    EXPECT_EQ(Ask("SD.LOGEN"), "0");
    EXPECT_EQ(Ask("SD.LOGEN 1"), "");
    EXPECT_EQ(Ask("SD.LOGEN"), "1");
    const fs::path logs = DriveFolder() / "log_files";
    ASSERT_TRUE(fs::is_directory(logs));
    int open_files = 0;
    for (const auto& entry : fs::directory_iterator(logs)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(HasShape(name, "log_9999d-99h-99m-99s.txt~")) << name;
        EXPECT_EQ(fs::file_size(entry.path()), 0U);
        ++open_files;
    }
    EXPECT_EQ(open_files, 1);
}

TEST_F(SDCardKeywordsTest, LoadParamAppliesTheDriveFolder)
{
    EXPECT_EQ(Ask("SD.LOADPARAM"), "Error: [0095] File not found on SD Card.");
    EXPECT_EQ(Ask("USER.INT1 5"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(Ask("USER.INT1 7"), "");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("USER.INT1"), "5");

    // A failing line does not end the load: every other line is applied and
    // the first failure is the answer.
    const std::string header = "# File Created on SD at (drive time): 0000d:00h:00m:01s\r\n# Model: " + m_model +
                               "\r\n# FW Version: x\r\n";
    ScopedSdRoot::Write(DriveFolder() / "parameters.vrx",
                        header + "USER.INT1 5\r\nUSER.INT2 6\r\nNOPE.X 1\r\nUSER.INT3 7\r\n");
    EXPECT_EQ(Ask("USER.INT1 1"), "");
    EXPECT_EQ(Ask("USER.INT2 1"), "");
    EXPECT_EQ(Ask("USER.INT3 1"), "");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "Error: [0085] Command was not found.");
    EXPECT_EQ(Ask("USER.INT1"), "5");
    EXPECT_EQ(Ask("USER.INT2"), "6");
    EXPECT_EQ(Ask("USER.INT3"), "7");

    // A file that names the load itself does not start it again.
    ScopedSdRoot::Write(DriveFolder() / "parameters.vrx", header + "USER.INT3 4\r\nSD.LOADPARAM\r\nUSER.INT4 8\r\n");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "Error: [0025] Process already active.");
    EXPECT_EQ(Ask("USER.INT3"), "4");
    EXPECT_EQ(Ask("USER.INT4"), "8");

    // The drive information decides whether the folder fits this drive.
    const std::string version = CSystemInfo::FIRMWARE_VERSION;
    const struct
    {
        std::string info;
        const char* reply;
    } cases[] = {
        {DriveInfoText("VRX7T-LCN-4V20Z-A000-0000", version), "Error: [0334] Firmware and Drive Type Mismatch."},
        {"Drive information\r\nFirmware model        : " + m_model + "\r\nVersion               : " + version + "\r\n",
         "Error: [0333] DrvInfo.txt file corrupted"},
        {"Firmware model        : " + m_model + "\r\n", "Error: [0333] DrvInfo.txt file corrupted"},
        {DriveInfoText(m_model, "02-12"), "Error: [0327] Couldn't read firmware version from DriveInfo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        ScopedSdRoot::Write(DriveFolder() / "drv_info.txt", c.info);
        EXPECT_EQ(Ask("SD.LOADPARAM"), c.reply);
    }
    EXPECT_EQ(Ask("USER.INT3"), "4");
}

// The listing writes a text that holds nothing as the keyword's name and a
// blank; loading the file sets the empty text again, while on the command
// line that line still reads.
TEST_F(SDCardKeywordsTest, EmptyTextsLoadBackEmpty)
{
    ASSERT_EQ(Ask("ACTION2.SOURCETEXT"), "");
    ASSERT_EQ(Ask("ACTION2.TASKTEXT"), "");
    ASSERT_EQ(Ask("SD.SAVEPARAM"), "");
    const fs::path file = DriveFolder() / "parameters.vrx";
    std::string parameters = ScopedSdRoot::Read(file);
    EXPECT_NE(parameters.find("\r\nACTION2.SOURCETEXT \r\n"), std::string::npos);
    // A hand-edited file may drop the blank.
    const std::string task = "\r\nACTION2.TASKTEXT \r\n";
    const std::size_t at = parameters.find(task);
    ASSERT_NE(at, std::string::npos);
    parameters.replace(at, task.size(), "\r\nACTION2.TASKTEXT\r\n");
    ScopedSdRoot::Write(file, parameters);

    EXPECT_EQ(Ask("ACTION2.SOURCETEXT AXIS1.PL.FB"), "");
    EXPECT_EQ(Ask("ACTION2.TASKTEXT DRV.CLRFAULTS"), "");
    EXPECT_EQ(Ask("ACTION2.SOURCETEXT "), "AXIS1.PL.FB");
    EXPECT_EQ(Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(Ask("ACTION2.SOURCETEXT"), "");
    EXPECT_EQ(Ask("ACTION2.TASKTEXT"), "");
}

TEST_F(SDCardKeywordsTest, NothingOutsideTheCardIsTouched)
{
    const fs::path outside = m_sd.Outside();
    ScopedSdRoot::Write(outside / "outside.txt", "secret");
    fs::create_directories(m_sd.Root());
    fs::create_directory_symlink(outside, m_sd.Root() / "link");
    const std::string prohibited = "Error: [0357] SD Card operation prohibited.";
    for (const char* line : {"SD.READFILE /../outside.txt", "SD.LIST /..", "SD.LIST /link",
                             "SD.READFILE /link/outside.txt", "SD.DELETEFILE /link/outside.txt",
                             "SD.DELETEDIR /link/x", "SD.DELETEDIR /link -r", "SD.DELETEDIR /../outside -r",
                             "SD.DELETEDIR /"}) {
        EXPECT_EQ(Ask(line), prohibited) << line;
    }
    EXPECT_EQ(Ask("DRV.NAME .."), "");
    EXPECT_EQ(Ask("SD.SAVEPARAM"), prohibited);
    EXPECT_EQ(Ask("SD.LOADPARAM"), prohibited);
    EXPECT_EQ(Ask("SD.LOGEN 1"), prohibited);
    EXPECT_EQ(Ask("DRV.NAME no-name"), "");

    // Emptying the card removes the link, not what it points to; the root
    // itself is refused.
    EXPECT_EQ(Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(Ask("SD.DELETEDIR / -r"), prohibited);
    EXPECT_TRUE(fs::is_directory(m_sd.Root()));
    EXPECT_TRUE(fs::is_empty(m_sd.Root()));
    EXPECT_EQ(ScopedSdRoot::Read(outside / "outside.txt"), "secret");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(m_sd.Root().parent_path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 3U) << "card, outside and outside.txt only";
}

}  // namespace
