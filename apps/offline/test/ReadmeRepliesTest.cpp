// The README's account of replies a new user meets, checked against the
// program: SD.LOADFW.START with a third argument and called a second time,
// the replies to wrong answers of the Maintainer challenge and to answers
// without one, FB#.USERID on the simulated encoders, an empty VRX_SD_ROOT,
// the settings no client reaches, the SD walks given symbolic links or
// meeting paths past 255 characters, the drive names the card refuses, and
// the command line's refused ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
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
        const std::uint16_t port = TelnetClient::FindFreePort();
        EXPECT_EQ(m_program.Command("port=" + std::to_string(port)), "");
        EXPECT_EQ(m_program.Command("start"), "");
        EXPECT_TRUE(m_client.Connect(port));
    }
    ~ReadmeRepliesProgram()
    {
        m_client.Close();
        EXPECT_EQ(m_program.Command("exit"), "bye\n");
        EXPECT_EQ(m_program.Wait(), 0);
    }
    ReadmeRepliesProgram(const ReadmeRepliesProgram&) = delete;
    ReadmeRepliesProgram& operator=(const ReadmeRepliesProgram&) = delete;

    // The reply without its closing line end and prompt.
    std::string Ask(const std::string& line) { return m_client.Ask(line, std::chrono::seconds(20)); }
    OfflineProcess& Program() { return m_program; }

private:
    OfflineProcess m_program;
    TelnetClient m_client;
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

}  // namespace
