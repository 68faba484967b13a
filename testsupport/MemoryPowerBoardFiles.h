// The power board's named files held in memory, for tests of their users; a
// write of one chosen name can be made to fail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CParameterFileWriter.h"
#include "PowerBoardAccess.h"

class MemoryPowerBoardFiles : public IPowerBoardFiles
{
public:
    EStatus BeginFileAccess() override { return 0; }
    EStatus ReadFile(const std::string& name, std::vector<std::uint8_t>& data) override
    {
        const auto file = files.find(name);
        if (file == files.end()) {
            return CmdStatus::DataNotFound;
        }
        data = file->second;
        return 0;
    }
    EStatus EndFileAccess() override { return 0; }
    EStatus WriteParameterFile(const char* name, CParameterFileWriter& writer) override
    {
        if (name == failing_write) {
            return CmdStatus::UnknownFault;
        }
        const std::uint8_t end = CParameterFileWriter::END_BYTE;
        const EStatus status = writer.AppendBytes(&end, 1);
        if (status != 0 || writer.AppendChecksum() != 0) {
            return CmdStatus::UnknownFault;
        }
        files[name].assign(writer.GetData(), writer.GetData() + writer.GetSize());
        return 0;
    }
    void MarkImagePresent(const std::string& name) override { present_images.push_back(name); }

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::string failing_write;
    std::vector<std::string> present_images;
};
