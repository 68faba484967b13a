// What the system information and the hardware-description generator reach of
// the power board: the named files of its module flash and the register
// window of its FPGA. Both sit behind this one place so that the module-master
// link can be put under them without touching their users.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EStatus.h"

class CFpgaModule;
class CFpgaRmmFake;
class CParameterFileWriter;

// The named files of the power board's module flash. A user brackets its
// reads and writes with BeginFileAccess and EndFileAccess.
class IPowerBoardFiles
{
public:
    virtual ~IPowerBoardFiles() = default;

    virtual EStatus BeginFileAccess() = 0;
    // A parameter file whole, up to its end byte and checksum.
    virtual EStatus ReadFile(const std::string& name, std::vector<std::uint8_t>& data) = 0;
    virtual EStatus WriteFile(const std::string& name, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual EStatus EndFileAccess() = 0;
    // Marks an FPGA image file of the file table as present.
    virtual void MarkImagePresent(const std::string& name) = 0;
};

// The register window of the power board's FPGA (module 0, base 0) through
// the remote module master; every access is one remote 32-bit request.
std::unique_ptr<CFpgaModule> MakePowerFpgaWindow(CFpgaRmmFake& remote_module_master);

// Closes the writer's file (end byte, checksum) and stores it as the named
// file inside a file-access bracket: 0, or the status of the failing step
// ("Begin file access error: %d", "File write error: %d", "End file access
// error: %d").
EStatus WritePowerBoardFile(IPowerBoardFiles& files, const char* name, CParameterFileWriter& writer);
