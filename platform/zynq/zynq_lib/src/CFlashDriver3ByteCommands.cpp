#include "CFlashDriver3ByteCommands.h"

EStatus CFlashDriver3ByteCommands::ReadCommand(std::uint32_t address, std::uint8_t* destination,
                                               std::uint32_t length)
{
    return SendRead(0x6B, address, 3, destination, length);
}

EStatus CFlashDriver3ByteCommands::EraseSectorCommand(std::uint32_t sector)
{
    return SendAddressCommand(0xD8, sector * SECTOR_SIZE, 3);
}

EStatus CFlashDriver3ByteCommands::EraseSubsectorCommand(std::uint32_t subsector)
{
    return SendAddressCommand(0x20, subsector * SUBSECTOR_SIZE, 3);
}

EStatus CFlashDriver3ByteCommands::PageProgramCommand(std::uint32_t address, const std::uint8_t* source,
                                                      std::uint32_t length)
{
    return SendProgram(0x02, address, 3, source, length);
}
