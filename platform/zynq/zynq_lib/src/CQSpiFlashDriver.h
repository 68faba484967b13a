// Flash driver of the control board's QSPI flash: device set-up,
// identification, write enable, ready wait and chip erase for both address
// widths. The derived drivers choose the address-carrying command set.
#pragma once

#include <cstdint>

#include "CFlashDriver.h"

class CQSpi;

class CQSpiFlashDriver : public CFlashDriver
{
public:
    static constexpr std::uint32_t CHIP_SELECT = 1;

    CQSpiFlashDriver(CQSpi& controller, std::uint32_t size_bytes);

    EStatus Initialize() override;
    EStatus ReadId(std::uint32_t& id) override;
    EStatus WriteEnable() override;
    EStatus WaitUntilReady() override;
    vrx::CMutex& GetLock() override;
    EStatus EraseChip() override;
    bool GetContentVersion(std::uint32_t address, std::uint32_t length, std::uint64_t& version) const override;

protected:
    // Address-carrying commands; address_bytes is 3 or 4, sent MSB first.
    EStatus SendRead(std::uint8_t command, std::uint32_t address, std::uint32_t address_bytes,
                     std::uint8_t* destination, std::uint32_t length);
    EStatus SendProgram(std::uint8_t command, std::uint32_t address, std::uint32_t address_bytes,
                        const std::uint8_t* source, std::uint32_t length);
    EStatus SendAddressCommand(std::uint8_t command, std::uint32_t address, std::uint32_t address_bytes);

private:
    EStatus Configure();
    EStatus SendSingle(std::uint8_t command);
    EStatus ReadRegister(std::uint8_t command, std::uint8_t& value);
    EStatus WaitForWriteEnableLatch();
    std::uint32_t PutAddress(std::uint8_t* buffer, std::uint32_t address, std::uint32_t address_bytes);

    CQSpi& m_controller;
    std::uint8_t m_command[262];
    std::uint8_t m_page[261];
};
