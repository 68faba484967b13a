// The README's account of replies a new user meets, checked against the
// program: SD.LOADFW.START with a third argument and called a second time,
// the replies to wrong answers of the Maintainer challenge and to answers
// without one, FB#.USERID on the simulated encoders, an empty VRX_SD_ROOT,
// the settings no client reaches, the SD walks given symbolic links or
// meeting paths past 255 characters, the drive names the card refuses, a
// drive folder the card holds as a file or a link, the command line's
// refused ports and the errors that end the program, the log file's name and
// the drive time, changing passwords and adding users, keyword lines with
// leading blanks, the parameter file's decimals, ZEL.PORT and MODBUS.EN at
// the value they hold, SD.LOADPARAM without its files, and a card folder that
// cannot serve; the names a log passes over and a signal that ends the
// program with a log open, the commands of models not offered while a drive
// runs, and a drive information file SD.SAVEPARAM keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CTcpIp.h"
#include "OfflineProcess.h"
#include "ProjectFiles.h"
#include "SDCardOrganizer.h"
#include "ScopedSdRoot.h"
#include "SignedPackage.h"
#include "TelnetClient.h"

namespace {

// "Error: [0052] Access denied." from "52" and the text.
std::string ReadmeRepliesError(const std::string& number, const std::string& text)
{
    return "Error: [" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + "] " + text;
}

// An environment variable set for the programs started while the object lives.
class ReadmeRepliesSetting
{
public:
    ReadmeRepliesSetting(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* previous = std::getenv(name)) {
            m_previous = previous;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ReadmeRepliesSetting()
    {
        if (m_previous) {
            ::setenv(m_name, m_previous->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ReadmeRepliesSetting(const ReadmeRepliesSetting&) = delete;
    ReadmeRepliesSetting& operator=(const ReadmeRepliesSetting&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

// The program, started on a free telnet port, and a client that is not
// logged in.
class ReadmeRepliesProgram
{
public:
    ReadmeRepliesProgram()
    {
        m_program.ReadUntil("==>");
        EXPECT_EQ(m_program.Command("port=" + std::to_string(m_port)), "");
        EXPECT_EQ(m_program.Command("start"), "");
        EXPECT_TRUE(m_client.Connect(m_port));
    }
    ~ReadmeRepliesProgram()
    {
        m_client.Close();
        if (!m_ended) {
            EXPECT_EQ(m_program.Command("exit"), "bye\n");
            EXPECT_EQ(m_program.Wait(), 0);
        }
    }
    ReadmeRepliesProgram(const ReadmeRepliesProgram&) = delete;
    ReadmeRepliesProgram& operator=(const ReadmeRepliesProgram&) = delete;

    // The reply without its closing line end and prompt.
    std::string Ask(const std::string& line) { return m_client.Ask(line, std::chrono::seconds(20)); }
    OfflineProcess& Program() { return m_program; }

    // Sends `signal_number` to the program and returns its exit code once it
    // ended (128 + the signal's number when the signal ended it).
    int EndBy(int signal_number)
    {
        m_ended = true;
        m_program.Signal(signal_number);
        return m_program.Wait();
    }

    // "stop", "start" on the same port and a new client.
    void Restart()
    {
        m_client.Close();
        EXPECT_EQ(m_program.Command("stop"), "");
        EXPECT_EQ(m_program.Command("start"), "");
        EXPECT_TRUE(m_client.Connect(m_port));
    }

private:
    OfflineProcess m_program;
    std::uint16_t m_port = TelnetClient::FindFreePort();
    TelnetClient m_client;
    bool m_ended = false;
};

class ReadmeRepliesTest : public ::testing::Test
{
protected:
    // The groups of the README's text that `pattern` matches.
    std::smatch Readme(const std::string& pattern)
    {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(m_readme, match, std::regex(pattern))) << "the README has no text " << pattern;
        return match;
    }

    const std::string m_readme = ReadProjectFileFolded("README.md");
};

// A third argument is refused before the keyword runs, without the usage
// line and without a copy; once a copy is there, a second call answers 330
// when it finds its image and as the first call would when it does not.
TEST_F(ReadmeRepliesTest, FirmwareLoadRefusesAThirdArgumentAndAnswersASecondCallOnceItFindsItsImage)
{
    const std::smatch third = Readme("A third argument gets error (\\d+) \\(\"([^\"]+)\"\\) alone, without the line");
    const std::smatch second =
        Readme("a second SD.LOADFW.START in the same run answers error (\\d+) once it finds its image \\(until then it "
               "answers as the first would: (\\d+) without \"drv_info.txt\", (\\d+) without the image, (\\d+) for "
               "a bad name\\)");
    ASSERT_EQ(third.size(), 3U);
    ASSERT_EQ(second.size(), 5U);

    // The copy goes to the program's working directory.
    const PackageTest::ScopedWorkingDirectory work;
    const ScopedSdRoot card;  // before the program: it takes the setting at its start
    ReadmeRepliesProgram program;
    const std::string image = "VRX7T-S-(EC)-A-1.0.i00s";
    ScopedSdRoot::Write(card.Root() / "vrx7t_firmware" / image, "image bytes");

    for (const std::string& line : {std::string("SD.LOADFW.START a b c"), "SD.LOADFW.START -f " + image + " extra"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(program.Ask(line), ReadmeRepliesError(third[1].str(), third[2].str()));
    }
    EXPECT_EQ(work.Files(), std::vector<std::string>{});

    ASSERT_EQ(program.Ask("SD.LOADFW.START -f " + image), "");
    ASSERT_EQ(work.Files(), std::vector<std::string>{"fw_sd_update"});
    const std::string usage = "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\n";
    const std::pair<std::string, std::string> calls[] = {
        {"SD.LOADFW.START -f " + image, second[1].str()},
        {"SD.LOADFW.START", second[2].str()},  // the card holds no drv_info.txt
        {"SD.LOADFW.START -f VRX7T-S-(EC)-A-2.0.i00s", second[3].str()},
        {"SD.LOADFW.START -f other.i00s", second[4].str()},
    };
    for (const auto& [line, status] : calls) {
        SCOPED_TRACE(line);
        const std::string reply = program.Ask(line);
        EXPECT_EQ(reply.rfind(usage + ReadmeRepliesError(status, ""), 0), 0U) << reply;
    }
    EXPECT_EQ(ScopedSdRoot::Read(work.Dir() / "fw_sd_update"), "image bytes");
}

// Wrong answers to the Maintainer challenge reply nothing until the lock
// answers; FB#.USERID is taken by the DSL encoder alone, for every client.
TEST_F(ReadmeRepliesTest, ChallengeAnswersAndUserIdsAnswerAsTheReadmeSays)
{
    const std::smatch lock = Readme(
        "DRV.PWDROOT replies nothing to a wrong answer, as to a right one, so the reply does not tell them apart: "
        "after the (\\w+) wrong answer, DRV.PWDROOT answers error (\\d+) until the lock ends");
    const std::smatch user_id = Readme(
        "with `(fb1.identified=(\\d+))`, FB1.USERID takes (\\d+) to (\\d+) and reads back what was written; on every "
        "other encoder, the default SFD3 \\((\\d+)\\) included, and on FB2, every write answers error (\\d+) "
        "\\(\"([^\"]+)\"\\), to admin too");
    ASSERT_EQ(lock.size(), 3U);
    ASSERT_EQ(user_id.size(), 8U);
    ASSERT_EQ(lock[1].str(), "third");

    ReadmeRepliesProgram program;
    // A code drawn, three wrong answers (no code holds these characters),
    // then the lock.
    EXPECT_EQ(program.Ask("DRV.PWDROOT"), "");
    for (const char* guess : {"????", "!!!!", "...."}) {
        EXPECT_EQ(program.Ask(std::string("DRV.PWDROOT ") + guess), "") << guess;
    }
    for (const char* line : {"DRV.PWDROOT", "DRV.PWDROOT ????"}) {
        EXPECT_EQ(program.Ask(line).rfind(ReadmeRepliesError(lock[2].str(), ""), 0), 0U) << line;
    }

    // The default encoder and FB2 refuse every id, before a login and after.
    const std::string denied = ReadmeRepliesError(user_id[6].str(), user_id[7].str());
    EXPECT_EQ(program.Ask("FB1.IDENTIFIED").rfind(user_id[5].str() + " (", 0), 0U);
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "admin" : "not logged in");
        if (admin) {
            ASSERT_EQ(program.Ask("DRV.LOGIN admin 0-0000-00000"), "");
        }
        for (const std::string& line : {"FB1.USERID " + user_id[3].str(), "FB1.USERID " + user_id[4].str(),
                                        std::string("FB2.USERID 1")}) {
            EXPECT_EQ(program.Ask(line), denied) << line;
        }
        EXPECT_EQ(program.Ask("FB1.USERID"), "0");
    }

    // The DSL encoder takes the range and reads back what was written.
    ASSERT_EQ(program.Program().Command(user_id[1].str()), "");
    ASSERT_EQ(program.Ask("FB1.SELECT " + user_id[2].str()), "");
    ASSERT_EQ(program.Ask("FB1.IDENTIFIED").rfind(user_id[2].str() + " (", 0), 0U);
    for (const std::string& id : {user_id[4].str(), user_id[3].str(), std::string("7")}) {
        EXPECT_EQ(program.Ask("FB1.USERID " + id), "") << id;
        EXPECT_EQ(program.Ask("FB1.USERID"), id);
    }
    EXPECT_EQ(program.Ask("FB1.USERID " + std::to_string(std::stoi(user_id[4].str()) + 1)).rfind("Error: [", 0), 0U);
    EXPECT_EQ(program.Ask("FB1.USERID"), "7");
    EXPECT_EQ(program.Ask("FB2.USERID 1"), denied);
}

// VRX_SD_ROOT set but empty: the card is the default folder in the user's
// data folder.
TEST_F(ReadmeRepliesTest, AnEmptySdRootSettingUsesTheDefaultCardFolder)
{
    const std::smatch folder =
        Readme("`([^`]+)` in the user's data folder \\(`\\$XDG_DATA_HOME`, else `~/.local/share`\\), also when the "
               "setting is empty \\(`VRX_SD_ROOT=`\\)");
    ASSERT_EQ(folder.size(), 2U);

    const ScopedSdRoot card;  // restores the setting at the end and removes the folders below
    const ReadmeRepliesSetting empty(SDCardOrganizer::ROOT_SETTING, "");
    const ReadmeRepliesSetting data("XDG_DATA_HOME", card.Outside().string());
    ScopedSdRoot::Write(card.Outside() / folder[1].str() / "default.txt", "x");

    ReadmeRepliesProgram program;
    EXPECT_EQ(program.Ask("SD.LIST"), "/:\r\nf /default.txt\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(card.Root()));
}

// The log of `program`, once it holds `count` lines with `text` (the log
// thread brings them; bounded wait).
std::string ReadmeRepliesLogWith(OfflineProcess& program, const std::string& text, std::size_t count)
{
    const auto lines = [&text](const std::string& log) {
        std::size_t found = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    std::string log = program.Command("log");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lines(log) < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = program.Command("log");
    }
    return log;
}

// An answer to the Maintainer challenge while none is drawn replies nothing,
// is logged with the user's name and never counts toward the lock.
TEST_F(ReadmeRepliesTest, AnswersWithoutADrawnChallengeNeverLock)
{
    const std::smatch undrawn = Readme(
        "The lock counts only answers to a challenge that was drawn \\((DRV.PWDROOT) without a value draws one\\): an "
        "answer while none is drawn, before the first DRV.PWDROOT say, replies nothing as well, never counts and never "
        "locks; only the log tells \\(\"(Security: User \\[)none(\\] asked for Root role without challenge state)\", "
        "with the logged-in user's name in place of \"none\"\\)");
    const std::smatch lock = Readme("after the (\\w+) wrong answer, DRV.PWDROOT answers error (\\d+) until the lock ends");
    ASSERT_EQ(undrawn.size(), 4U);
    ASSERT_EQ(lock.size(), 3U);
    ASSERT_EQ(lock[1].str(), "third");
    const std::string draw = undrawn[1].str();
    const auto logged = [&undrawn](const std::string& user) { return undrawn[2].str() + user + undrawn[3].str(); };

    ReadmeRepliesProgram program;
    ASSERT_EQ(program.Ask("DRV.LOGIN admin 0-0000-00000"), "");
    EXPECT_EQ(program.Ask(draw + " ????"), "");
    ASSERT_EQ(program.Ask("DRV.LOGOUT"), "");
    for (const char* guess : {"????", "!!!!", "....", "????", "!!!!"}) {
        EXPECT_EQ(program.Ask(draw + " " + guess), "") << guess;
    }
    const std::string log = ReadmeRepliesLogWith(program.Program(), logged("none"), 5);
    const std::string locked = ReadmeRepliesError(lock[2].str(), "");
    // Not locked: a code is drawn, and only the third wrong answer to it locks.
    EXPECT_EQ(program.Ask(draw), "");
    for (const char* guess : {"????", "!!!!", "...."}) {
        EXPECT_EQ(program.Ask(draw + " " + guess), "") << guess;
    }
    EXPECT_EQ(program.Ask(draw).rfind(locked, 0), 0U);
    EXPECT_NE(log.find(logged("admin")), std::string::npos) << log;
}

// The settings whose rows say no client reaches them: a missing path or a
// file of garbage changes neither the start, nor its log's levels, nor what
// a client reads.
TEST_F(ReadmeRepliesTest, SettingsNoClientReachesChangeNothingAClientSees)
{
    const std::regex row("\\| `(VRX_\\w+)` \\|[^|]*nothing a client does reaches it here: a missing path or a [^|]* "
                         "starts the drive as usual, with no Error line and nothing a client sees \\|");
    std::vector<std::string> names;
    for (auto r = std::sregex_iterator(m_readme.begin(), m_readme.end(), row); r != std::sregex_iterator(); ++r) {
        names.push_back((*r)[1].str());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"VRX_CHALLENGE_KEY", "VRX_PACKAGE_ROOT_KEY",
                                               "VRX_PACKAGE_COMPROMISED_KEY", "VRX_MODEL_DATA_DIR"}));

    const ScopedSdRoot card;  // a folder for the files, and a card that stays apart
    const std::filesystem::path garbage = card.Outside() / "garbage.pem";
    ScopedSdRoot::Write(garbage, "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n");
    const auto seen = [] {
        ReadmeRepliesProgram program;
        std::string replies;
        for (const char* line : {"DRV.PWDSUPERUSER", "DRV.PWDPRODMODE", "DRV.PWDROOT", "TF.MODEL1.STATE",
                                 "TF.MODEL1.NAME", "TF.MODEL2.STATE", "FB1.IDENTIFIED"}) {
            replies += std::string(line) + ": " + program.Ask(line) + "\n";
        }
        const std::string log = program.Program().Command("log");
        EXPECT_NE(log.find(" Info "), std::string::npos);
        EXPECT_EQ(log.find(" Error "), std::string::npos) << log;
        return replies;
    };
    const std::string usual = seen();
    for (const std::string& name : names) {
        for (const std::filesystem::path& value : {card.Outside() / "missing", garbage}) {
            SCOPED_TRACE(name + "=" + value.string());
            const ReadmeRepliesSetting setting(name.c_str(), value.string());
            EXPECT_EQ(seen(), usual);
        }
    }
}

// Symbolic links: a walk given one, a link that leads off the card, SD.DELETEDIR
// without -r given one, SD.DELETEFILE and a link inside a path.
TEST_F(ReadmeRepliesTest, SdWalksAndRemovalsGivenSymbolicLinksAnswerAsTheReadmeSays)
{
    const std::smatch links = Readme(
        "nor a link it is given to start from: that answers error (\\d+) \\(\"([^\"]+)\"\\) and removes nothing, or "
        "error (\\d+) \\(\"([^\"]+)\"\\) when the link leads off the card \\(`(SD.LIST /toplink)`, "
        "`(SD.DELETEDIR /toplink -r)`, as for any path that leaves the card\\)\\. Without `-r`, SD.DELETEDIR given a "
        "link answers error (\\d+) and removes nothing, neither the link nor what it points to \\((SD.DELETEFILE) "
        "removes the link itself\\)\\. A link inside a path is followed: `(SD.LIST /lnk/sub)` lists the folder "
        "\"sub\" of the folder that \"lnk\" points to\\.");
    ASSERT_EQ(links.size(), 10U);
    const std::string not_directory = ReadmeRepliesError(links[1].str(), links[2].str());
    const std::string off_card = ReadmeRepliesError(links[3].str(), links[4].str());
    const std::string not_removed = ReadmeRepliesError(links[7].str(), links[4].str());

    namespace fs = std::filesystem;
    const ScopedSdRoot card;
    ScopedSdRoot::Write(card.Outside() / "far.txt", "far");
    ScopedSdRoot::Write(card.Root() / "a" / "sub" / "g.txt", "g");
    fs::create_directory_symlink("a", card.Root() / "lnk");
    fs::create_directory_symlink(card.Outside(), card.Root() / "toplink");
    fs::create_directories(card.Root() / "empty");
    fs::create_directory_symlink("empty", card.Root() / "elnk");
    ReadmeRepliesProgram program;

    const std::pair<std::string, std::string> refused[] = {
        {"SD.LIST /lnk", not_directory},  {"SD.DELETEDIR /lnk -r", not_directory},
        {links[5].str(), off_card},       {links[6].str(), off_card},
        {"SD.DELETEDIR /lnk", not_removed}, {"SD.DELETEDIR /elnk", not_removed},
        {"SD.DELETEDIR /toplink", not_removed},
    };
    for (const auto& [line, reply] : refused) {
        SCOPED_TRACE(line);
        EXPECT_EQ(program.Ask(line), reply);
        for (const fs::path& kept : {card.Root() / "a" / "sub" / "g.txt", card.Root() / "lnk", card.Root() / "toplink",
                                     card.Root() / "empty", card.Root() / "elnk", card.Outside() / "far.txt"}) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(kept))) << kept;
        }
    }
    EXPECT_EQ(program.Ask(links[9].str()), "/lnk/sub:\r\nf /lnk/sub/g.txt\r\n\r\n");
    EXPECT_EQ(program.Ask(links[8].str() + " /elnk"), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(card.Root() / "elnk")));
    EXPECT_TRUE(fs::is_directory(card.Root() / "empty"));
}

// A walk that meets a path past 255 characters below the folder it was
// given: the recursive delete removes nothing, the listing ends with 96
// after what it listed.
TEST_F(ReadmeRepliesTest, AWalkThatMeetsAPathPast255CharactersAnswersAsTheReadmeSays)
{
    const std::smatch walk = Readme(
        "An SD path longer than 255 characters answers error (\\d+) \\(\"([^\"]+)\"\\) and touches nothing\\. A walk "
        "that meets such a path below the folder it was given answers (\\d+) too: `SD.DELETEDIR <dir> -r` checks "
        "every path it would reach before it removes anything, so it removes nothing, while SD.LIST, which ends at "
        "the first folder it cannot list, answers (\\d+) after the folders it listed before it\\.");
    ASSERT_EQ(walk.size(), 5U);
    EXPECT_EQ(walk[3].str(), walk[1].str());
    EXPECT_EQ(walk[4].str(), walk[1].str());
    const std::string too_long = ReadmeRepliesError(walk[1].str(), walk[2].str());

    namespace fs = std::filesystem;
    const ScopedSdRoot card;
    // A folder nested past 255 characters, and a file named past them.
    const std::string middle = "/top/" + std::string(200, 'm');
    const std::string deep = middle + "/" + std::string(80, 'd');
    const std::string file = "/top2/" + std::string(200, 'm') + "/" + std::string(60, 'f');
    fs::create_directories(card.Root() / deep.substr(1));
    ScopedSdRoot::Write(card.Root() / "top" / "f1", "1");
    ScopedSdRoot::Write(card.Root() / file.substr(1), "2");
    ScopedSdRoot::Write(card.Root() / "top2" / "f1", "3");
    ReadmeRepliesProgram program;

    for (const std::string& top : {std::string("/top"), std::string("/top2")}) {
        SCOPED_TRACE(top);
        EXPECT_EQ(program.Ask("SD.DELETEDIR " + top + " -r"), too_long);
        EXPECT_TRUE(fs::exists(card.Root() / top.substr(1) / "f1"));
    }
    EXPECT_TRUE(fs::is_directory(card.Root() / deep.substr(1)));
    EXPECT_TRUE(fs::exists(card.Root() / file.substr(1)));
    EXPECT_EQ(program.Ask("SD.LIST /top"), "/top:\r\nf /top/f1\r\nd " + middle + "\r\n\r\n" + middle + ":\r\nd " + deep +
                                               "\r\n\r\n" + too_long);
    // A file's name is only printed: the listing is whole.
    const std::string middle2 = "/top2/" + std::string(200, 'm');
    EXPECT_EQ(program.Ask("SD.LIST /top2"),
              "/top2:\r\nf /top2/f1\r\nd " + middle2 + "\r\n\r\n" + middle2 + ":\r\nf " + file + "\r\n\r\n");
}

// The drive names that name no card folder: the parameter and log commands
// answer the README's error and write nothing; any other name works.
TEST_F(ReadmeRepliesTest, DriveNamesTheCardRefusesAnswerAsTheReadmeSays)
{
    const std::smatch names = Readme(
        "DRV.NAME must therefore name one folder: a name that is empty, \"([^\"]+)\" or \"([^\"]+)\", or holds "
        "\"([^\"]+)\" \\(DRV.NAME takes `([^`]+)` from telnet; a parameter file's line `(DRV.NAME)` without a value "
        "empties it, which telnet cannot\\) makes (SD.SAVEPARAM), (SD.LOADPARAM) and (SD.LOGEN 1) answer error "
        "(\\d+) \\(\"([^\"]+)\"\\) and write nothing to the card, and (SD.LOADFW.START) without `-f` answers error "
        "(\\d+) \\(\"([^\"]+)\"\\)\\. Any other name DRV.NAME takes \\(up to (\\d+) characters\\) names the folder\\.");
    ASSERT_EQ(names.size(), 15U);
    const std::string prohibited = ReadmeRepliesError(names[9].str(), names[10].str());
    const std::string usage = "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\n";
    const std::string no_drive = usage + ReadmeRepliesError(names[12].str(), names[13].str());
    const std::size_t longest = std::stoul(names[14].str());
    EXPECT_EQ(longest, static_cast<std::size_t>(CTcpIp::DRIVE_NAME_MAX_LENGTH));

    namespace fs = std::filesystem;
    const ScopedSdRoot card;
    ReadmeRepliesProgram program;
    const auto card_is_empty = [&card] { return !fs::exists(card.Root()) || fs::is_empty(card.Root()); };
    const auto refused = [&] {
        for (const std::string& line : {names[6].str(), names[7].str(), names[8].str()}) {
            SCOPED_TRACE(line);
            EXPECT_EQ(program.Ask(line), prohibited);
            EXPECT_TRUE(card_is_empty());
        }
        EXPECT_EQ(program.Ask(names[11].str()), no_drive);
        EXPECT_TRUE(card_is_empty());
        ASSERT_EQ(program.Ask("SD.LOGEN 0"), "");
    };
    for (const std::string& name : {names[1].str(), names[2].str(), names[4].str(), names[3].str()}) {
        SCOPED_TRACE("DRV.NAME " + name);
        ASSERT_EQ(program.Ask("DRV.NAME " + name), "");
        ASSERT_EQ(program.Ask("DRV.NAME"), name);
        refused();
    }
    EXPECT_EQ(program.Ask("DRV.NAME " + std::string(longest + 1, 'n')).rfind("Error: [", 0), 0U);

    // The longest name works; a parameter file's empty DRV.NAME line then
    // takes the folder away.
    const std::string name(longest, 'n');
    ASSERT_EQ(program.Ask("DRV.NAME " + name), "");
    ASSERT_EQ(program.Ask(names[6].str()), "");
    const fs::path parameters = card.Root() / "vrx7t_drives" / name / "parameters.vrx";
    ASSERT_TRUE(fs::exists(parameters));
    ScopedSdRoot::Write(parameters, ScopedSdRoot::Read(parameters) + names[5].str() + "\r\n");
    ASSERT_EQ(program.Ask(names[7].str()), "");
    EXPECT_EQ(program.Ask("DRV.NAME"), "");
    fs::remove_all(card.Root() / "vrx7t_drives");  // the card as it was before
    refused();
}

// A drive name whose folder the card holds as a file, or as a link that
// leads nowhere, to itself or off the card: nothing is written and the link
// stays. A link to a folder on the card is followed.
TEST_F(ReadmeRepliesTest, ADriveFolderTheCardCannotHoldAnswersAsTheReadmeSays)
{
    const std::smatch folder = Readme(
        "When the card holds something else than a folder under that name, the folder cannot be made: for a file "
        "there (SD.SAVEPARAM) and (SD.LOGEN 1) answer error (\\d+) \\(\"([^\"]+)\"\\) and (SD.LOADPARAM) error "
        "(\\d+) \\(\"([^\"]+)\"\\); for a link that leads nowhere, to itself or off the card all three answer "
        "error (\\d+); nothing is written, and the link stays\\. A link to a folder on the card is followed\\.");
    ASSERT_EQ(folder.size(), 9U);
    const std::string prohibited = ReadmeRepliesError(folder[3].str(), folder[4].str());
    const std::string not_found = ReadmeRepliesError(folder[6].str(), folder[7].str());
    const std::string link_error = ReadmeRepliesError(folder[8].str(), folder[4].str());
    const std::string save = folder[1].str();
    const std::string log = folder[2].str();
    const std::string load = folder[5].str();

    namespace fs = std::filesystem;
    const ScopedSdRoot card;
    ReadmeRepliesProgram program;
    ASSERT_EQ(program.Ask("DRV.NAME taken"), "");
    const fs::path at = card.Root() / "vrx7t_drives" / "taken";
    const fs::path outside = card.Outside() / "folder";
    const fs::path elsewhere = card.Root() / "elsewhere";
    const struct
    {
        const char* what;
        fs::path link;  // empty: a file
        std::string reply;
        std::string load_reply;
    } cases[] = {
        {"a file", {}, prohibited, not_found},
        {"a link that leads nowhere", "nothing-here", link_error, link_error},
        {"a link to itself", "taken", link_error, link_error},
        {"a link off the card", outside, link_error, link_error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(card.Root());
        fs::remove_all(outside);
        fs::create_directories(outside);
        if (c.link.empty()) {
            ScopedSdRoot::Write(at, "not a folder");
        } else {
            fs::create_directories(at.parent_path());
            fs::create_symlink(c.link, at);
        }
        const std::set<std::string> before = ScopedSdRoot::Entries(card.Root());
        EXPECT_EQ(program.Ask(save), c.reply);
        EXPECT_EQ(program.Ask(log), c.reply);
        EXPECT_EQ(program.Ask(load), c.load_reply);
        EXPECT_EQ(ScopedSdRoot::Entries(card.Root()), before);
        EXPECT_TRUE(fs::is_empty(outside));
        ASSERT_EQ(program.Ask("SD.LOGEN 0"), "");
    }

    fs::remove_all(card.Root());
    fs::create_directories(elsewhere);
    fs::create_directories(at.parent_path());
    fs::create_directory_symlink(elsewhere, at);
    EXPECT_EQ(program.Ask(save), "");
    EXPECT_EQ(program.Ask(load), "");
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "parameters.vrx"));
}

// "-p" takes a port only as the whole rest of its argument; the README's
// examples of the contrary are refused with its message and exit status.
TEST_F(ReadmeRepliesTest, PortsTheCommandLineRefusesAnswerAsTheReadmeSays)
{
    const std::smatch port = Readme(
        "The port follows `-p` without a space and is the whole rest of the argument: `(-p) (\\d+)`, and a port "
        "followed by anything else \\(`([^`]+)`, `([^`]+)`\\), print \"([^\"]+)\" and the program exits with status "
        "(\\d+)\\.");
    ASSERT_EQ(port.size(), 7U);
    const std::vector<std::string> refused[] = {{port[1].str(), port[2].str()}, {port[3].str()}, {port[4].str()}};
    for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(args.front());
        OfflineProcess program(args);
        EXPECT_EQ(program.Wait(), std::stoi(port[6].str()));
        EXPECT_EQ(program.ReadAllError(), port[5].str());
        EXPECT_EQ(program.ReadAllOutput(), "");
    }
}

// The errors that end the program: an unknown argument, a second "-p" and a
// number setting that is no number each go to standard error without a line
// end, with exit status 1.
TEST_F(ReadmeRepliesTest, ErrorsThatEndTheProgramHaveNoLineEnd)
{
    const std::smatch arguments = Readme(
        "An argument that does not begin with `-p` prints \"([^\"]+)\" and the argument, a second `-p` \"([^\"]+)\", "
        "each with exit status (\\d+)\\. These errors, like every error that ends the program \\(a number setting "
        "that is no number, see Settings\\), go to standard error without a line end");
    const std::smatch setting = Readme(
        "it prints \"(Error: Setting (VRX_NVCLEAR_WORD) is not a 32-bit number \\(decimal, or hexadecimal with "
        "0x\\)\\.)\" \\(with the setting's name, never its value\\) on standard error, without a line end \\(right "
        "after the `(==>)` before it, when standard input is not a terminal\\), and exits with status (\\d+)\\.");
    ASSERT_EQ(arguments.size(), 4U);
    ASSERT_EQ(setting.size(), 5U);

    const std::pair<std::vector<std::string>, std::string> lines[] = {
        {{"-x"}, arguments[1].str() + "-x"},
        {{"p5000"}, arguments[1].str() + "p5000"},
        {{"-p5000", "-p5001"}, arguments[2].str()},
    };
    for (const auto& [args, error] : lines) {
        SCOPED_TRACE(args.back());
        OfflineProcess program(args);
        EXPECT_EQ(program.Wait(), std::stoi(arguments[3].str()));
        EXPECT_EQ(program.ReadAllError(), error);
        EXPECT_EQ(program.ReadAllOutput(), "");
    }

    std::optional<OfflineProcess> program;
    {
        const std::string name = setting[2].str();
        const ReadmeRepliesSetting word(name.c_str(), "12a");
        program.emplace();
    }
    EXPECT_EQ(program->ReadUntil(setting[3].str()), setting[3].str());
    program->Write("start\n");
    EXPECT_EQ(program->Wait(), std::stoi(setting[4].str()));
    EXPECT_EQ(program->ReadAllError(), setting[1].str());
    EXPECT_EQ(program->ReadAllOutput(), "");
}

// "0000d:00h:12m:10s" or "0000d-00h-12m-10s" in seconds.
std::int64_t ReadmeRepliesDriveTime(const std::string& text)
{
    std::smatch parts;
    if (!std::regex_match(text, parts, std::regex("(\\d{4})d[:-](\\d{2})h[:-](\\d{2})m[:-](\\d{2})s"))) {
        ADD_FAILURE() << "no drive time: " << text;
        return -1;
    }
    return ((std::stoll(parts[1].str()) * 24 + std::stoll(parts[2].str())) * 60 + std::stoll(parts[3].str())) * 60 +
           std::stoll(parts[4].str());
}

// The seconds of the host's monotonic clock.
std::int64_t ReadmeRepliesHostSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// SD.LOGEN 1 opens its file under the name the README gives, with the "~"
// until the next SD.LOGEN 1 or "stop"; the name's time and the parameter
// file's first line are the host's monotonic clock while DRV.RUNTIME reads 0.
TEST_F(ReadmeRepliesTest, TheLogFileIsNamedAfterTheHostClockAndKeepsItsMarkUntilClosed)
{
    const std::smatch log_file = Readme(
        "SD.LOGEN 1 opens a log file in the folder \"log_files\" of the drive's folder, named after the drive time "
        "\\(below\\): with the default DRV.NAME, \"(vrx7t_drives/no-name/log_files/log_)(\\d{4}d-\\d\\dh-\\d\\dm-\\d\\ds)"
        "(\\.txt)(~)\" \\(a second file opened within the same second gets \"(-1)\" before \"\\.txt\", the next \"-2\", "
        "and so on\\)\\. The file keeps the \"~\" that marks it open, and (SD.LIST) shows it so, after (SD.LOGEN 0) "
        "too, until the next (SD.LOGEN 1) or the end of the drive \\(`(stop)`, `exit`\\) closes it and drops the "
        "\"~\"\\.");
    const std::smatch drive_time = Readme(
        "The drive time, in the log file's name and in the first line of \"parameters.vrx\" \\(\"(# File Created on "
        "SD at \\(drive time\\): )(\\d{4}d:\\d\\dh:\\d\\dm:\\d\\ds)\"\\), is the host's monotonic clock, which on Linux "
        "counts from the machine's start, whatever (DRV.RUNTIME) reads\\.");
    ASSERT_EQ(log_file.size(), 10U);
    ASSERT_EQ(drive_time.size(), 4U);
    EXPECT_GE(ReadmeRepliesDriveTime(log_file[2].str()), 0);
    EXPECT_GE(ReadmeRepliesDriveTime(drive_time[2].str()), 0);
    const std::string stem = log_file[1].str();
    const std::string mark = log_file[4].str();

    namespace fs = std::filesystem;
    const ScopedSdRoot card;
    ReadmeRepliesProgram program;
    const fs::path folder = card.Root() / fs::path(stem).parent_path();
    // The log files in the folder, and the drive time each name holds.
    const auto files = [&folder] {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::regex name("log_(\\d{4}d-\\d\\dh-\\d\\dm-\\d\\ds)(-\\d+)?\\.txt(~?)");
    const auto within = [](const std::string& time, std::int64_t before, std::int64_t after) {
        const std::int64_t seconds = ReadmeRepliesDriveTime(time);
        EXPECT_LE(before, seconds) << time;
        EXPECT_LE(seconds, after) << time;
    };

    std::int64_t before = ReadmeRepliesHostSeconds();
    ASSERT_EQ(program.Ask(log_file[8].str()), "");
    std::int64_t after = ReadmeRepliesHostSeconds();
    std::vector<std::string> open = files();
    ASSERT_EQ(open.size(), 1U);
    std::smatch first;
    ASSERT_TRUE(std::regex_match(open[0], first, name)) << open[0];
    EXPECT_EQ(first[2].str(), "");
    EXPECT_EQ(first[3].str(), mark);
    within(first[1].str(), before, after);
    const std::string listed = "f /" + stem + first[1].str() + log_file[3].str() + mark + "\r\n";

    ASSERT_EQ(program.Ask(log_file[7].str()), "");
    EXPECT_EQ(files(), open);
    EXPECT_NE(program.Ask(log_file[6].str()).find(listed), std::string::npos);

    // The parameter file's first line; DRV.RUNTIME has not moved.
    before = ReadmeRepliesHostSeconds();
    ASSERT_EQ(program.Ask("SD.SAVEPARAM"), "");
    after = ReadmeRepliesHostSeconds();
    const std::string parameters = ScopedSdRoot::Read(card.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx");
    const std::string created = drive_time[1].str();
    ASSERT_EQ(parameters.rfind(created, 0), 0U) << parameters.substr(0, 80);
    within(parameters.substr(created.size(), parameters.find("\r\n") - created.size()), before, after);
    EXPECT_EQ(program.Ask(drive_time[3].str()), "00d:00h:00m:00s");

    // The next SD.LOGEN 1 closes the first file and opens a second.
    before = ReadmeRepliesHostSeconds();
    ASSERT_EQ(program.Ask(log_file[8].str()), "");
    after = ReadmeRepliesHostSeconds();
    std::vector<std::string> two = files();
    ASSERT_EQ(two.size(), 2U);
    if (two[0].back() == mark.back()) {
        std::swap(two[0], two[1]);  // the closed file first
    }
    std::smatch closed;
    std::smatch second;
    ASSERT_TRUE(std::regex_match(two[0], closed, name)) << two[0];
    ASSERT_TRUE(std::regex_match(two[1], second, name)) << two[1];
    EXPECT_EQ(closed[1].str(), first[1].str());
    EXPECT_EQ(closed[2].str() + closed[3].str(), "");
    EXPECT_EQ(second[3].str(), mark);
    within(second[1].str(), before, after);
    // Within the same second the second name is numbered.
    EXPECT_EQ(second[2].str(), second[1].str() == first[1].str() ? log_file[5].str() : "");

    // "stop" closes it too.
    ASSERT_EQ(program.Program().Command(log_file[9].str()), "");
    for (const std::string& file : files()) {
        EXPECT_NE(file.back(), mark.back()) << file;
    }
    EXPECT_EQ(files().size(), 2U);
}

// "log_0000d-00h-12m-10s", the log file's name for `seconds` of drive time,
// without its number and ".txt".
std::string ReadmeRepliesLogStem(std::int64_t seconds)
{
    char text[64];
    std::snprintf(text, sizeof(text), "log_%04lldd-%02lldh-%02lldm-%02llds", static_cast<long long>(seconds / 86400),
                  static_cast<long long>(seconds / 3600 % 24), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// A log's name that the card already holds, a link that leads off the card
// or nowhere or a file, with or without the "~", is passed over: the log
// takes the next number and what was there stays. A link that appears at
// the name the open log closes under is replaced when the log closes.
TEST_F(ReadmeRepliesTest, ALogPassesOverANameTheCardHoldsAndReplacesALinkThatAppearsWhileItIsOpen)
{
    const std::smatch held = Readme(
        "A log's name that the card already holds, with or without the \"(~)\", is passed over, whatever is there "
        "\\(a file, or a link wherever it leads\\): the log takes the next free number, not a hidden name of the "
        "drive's own as the other files do, and what is there stays as it was; a link that appears, while the "
        "log is open, at the name it closes under is replaced by the log, never written through\\.");
    const std::smatch numbered = Readme("a second file opened within the same second gets \"(-1)\" before \"\\.txt\"");
    ASSERT_EQ(held.size(), 2U);
    ASSERT_EQ(numbered.size(), 2U);
    const std::string mark = held[1].str();

    namespace fs = std::filesystem;
    const ScopedSdRoot card;
    const fs::path far = card.Outside() / "far.txt";
    ScopedSdRoot::Write(far, "far");
    ReadmeRepliesProgram program;
    enum class Held
    {
        LinkOffTheCard,
        LinkToNothing,
        File
    };
    const struct
    {
        const char* drive;  // a folder of its own for each case
        bool open;          // at the name with the "~"
        Held what;
    } cases[] = {
        {"open-off-card", true, Held::LinkOffTheCard},    {"closed-off-card", false, Held::LinkOffTheCard},
        {"open-to-nothing", true, Held::LinkToNothing}, {"closed-file", false, Held::File},
    };
    // Every name the log may take within this many seconds holds something.
    constexpr std::int64_t kSeconds = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        ASSERT_EQ(program.Ask(std::string("DRV.NAME ") + c.drive), "");
        const fs::path folder = card.Root() / "vrx7t_drives" / c.drive / "log_files";
        fs::create_directories(folder);
        const auto held_at = [&](std::int64_t seconds) {
            return folder / (ReadmeRepliesLogStem(seconds) + ".txt" + (c.open ? mark : ""));
        };
        const std::int64_t before = ReadmeRepliesHostSeconds();
        for (std::int64_t seconds = before; seconds < before + kSeconds; ++seconds) {
            if (c.what == Held::LinkOffTheCard) {
                fs::create_symlink(far, held_at(seconds));
            } else if (c.what == Held::LinkToNothing) {
                fs::create_symlink("nothing-here", held_at(seconds));
            } else {
                ScopedSdRoot::Write(held_at(seconds), "left");
            }
        }
        const std::set<std::string> placed = ScopedSdRoot::Entries(folder);

        ASSERT_EQ(program.Ask("SD.LOGEN 1"), "");
        const std::int64_t after = ReadmeRepliesHostSeconds();
        ASSERT_LT(after, before + kSeconds);
        const std::set<std::string> entries = ScopedSdRoot::Entries(folder);
        std::vector<std::string> added;
        std::set_difference(entries.begin(), entries.end(), placed.begin(), placed.end(), std::back_inserter(added));
        EXPECT_TRUE(std::includes(entries.begin(), entries.end(), placed.begin(), placed.end()));
        ASSERT_EQ(added.size(), 1U);
        const std::string log = added[0];
        std::int64_t opened = -1;
        for (std::int64_t seconds = before; seconds <= after; ++seconds) {
            if (log == ReadmeRepliesLogStem(seconds) + numbered[1].str() + ".txt" + mark) {
                opened = seconds;
            }
        }
        ASSERT_GE(opened, 0) << log;
        if (c.what == Held::File) {
            EXPECT_EQ(ScopedSdRoot::Read(held_at(opened)), "left");
        }
        EXPECT_EQ(ScopedSdRoot::Read(far), "far");

        // A link appears at the name the log closes under; the next
        // SD.LOGEN 1 closes the log over it and opens another.
        const fs::path closed = folder / log.substr(0, log.size() - mark.size());
        fs::create_symlink(far, closed);
        ASSERT_EQ(program.Ask("SD.LOGEN 0"), "");
        ASSERT_EQ(program.Ask("SD.LOGEN 1"), "");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(closed)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / log)));
        EXPECT_EQ(ScopedSdRoot::Read(far), "far");
        ASSERT_EQ(program.Ask("SD.LOGEN 0"), "");
    }
}

// Ctrl-C, or another signal that ends the program, leaves the open log its
// "~"; a later run opens and closes a log of its own and leaves those.
TEST_F(ReadmeRepliesTest, ASignalThatEndsTheProgramLeavesTheOpenLogItsMark)
{
    const std::smatch interrupt = Readme(
        "Ctrl-C \\((SIGINT)\\), like any signal that ends the program \\((SIGTERM), say\\), ends it at once, "
        "without the end that `stop` and `exit` make: the open log keeps its \"(~)\", and no later run closes it\\.");
    ASSERT_EQ(interrupt.size(), 4U);
    const std::map<std::string, int> numbers = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
    const char mark = interrupt[3].str().back();

    namespace fs = std::filesystem;
    const ScopedSdRoot card;
    const fs::path folder = card.Root() / "vrx7t_drives" / "no-name" / "log_files";
    const auto logs = [&folder] {
        return fs::exists(folder) ? ScopedSdRoot::Entries(folder) : std::set<std::string>{};
    };
    std::set<std::string> ended;
    for (const std::string& name : {interrupt[1].str(), interrupt[2].str()}) {
        SCOPED_TRACE(name);
        const int number = numbers.at(name);
        ReadmeRepliesProgram program;
        const std::set<std::string> before = logs();
        ASSERT_EQ(program.Ask("SD.LOGEN 1"), "");
        const std::set<std::string> open = logs();
        ASSERT_EQ(open.size(), before.size() + 1);
        EXPECT_EQ(program.EndBy(number), 128 + number);
        EXPECT_EQ(logs(), open);
        for (const std::string& log : open) {
            if (before.count(log) == 0) {
                EXPECT_EQ(log.back(), mark) << log;
                ended.insert(log);
            }
        }
    }
    ASSERT_EQ(ended.size(), 2U);

    {
        ReadmeRepliesProgram program;
        ASSERT_EQ(program.Ask("SD.LOGEN 1"), "");
        ASSERT_EQ(program.Program().Command("stop"), "");
    }
    const std::set<std::string> last = logs();
    ASSERT_EQ(last.size(), 3U);
    for (const std::string& log : last) {
        EXPECT_EQ(log.back() == mark, ended.count(log) == 1) << log;
    }
}

// Changing admin's password, adding a user and the sizes each takes; the
// users are gone after "stop". A keyword line with blanks before the keyword
// is not found.
TEST_F(ReadmeRepliesTest, PasswordsUsersAndKeywordLinesAnswerAsTheReadmeSays)
{
    const std::smatch users = Readme(
        "Logged in as admin, `(DRV.SETUSERPWD) admin <new>` changes admin's password \\((\\d+) to (\\d+) "
        "characters\\); `(DRV.ADDUSER) <name> <password>` adds a user, with a name of (\\d+) to (\\d+) letters, "
        "digits or \"_\" and a password of (\\d+) to (\\d+) characters \\(a longer name or password, or a shorter "
        "one, answers \"([^\"]+)\" or \"([^\"]+)\"; a name holding any other character, `([^`]+)` say, answers "
        "\"([^\"]+)\" whatever its size\\), who may change its own password with DRV.SETUSERPWD under the same "
        "rule\\. The users and their passwords live in the simulated flash: after `stop` and `start` the users are "
        "admin alone, with the serial as password\\.");
    const std::smatch blanks = Readme(
        "A keyword line starts with the keyword: a line that starts with a blank or a tab \\(a blank, then "
        "`(DRV.NAME)`\\) answers error (\\d+) \\(\"([^\"]+)\"\\)\\.");
    ASSERT_EQ(users.size(), 13U);
    ASSERT_EQ(blanks.size(), 4U);
    const std::string set = users[1].str() + " ";
    const std::string add = users[4].str() + " ";
    const auto size = [&users](int group) { return static_cast<std::size_t>(std::stoul(users[group].str())); };
    const std::string bad_name = users[9].str();
    const std::string bad_password = users[10].str();
    const std::string other_character = users[11].str();
    const std::string bad_character = users[12].str();
    const std::string serial = "0-0000-00000";

    ReadmeRepliesProgram program;
    const std::string not_found = ReadmeRepliesError(blanks[2].str(), blanks[3].str());
    for (const std::string& line : {" " + blanks[1].str(), "\t" + blanks[1].str(), "  " + blanks[1].str() + " 5"}) {
        EXPECT_EQ(program.Ask(line), not_found) << line;
    }
    EXPECT_EQ(program.Ask(blanks[1].str()), "no-name");

    ASSERT_EQ(program.Ask("DRV.LOGIN admin " + serial), "");
    // admin's own password: 1 to 128 characters.
    EXPECT_EQ(program.Ask(set + "admin " + std::string(size(3) + 1, 'p')), bad_password);
    const std::string admin(size(2), 'q');
    ASSERT_EQ(program.Ask(set + "admin " + admin), "");
    ASSERT_EQ(program.Ask("DRV.LOGOUT"), "");
    EXPECT_EQ(program.Ask("DRV.LOGIN admin " + serial), ReadmeRepliesError("52", "Access denied."));
    ASSERT_EQ(program.Ask("DRV.LOGIN admin " + admin), "");
    ASSERT_EQ(program.Ask(set + "admin " + std::string(size(3), 'r')), "");

    // A user's name and password sizes, and a name with another character
    // than letters, digits and "_", of a size taken or not.
    const std::string password(size(7), 'w');
    const std::pair<std::string, std::string> refused[] = {
        {std::string(size(5) - 1, 'u') + " " + password, bad_name},
        {std::string(size(6) + 1, 'u') + " " + password, bad_name},
        {std::string(size(5), 'u') + " " + std::string(size(7) - 1, 'w'), bad_password},
        {std::string(size(5), 'u') + " " + std::string(size(8) + 1, 'w'), bad_password},
        {other_character + " " + password, bad_character},
        {"u-" + std::string(size(5) - 3, 'u') + " " + password, bad_character},
        {"u." + std::string(size(6), 'u') + " " + password, bad_character},
    };
    for (const auto& [arguments, reply] : refused) {
        EXPECT_EQ(program.Ask(add + arguments), reply) << arguments;
    }
    const std::string shortest(size(5), 'u');
    const std::string longest = "v_1" + std::string(size(6) - 3, 'v');  // letters, digits and "_"
    ASSERT_EQ(program.Ask(add + shortest + " " + password), "");
    ASSERT_EQ(program.Ask(add + longest + " " + std::string(size(8), 'w')), "");
    ASSERT_EQ(program.Ask("DRV.LISTUSERS"), "admin\r\n" + shortest + "\r\n" + longest);

    // The user changes its own password under the same rule.
    ASSERT_EQ(program.Ask("DRV.LOGIN " + shortest + " " + password), "");
    EXPECT_EQ(program.Ask(set + shortest + " " + std::string(size(7) - 1, 'x')), bad_password);
    ASSERT_EQ(program.Ask(set + shortest + " " + std::string(size(7), 'x')), "");
    ASSERT_EQ(program.Ask("DRV.LOGIN " + shortest + " " + std::string(size(7), 'x')), "");

    program.Restart();
    ASSERT_EQ(program.Ask("DRV.LOGIN admin " + serial), "");
    EXPECT_EQ(program.Ask("DRV.LISTUSERS"), "admin");
}

// The parameter file holds each value with the decimals its keyword reads
// with, as DRV.NVLIST lists it: the README's examples, and no value of the
// file with other decimals than three, six or none.
TEST_F(ReadmeRepliesTest, SavedValuesKeepTheDecimalsTheyReadWith)
{
    const std::smatch saved = Readme(
        "SD\\.SAVEPARAM writes each value as DRV\\.NVLIST lists it, in the units in force and with the decimals the "
        "keyword reads with: three for a value kept in thousandths of its unit \\(([A-Z0-9.]+) reads \"([^\"]+)\"\\), "
        "six for a floating-point one \\(([A-Z0-9., ]+): after `([A-Z0-9.]+) ([0-9.]+)` \\4 reads and is saved as "
        "\"([^\"]+)\"\\), none for a whole number \\(([A-Z0-9.]+)\\);");
    ASSERT_EQ(saved.size(), 8U);
    const ScopedSdRoot card;
    ReadmeRepliesProgram program;
    ASSERT_EQ(program.Ask(saved[4].str() + " " + saved[5].str()), "");
    EXPECT_EQ(program.Ask(saved[4].str()), saved[6].str());
    EXPECT_EQ(program.Ask(saved[1].str()), saved[2].str());
    ASSERT_EQ(program.Ask("SD.SAVEPARAM"), "");
    const std::string file = ScopedSdRoot::Read(card.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx");
    const std::string listed = program.Ask("DRV.NVLIST");

    const auto decimals = [](const std::string& value) {
        const std::size_t dot = value.find('.');
        return dot == std::string::npos ? 0 : value.size() - dot - 1;
    };
    std::vector<std::pair<std::string, std::size_t>> keywords = {{saved[1].str(), 3}, {saved[7].str(), 0}};
    const std::string floating = saved[3].str();
    const std::regex name("[A-Z0-9.]+");
    for (auto k = std::sregex_iterator(floating.begin(), floating.end(), name); k != std::sregex_iterator(); ++k) {
        keywords.emplace_back(k->str(), 6);
    }
    ASSERT_EQ(keywords.size(), 5U);
    for (const auto& [keyword, count] : keywords) {
        SCOPED_TRACE(keyword);
        const std::string read = program.Ask(keyword);
        const std::string value = read.substr(0, read.find(' '));  // without the units
        EXPECT_EQ(decimals(value), count) << read;
        const std::string line = "\r\n" + keyword + " " + value + "\r\n";
        EXPECT_NE(file.find(line), std::string::npos);
        EXPECT_NE(listed.find(line), std::string::npos);
    }
    EXPECT_NE(file.find("\r\n" + saved[4].str() + " " + saved[6].str() + "\r\n"), std::string::npos);

    // Every number the file holds, the last word of a line (comment lines aside).
    const std::regex number("-?[0-9]+(\\.[0-9]+)?");
    std::size_t numbers = 0;
    for (std::size_t at = 0, end = 0; at < file.size(); at = end + 2) {
        end = std::min(file.find("\r\n", at), file.size());
        const std::string line = file.substr(at, end - at);
        const std::string value = line.substr(line.rfind(' ') + 1);
        if (line.starts_with("#") || !std::regex_match(value, number)) {
            continue;
        }
        const std::size_t count = decimals(value);
        EXPECT_TRUE(count == 0 || count == 3 || count == 6) << line;
        ++numbers;
    }
    EXPECT_GT(numbers, 1000U);
}

// ZEL.PORT and MODBUS.EN written again at the value they hold, typed and as
// a parameter file's lines, and DRV.NVLOAD of a saved state that holds them.
TEST_F(ReadmeRepliesTest, NetworkSwitchesAtTheValueTheyHoldAnswerAsTheReadmeSays)
{
    const std::smatch kept = Readme(
        "a non-zero (ZEL\\.PORT) is kept but answers \"([^\"]+)\"\\), no Modbus TCP server listens \\((MODBUS\\.EN) "
        "(0), typed or a parameter file's line, is kept but answers \"([^\"]+)\"");
    const std::smatch again = Readme(
        "Written again at the value it holds, ZEL\\.PORT or MODBUS\\.EN answers nothing, typed or as a parameter "
        "file's line: a file holding `(ZEL\\.PORT [0-9]+)` and `(MODBUS\\.EN 0)` answers its first failing line's "
        "error at the first SD\\.LOADPARAM and nothing when loaded again\\. (DRV\\.NVLOAD) answers error (\\d+) "
        "\\(\"([^\"]+)\"\\) every time the flash holds such a value \\((DRV\\.NVSAVE) keeps it\\), after a line for "
        "each, \"([^\"]+)\" say\\.");
    ASSERT_EQ(kept.size(), 6U);
    ASSERT_EQ(again.size(), 8U);
    const std::string port = again[1].str();
    const std::string modbus = again[2].str();
    const std::string port_error = "Error: [0003] " + kept[2].str();
    const std::string modbus_error = "Error: [0001] " + kept[5].str();

    const ScopedSdRoot card;
    ReadmeRepliesProgram program;
    const std::pair<std::string, std::string> typed[] = {
        {port, port_error}, {port, ""}, {modbus, modbus_error}, {modbus, ""}, {again[6].str(), ""},
    };
    for (const auto& [line, reply] : typed) {
        EXPECT_EQ(program.Ask(line), reply) << line;
    }
    const std::string load = "(" + modbus + ") Load Error: [1] " + kept[5].str() + "\r\n" + again[7].str() + "\r\n" +
                             ReadmeRepliesError(again[4].str(), again[5].str());
    ASSERT_EQ(again[7].str(), "(" + port + ") Load Error: [3] " + kept[2].str());
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(program.Ask(again[3].str()), load);
        EXPECT_EQ(program.Ask(kept[1].str()), port.substr(port.find(' ') + 1));
        EXPECT_EQ(program.Ask(kept[3].str()), kept[4].str());
    }

    // The file's lines, on a drive whose flash is empty again.
    ASSERT_EQ(program.Ask("SD.SAVEPARAM"), "");
    const std::filesystem::path file = card.Root() / "vrx7t_drives" / "no-name" / "parameters.vrx";
    const std::string header = ScopedSdRoot::Read(file).substr(0, ScopedSdRoot::Read(file).find("\r\nDRV.NVVER ") + 2);
    ScopedSdRoot::Write(file, header + port + "\r\n" + modbus + "\r\n");
    program.Restart();
    EXPECT_EQ(program.Ask("SD.LOADPARAM"), port_error);
    EXPECT_EQ(program.Ask("SD.LOADPARAM"), "");
    EXPECT_EQ(program.Ask(kept[1].str()), port.substr(port.find(' ') + 1));
    EXPECT_EQ(program.Ask(kept[3].str()), kept[4].str());
}

// SD.LOADPARAM on a card without the drive's folder, and with a folder that
// lacks one of the two files SD.SAVEPARAM writes; the log names the missing
// file.
TEST_F(ReadmeRepliesTest, ParameterLoadWithoutItsFilesAnswersAsTheReadmeSays)
{
    const std::smatch missing = Readme(
        "(SD\\.LOADPARAM) finds the parameter file through the drive's \"(drv_info\\.txt)\": on a card without the "
        "drive's folder, or with a folder that holds no \"drv_info\\.txt\", it answers error (\\d+) \\(\"([^\"]+)\"\\); "
        "when the folder holds \"drv_info\\.txt\" but no \"(parameters\\.vrx)\" \\(after `(SD\\.DELETEFILE ([^`]+))`, "
        "say\\), it answers error (\\d+) \\(\"([^\"]+)\"\\), the answer it shares with SD\\.LOADFW\\.START's missing "
        "image\\. Where the folder is there, only `(log)` names the file that is missing\\. (SD\\.SAVEPARAM) writes "
        "\"parameters\\.vrx\" each time");
    ASSERT_EQ(missing.size(), 12U);
    const std::string load = missing[1].str();
    const std::string not_found = ReadmeRepliesError(missing[3].str(), missing[4].str());
    const std::string parameters = missing[7].str();
    const std::string folder = parameters.substr(0, parameters.rfind('/') + 1);
    ASSERT_EQ(parameters, folder + missing[5].str());

    const ScopedSdRoot card;
    ReadmeRepliesProgram program;
    const auto logged = [&program, &missing](const std::string& text) {
        return program.Program().Command(missing[10].str()).find(text) != std::string::npos;
    };
    EXPECT_EQ(program.Ask(load), not_found);
    ASSERT_EQ(program.Ask(missing[11].str()), "");
    EXPECT_EQ(ScopedSdRoot::Entries(card.Root() / "vrx7t_drives"),
              (std::set<std::string>{"no-name/", "no-name/" + missing[2].str(), "no-name/" + missing[5].str()}));
    ASSERT_EQ(program.Ask(load), "");

    ASSERT_EQ(program.Ask(missing[6].str()), "");
    EXPECT_FALSE(logged(parameters));
    EXPECT_EQ(program.Ask(load), ReadmeRepliesError(missing[8].str(), missing[9].str()));
    EXPECT_TRUE(logged(parameters));

    ASSERT_EQ(program.Ask(missing[11].str()), "");
    ASSERT_EQ(program.Ask("SD.DELETEFILE " + folder + missing[2].str()), "");
    EXPECT_FALSE(logged(folder + missing[2].str()));
    EXPECT_EQ(program.Ask(load), not_found);
    EXPECT_TRUE(logged(folder + missing[2].str()));
}

// SD.SAVEPARAM writes the parameter file each time and keeps a drive
// information file that is there: one a host tool rewrote with LF line ends
// answers 333 to every load until it gets its CR LF line ends back, or until
// it is removed and the next save writes a new one.
TEST_F(ReadmeRepliesTest, ADriveInformationFileTheSaveKeepsAnswersAsTheReadmeSays)
{
    const std::smatch kept = Readme(
        "SD\\.SAVEPARAM writes \"(parameters\\.vrx)\" each time, and \"(drv_info\\.txt)\" only when the folder holds "
        "none: an existing one is kept as it is\\. Error (\\d+) \\(\"([^\"]+)\"\\) means that \"drv_info\\.txt\" lacks "
        "its \"Firmware model\" line or its \"Firmware\" section as the drive writes them, with CR LF line ends: with a "
        "\"drv_info\\.txt\" that a host tool rewrote with LF line ends, every (SD\\.LOADPARAM) answers it \\(and "
        "(SD\\.LOADFW\\.START) without `-f`, after its usage line\\), and `log` says \"([^\"]+)\" although the line "
        "is there\\. SD\\.SAVEPARAM keeps such a file too, so \\3 comes back: give the file its CR LF line ends back, "
        "or remove it \\(`(SD\\.DELETEFILE ([^`]+))`\\) and the next SD\\.SAVEPARAM writes a new one\\.");
    ASSERT_EQ(kept.size(), 10U);
    const std::string corrupted = ReadmeRepliesError(kept[3].str(), kept[4].str());
    const std::string load = kept[5].str();
    const std::string usage = "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\n";

    const ScopedSdRoot card;
    const std::filesystem::path folder = card.Root() / "vrx7t_drives" / "no-name";
    const std::filesystem::path info = folder / kept[2].str();
    ASSERT_EQ(card.Root() / kept[9].str().substr(1), info);
    ReadmeRepliesProgram program;
    ASSERT_EQ(program.Ask("SD.SAVEPARAM"), "");
    const std::string written = ScopedSdRoot::Read(info);
    ASSERT_NE(written.find("\r\nFirmware model"), std::string::npos) << written;
    const std::string rewritten = std::regex_replace(written, std::regex("\r\n"), "\n");
    ScopedSdRoot::Write(info, rewritten);

    // Every load answers 333, every save writes the parameters and keeps it.
    for (const char* value : {"5", "6"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(program.Ask(load), corrupted);
        EXPECT_EQ(program.Ask(kept[6].str()), usage + corrupted);
        ASSERT_EQ(program.Ask(std::string("USER.INT1 ") + value), "");
        ASSERT_EQ(program.Ask("SD.SAVEPARAM"), "");
        EXPECT_EQ(ScopedSdRoot::Read(info), rewritten);
        EXPECT_NE(ScopedSdRoot::Read(folder / kept[1].str()).find(std::string("\r\nUSER.INT1 ") + value + "\r\n"),
                  std::string::npos);
    }
    EXPECT_NE(ReadmeRepliesLogWith(program.Program(), kept[7].str(), 4).find(kept[7].str()), std::string::npos);

    // The way out: its CR LF line ends back, or removed and saved anew.
    ScopedSdRoot::Write(info, std::regex_replace(rewritten, std::regex("\n"), "\r\n"));
    EXPECT_EQ(program.Ask(load), "");
    ScopedSdRoot::Write(info, rewritten);
    ASSERT_EQ(program.Ask(kept[8].str()), "");
    ASSERT_EQ(program.Ask("SD.SAVEPARAM"), "");
    EXPECT_EQ(ScopedSdRoot::Read(info), written);
    EXPECT_EQ(program.Ask(load), "");
}

// The commands of models the program does not offer, while a drive runs and
// after "stop": two check first that no drive runs, the other eight the
// model, also when given a value.
TEST_F(ReadmeRepliesTest, TheCommandsOfModelsNotOfferedAnswerAsTheReadmeSaysWhileADriveRuns)
{
    const std::smatch commands = Readme(
        "with every offered model they answer \"(Error: Model must be [^\"]+)\" \\(([^)]*)\\) or \"(Error: Model must "
        "be [^\"]+)\" \\(([^)]*)\\)\\. While a drive runs, `([^`]+)` and `([^`]+)` answer \"([^\"]+)\": they check "
        "that first; the other (\\w+) answer as before `start`\\.");
    ASSERT_EQ(commands.size(), 9U);
    ASSERT_EQ(commands[8].str(), "eight");
    // Each command as the protocol takes it ("#" a node index), with the
    // model refusal it answers.
    std::map<std::string, std::string> refusals;
    const std::regex name("`([^`]+)`");
    for (const int group : {2, 4}) {
        const std::string names = commands[group].str();
        for (auto n = std::sregex_iterator(names.begin(), names.end(), name); n != std::sregex_iterator(); ++n) {
            refusals[std::regex_replace((*n)[1].str(), std::regex("#"), "1")] = commands[group - 1].str() + "\n";
        }
    }
    ASSERT_EQ(refusals.size(), 10U);
    const std::set<std::string> first = {commands[5].str(), commands[6].str()};
    ASSERT_EQ(refusals.count(commands[5].str()) + refusals.count(commands[6].str()), 2U);

    ReadmeRepliesProgram program;
    OfflineProcess& offline = program.Program();
    for (const auto& [line, refusal] : refusals) {
        SCOPED_TRACE(line);
        if (first.count(line) == 1) {
            EXPECT_EQ(offline.Command(line), commands[7].str() + "\n");
        } else {
            EXPECT_EQ(offline.Command(line), refusal);
            EXPECT_EQ(offline.Command(line + "=1"), refusal);
        }
    }
    ASSERT_EQ(offline.Command("stop"), "");
    for (const auto& [line, refusal] : refusals) {
        EXPECT_EQ(offline.Command(line), refusal) << line;
    }
}

// A VRX_SD_ROOT that cannot serve: "/" and a file. The drive starts, logs
// nothing about it, and the SD keywords answer the README's errors.
TEST_F(ReadmeRepliesTest, ACardFolderThatCannotServeAnswersAsTheReadmeSays)
{
    const std::smatch unusable = Readme(
        "A `VRX_SD_ROOT` that cannot serve as the card starts the drive as usual, and neither the start nor a "
        "keyword logs a line about it; only the SD keywords tell\\. With the host's \"/\" \\(`VRX_SD_ROOT=/`\\), "
        "([A-Z0-9. ,]+) and ([A-Z0-9. ]+) answer error (\\d+) \\(\"([^\"]+)\"\\); with a file, or a folder that "
        "cannot be created, they answer error (\\d+) \\(\"([^\"]+)\"\\)\\. (SD.LOGEN) reads (\\d) after its refused "
        "write all the same, and (SD.LOADFW.START) answers as on a card that lacks what it looks for: its usage "
        "line, then error (\\d+) \\(\"([^\"]+)\"\\) without `-f`, error (\\d+) \\(\"([^\"]+)\"\\) with it\\.");
    ASSERT_EQ(unusable.size(), 14U);
    std::vector<std::string> keywords;
    const std::string named = unusable[1].str() + ", " + unusable[2].str();
    const std::regex keyword("SD\\.[A-Z.]+( 1)?");
    for (auto k = std::sregex_iterator(named.begin(), named.end(), keyword);
         k != std::sregex_iterator(); ++k) {
        keywords.push_back(k->str());
    }
    ASSERT_EQ(keywords.size(), 9U);
    // What each keyword is given: a path where it needs one.
    const std::map<std::string, std::string> arguments = {
        {"SD.READFILE", " /x"}, {"SD.DELETEFILE", " /x"}, {"SD.DELETEDIR", " /x"}};
    const std::string usage = "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\n";

    const ScopedSdRoot card;  // restores the setting and removes its folder
    const std::filesystem::path file = card.Outside() / "card-file";
    ScopedSdRoot::Write(file, "not a folder");
    const std::pair<std::string, std::string> roots[] = {
        {"/", ReadmeRepliesError(unusable[3].str(), unusable[4].str())},
        {file.string(), ReadmeRepliesError(unusable[5].str(), unusable[6].str())},
    };
    for (const auto& [root, error] : roots) {
        SCOPED_TRACE(root);
        const ReadmeRepliesSetting setting(SDCardOrganizer::ROOT_SETTING, root);
        ReadmeRepliesProgram program;
        const std::string started = program.Program().Command("log");
        for (const std::string& keyword : keywords) {
            const auto argument = arguments.find(keyword);
            const std::string line = keyword + (argument != arguments.end() ? argument->second : "");
            EXPECT_EQ(program.Ask(line), error) << line;
        }
        EXPECT_EQ(program.Ask(unusable[7].str()), unusable[8].str());
        EXPECT_EQ(program.Ask(unusable[9].str()), usage + ReadmeRepliesError(unusable[10].str(), unusable[11].str()));
        EXPECT_EQ(program.Ask(unusable[9].str() + " -f VRX7T-S-(EC)-A-1.0.i00s"),
                  usage + ReadmeRepliesError(unusable[12].str(), unusable[13].str()));
        // Nothing in the log names the card or the failures.
        const std::string log = program.Program().Command("log");
        for (const std::string& text : {std::string(" Error "), std::string("SD"), root == "/" ? file.string() : root}) {
            EXPECT_EQ(log.find(text), std::string::npos) << text << "\n" << log;
        }
        EXPECT_NE(started.find(" Info "), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(card.Root()));
    }
}

}  // namespace
