// The README's figures, checked against the program: the number of commands
// "help" lists, the benchmark programs, the number of model strings "models"
// lists, the commands that serve only models the program does not offer, each with the error it
// answers, the forms `safety.fw.ver` takes, a model string in lower case, the
// stage that checks the includes, the sources of the lowest floor, and, on
// the started program, the default
// firmware image name, the saturation current of each drive class at memory
// version 0.2, a 12 A drive's motor currents, the keywords DRV.LIST leaves
// out, the motion commands' and the adapter update's replies, the SD card's
// listings and folder removals, logging in, the offline settings and "start"
// while a drive runs, the quiet telnet connect, the recorder's retrieval
// keywords, SD.LOADFW.START's usage line, the FB2 to FB5 settings and the log
// after "stop".
#include <gtest/gtest.h>

#include <algorithm>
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

    const std::string m_readme = ReadProjectFileFolded("README.md");
    const OfflineCommandTable m_table = BuildOfflineCommandTable();
    offline::COffline m_offline;
};

// "help" is a command and lists every other one.
TEST_F(ReadmeFiguresTest, HelpAndModelsListAsManyLinesAsTheReadmeSays)
{
    ASSERT_FALSE(m_readme.empty());
    const std::vector<std::string> names = Lines(Ask("help"));
    EXPECT_EQ(static_cast<int>(names.size()), ReadmeFigure("`help` lists the other (\\w+), one name a line"));
    EXPECT_EQ(static_cast<int>(names.size()) + 1, ReadmeFigure("The protocol has (\\w+) commands: `help` lists"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "help"), 0);
    EXPECT_NE(Ask("help"), "Error: Unknown command.\n");
    EXPECT_EQ(static_cast<int>(Lines(Ask("models")).size()), ReadmeFigure("`models` lists the (\\w+) supported"));
}

// The benchmark paragraph names every program of bench/, and no other.
TEST_F(ReadmeFiguresTest, BenchmarkParagraphNamesEveryBenchmarkProgram)
{
    std::smatch paragraph;
    ASSERT_TRUE(std::regex_search(m_readme, paragraph,
                                  std::regex("are one program per file of `bench/`, (\\w+) in all, (.*?)\\. Build them")));
    std::vector<std::string> named;
    const std::string text = paragraph[2].str();
    const std::regex program("`(\\w+Bench)`");
    for (auto p = std::sregex_iterator(text.begin(), text.end(), program); p != std::sregex_iterator(); ++p) {
        named.push_back((*p)[1].str());
    }
    std::vector<std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(ProjectFilePath("bench"))) {
        if (entry.path().extension() == ".cpp") {
            files.push_back(entry.path().stem().string());
        }
    }
    std::sort(named.begin(), named.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(named, files);
    EXPECT_EQ(static_cast<int>(files.size()), Figure(paragraph[1].str()));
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

// A listed model string is taken in lower case and read back in upper case;
// any other string is refused with the reply the README quotes.
TEST_F(ReadmeFiguresTest, ModelIsTakenInEitherCase)
{
    std::smatch named;
    ASSERT_TRUE(std::regex_search(m_readme, named,
                                  std::regex("`model=(\\S+)` is taken, and `model` then reads `(\\S+)`\\. Any other "
                                             "string answers \"([^\"]+)\"")));
    // From another listed model, so that the read shows the write.
    const std::vector<std::string> models = Lines(Ask("models"));
    ASSERT_GE(models.size(), 2U);
    ASSERT_NE(models.back(), named[2].str());
    ASSERT_EQ(Ask("model=" + models.back()), "");
    EXPECT_EQ(Ask("model=" + named[1].str()), "");
    EXPECT_EQ(Ask("model"), named[2].str() + "\n");
    std::string mixed = named[2].str();
    mixed[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(mixed[0])));
    EXPECT_EQ(Ask("model=" + mixed), "");
    EXPECT_EQ(Ask("model=" + named[2].str() + "0"), named[3].str() + "\n");
    EXPECT_EQ(Ask("model"), named[2].str() + "\n");
}

// The test command runs the include check as the stage the README names,
// after installing its packages and before configuring anything.
TEST_F(ReadmeFiguresTest, IncludeCheckRunsWhereTheReadmeSays)
{
    std::smatch named;
    ASSERT_TRUE(std::regex_search(m_readme, named,
                                  std::regex("`scripts/test` runs it right after it installs its packages, before it "
                                             "configures or builds anything \\(the stage `(\\w+)`\\)")));
    std::vector<std::string> stages;
    for (const std::string& line : Lines(ReadProjectFile("scripts/test"))) {
        if (line.rfind("stage ", 0) == 0) {
            stages.push_back(line);
        }
    }
    ASSERT_GE(stages.size(), 3U);
    EXPECT_EQ(stages[0].rfind("stage install ", 0), 0U) << stages[0];
    EXPECT_EQ(stages[1], "stage " + named[1].str() + " \"$root/scripts/upward-includes\"");
    EXPECT_NE(stages[2].find("configure"), std::string::npos) << stages[2];
}

// The Layout table's first floor names every source the build gives it, and
// no other: each is a folder in backticks, then the file names in it.
TEST_F(ReadmeFiguresTest, FirstFloorNamesTheSourcesItIsBuiltFrom)
{
    std::smatch row;
    ASSERT_TRUE(std::regex_search(m_readme, row, std::regex("\\| 1 `vrx_ground` \\| [^|]*; built from ([^|]*) \\|")));
    const std::string named = row[1].str();
    std::vector<std::string> readme;
    std::string folder;
    const std::regex quoted("`([^`]+)`");
    for (auto q = std::sregex_iterator(named.begin(), named.end(), quoted); q != std::sregex_iterator(); ++q) {
        const std::string text = (*q)[1].str();
        if (text.back() == '/') {
            folder = text;
        } else {
            readme.push_back(folder + text);
        }
    }
    std::smatch sources;
    const std::string cmake = ReadProjectFile("CMakeLists.txt");
    ASSERT_TRUE(std::regex_search(cmake, sources, std::regex("set\\(VRX_GROUND_SOURCES([^)]*)\\)")));
    std::vector<std::string> built;
    std::istringstream in(sources[1].str());
    for (std::string source; in >> source;) {
        built.push_back(source);
    }
    EXPECT_GE(built.size(), 2U);
    std::sort(readme.begin(), readme.end());
    std::sort(built.begin(), built.end());
    EXPECT_EQ(readme, built);
}

// The two forms of `safety.fw.ver` the README gives are taken, with the
// examples it names; `ver`'s own version is refused with the reply it quotes.
TEST_F(ReadmeFiguresTest, SafetyFirmwareVersionTakesTheFormsTheReadmeGives)
{
    std::smatch named;
    ASSERT_TRUE(std::regex_search(m_readme, named,
                                  std::regex("`safety.fw.ver` \\(default ([^)]+)\\).*? It takes two forms: (.*?)\\. "
                                             "Any other value, `ver`'s own .*? answers \"([^\"]+)\"")));
    EXPECT_EQ(Ask("safety.fw.ver"), named[1].str() + "\n");
    const std::string forms = named[2].str();
    const std::regex example("`([^`]+)`");
    int examples = 0;
    for (auto e = std::sregex_iterator(forms.begin(), forms.end(), example); e != std::sregex_iterator(); ++e) {
        const std::string version = (*e)[1].str();
        SCOPED_TRACE(version);
        EXPECT_EQ(Ask("safety.fw.ver=" + version), "");
        EXPECT_EQ(Ask("safety.fw.ver"), version + "\n");
        ++examples;
    }
    EXPECT_EQ(examples, 3);
    std::string ver = Ask("ver");
    ASSERT_FALSE(ver.empty());
    ver.pop_back();
    const std::string refused = named[3].str() + "\n";
    for (const std::string& value : {ver, std::string("1.1"), std::string("m_01-02-003"), std::string("M_01-02-003_RC1")}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Ask("safety.fw.ver=" + value), refused);
    }
}

// The program of the README's short session, started with `settings` (offline
// commands given before "start"), and a telnet client, logged in as admin
// unless `login` is false.
class ReadmeProgram
{
public:
    explicit ReadmeProgram(const std::vector<std::string>& settings, bool login = true)
    {
        m_program.ReadUntil("==>");
        const std::uint16_t port = TelnetClient::FindFreePort();
        for (const std::string& setting : settings) {
            EXPECT_EQ(m_program.Command(setting), "") << setting;
        }
        EXPECT_EQ(m_program.Command("port=" + std::to_string(port)), "");
        EXPECT_EQ(m_program.Command("start"), "");
        EXPECT_TRUE(m_client.Connect(port));
        if (login) {
            EXPECT_EQ(Ask("DRV.LOGIN admin 0-0000-00000"), "");
        }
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

// What the README says a started program answers: the keywords DRV.LIST
// leaves out (every unlisted keyword the README names is among them, and
// each answers), the motion commands' errors in the two operation modes, the
// adapter update's reply and log lines, and the SD card's listing order and
// folder removal.
TEST_F(ReadmeFiguresTest, StartedProgramAnswersAsTheReadmeSays)
{
    const ScopedSdRoot card;  // before the program: it takes the setting at its start
    ReadmeProgram program({});
    const auto error = [](const std::string& number, const std::string& text) {
        return "Error: [" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + "] " + text;
    };

    // The SD card: files by name, then folders by name, level by level; a
    // folder that holds anything stays without -r.
    ASSERT_TRUE(std::filesystem::create_directories(card.Root() / "a" / "b"));
    ASSERT_TRUE(std::filesystem::create_directories(card.Root() / "m"));
    for (const char* file : {"y.txt", "b.txt", "a/f"}) {
        ScopedSdRoot::Write(card.Root() / file, "x");
    }
    EXPECT_EQ(program.Ask("SD.LIST"), "/:\r\nf /b.txt\r\nf /y.txt\r\nd /a\r\nd /m\r\n\r\n/a:\r\nf /a/f\r\nd /a/b\r\n\r\n"
                                      "/m:\r\n\r\n/a/b:\r\n\r\n");
    std::smatch removal;
    ASSERT_TRUE(std::regex_search(
        m_readme, removal,
        std::regex("Without `-r`, SD.DELETEDIR removes only an empty folder: a folder that holds anything answers "
                   "error (\\d+) \\(\"([^\"]+)\"\\) and stays")));
    EXPECT_EQ(program.Ask("SD.DELETEDIR /a"), error(removal[1].str(), removal[2].str()));
    EXPECT_TRUE(std::filesystem::exists(card.Root() / "a" / "f"));
    EXPECT_EQ(program.Ask("SD.DELETEDIR /m"), "");
    EXPECT_EQ(program.Ask("SD.DELETEDIR /a -r"), "");
    EXPECT_FALSE(std::filesystem::exists(card.Root() / "a"));
    // A folder that does not exist, with and without -r; the whole card.
    std::smatch missing;
    ASSERT_TRUE(std::regex_search(
        m_readme, missing,
        std::regex("A folder that does not exist answers error (\\d+) \\(\"([^\"]+)\"\\) without `-r` and error "
                   "(\\d+) \\(\"([^\"]+)\"\\) with it\\. `SD.DELETEDIR / -r` empties the whole card, then answers "
                   "error (\\d+) all the same")));
    EXPECT_EQ(program.Ask("SD.DELETEDIR /a"), error(missing[1].str(), missing[2].str()));
    EXPECT_EQ(program.Ask("SD.DELETEDIR /a -r"), error(missing[3].str(), missing[4].str()));
    ASSERT_TRUE(std::filesystem::create_directories(card.Root() / "a" / "b"));
    ScopedSdRoot::Write(card.Root() / "a" / "f", "x");
    EXPECT_EQ(program.Ask("SD.DELETEDIR / -r"), error(missing[5].str(), missing[2].str()));
    EXPECT_TRUE(std::filesystem::is_directory(card.Root()));
    EXPECT_TRUE(std::filesystem::is_empty(card.Root()));

    // The motion commands, as written, in operation modes 0 and 2.
    std::smatch motion;
    ASSERT_TRUE(std::regex_search(
        m_readme, motion,
        std::regex("motion commands \\(`([^`]+)`, `([^`]+)`\\) answer error (\\d+) \"([^\"]+)\" in the default "
                   "AXIS#.OPMODE 0 and error (\\d+) \"([^\"]+)\" in AXIS#.OPMODE 2")));
    for (const auto& [mode, reply] : {std::pair<std::string, std::string>{"0", error(motion[3].str(), motion[4].str())},
                                      {"2", error(motion[5].str(), motion[6].str())}}) {
        ASSERT_EQ(program.Ask("AXIS1.OPMODE " + mode), "");
        for (const std::string& command : {motion[1].str(), motion[2].str()}) {
            SCOPED_TRACE(command + " in operation mode " + mode);
            EXPECT_EQ(program.Ask(command), reply);
        }
    }
    ASSERT_EQ(program.Ask("AXIS1.OPMODE 0"), "");

    // The adapter update: its reply, then its log lines in order.
    std::smatch update;
    ASSERT_TRUE(std::regex_search(
        m_readme, update,
        std::regex("SFA#.UPDATE answers error (\\d+) \\(\"([^\"]+)\"\\), and logs each time \"([^\"]+)\", "
                   "\"([^\"]+)\" and \"([^\"]+)\"")));
    EXPECT_EQ(program.Ask("SFA1.UPDATE"), error(update[1].str(), update[2].str()));
    std::string log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((log = program.Program().Command("log")).find(update[5].str()) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::size_t at = 0;
    for (int line = 3; line <= 5; ++line) {
        at = log.find(update[line].str(), at);
        EXPECT_NE(at, std::string::npos) << update[line].str() << "\n" << log;
    }

    // The keywords DRV.LIST leaves out.
    std::smatch unlisted;
    ASSERT_TRUE(std::regex_search(m_readme, unlisted,
                                  std::regex("DRV.LIST does not list every keyword, even to admin: (.*?), which this "
                                             "README uses, are unlisted but answer\\.")));
    const std::string listing = program.Ask("DRV.LIST");
    std::vector<std::string> listed = Lines(listing);
    for (std::string& line : listed) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
    }
    const auto is_listed = [&](const std::string& name) {
        return std::find(listed.begin(), listed.end(), name) != listed.end();
    };
    const auto instance = [](std::string name) {
        std::replace(name.begin(), name.end(), '#', '1');
        return name;
    };
    // A keyword name, or a pattern that ends in "*" ("DRV.PWD*", "TRANSFER.*");
    // a sentence's full stop is not part of it.
    const std::regex keyword("\\b[A-Z][A-Z0-9#]*(\\.[A-Z0-9#]+)*(\\.[A-Z0-9#]*\\*|\\.[A-Z0-9#]+)");
    const std::string names = unlisted[1].str();
    std::vector<std::string> named;
    for (auto k = std::sregex_iterator(names.begin(), names.end(), keyword); k != std::sregex_iterator(); ++k) {
        const std::string name = k->str();
        SCOPED_TRACE(name);
        named.push_back(instance(name));
        if (name.back() == '*') {
            const std::string prefix = name.substr(0, name.size() - 1);
            EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
        } else {
            EXPECT_FALSE(is_listed(instance(name)));
            EXPECT_EQ(program.Ask(instance(name)).find("[0085]"), std::string::npos);
        }
    }
    EXPECT_GE(named.size(), 10U);
    // Every other keyword name of the README that DRV.LIST leaves out answers 85.
    for (auto k = std::sregex_iterator(m_readme.begin(), m_readme.end(), keyword); k != std::sregex_iterator(); ++k) {
        const std::string name = instance(k->str());
        const bool in_sentence = std::any_of(named.begin(), named.end(), [&](const std::string& entry) {
            return entry == name || (entry.back() == '*' && name.rfind(entry.substr(0, entry.size() - 1), 0) == 0);
        });
        if (name.back() == '*' || is_listed(name) || in_sentence) {
            continue;
        }
        SCOPED_TRACE(name);
        EXPECT_NE(program.Ask(name).find("[0085]"), std::string::npos);
    }
}

// What the README says of logging in and of a running drive: the user
// keywords before and after a login, the login's forms, a second "start"
// that changes nothing, and the offline settings refused or taken while the
// drive runs.
TEST_F(ReadmeFiguresTest, LoginAndARunningDriveAnswerAsTheReadmeSays)
{
    ReadmeProgram program({}, false);

    // Logging in: the user keywords before and after, the login without a
    // password, the login the README shows with the default serial.
    std::smatch login;
    ASSERT_TRUE(std::regex_search(
        m_readme, login,
        std::regex("as password until it is changed\\. A client logs in with `DRV.LOGIN admin <password>`; with the "
                   "default serial: (DRV.LOGIN admin (\\S+)) --> `(DRV.LOGIN admin)` without the password answers "
                   "\"([^\"]+)\"\\. Most keywords answer without a login; the user keywords do not: (DRV.LISTUSERS) "
                   "answers \"([^\"]+)\" until admin logs in, and then lists the users \\(\"(\\w+)\"\\), and DRV.LIST "
                   "lists (.*?) only to admin\\.")));
    EXPECT_EQ(program.Program().Command("serial"), login[2].str() + "\n");
    const auto listing = [&program] {
        std::vector<std::string> lines = Lines(program.Ask("DRV.LIST"));
        for (std::string& line : lines) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
        }
        return lines;
    };
    std::vector<std::string> user_keywords;
    const std::string named = login[8].str();
    const std::regex keyword("DRV\\.[A-Z]+");
    for (auto k = std::sregex_iterator(named.begin(), named.end(), keyword); k != std::sregex_iterator(); ++k) {
        user_keywords.push_back(k->str());
    }
    EXPECT_EQ(user_keywords.size(), 4U);
    const auto listed = [&user_keywords](const std::vector<std::string>& lines) {
        return std::count_if(user_keywords.begin(), user_keywords.end(), [&lines](const std::string& name) {
            return std::find(lines.begin(), lines.end(), name) != lines.end();
        });
    };
    EXPECT_EQ(listed(listing()), 0);
    EXPECT_EQ(program.Ask(login[5].str()), login[6].str());
    EXPECT_EQ(program.Ask(login[3].str()), login[4].str());
    EXPECT_EQ(program.Ask(login[1].str()), "");
    EXPECT_EQ(program.Ask(login[5].str()), login[7].str());
    EXPECT_EQ(listed(listing()), static_cast<std::ptrdiff_t>(user_keywords.size()));

    // A second "start" answers nothing; the client stays and so do the values.
    EXPECT_NE(m_readme.find("While a drive runs, `start` answers nothing and changes nothing: the drive keeps running "
                            "as it is, its telnet client stays connected and its keyword values stay"),
              std::string::npos);
    const std::string before = program.Ask("AXIS1.VL.KP");
    ASSERT_EQ(program.Ask("AXIS1.VL.KP 1.5"), "");
    const std::string gain = program.Ask("AXIS1.VL.KP");
    EXPECT_NE(gain, before);
    EXPECT_EQ(program.Program().Command("start"), "");
    EXPECT_EQ(program.Program().Command("started"), "1\n");
    EXPECT_EQ(program.Ask("AXIS1.VL.KP"), gain);

    // The settings refused while the drive runs, each with its reply.
    std::smatch refused;
    ASSERT_TRUE(std::regex_search(
        m_readme, refused,
        std::regex("while a drive runs they refuse a value \\(\"([^\"]+)\", \"\\.\\.\\. the model \\.\\.\\.\", \"\\.\\.\\. the "
                   "serial number \\.\\.\\.\", \"([^\"]+)\"; `safety.fw.ver` answers \"([^\"]+)\" to every value\\)")));
    const std::string port = refused[1].str();
    const auto with = [&port](const std::string& what) {
        return port.substr(0, port.find("the port")) + what + port.substr(port.find("the port") + 8) + "\n";
    };
    EXPECT_EQ(program.Program().Command("port=5999"), port + "\n");
    EXPECT_EQ(program.Program().Command("model=VRX7T-OPE-2V03S-A100-0000"), with("the model"));
    EXPECT_EQ(program.Program().Command("serial=1-2"), with("the serial number"));
    EXPECT_EQ(program.Program().Command("loopback=0"), refused[2].str() + "\n");
    std::smatch safety;
    ASSERT_TRUE(std::regex_search(
        m_readme, safety,
        std::regex("Like `loopback`, it is set before `start`: while a drive runs, every value, `([^`]+)` included, "
                   "answers \"([^\"]+)\"")));
    EXPECT_EQ(safety[2].str(), refused[3].str());
    for (const std::string& value : {safety[1].str(), std::string("M_01-02-003"), std::string("bad")}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(program.Program().Command("safety.fw.ver=" + value), refused[3].str() + "\n");
    }

    // The encoder settings, taken while the drive runs.
    std::smatch encoder;
    ASSERT_TRUE(std::regex_search(
        m_readme, encoder,
        std::regex("After `(fb1.identified=(\\d+))`, FB1.IDENTIFIED still reads (\\d+); `(FB1.SELECT \\d+)` makes FB1 "
                   "look for the new encoder, and FB1.IDENTIFIED then reads (\\d+)\\. AXIS1.MOTOR.AUTOSET 1 does not "
                   "read the memory again: after `(fb1.memver=[0-9.]+)`, AXIS1.MOTOR.VMAX still reads (\\d+)\\.")));
    EXPECT_EQ(program.Program().Command(encoder[6].str()), "");
    EXPECT_EQ(program.Ask("AXIS1.MOTOR.AUTOSET 1"), "");
    EXPECT_EQ(program.Ask("AXIS1.MOTOR.VMAX"), encoder[7].str() + " [rpm]");
    EXPECT_EQ(program.Program().Command(encoder[1].str()), "");
    EXPECT_EQ(program.Ask("FB1.IDENTIFIED").rfind(encoder[3].str() + " (", 0), 0U);
    EXPECT_EQ(program.Ask(encoder[4].str()), "");
    EXPECT_EQ(program.Ask("FB1.IDENTIFIED").rfind(encoder[5].str() + " (", 0), 0U);
    EXPECT_EQ(encoder[2].str(), encoder[5].str());
}

// What the README says of the quiet telnet connect, the recorder's retrieval
// keywords, SD.LOADFW.START's usage line, the FB2 settings, and the log
// after "stop".
TEST_F(ReadmeFiguresTest, RecorderFirmwareLoadFeedbackTwoAndLogAnswerAsTheReadmeSays)
{
    const auto error = [](const std::string& number, const std::string& text) {
        return "Error: [" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number + "] " + text;
    };
    // Nothing before the first start.
    {
        OfflineProcess fresh;
        fresh.ReadUntil("==>");
        EXPECT_EQ(fresh.Command("log"), "");
        std::smatch listed;
        ASSERT_TRUE(
            std::regex_search(m_readme, listed, std::regex("`info` also lists `fb2.identified` \\((\\d+) unless set\\)")));
        EXPECT_NE(fresh.Command("info").find("fb2.identified: " + listed[1].str() + "\n"), std::string::npos);
        EXPECT_EQ(fresh.Command("exit"), "bye\n");
        EXPECT_EQ(fresh.Wait(), 0);
    }

    const ScopedSdRoot card;  // before the program: it takes the setting at its start
    ReadmeProgram program({"fb2.identified=46", "fb2.memver=0.1", "fb3.identified=46", "fb3.memver=0.1",
                           "fb4.identified=46", "fb4.memver=0.1", "fb5.identified=46", "fb5.memver=0.1"},
                          false);

    // The connect sends nothing: the first line's reply is the first thing that arrives.
    EXPECT_NE(m_readme.find("The drive sends nothing when a client connects, neither a greeting nor a prompt"),
              std::string::npos);
    EXPECT_EQ(program.Ask("AXIS1.VL.KP"), "0.500000");

    // The recorder's keywords without a sample buffer, and its two settings.
    std::smatch recorder;
    ASSERT_TRUE(std::regex_search(
        m_readme, recorder,
        std::regex("The recorder has no sample buffer: (.*?) answer error (\\d+) \\(\"([^\"]+)\"\\); the streaming "
                   "keywords send nothing\\. The two retrieval settings keep a value that nothing uses: "
                   "(REC.RETRIEVESIZE) reads (\\d+) and takes (\\d+) to (\\d+), (REC.RETRIEVEFRMT) reads (\\d+) and "
                   "takes (\\d+) to (\\d+)\\.")));
    const std::string refused = recorder[1].str();
    const std::regex keyword("REC\\.[A-Z]+");
    std::size_t count = 0;
    for (auto k = std::sregex_iterator(refused.begin(), refused.end(), keyword); k != std::sregex_iterator(); ++k) {
        SCOPED_TRACE(k->str());
        EXPECT_EQ(program.Ask(k->str()), error(recorder[2].str(), recorder[3].str()));
        ++count;
    }
    EXPECT_EQ(count, 4U);
    for (const int at : {4, 8}) {
        const std::string name = recorder[at].str();
        SCOPED_TRACE(name);
        EXPECT_EQ(program.Ask(name), recorder[at + 1].str());
        for (const int bound : {at + 2, at + 3}) {
            EXPECT_EQ(program.Ask(name + " " + recorder[bound].str()), "");
            EXPECT_EQ(program.Ask(name), recorder[bound].str());
        }
        EXPECT_EQ(program.Ask(name + " " + std::to_string(std::stoull(recorder[at + 3].str()) + 1)).rfind("Error: [", 0),
                  0U);
        if (recorder[at + 2].str() != "0") {
            EXPECT_EQ(program.Ask(name + " " + std::to_string(std::stoull(recorder[at + 2].str()) - 1)).rfind("Error: [", 0),
                      0U);
        }
    }

    // SD.LOADFW.START: the usage line before every error; the family's name
    // is no keyword.
    std::smatch usage;
    ASSERT_TRUE(std::regex_search(
        m_readme, usage,
        std::regex("Every error reply of SD.LOADFW.START to up to two arguments, for well-formed arguments too, begins "
                   "with the line "
                   "\"([^\"]+)\", then the error; the line names the keyword family, not a keyword \\(`(SD.LOADFW)` "
                   "alone answers error (\\d+), \"([^\"]+)\"\\)")));
    for (const std::string& line : {std::string("SD.LOADFW.START"), std::string("SD.LOADFW.START -x"),
                                    std::string("SD.LOADFW.START -f other.i00s")}) {
        SCOPED_TRACE(line);
        const std::string reply = program.Ask(line);
        EXPECT_EQ(reply.rfind(usage[1].str() + "\r\nError: [", 0), 0U) << reply;
    }
    EXPECT_EQ(program.Ask(usage[2].str()), error(usage[3].str(), usage[4].str()));

    // The FB2 settings are read back and change nothing a client sees.
    std::smatch second;
    ASSERT_TRUE(std::regex_search(
        m_readme, second,
        std::regex("so whatever they say, FB2.IDENTIFIED reads (\\d+), FB2.SELECT (\\d+) and (\\d+) answer error "
                   "(\\d+), and FB1 and the motor keep what FB1's settings give")));
    EXPECT_EQ(program.Program().Command("fb2.identified"), "46\n");
    EXPECT_EQ(program.Program().Command("fb2.memver"), "0.1\n");
    EXPECT_EQ(program.Ask("FB2.IDENTIFIED").rfind(second[1].str() + " (", 0), 0U);
    for (const int type : {2, 3}) {
        EXPECT_EQ(program.Ask("FB2.SELECT " + second[type].str()).rfind("Error: [000" + second[4].str() + "]", 0), 0U);
        EXPECT_EQ(program.Ask("FB2.IDENTIFIED").rfind(second[1].str() + " (", 0), 0U);
    }
    EXPECT_EQ(program.Ask("FB1.IDENTIFIED").rfind("45 (", 0), 0U);
    EXPECT_EQ(program.Ask("AXIS1.MOTOR.AUTOSET 1"), "");
    EXPECT_EQ(program.Ask("AXIS1.MOTOR.VMAX"), "5120 [rpm]");

    // FB3 to FB5, set before "start": taken and read back, not listed, no
    // keyword reaches them.
    std::smatch further;
    ASSERT_TRUE(std::regex_search(
        m_readme, further,
        std::regex("so `fb3.identified=` to `fb5.identified=` and `fb3.memver=` to `fb5.memver=` are taken and read "
                   "back too \\(`(fb6.identified=46)` answers \"([^\"]+)\"\\)\\. `info` does not list them, and on the "
                   "offered models they change nothing a client sees: these drives have FB1 and FB2 only, and every "
                   "FB3.\\* to FB5.\\* keyword answers error (\\d+) \\(\"([^\"]+)\"\\)\\.")));
    EXPECT_EQ(program.Program().Command(further[1].str()), further[2].str() + "\n");
    const std::string not_found = error(further[3].str(), further[4].str());
    for (const char channel : {'3', '4', '5'}) {
        const std::string fb = std::string("fb") + channel;
        SCOPED_TRACE(fb);
        EXPECT_EQ(program.Program().Command(fb + ".identified"), "46\n");
        EXPECT_EQ(program.Program().Command(fb + ".memver"), "0.1\n");
        EXPECT_EQ(program.Program().Command("info").find(fb), std::string::npos);
        const std::string keyword = std::string("FB") + channel;
        for (const std::string& line : {keyword + ".IDENTIFIED", keyword + ".SELECT 46", keyword + ".USERID"}) {
            EXPECT_EQ(program.Ask(line), not_found) << line;
        }
    }
    EXPECT_EQ(program.Ask("FB1.SELECT -1"), "");
    EXPECT_EQ(program.Ask("FB1.IDENTIFIED").rfind("45 (", 0), 0U);
    EXPECT_EQ(program.Ask("AXIS1.MOTOR.AUTOSET 1"), "");
    EXPECT_EQ(program.Ask("AXIS1.MOTOR.VMAX"), "5120 [rpm]");

    // "stop" discards the drive's log lines.
    EXPECT_NE(m_readme.find("`stop` discards them, so \"log\" after `stop` (and before the first `start`) shows nothing"),
              std::string::npos);
    EXPECT_NE(program.Program().Command("log"), "");
    EXPECT_EQ(program.Program().Command("stop"), "");
    EXPECT_EQ(program.Program().Command("log"), "");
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

// A 12 A drive's coarser current counts: the IDMAX and LISAT it shows at the
// default memory version and IDMAX at 0.2, each beside its name.
TEST_F(ReadmeFiguresTest, TwelveAmpDriveShowsTheMotorCurrentsTheReadmeGives)
{
    std::smatch figures;
    ASSERT_TRUE(std::regex_search(m_readme, figures,
                                  std::regex("a 12 A drive shows (IDMAX) (\\d+\\.\\d{3}) and (LISAT) (\\d+\\.\\d{3}) at "
                                             "(0\\.4), (\\d+\\.\\d{3}) for (IDMAX) at (0\\.2)\\)")));
    const std::vector<std::pair<std::string, std::string>> shown[] = {
        {{figures[1].str(), figures[2].str()}, {figures[3].str(), figures[4].str()}},
        {{figures[7].str(), figures[6].str()}},
    };
    const std::string versions[] = {figures[5].str(), figures[8].str()};
    for (std::size_t v = 0; v < 2; ++v) {
        SCOPED_TRACE(versions[v]);
        ReadmeProgram program({"model=VRX7T-OPE-2V12S-A100-0000", "fb1.memver=" + versions[v]});
        ASSERT_EQ(program.Ask("AXIS1.MOTOR.AUTOSET 1"), "");
        for (const auto& [keyword, value] : shown[v]) {
            EXPECT_EQ(program.Ask("AXIS1.MOTOR." + keyword), value + " [Arms]");
        }
    }
}

}  // namespace
