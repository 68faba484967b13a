// QSPI flash driver for 32 MiB devices: four-byte address commands.
#pragma once

#include "CQSpiFlashDriver.h"

class CFlashDriver4ByteCommands : public CQSpiFlashDriver
{
public:
    using CQSpiFlashDriver::CQSpiFlashDriver;

    EStatus ReadCommand(std::uint32_t address, std::uint8_t* destination, std::uint32_t length) override;
    EStatus EraseSectorCommand(std::uint32_t sector) override;
    EStatus EraseSubsectorCommand(std::uint32_t subsector) override;
    EStatus PageProgramCommand(std::uint32_t address, const std::uint8_t* source, std::uint32_t length) override;
};
