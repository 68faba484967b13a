// The README's figures about the offline control protocol, checked against
// the protocol itself: the number of commands "help" lists, the number of
// model strings "models" lists, and the commands that serve only models the
// program does not offer, each with the error it answers.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "COffline.h"
#include "OfflineCommands.h"
#include "ProjectFiles.h"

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

}  // namespace
