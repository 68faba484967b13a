#include "CModuleMasterFlashDriver.h"

#include <array>

#include "CFpgaModuleMasterFlash.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* MODULE_MASTER_FLASH_DRIVER_LOG_PATH = "platform/zynq/zynq_lib/src/CModuleMasterFlashDriver";
constexpr std::uint32_t RFI_BUSY_CHECKS = 20;
constexpr std::uint32_t ID_1MIB = 19;
constexpr std::uint32_t ID_2MIB = 20;
constexpr std::uint32_t MODULE_MASTER_FLASH_DRIVER_UNLOCK_FIRST = 0x55;
constexpr std::uint32_t MODULE_MASTER_FLASH_DRIVER_UNLOCK_SECOND = 0xAA;
constexpr std::uint32_t ERASE_CHIP_ARGUMENT = 1;
}  // namespace

CModuleMasterFlashDriver::CModuleMasterFlashDriver(CFpgaModuleMasterFlash& command_interface)
    : CFlashDriver(0), m_interface(command_interface)
{
}

EStatus CModuleMasterFlashDriver::Initialize()
{
    if (!m_interface.IsActive()) {
        VRX_LOG(MODULE_MASTER_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "Flash interface not active");
        return CmdStatus::UnknownFault;
    }
    bool rfi_busy = true;
    for (std::uint32_t check = 0; check < RFI_BUSY_CHECKS && rfi_busy; ++check) {
        rfi_busy = (m_interface.ReadStatus() & CFpgaModuleMasterFlash::STATUS_RFI_BUSY) != 0;
    }
    if (rfi_busy) {
        VRX_LOG(MODULE_MASTER_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "RMM timed out waiting for RFI_Busy");
        return CmdStatus::Timeout;
    }
    std::uint32_t id = 0;
    EStatus status = ReadId(id);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "LearnCapacity Error %d", static_cast<int>(status));
    } else if (id == ID_1MIB) {
        SetSize(0x100000);
        return STATUS_SUCCESS;
    } else if (id == ID_2MIB) {
        SetSize(0x200000);
        return STATUS_SUCCESS;
    } else {
        VRX_LOG(MODULE_MASTER_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "Unknown capacity %d", static_cast<int>(id));
        status = CmdStatus::InvalidData;
    }
    VRX_LOG(MODULE_MASTER_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "LearnCapacity failed");
    VRX_LOG(MODULE_MASTER_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "Flash interface not active");
    return status;
}

EStatus CModuleMasterFlashDriver::SendCommand(std::uint32_t command, std::uint32_t argument)
{
    m_interface.WriteArgument(argument);
    return m_interface.SendCommand(command);
}

EStatus CModuleMasterFlashDriver::ReadId(std::uint32_t& id)
{
    EStatus status = m_interface.WaitUntilReady();
    if (status == STATUS_SUCCESS) {
        status = m_interface.SendCommand(CMD_READ_ID);
    }
    if (status == STATUS_SUCCESS) {
        std::array<std::uint8_t, 4> bytes{};
        m_interface.ReadReadBuffer(bytes.data(), 4);
        id = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
             (std::uint32_t{bytes[3]} << 24);
    }
    return status;
}

EStatus CModuleMasterFlashDriver::WriteEnable()
{
    const EStatus status = SendCommand(CMD_UNLOCK, MODULE_MASTER_FLASH_DRIVER_UNLOCK_FIRST);
    return status != STATUS_SUCCESS ? status : SendCommand(CMD_UNLOCK, MODULE_MASTER_FLASH_DRIVER_UNLOCK_SECOND);
}

EStatus CModuleMasterFlashDriver::WaitUntilReady() { return m_interface.WaitUntilReady(); }
vrx::CMutex& CModuleMasterFlashDriver::GetLock() { return m_interface.GetLock(); }
EStatus CModuleMasterFlashDriver::EraseChip() { return SendCommand(CMD_ERASE, ERASE_CHIP_ARGUMENT); }
EStatus CModuleMasterFlashDriver::EraseSectorCommand(std::uint32_t sector) { return SendCommand(CMD_ERASE, sector * 2); }
EStatus CModuleMasterFlashDriver::EraseSubsectorCommand(std::uint32_t /*subsector*/) { return CmdStatus::InvalidData; }

EStatus CModuleMasterFlashDriver::ReadCommand(std::uint32_t address, std::uint8_t* destination, std::uint32_t length)
{
    EStatus status = SendCommand(CMD_READ, address);
    if (status == STATUS_SUCCESS) {
        status = m_interface.SendCommand(CMD_COPY_OUT);
    }
    if (status == STATUS_SUCCESS) {
        m_interface.ReadReadBuffer(destination, length);
    }
    return status;
}

EStatus CModuleMasterFlashDriver::PageProgramCommand(std::uint32_t address, const std::uint8_t* source,
                                                     std::uint32_t length)
{
    EStatus status = STATUS_SUCCESS;
    if (length < PAGE_SIZE) {
        std::array<std::uint8_t, PAGE_SIZE> erased;
        erased.fill(0xFF);
        m_interface.LoadWriteBuffer(erased.data(), PAGE_SIZE);
        status = m_interface.SendCommand(CMD_LOAD);
    }
    if (status == STATUS_SUCCESS) {
        m_interface.LoadWriteBuffer(source, length);
        status = m_interface.SendCommand(CMD_LOAD);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = SendCommand(CMD_PROGRAM, address);
    if ((m_interface.ReadStatus() & CFpgaModuleMasterFlash::STATUS_TIMEOUT) != 0) {
        VRX_LOG(MODULE_MASTER_FLASH_DRIVER_LOG_PATH, Log::Thread, Log::Error, "Flash_Write_Page timeout - Address 0x%08X", address);
    }
    return status;
}
