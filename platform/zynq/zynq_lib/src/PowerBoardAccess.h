// What the system information and the hardware-description generator reach of
// the power board: the named files of its module flash and the register
// window of its FPGA, both through the remote module master.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CModuleMasterFiles.h"
#include "EStatus.h"

class CFpgaModule;
class CModuleMasterFlash;
class CParameterFileWriter;
class CRemoteModuleMaster;

// The named files of the power board's module flash. A reader brackets its
// reads with BeginFileAccess and EndFileAccess; a parameter file is stored
// whole, bracket included, by WriteParameterFile.
class IPowerBoardFiles
{
public:
    virtual ~IPowerBoardFiles() = default;

    virtual EStatus BeginFileAccess() = 0;
    // A parameter file whole, up to its end byte and checksum.
    virtual EStatus ReadFile(const std::string& name, std::vector<std::uint8_t>& data) = 0;
    virtual EStatus EndFileAccess() = 0;
    // Closes the writer's file (end byte, checksum) and stores it as the named
    // file inside a file-access bracket: 0, or the status of the failing step
    // (each logged as "Begin file access error: %d", "File write error: %d",
    // "End file access error: %d").
    virtual EStatus WriteParameterFile(const char* name, CParameterFileWriter& writer) = 0;
    // Marks an FPGA image file of the file table as present.
    virtual void MarkImagePresent(const std::string& name) = 0;
};

// The power board's files in its module-master flash: the names and areas
// are those of the flash's file table, which the power board's start-up (or
// the offline host) builds for the current flash layout.
class CPowerBoardFiles : public IPowerBoardFiles
{
public:
    explicit CPowerBoardFiles(CModuleMasterFlash& flash) : m_files(flash) {}

    EStatus BeginFileAccess() override { return m_files.BeginFileAccess(); }
    EStatus ReadFile(const std::string& name, std::vector<std::uint8_t>& data) override
    {
        return m_files.ReadFile(name, data, nullptr, false);
    }
    EStatus EndFileAccess() override { return m_files.EndFileAccess(); }
    EStatus WriteParameterFile(const char* name, CParameterFileWriter& writer) override;
    void MarkImagePresent(const std::string& name) override;

    CModuleMasterFiles& GetModuleMasterFiles() { return m_files; }

private:
    CModuleMasterFiles m_files;
};

// The register window of the power board's FPGA (module 0, base 0) through
// the remote module master.
std::unique_ptr<CFpgaModule> MakePowerFpgaWindow(CRemoteModuleMaster& remote_module_master);
