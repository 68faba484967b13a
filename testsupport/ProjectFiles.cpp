#include "ProjectFiles.h"

#include <cctype>
#include <fstream>
#include <sstream>

std::string ProjectFilePath(const std::string& relative_path)
{
    // The fixtures' own folder is built in; the project's top is its parent.
    return std::string(VRX_TESTSUPPORT_SOURCE_DIR) + "/../" + relative_path;
}

std::string ReadProjectFile(const std::string& relative_path)
{
    std::ifstream in(ProjectFilePath(relative_path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadProjectFileFolded(const std::string& relative_path)
{
    std::string folded;
    for (const char c : ReadProjectFile(relative_path)) {
        const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!space || (!folded.empty() && folded.back() != ' ')) {
            folded += space ? ' ' : c;
        }
    }
    return folded;
}
