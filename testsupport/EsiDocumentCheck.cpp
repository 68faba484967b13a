#include "EsiDocumentCheck.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ProcessTempDir.h"

namespace {

bool EsiDocumentCheck_HasTool(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command; its exit code and what it printed.
int EsiDocumentCheck_Run(const std::string& command, std::string& output)
{
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        output += "cannot run: " + command + "\n";
        return -1;
    }
    std::array<char, 4096> chunk{};
    std::size_t read = 0;
    while ((read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        output.append(chunk.data(), read);
    }
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

EsiDocumentCheck EsiDocumentCheck::Run(const std::string& document, const SExpected& expected)
{
    EsiDocumentCheck result;
    if (!EsiDocumentCheck_HasTool("xmllint") || !EsiDocumentCheck_HasTool("python3")) {
        result.skipped = true;
        return result;
    }
    static int s_number = 0;
    const std::string path = ProcessTempDir() + "esi-" + std::to_string(++s_number) + ".xml";
    {
        std::ofstream file(path, std::ios::binary);
        file.write(document.data(), static_cast<std::streamsize>(document.size()));
    }
    // The reader sits beside this source, in the folder the build names.
    const std::string script = std::string(VRX_TESTSUPPORT_SOURCE_DIR) + "/esi_check.py";
    std::string arguments;
    const auto add = [&arguments](const char* name, const std::optional<std::uint32_t>& value) {
        if (value.has_value()) {
            arguments += std::string(" --") + name + " " + std::to_string(*value);
        }
    };
    add("vendor", expected.vendor);
    add("product", expected.product);
    add("revision", expected.revision);
    add("sm2", expected.sm2);
    add("sm3", expected.sm3);
    const int lint = EsiDocumentCheck_Run("xmllint --noout '" + path + "'", result.output);
    const int check = EsiDocumentCheck_Run("python3 '" + script + "' '" + path + "'" + arguments, result.output);
    result.passed = lint == 0 && check == 0;
    if (result.passed) {
        std::filesystem::remove(path);
    } else {
        result.output += "(document kept in " + path + ")\n";
    }
    return result;
}
