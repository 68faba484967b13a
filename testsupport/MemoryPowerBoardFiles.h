// The power board's named files held in memory, for tests of their users; a
// write of one chosen name can be made to fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "PowerBoardAccess.h"

class MemoryPowerBoardFiles : public IPowerBoardFiles
{
public:
    EStatus BeginFileAccess() override { return 0; }
    EStatus ReadFile(const std::string& name, std::vector<std::uint8_t>& data) override
    {
        const auto file = files.find(name);
        if (file == files.end()) {
            return 2;
        }
        data = file->second;
        return 0;
    }
    EStatus WriteFile(const std::string& name, const std::uint8_t* data, std::uint32_t length) override
    {
        if (name == failing_write) {
            return 1;
        }
        files[name].assign(data, data + length);
        return 0;
    }
    EStatus EndFileAccess() override { return 0; }
    void MarkImagePresent(const std::string& name) override { present_images.push_back(name); }

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::string failing_write;
    std::vector<std::string> present_images;
};
