// A folder of this test process below gtest's temporary folder. Test
// programs run as parallel shards, so files with fixed names go here, where
// no other process writes them.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline std::string ProcessTempDir()
{
    static const std::string dir = [] {
        std::string path = ::testing::TempDir() + "vrx-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(path);
        return path;
    }();
    return dir;
}
