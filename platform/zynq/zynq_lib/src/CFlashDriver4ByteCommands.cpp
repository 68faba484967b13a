#include "CFlashDriver4ByteCommands.h"

EStatus CFlashDriver4ByteCommands::ReadCommand(std::uint32_t address, std::uint8_t* destination,
                                               std::uint32_t length)
{
    return SendRead(0x0C, address, 4, destination, length);
}

EStatus CFlashDriver4ByteCommands::EraseSectorCommand(std::uint32_t sector)
{
    return SendAddressCommand(0xDC, sector * SECTOR_SIZE, 4);
}

EStatus CFlashDriver4ByteCommands::EraseSubsectorCommand(std::uint32_t subsector)
{
    return SendAddressCommand(0x21, subsector * SUBSECTOR_SIZE, 4);
}

EStatus CFlashDriver4ByteCommands::PageProgramCommand(std::uint32_t address, const std::uint8_t* source,
                                                      std::uint32_t length)
{
    return SendProgram(0x12, address, 4, source, length);
}
