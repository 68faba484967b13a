// The README's account of replies a new user meets, checked against the
// program: SD.LOADFW.START with a third argument and called a second time,
// the replies to wrong answers of the Maintainer challenge, FB#.USERID on
// the simulated encoders, and an empty VRX_SD_ROOT.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace
