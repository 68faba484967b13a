// A fresh folder for the data files that model blocks name, set as the
// model data folder for the life of the object (one per test).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ModelUtils.h"

// Writes data files into a fresh folder named by the data-folder setting.
class DataFolder
{
public:
    DataFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 ("vrx_model_data_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                 "data")
    {
        std::filesystem::create_directories(m_path);
        ::setenv(ModelUtils::DATA_DIR_SETTING, m_path.c_str(), 1);
    }
    ~DataFolder()
    {
        ::unsetenv(ModelUtils::DATA_DIR_SETTING);
        std::filesystem::remove_all(m_path.parent_path());
    }
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_path / name, std::ios::binary) << text;
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
