// The README's figures, checked against the program: the number of commands
// "help" lists, the number of model strings "models" lists, the commands that
// serve only models the program does not offer, each with the error it
// answers, and, on the started program, the default firmware image name and
// the saturation current of each drive class at memory version 0.2.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "COffline.h"
#include "OfflineCommands.h"
#include "OfflineProcess.h"
#include "ProjectFiles.h"
#include "ScopedSdRoot.h"
#include "TelnetClient.h"

namespace {

// The README's text with every line break and run of spaces folded into one space.
std::string Folded(const std::string& text)
{
    std::string folded;
    for (const char c : text) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space || (!folded.empty() && folded.back() != ' ')) {
            folded += space ? ' ' : c;
        }
    }
    return folded;
}

// A figure the README writes as a digit string or as an English word.
int Figure(const std::string& text)
{
    static const std::map<std::string, int> words{{"one", 1},  {"two", 2},   {"three", 3},  {"four", 4},
                                                  {"five", 5}, {"six", 6},   {"seven", 7},  {"eight", 8},
                                                  {"nine", 9}, {"ten", 10},  {"eleven", 11}, {"twelve", 12}};
    std::string lower;
    for (const char c : text) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const auto word = words.find(lower);
    return word != words.end() ? word->second : std::stoi(text);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ReadmeFiguresTest : public ::testing::Test
{
protected:
    std::string Ask(const std::string& line)
    {
        std::ostringstream out;
        DispatchOfflineCommand(m_table, line, m_offline, out);
        return out.str();
    }

    // The figure that stands in the README where `pattern`'s group 1 is.
    int ReadmeFigure(const std::string& pattern)
    {
        std::smatch match;
        if (!std::regex_search(m_readme, match, std::regex(pattern))) {
            ADD_FAILURE() << "the README has no text matching " << pattern;
            return -1;
        }
        return Figure(match[1].str());
    }

    const std::string m_readme = Folded(ReadProjectFile("README.md"));
    const OfflineCommandTable m_table = BuildOfflineCommandTable();
    offline::COffline m_offline;
};

TEST_F(ReadmeFiguresTest, HelpAndModelsListAsManyLinesAsTheReadmeSays)
{
    ASSERT_FALSE(m_readme.empty());
    EXPECT_EQ(static_cast<int>(Lines(Ask("help")).size()), ReadmeFigure("`help` lists the (\\w+) commands"));
    EXPECT_EQ(static_cast<int>(Lines(Ask("models")).size()), ReadmeFigure("`models` lists the (\\w+) supported"));
}

// The paragraph names each command after the error it answers; "#" stands
// for a node index.
TEST_F(ReadmeFiguresTest, TheCommandsOfModelsNotOfferedAnswerTheirError)
{
    std::smatch paragraph;
    ASSERT_TRUE(std::regex_search(
        m_readme, paragraph,
        std::regex("(\\w+) of the commands serve only models that the program does not offer: (.*?\\)\\.)")));
    const std::string names = paragraph[2].str();
    const std::regex error("\"(Error: Model must be [^\"]+)\" \\(([^)]*)\\)");
    const std::regex command("`([^`]+)`");
    int listed = 0;
    for (auto group = std::sregex_iterator(names.begin(), names.end(), error); group != std::sregex_iterator();
         ++group) {
        const std::string reply = (*group)[1].str() + "\n";
        const std::string commands = (*group)[2].str();
        for (auto name = std::sregex_iterator(commands.begin(), commands.end(), command);
             name != std::sregex_iterator(); ++name) {
            std::string line = (*name)[1].str();
            if (const auto hash = line.find('#'); hash != std::string::npos) {
                line[hash] = '1';
            }
            EXPECT_EQ(Ask(line), reply) << line;
            ++listed;
        }
    }
    EXPECT_EQ(listed, Figure(paragraph[1].str()));
}

// The program of the README's short session, started with `settings` (offline
// commands given before "start"), and a telnet client logged in as admin.
class ReadmeProgram
{
public:
    explicit ReadmeProgram(const std::vector<std::string>& settings)
    {
        m_program.ReadUntil("==>");
        const std::uint16_t port = TelnetClient::FindFreePort();
        for (const std::string& setting : settings) {
            EXPECT_EQ(m_program.Command(setting), "") << setting;
        }
        EXPECT_EQ(m_program.Command("port=" + std::to_string(port)), "");
        EXPECT_EQ(m_program.Command("start"), "");
        EXPECT_TRUE(m_client.Connect(port));
        EXPECT_EQ(Ask("DRV.LOGIN admin 0-0000-00000"), "");
    }
    ~ReadmeProgram()
    {
        m_client.Close();
        EXPECT_EQ(m_program.Command("exit"), "bye\n");
        EXPECT_EQ(m_program.Wait(), 0);
    }
    ReadmeProgram(const ReadmeProgram&) = delete;
    ReadmeProgram& operator=(const ReadmeProgram&) = delete;

    // The reply without its closing line end and prompt.
    std::string Ask(const std::string& line)
    {
        if (!m_client.Send(line + "\r\n")) {
            return "<send failed>";
        }
        const std::string reply = m_client.ReadUntil("-->", std::chrono::seconds(20));
        const std::size_t end = reply.rfind("\r\n-->");
        return end == std::string::npos ? reply : reply.substr(0, end);
    }
    OfflineProcess& Program() { return m_program; }

private:
    OfflineProcess m_program;
    TelnetClient m_client;
};

// The version line the README quotes is the one `ver` answers, and
// SD.LOADFW.START without arguments looks for the image the README names.
TEST_F(ReadmeFiguresTest, DefaultFirmwareImageNameIsTheOneTheProgramLooksFor)
{
    std::smatch named;
    ASSERT_TRUE(std::regex_search(
        m_readme, named, std::regex("Version line reads \"([^\"]+)\" \\(`ver`\\), so the image is \"([^\"]+)\"")));
    EXPECT_EQ(Ask("ver"), named[1].str() + "\n");

    const ScopedSdRoot card;  // before the program: it takes the setting at its start
    ReadmeProgram program({});
    ASSERT_EQ(program.Ask("SD.SAVEPARAM"), "");
    // The card's firmware folder, empty: the load names the image it looks for.
    ASSERT_TRUE(std::filesystem::create_directories(card.Root() / "vrx7t_firmware"));
    EXPECT_EQ(program.Ask("SD.LOADFW.START"),
              "Usage: SD.LOADFW [-d <drive-name> | -f <fw-image-name> ]\r\nError: [0329] No Firmware Image on SD card");
    // The log line reaches the host's log through the log thread: poll for it.
    const std::string line = "Artifact [/vrx7t_firmware/" + named[2].str() + "] from drv_info.txt";
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((log = program.Program().Command("log")).find(line) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(log.find(line), std::string::npos) << log;
}

// At memory version 0.2 the motor memory holds no saturation current: each
// drive class shows its own default, as the motor table gives it.
TEST_F(ReadmeFiguresTest, SaturationCurrentAtMemoryVersionZeroPointTwoPerDrive)
{
    std::smatch figures;
    ASSERT_TRUE(std::regex_search(m_readme, figures,
                                  std::regex("(\\d+\\.\\d{3}) on the 3 A drives, (\\d+\\.\\d{3}) on the 6 A drives, "
                                             "(\\d+\\.\\d{3}) on the 12 A drives")));
    const std::pair<const char*, std::string> drives[] = {{"VRX7T-OPE-2V03S-A100-0000", figures[1].str()},
                                                          {"VRX7T-OPE-4V06S-A100-0000", figures[2].str()},
                                                          {"VRX7T-OPE-2V12S-A100-0000", figures[3].str()}};
    for (const auto& [model, lisat] : drives) {
        SCOPED_TRACE(model);
        ReadmeProgram program({std::string("model=") + model, "fb1.memver=0.2"});
        ASSERT_EQ(program.Ask("AXIS1.MOTOR.AUTOSET 1"), "");
        EXPECT_EQ(program.Ask("AXIS1.MOTOR.LISAT"), lisat + " [Arms]");
    }
}

}  // namespace
