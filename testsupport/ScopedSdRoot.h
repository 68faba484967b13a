// A fresh temporary folder as the SD card: VRX_SD_ROOT names it while the
// object lives (set before the drive or the program starts); the folder and
// everything in it go at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "SDCardOrganizer.h"

class ScopedSdRoot
{
public:
    ScopedSdRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vrx-sd-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_base = pattern;
        }
        m_root = m_base / "card";
        if (const char* previous = std::getenv(SDCardOrganizer::ROOT_SETTING)) {
            m_previous = previous;
        }
        ::setenv(SDCardOrganizer::ROOT_SETTING, m_root.c_str(), 1);
    }
    ~ScopedSdRoot()
    {
        if (m_previous) {
            ::setenv(SDCardOrganizer::ROOT_SETTING, m_previous->c_str(), 1);
        } else {
            ::unsetenv(SDCardOrganizer::ROOT_SETTING);
        }
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
    }
    ScopedSdRoot(const ScopedSdRoot&) = delete;
    ScopedSdRoot& operator=(const ScopedSdRoot&) = delete;

    // The card's folder (made on first use) and a folder beside it, outside the card.
    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Outside() const { return m_base / "outside"; }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Every entry below `folder` by its path relative to it; folders end in
    // "/", symbolic links in "@". Links are not followed.
    static std::set<std::string> Entries(const std::filesystem::path& folder)
    {
        std::set<std::string> entries;
        for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::string name = entry.path().lexically_relative(folder).string();
            if (entry.is_symlink()) {
                name += "@";
            } else if (entry.is_directory()) {
                name += "/";
            }
            entries.insert(std::move(name));
        }
        return entries;
    }

private:
    std::filesystem::path m_base;
    std::filesystem::path m_root;
    std::optional<std::string> m_previous;
};
