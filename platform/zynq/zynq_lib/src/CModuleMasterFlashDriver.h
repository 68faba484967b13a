// The flash driver of a remote or external module: the device commands go
// through the module master's flash command interface (argument into the
// write buffer, then the command register).
#pragma once

#include <cstdint>

#include "CFlashDriver.h"

class CFpgaModuleMasterFlash;

class CModuleMasterFlashDriver : public CFlashDriver
{
public:
    // Command codes of the interface.
    static constexpr std::uint32_t CMD_RECONFIGURE = 1;
    static constexpr std::uint32_t CMD_READ_ID = 2;
    static constexpr std::uint32_t CMD_UNLOCK = 3;
    static constexpr std::uint32_t CMD_ERASE = 4;
    static constexpr std::uint32_t CMD_READ = 5;
    static constexpr std::uint32_t CMD_COPY_OUT = 6;
    static constexpr std::uint32_t CMD_PROGRAM = 7;
    static constexpr std::uint32_t CMD_LOAD = 8;

    // The geometry is learnt by Initialize.
    explicit CModuleMasterFlashDriver(CFpgaModuleMasterFlash& command_interface);

    EStatus Initialize() override;
    EStatus ReadId(std::uint32_t& id) override;
    EStatus WriteEnable() override;
    EStatus WaitUntilReady() override;
    vrx::CMutex& GetLock() override;
    EStatus EraseChip() override;
    EStatus ReadCommand(std::uint32_t address, std::uint8_t* destination, std::uint32_t length) override;
    EStatus EraseSectorCommand(std::uint32_t sector) override;
    // Not supported: 3.
    EStatus EraseSubsectorCommand(std::uint32_t subsector) override;
    EStatus PageProgramCommand(std::uint32_t address, const std::uint8_t* source, std::uint32_t length) override;

    // Sends a command with its argument.
    EStatus SendCommand(std::uint32_t command, std::uint32_t argument);

private:
    CFpgaModuleMasterFlash& m_interface;
};
