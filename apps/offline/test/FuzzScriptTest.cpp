// The fuzz script as a user meets it: a target name it does not know is
// refused at once, before anything is installed or built, with the names it
// knows and a failing exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

#include "ProjectFiles.h"

namespace {

TEST(FuzzScriptTest, UnknownTargetIsRefusedAtOnceWithTheKnownTargets)
{
    // The bound is far below an install or a build; past it the script is ended.
    const std::string command = "timeout 60 " + ProjectFilePath("scripts/fuzz") + " no-such-target 1 2>&1";
    const auto begin = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    const auto elapsed = std::chrono::steady_clock::now() - begin;

    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 2) << output;
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_NE(output.find("unknown target \"no-such-target\""), std::string::npos) << output;
    // "all", which runs every target, is offered too.
    EXPECT_NE(output.find(" all "), std::string::npos) << output;
    // Every target the fuzz build declares is named.
    std::smatch declared;
    const std::string list = ReadProjectFile("fuzz/CMakeLists.txt");
    ASSERT_TRUE(std::regex_search(list, declared, std::regex("set\\(VRX_FUZZ_TARGETS([^)]*)\\)")));
    const std::string targets = declared[1].str();
    const std::regex name("\\w+");
    int named = 0;
    for (auto t = std::sregex_iterator(targets.begin(), targets.end(), name); t != std::sregex_iterator(); ++t) {
        EXPECT_NE(output.find(" " + t->str()), std::string::npos) << t->str();
        ++named;
    }
    EXPECT_GT(named, 0);
}

}  // namespace
