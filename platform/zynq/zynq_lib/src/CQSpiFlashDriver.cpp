#include "CQSpiFlashDriver.h"

#include <cstring>

#include "CMutex.h"
#include "CQSpi.h"
#include "Log.h"

namespace {

constexpr const char* Q_SPI_FLASH_DRIVER_LOG_PATH = "platform/zynq/zynq_lib/src/CQSpiFlashDriver";
constexpr std::uint32_t READY_TIMEOUT_MS = 1000;
constexpr std::uint32_t LATCH_POLLS = 1000;
constexpr std::uint8_t CMD_WRITE_STATUS = 0x01;
constexpr std::uint8_t CMD_READ_STATUS = 0x05;
constexpr std::uint8_t CMD_WRITE_ENABLE = 0x06;
constexpr std::uint8_t CMD_READ_CONFIG = 0x35;
constexpr std::uint8_t CMD_READ_ID = 0x9F;
constexpr std::uint8_t CMD_CHIP_ERASE = 0xC7;
constexpr std::uint8_t CMD_SECTOR_ERASE_4B = 0xDC;
constexpr std::uint8_t CONFIG_TBPARM = 0x04;
constexpr std::uint8_t STATUS_WEL = 0x02;

}  // namespace

CQSpiFlashDriver::CQSpiFlashDriver(CQSpi& controller, std::uint32_t size_bytes)
    : CFlashDriver(size_bytes), m_controller(controller), m_command{}, m_page{}
{
}

vrx::CMutex& CQSpiFlashDriver::GetLock()
{
    return m_controller.GetLock();
}

EStatus CQSpiFlashDriver::WaitUntilReady()
{
    return m_controller.WaitUntilReady(CHIP_SELECT, READY_TIMEOUT_MS);
}

EStatus CQSpiFlashDriver::SendSingle(std::uint8_t command)
{
    m_command[0] = command;
    return m_controller.Transfer(CHIP_SELECT, m_command, nullptr, 1);
}

EStatus CQSpiFlashDriver::WriteEnable()
{
    return SendSingle(CMD_WRITE_ENABLE);
}

EStatus CQSpiFlashDriver::EraseChip()
{
    return SendSingle(CMD_CHIP_ERASE);
}

bool CQSpiFlashDriver::GetContentVersion(std::uint32_t address, std::uint32_t length, std::uint64_t& version) const
{
    return m_controller.GetContentVersion(address, length, version);
}

EStatus CQSpiFlashDriver::ReadId(std::uint32_t& id)
{
    std::memset(m_command, 0, 4);
    m_command[0] = CMD_READ_ID;
    const EStatus status = m_controller.Transfer(CHIP_SELECT, m_command, m_command, 4);
    if (status != 0) {
        id = 0;
        return status;
    }
    const std::uint32_t word = std::uint32_t{m_command[0]} | (std::uint32_t{m_command[1]} << 8) |
                               (std::uint32_t{m_command[2]} << 16) | (std::uint32_t{m_command[3]} << 24);
    id = word >> 8;
    return 0;
}

std::uint32_t CQSpiFlashDriver::PutAddress(std::uint8_t* buffer, std::uint32_t address, std::uint32_t address_bytes)
{
    for (std::uint32_t i = 0; i < address_bytes; ++i) {
        buffer[i] = static_cast<std::uint8_t>(address >> (8 * (address_bytes - 1 - i)));
    }
    return address_bytes;
}

EStatus CQSpiFlashDriver::SendRead(std::uint8_t command, std::uint32_t address, std::uint32_t address_bytes,
                                   std::uint8_t* destination, std::uint32_t length)
{
    if (length > PAGE_SIZE || (length != 0 && destination == nullptr)) {
        return STATUS_OUT_OF_RANGE;
    }
    m_command[0] = command;
    const std::uint32_t header = 1 + PutAddress(m_command + 1, address, address_bytes) + 1;
    m_command[header - 1] = 0;  // dummy byte
    std::memset(m_command + header, 0, length);
    const EStatus status = m_controller.Transfer(CHIP_SELECT, m_command, m_command, header + length);
    if (status == 0 && length != 0) {
        std::memcpy(destination, m_command + header, length);
    }
    return status;
}

EStatus CQSpiFlashDriver::SendProgram(std::uint8_t command, std::uint32_t address, std::uint32_t address_bytes,
                                      const std::uint8_t* source, std::uint32_t length)
{
    if (length > PAGE_SIZE || (length != 0 && source == nullptr)) {
        return STATUS_OUT_OF_RANGE;
    }
    m_page[0] = command;
    const std::uint32_t header = 1 + PutAddress(m_page + 1, address, address_bytes);
    if (length != 0) {
        std::memcpy(m_page + header, source, length);
    }
    return m_controller.Transfer(CHIP_SELECT, m_page, nullptr, header + length);
}

EStatus CQSpiFlashDriver::SendAddressCommand(std::uint8_t command, std::uint32_t address, std::uint32_t address_bytes)
{
    m_command[0] = command;
    const std::uint32_t length = 1 + PutAddress(m_command + 1, address, address_bytes);
    return m_controller.Transfer(CHIP_SELECT, m_command, nullptr, length);
}

EStatus CQSpiFlashDriver::ReadRegister(std::uint8_t command, std::uint8_t& value)
{
    m_command[0] = command;
    m_command[1] = 0;
    const EStatus status = m_controller.Transfer(CHIP_SELECT, m_command, m_command, 2);
    value = m_command[1];
    return status;
}

EStatus CQSpiFlashDriver::WaitForWriteEnableLatch()
{
    for (std::uint32_t poll = 0; poll < LATCH_POLLS; ++poll) {
        std::uint8_t status_register = 0;
        const EStatus status = ReadRegister(CMD_READ_STATUS, status_register);
        if (status != 0) {
            return status;
        }
        if ((status_register & STATUS_WEL) != 0) {
            return 0;
        }
    }
    return CmdStatus::UnknownFault;
}

EStatus CQSpiFlashDriver::Initialize()
{
    vrx::CMutexLock lock(m_controller.GetLock());
    return Configure();
}

// Devices that ship with their parameter sectors at the bottom are switched
// once to top parameter sectors (TBPARM) and the two top sectors erased; every
// other device needs nothing.
EStatus CQSpiFlashDriver::Configure()
{
#define VRX_STEP(expr, text)                                          \
    do {                                                              \
        const EStatus step_status = (expr);                           \
        if (step_status != 0) {                                       \
            VRX_LOG(Q_SPI_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "%s", (text)); \
            return step_status;                                       \
        }                                                             \
    } while (0)

    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    std::memset(m_command, 0, 7);
    m_command[0] = CMD_READ_ID;
    VRX_STEP(m_controller.Transfer(CHIP_SELECT, m_command, m_command, 7), "RDID command failed");
    if (m_command[1] != 0x01 || m_command[5] != 0x01 || m_command[6] != 0x80) {
        VRX_LOG(Q_SPI_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Debug, "Flash device does not require configuration");
        return 0;
    }

    std::uint8_t config = 0;
    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    VRX_STEP(ReadRegister(CMD_READ_CONFIG, config), "RDCR command failed");
    if ((config & CONFIG_TBPARM) != 0) {
        VRX_LOG(Q_SPI_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Debug, "Spansion flash device already configured");
        return 0;
    }

    std::uint8_t status_register = 0;
    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    VRX_STEP(ReadRegister(CMD_READ_STATUS, status_register), "RDSR command failed");
    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    VRX_STEP(WriteEnable(), "WREN command failed");
    VRX_STEP(WaitForWriteEnableLatch(), "Wait until write enable latched failed");
    m_command[0] = CMD_WRITE_STATUS;
    m_command[1] = status_register;
    m_command[2] = static_cast<std::uint8_t>(config | CONFIG_TBPARM);
    VRX_STEP(m_controller.Transfer(CHIP_SELECT, m_command, nullptr, 3), "WRR command failed");

    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    VRX_STEP(ReadRegister(CMD_READ_CONFIG, config), "RDCR command failed");
    if ((config & CONFIG_TBPARM) == 0) {
        VRX_LOG(Q_SPI_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "Spansion flash device TBPARM write failed");
        return CmdStatus::UnknownFault;
    }

    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    VRX_STEP(WriteEnable(), "WREN command failed");
    VRX_STEP(WaitForWriteEnableLatch(), "Wait until write enable latched failed");
    VRX_STEP(SendAddressCommand(CMD_SECTOR_ERASE_4B, 0x01FE0000, 4), "SE_4B command for sector 510 failed");
    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    VRX_STEP(WriteEnable(), "WREN command failed");
    VRX_STEP(WaitForWriteEnableLatch(), "Wait until write enable latched failed");
    VRX_STEP(SendAddressCommand(CMD_SECTOR_ERASE_4B, 0x01FF0000, 4), "SE_4B command for sector 511 failed");
    VRX_STEP(WaitUntilReady(), "Wait until device ready failed");
    VRX_LOG(Q_SPI_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Debug, "Completed Spansion flash device configuration");
    return 0;
#undef VRX_STEP
}
