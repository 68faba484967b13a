#include "ProjectFiles.h"

#include <fstream>
#include <sstream>

std::string ReadProjectFile(const std::string& relative_path)
{
    // The fixtures' own folder is built in; the project's top is its parent.
    std::ifstream in(std::string(VRX_TESTSUPPORT_SOURCE_DIR) + "/../" + relative_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
