// The fuzz script as a user meets it: a target name it does not know, or a
// time that is not a positive whole number of seconds, is refused at once,
// before anything is installed or built, with a line that says why and a
// failing exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>

#include "ProjectFiles.h"

namespace {

struct FuzzScriptTestRun
{
    int status = -1;
    std::string output;
    std::chrono::steady_clock::duration elapsed{};
};

// The script with `arguments` (shell words), bounded far below an install or
// a build: past the bound the script is ended.
FuzzScriptTestRun FuzzScriptTestRunScript(const std::string& arguments)
{
    FuzzScriptTestRun run;
    const std::string command = "timeout 60 " + ProjectFilePath("scripts/fuzz") + " " + arguments + " 2>&1";
    const auto begin = std::chrono::steady_clock::now();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        run.output.append(buffer, n);
    }
    run.status = pclose(pipe);
    run.elapsed = std::chrono::steady_clock::now() - begin;
    return run;
}

// Refused at once: status 2, well inside the bound, and nothing else done.
void FuzzScriptTestExpectRefusedAtOnce(const FuzzScriptTestRun& run)
{
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 2) << run.output;
    EXPECT_LT(run.elapsed, std::chrono::seconds(10));
    EXPECT_NE(run.output.find("usage: scripts/fuzz [target|all] [seconds]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Installing"), std::string::npos) << run.output;
}

TEST(FuzzScriptTest, UnknownTargetIsRefusedAtOnceWithTheKnownTargets)
{
    const FuzzScriptTestRun run = FuzzScriptTestRunScript("no-such-target 1");
    FuzzScriptTestExpectRefusedAtOnce(run);
    const std::string& output = run.output;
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

TEST(FuzzScriptTest, SecondsThatAreNotAPositiveWholeNumberAreRefusedAtOnce)
{
    // With "all", which the script knows: only the time is wrong.
    for (const std::string seconds : {"abc", "0", "-5", "1.5", "1e3"}) {
        SCOPED_TRACE(seconds);
        const FuzzScriptTestRun run = FuzzScriptTestRunScript("all " + seconds);
        FuzzScriptTestExpectRefusedAtOnce(run);
        EXPECT_NE(run.output.find("the seconds must be a positive whole number, not \"" + seconds + "\""), std::string::npos)
            << run.output;
    }
}

}  // namespace
