// The files the drive writes on its SD card, through the real program: two
// drives on one card folder (the same DRV.NAME) saving at the same moment
// take turns and leave one drive's whole listing, a drive that loads while
// others save applies one whole file, drives that start logs at the same
// moment each open a file of their own, a save removes what an ended save
// left beside its name, and a link at one of the drive's own file names is
// replaced or left alone, never written through.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
// it), a file the drive did not write, and a link that leads off the card,
// nowhere or to itself at each name the drive writes. A save replaces a link
// at a final name with its file and one at a temporary name with its own
// file, wherever the link leads; a failing backup removes only a file it
// wrote itself. What a link points to is never written, moved or removed.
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
        OffCard,  // a symbolic link to the file outside
        Nowhere,  // a symbolic link to a name the card does not hold
        Itself    // a symbolic link to its own name
    };
    const struct
    {
        std::string name;
        const char* line;
        std::string reply;
        bool stays;  // else the name holds the drive's own file, or nothing
        bool unreadable_link_stays;  // the same for a link off the card, nowhere or to itself
        std::set<std::string> card;
    } cases[] = {
        {drive_folder + "parameters.vrx", "SD.SAVEPARAM", "", false, false, saved},
        {drive_folder + "parameters.vrx~", "SD.SAVEPARAM", "", false, false, saved},
        {drive_folder + "drv_info.txt~", "SD.SAVEPARAM", "", false, false, saved},
        // An existing drive information is kept; a link that leads to no
        // file on the card is none.
        {drive_folder + "drv_info.txt", "SD.SAVEPARAM", "", true, false, saved},
        {"vrx7t_firmware/FW.i00s~", "SD.BACKUP.START", not_found, true, true,
         {"vrx7t_firmware/", "vrx7t_firmware/FW.i00s~"}},
        {"vrx7t_firmware/FW.i00s~", "SD.BACKUP.START -n", not_found, true, true,
         {"vrx7t_firmware/", "vrx7t_firmware/FW.i00s~"}},
    };
    for (const auto& c : cases) {
        for (const Kind kind : {Symbolic, Hard, Plain, OffCard, Nowhere, Itself}) {
            const char* what = kind == Symbolic  ? "symbolic link"
                               : kind == Hard    ? "hard link"
                               : kind == Plain   ? "file"
                               : kind == OffCard ? "link off the card"
                               : kind == Nowhere ? "link that leads nowhere"
                                                 : "link to itself";
            SCOPED_TRACE(c.line + std::string(" with a ") + what + " at " + c.name);
            fs::remove_all(Root());
            ScopedSdRoot::Write(precious, "precious");
            ScopedSdRoot::Write(far, "far");
            const fs::path at = Root() / c.name;
            fs::create_directories(at.parent_path());
            const bool unreadable = kind == OffCard || kind == Nowhere || kind == Itself;
            if (kind == Symbolic) {
                fs::create_symlink(precious, at);
            } else if (kind == Hard) {
                fs::create_hard_link(far, at);
            } else if (kind == Plain) {
                ScopedSdRoot::Write(at, "left");
            } else if (kind == OffCard) {
                fs::create_symlink(far, at);
            } else if (kind == Nowhere) {
                fs::create_symlink("nothing-here", at);
            } else {
                fs::create_symlink(at.filename(), at);
            }
            const bool stays = unreadable ? c.unreadable_link_stays : c.stays;

            EXPECT_EQ(drive.Ask(c.line), c.reply);
            EXPECT_EQ(ScopedSdRoot::Read(precious), "precious");
            EXPECT_EQ(ScopedSdRoot::Read(far), "far");
            std::set<std::string> card = c.card;
            card.insert(notes.begin(), notes.end());
            if (kind != Hard && kind != Plain && stays) {
                card.erase(c.name);
                card.insert(c.name + "@");
            }
            EXPECT_EQ(Card(), card);
            EXPECT_EQ(fs::hard_link_count(far), kind == Hard && stays ? 2U : 1U);
            if (kind == Plain && stays) {
                EXPECT_EQ(ScopedSdRoot::Read(at), "left");
            }
            if (c.reply.empty()) {
                EXPECT_NE(SavedListing().find("\r\nDRV.NAME no-name\r\n"), std::string::npos);
                EXPECT_EQ(fs::hard_link_count(DriveFolder() / "parameters.vrx"), 1U);
                if (!stays) {
                    // The drive's own files load back.
                    EXPECT_EQ(drive.Ask("SD.LOADPARAM"), "");
                }
            }
        }
    }

    // A log file is closed under its name without "~": a link there is
    // replaced by the log, wherever it leads.
    for (const Kind kind : {Symbolic, Hard, OffCard, Nowhere, Itself}) {
        SCOPED_TRACE(kind);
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
        } else if (kind == Hard) {
            fs::create_hard_link(far, closed);
        } else if (kind == OffCard) {
            fs::create_symlink(far, closed);
        } else if (kind == Nowhere) {
            fs::create_symlink("nothing-here", closed);
        } else {
            fs::create_symlink(closed.filename(), closed);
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

// Four drives on one card folder start their logs at the same moment, again
// and again, mostly within one second: by a typed SD.LOGEN 1, or by the line
// of a parameter file that SD.LOADPARAM applies. Every start succeeds and
// opens a file of its own: the folder then holds one open log per drive and
// every log closed before, none closed (renamed) by another drive, none
// replaced.
TEST_F(SdCardOwnFilesTest, DrivesSharingACardEachOpenALogOfTheirOwn)
{
    constexpr std::size_t kDrives = 4;
    std::vector<std::unique_ptr<SdOwnFilesDrive>> drives;
    for (std::size_t i = 0; i < kDrives; ++i) {
        drives.push_back(std::make_unique<SdOwnFilesDrive>());
        ASSERT_TRUE(drives.back()->Started());
    }
    SdOwnFilesDrive& first = *drives.front();
    ASSERT_EQ(first.Ask("SD.LOGEN 1"), "");
    ASSERT_EQ(first.Ask("SD.SAVEPARAM"), "");
    ASSERT_NE(SavedListing().find("\r\nSD.LOGEN 1\r\n"), std::string::npos);

    const fs::path logs = DriveFolder() / "log_files";
    std::size_t started = 1;
    for (int round = 0; round < 40; ++round) {
        const char* line = round % 2 == 0 ? "SD.LOGEN 1" : "SD.LOADPARAM";
        SCOPED_TRACE(std::to_string(round) + ": " + line);
        // The open log stays open (and its name taken) until the next start.
        for (const auto& drive : drives) {
            ASSERT_EQ(drive->Ask("SD.LOGEN 0"), "");
        }
        for (const auto& drive : drives) {
            ASSERT_TRUE(drive->Send(line));
        }
        for (const auto& drive : drives) {
            EXPECT_EQ(drive->Reply(), "");
        }
        started += kDrives;
        std::size_t files = 0;
        std::size_t open = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
            ++files;
            open += entry.path().filename().string().back() == '~' ? 1 : 0;
        }
        ASSERT_EQ(open, kDrives);
        ASSERT_EQ(files, started);
    }
}

// A save ended while it wrote beside a taken "~" name leaves its file there,
// under the drive's own hidden name: ".vrx-partial.", the name with "~", "."
// and six letters or digits. The next save of that file removes such files
// and no other: a person's copies beside the drive's files stay whatever
// they are called ("parameters.vrx~backup"), and so does everything when a
// backup fails before it writes (no firmware in flash). Whether the "~" name
// is taken or not, every saved file has the mode of any new file of the host.
TEST_F(SdCardOwnFilesTest, ASaveRemovesWhatAnEndedSaveLeftBesideItsName)
{
    SdOwnFilesDrive drive;
    ASSERT_TRUE(drive.Started());
    const auto mode = [](const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0U;
    };
    const fs::path probe = m_sd.Outside() / "probe";
    ScopedSdRoot::Write(probe, "");
    const std::string folder = "vrx7t_drives/no-name/";
    const std::string firmware = "vrx7t_firmware/";
    const std::string partial = ".vrx-partial.";

    const struct
    {
        const char* line;
        std::string reply;
        std::set<std::string> written;  // the files the line leaves
        std::set<std::string> left;     // what ended saves left
        std::set<std::string> others;   // files named like them, which stay
    } cases[] = {
        {"SD.SAVEPARAM",
         "",
         {folder + "parameters.vrx", folder + "drv_info.txt"},
         {folder + partial + "parameters.vrx~.AbC123", folder + partial + "parameters.vrx~.q9Z0xy",
          folder + partial + "drv_info.txt~.Zz9Yy8"},
         {folder + "parameters.vrx~backup", folder + "parameters.vrx~oldone", folder + "drv_info.txt~abcdef",
          folder + "parameters.vrx~AbC123", folder + "parameters.vrxAbC123", folder + "parameters.vrx.bak",
          folder + partial + "parameters.vrx~.AbC12", folder + partial + "parameters.vrx~.AbC1234",
          folder + partial + "parameters.vrx~.Ab-123", folder + partial + "parameters.vrx.AbC123",
          folder + partial + "notes.txt~.AbC123", folder + "vrx-partial.parameters.vrx~.AbC123"}},
        {"SD.BACKUP.START",
         "Error: [0002] Data Not Found",
         {},
         {},
         {firmware + "FW.i00s~backup", firmware + "FW.i00s~OLD123", firmware + "FW.i00s~k2J8mQ",
          firmware + partial + "FW.i00s~.k2J8mQ"}},
    };
    for (const auto& c : cases) {
        for (const bool taken : {false, true}) {
            SCOPED_TRACE(c.line + std::string(taken ? " with its \"~\" names taken" : ""));
            fs::remove_all(Root());
            for (const std::set<std::string>* names : {&c.left, &c.others}) {
                for (const std::string& name : *names) {
                    ScopedSdRoot::Write(Root() / name, "an earlier listing");
                }
            }
            if (taken) {
                // A failed save's own "~" files; a backup keeps one it did not write.
                for (const std::string& name : {folder + "parameters.vrx~", folder + "drv_info.txt~",
                                               firmware + "FW.i00s~"}) {
                    ScopedSdRoot::Write(Root() / name, "a failed save");
                }
            }
            std::set<std::string> card = Card();
            for (const std::string& name : c.left) {
                card.erase(name);
            }
            for (const std::string& name : c.written) {
                card.erase(name + "~");
                card.insert(name);
            }
            EXPECT_EQ(drive.Ask(c.line), c.reply);
            EXPECT_EQ(Card(), card);
            for (const std::string& name : c.others) {
                EXPECT_EQ(ScopedSdRoot::Read(Root() / name), "an earlier listing") << name;
            }
            for (const std::string& name : c.written) {
                EXPECT_EQ(mode(Root() / name), mode(probe)) << name;
            }
        }
    }
}

// A load finds the drive information "drv_info.txt" and the parameter file it
// names: a link at either that leads off the card, nowhere or to itself is
// no such file, and the load answers as when the file is missing. What the
// link points to is not read.
TEST_F(SdCardOwnFilesTest, ALoadOfALinkThatLeadsToNoFileAnswersAsForAMissingFile)
{
    SdOwnFilesDrive drive;
    ASSERT_TRUE(drive.Started());
    const fs::path far = m_sd.Outside() / "far.txt";
    const struct
    {
        const char* name;
        std::string missing;
    } cases[] = {
        {"parameters.vrx", "Error: [0329] No Firmware Image on SD card"},
        {"drv_info.txt", "Error: [0095] File not found on SD Card."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(drive.Ask("SD.SAVEPARAM"), "");
        const fs::path at = DriveFolder() / c.name;
        // far.txt holds the whole file, so a load that read it would succeed.
        ScopedSdRoot::Write(far, ScopedSdRoot::Read(at));
        fs::remove(at);
        ASSERT_EQ(drive.Ask("SD.LOADPARAM"), c.missing);
        for (const fs::path& target : {far, fs::path("nothing-here"), at.filename()}) {
            SCOPED_TRACE(target);
            fs::create_symlink(target, at);
            EXPECT_EQ(drive.Ask("SD.LOADPARAM"), c.missing);
            fs::remove(at);
        }
        fs::remove(far);
    }
}

}  // namespace
