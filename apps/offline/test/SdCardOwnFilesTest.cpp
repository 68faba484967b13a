// The files the drive writes on its SD card, through the real program: two
// drives on one card folder (the same DRV.NAME) saving at the same moment
// take turns and leave one drive's whole listing, a drive that loads while
// others save applies one whole file, and a link at one of the drive's own
// file names is replaced or left alone, never written through.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "OfflineProcess.h"
#include "ScopedSdRoot.h"
#include "TelnetClient.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kCreationLine = "# File Created on SD at (drive time): ";

// One run of the real program on the card that VRX_SD_ROOT names, with a
// telnet client.
class SdOwnFilesDrive
{
public:
    SdOwnFilesDrive()
    {
        m_program.ReadUntil("==>");
        const std::uint16_t port = TelnetClient::FindFreePort();
        m_program.Command("port=" + std::to_string(port));
        m_started = m_program.Command("start").empty() && m_client.Connect(port, 5s);
    }
    ~SdOwnFilesDrive()
    {
        m_client.Close();
        EXPECT_EQ(m_program.Command("exit"), "bye\n");
        EXPECT_EQ(m_program.Wait(), 0);
    }
    SdOwnFilesDrive(const SdOwnFilesDrive&) = delete;
    SdOwnFilesDrive& operator=(const SdOwnFilesDrive&) = delete;

    bool Started() const { return m_started; }
    std::string Ask(const std::string& line) { return m_client.Ask(line, 20s); }
    // A line sent without waiting for its reply, so that several drives work
    // on it at the same moment; Reply collects the answer.
    bool Send(const std::string& line) { return m_client.Send(line + "\r\n"); }
    std::string Reply()
    {
        std::string reply = m_client.ReadUntil(TelnetClient::PROMPT, 20s);
        const std::string tail = "\r\n-->";
        if (reply.size() >= tail.size() && reply.compare(reply.size() - tail.size(), tail.size(), tail) == 0) {
            reply.erase(reply.size() - tail.size());
        }
        return reply;
    }

private:
    OfflineProcess m_program;
    TelnetClient m_client;
    bool m_started = false;
};

class SdCardOwnFilesTest : public ::testing::Test
{
protected:
    fs::path Root() const { return m_sd.Root(); }
    fs::path DriveFolder() const { return Root() / "vrx7t_drives" / "no-name"; }

    // The parameter file without its creation line (the drive time).
    std::string SavedListing() const
    {
        const std::string file = ScopedSdRoot::Read(DriveFolder() / "parameters.vrx");
        const std::size_t end = file.find("\r\n");
        if (file.rfind(kCreationLine, 0) != 0 || end == std::string::npos) {
            return "<no creation line>";
        }
        return file.substr(end + 2);
    }

    // Every entry below the card's folder (ScopedSdRoot::Entries).
    std::set<std::string> Card() const { return ScopedSdRoot::Entries(Root()); }

    ScopedSdRoot m_sd;  // first: the programs inherit its setting
};

// Drive A lists 400 compensation-table entries and USER.INT1 111, drive B 40
// entries and USER.INT1 222; both save at the same moment, again and again,
// mostly on an empty card (both make the card's and the drive's folders). Both saves succeed, one after the other: the file is the whole
// listing of one of them, and no partial or extra file stays beside it.
TEST_F(SdCardOwnFilesTest, TwoDrivesSavingAtOnceLeaveOneWholeListing)
{
    SdOwnFilesDrive a;
    SdOwnFilesDrive b;
    ASSERT_TRUE(a.Started());
    ASSERT_TRUE(b.Started());
    ASSERT_EQ(a.Ask("USER.INT1 111"), "");
    ASSERT_EQ(a.Ask("AXIS1.IL.COMPTABLE.DATA.SIZE 400"), "");
    ASSERT_EQ(b.Ask("USER.INT1 222"), "");

    ASSERT_EQ(a.Ask("SD.SAVEPARAM"), "");
    const std::string listing_a = SavedListing();
    ASSERT_EQ(b.Ask("SD.SAVEPARAM"), "");
    const std::string listing_b = SavedListing();
    ASSERT_NE(listing_a, listing_b);
    ASSERT_NE(listing_a.find("\r\nUSER.INT1 111\r\n"), std::string::npos);
    ASSERT_NE(listing_b.find("\r\nUSER.INT1 222\r\n"), std::string::npos);

    const std::set<std::string> card{"vrx7t_drives/", "vrx7t_drives/no-name/", "vrx7t_drives/no-name/drv_info.txt",
                                     "vrx7t_drives/no-name/parameters.vrx"};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        if (round % 3 != 2) {
            fs::remove_all(Root());
        }
        ASSERT_TRUE(a.Send("SD.SAVEPARAM"));
        ASSERT_TRUE(b.Send("SD.SAVEPARAM"));
        EXPECT_EQ(a.Reply(), "");
        EXPECT_EQ(b.Reply(), "");
        const std::string saved = SavedListing();
        EXPECT_TRUE(saved == listing_a || saved == listing_b)
            << "file of " << saved.size() << " bytes (A's listing " << listing_a.size() << ", B's "
            << listing_b.size() << ")";
        EXPECT_EQ(Card(), card);
    }
}

// Drive C loads the drive folder while A and B save into it. A load that
// answers nothing has applied one whole file: all of A's values or all of
// B's (a part of a file would leave the table's last entries as an earlier
// load set them). A load may fail to read the file, but never meets a torn
// line.
TEST_F(SdCardOwnFilesTest, ALoadWhileOthersSaveAppliesOneWholeFile)
{
    SdOwnFilesDrive a;
    SdOwnFilesDrive b;
    SdOwnFilesDrive c;
    ASSERT_TRUE(a.Started());
    ASSERT_TRUE(b.Started());
    ASSERT_TRUE(c.Started());
    for (const char* line : {"USER.INT1 111", "AXIS1.IL.COMPTABLE.DATA.SIZE 400", "AXIS1.IL.COMPTABLE.DATA 399 7"}) {
        ASSERT_EQ(a.Ask(line), "") << line;
    }
    for (const char* line : {"USER.INT1 222", "AXIS1.IL.COMPTABLE.DATA.SIZE 40", "AXIS1.IL.COMPTABLE.DATA 39 5"}) {
        ASSERT_EQ(b.Ask(line), "") << line;
    }
    ASSERT_EQ(a.Ask("SD.SAVEPARAM"), "");

    const std::string file_error = "Error: [0096] File error trying to access the SD Card.";
    int whole_loads = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(a.Send("SD.SAVEPARAM"));
        ASSERT_TRUE(c.Send("SD.LOADPARAM"));
        ASSERT_TRUE(b.Send("SD.SAVEPARAM"));
        (void)a.Reply();
        (void)b.Reply();
        const std::string loaded = c.Reply();
        if (!loaded.empty()) {
            // A file that cannot be read; any other error comes from a line of
            // a torn file, after the lines before it were applied.
            EXPECT_EQ(loaded, file_error);
            continue;
        }
        ++whole_loads;
        const std::string int1 = c.Ask("USER.INT1");
        const std::string size = c.Ask("AXIS1.IL.COMPTABLE.DATA.SIZE");
        if (int1 == "111") {
            EXPECT_EQ(size, "400");
            EXPECT_EQ(c.Ask("AXIS1.IL.COMPTABLE.DATA 39"), "0");
            EXPECT_EQ(c.Ask("AXIS1.IL.COMPTABLE.DATA 399"), "7");
        } else {
            EXPECT_EQ(int1, "222");
            EXPECT_EQ(size, "40");
            EXPECT_EQ(c.Ask("AXIS1.IL.COMPTABLE.DATA 39"), "5");
        }
    }
    EXPECT_GT(whole_loads, 0);
}

// A symbolic link (to a file on the card), a hard link (to a file outside
// it) and a file the drive did not write at each name the drive writes. A
// save replaces a link at a final name with its file and one at a temporary
// name with its own file; a failing backup removes only a file it wrote
// itself. What a link points to is never written, moved or removed. A link
// that leads off the card is refused, as every path that leaves it.
TEST_F(SdCardOwnFilesTest, ALinkAtAnOwnFileNameIsNeverWrittenThrough)
{
    SdOwnFilesDrive drive;
    ASSERT_TRUE(drive.Started());
    const fs::path precious = Root() / "notes" / "precious.txt";
    const fs::path far = m_sd.Outside() / "far.txt";
    const std::string drive_folder = "vrx7t_drives/no-name/";
    const std::set<std::string> notes{"notes/", "notes/precious.txt"};
    const std::set<std::string> saved{"vrx7t_drives/", "vrx7t_drives/no-name/", drive_folder + "drv_info.txt",
                                      drive_folder + "parameters.vrx"};
    const std::string not_found = "Error: [0002] Data Not Found";

    enum Kind
    {
        Symbolic,
        Hard,
        Plain,  // a file the drive did not write
        OffCard  // a symbolic link to the file outside
    };
    const struct
    {
        std::string name;
        const char* line;
        std::string reply;
        bool stays;  // else the name holds the drive's own file, or nothing
        std::set<std::string> card;
    } cases[] = {
        {drive_folder + "parameters.vrx", "SD.SAVEPARAM", "", false, saved},
        {drive_folder + "parameters.vrx~", "SD.SAVEPARAM", "", false, saved},
        {drive_folder + "drv_info.txt~", "SD.SAVEPARAM", "", false, saved},
        // An existing drive information is kept.
        {drive_folder + "drv_info.txt", "SD.SAVEPARAM", "", true, saved},
        {"vrx7t_firmware/FW.i00s~", "SD.BACKUP.START", not_found, true, {"vrx7t_firmware/", "vrx7t_firmware/FW.i00s~"}},
        {"vrx7t_firmware/FW.i00s~", "SD.BACKUP.START -n", not_found, true,
         {"vrx7t_firmware/", "vrx7t_firmware/FW.i00s~"}},
    };
    for (const auto& c : cases) {
        for (const Kind kind : {Symbolic, Hard, Plain, OffCard}) {
            const char* what = kind == Symbolic ? "symbolic link"
                               : kind == Hard   ? "hard link"
                               : kind == Plain  ? "file"
                                                : "link off the card";
            SCOPED_TRACE(c.line + std::string(" with a ") + what + " at " + c.name);
            fs::remove_all(Root());
            ScopedSdRoot::Write(precious, "precious");
            ScopedSdRoot::Write(far, "far");
            const fs::path at = Root() / c.name;
            fs::create_directories(at.parent_path());
            if (kind == Symbolic) {
                fs::create_symlink(precious, at);
            } else if (kind == Hard) {
                fs::create_hard_link(far, at);
            } else if (kind == Plain) {
                ScopedSdRoot::Write(at, "left");
            } else {
                // Refused like every path that leaves the card.
                fs::create_symlink(far, at);
                EXPECT_EQ(drive.Ask(c.line), "Error: [0357] SD Card operation prohibited.");
                EXPECT_EQ(ScopedSdRoot::Read(far), "far");
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at)));
                continue;
            }

            EXPECT_EQ(drive.Ask(c.line), c.reply);
            EXPECT_EQ(ScopedSdRoot::Read(precious), "precious");
            EXPECT_EQ(ScopedSdRoot::Read(far), "far");
            std::set<std::string> card = c.card;
            card.insert(notes.begin(), notes.end());
            if (kind == Symbolic && c.stays) {
                card.erase(c.name);
                card.insert(c.name + "@");
            }
            EXPECT_EQ(Card(), card);
            EXPECT_EQ(fs::hard_link_count(far), kind == Hard && c.stays ? 2U : 1U);
            if (kind == Plain && c.stays) {
                EXPECT_EQ(ScopedSdRoot::Read(at), "left");
            }
            if (c.reply.empty()) {
                EXPECT_NE(SavedListing().find("\r\nDRV.NAME no-name\r\n"), std::string::npos);
                EXPECT_EQ(fs::hard_link_count(DriveFolder() / "parameters.vrx"), 1U);
            }
        }
    }

    // A log file is closed under its name without "~": a link there is
    // replaced by the log.
    for (const Kind kind : {Symbolic, Hard}) {
        SCOPED_TRACE(kind == Symbolic ? "symbolic link" : "hard link");
        fs::remove_all(Root());
        ScopedSdRoot::Write(precious, "precious");
        ScopedSdRoot::Write(far, "far");
        ASSERT_EQ(drive.Ask("SD.LOGEN 1"), "");
        const fs::path logs = DriveFolder() / "log_files";
        std::string open_log;
        for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
            open_log = entry.path().filename().string();
        }
        ASSERT_EQ(open_log.back(), '~') << open_log;
        const fs::path closed = logs / open_log.substr(0, open_log.size() - 1);
        if (kind == Symbolic) {
            fs::create_symlink(precious, closed);
        } else {
            fs::create_hard_link(far, closed);
        }
        // Enabling again closes the open file and starts the next one.
        EXPECT_EQ(drive.Ask("SD.LOGEN 0"), "");
        EXPECT_EQ(drive.Ask("SD.LOGEN 1"), "");
        EXPECT_EQ(ScopedSdRoot::Read(precious), "precious");
        EXPECT_EQ(ScopedSdRoot::Read(far), "far");
        EXPECT_EQ(fs::hard_link_count(far), 1U);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(closed)));
        EXPECT_EQ(fs::file_size(closed), 0U);
        EXPECT_FALSE(fs::exists(fs::symlink_status(logs / open_log)));
        EXPECT_EQ(drive.Ask("SD.LOGEN 0"), "");
    }
}

}  // namespace
