// A folder of this test process below gtest's temporary folder. Test
// programs run as parallel shards, so files with fixed names go here, where
// no other process writes them. The folder goes when the process ends; after
// a failed test it stays for the reader of the failure, and the process says
// where it is.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

namespace process_temp_dir {

struct SRemoveAtExit
{
    std::string path;

    explicit SRemoveAtExit(std::string folder) : path(std::move(folder)) {}
    SRemoveAtExit(const SRemoveAtExit&) = delete;
    SRemoveAtExit& operator=(const SRemoveAtExit&) = delete;
    ~SRemoveAtExit()
    {
        // Forked children end with _exit and never get here, so only the
        // process that made the folder removes it.
        if (::testing::UnitTest::GetInstance()->Failed()) {
            std::fprintf(stderr, "The files of the failed tests stay in %s\n", path.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace process_temp_dir

inline std::string ProcessTempDir()
{
    static const std::string dir = [] {
        std::string path = ::testing::TempDir() + "vrx-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(path);
        return path;
    }();
    static const process_temp_dir::SRemoveAtExit remove_at_exit{dir};
    return dir;
}
