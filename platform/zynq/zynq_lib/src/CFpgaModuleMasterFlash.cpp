#include "CFpgaModuleMasterFlash.h"

#include <algorithm>
#include <cstring>

#include "CFpgaModule.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* FPGA_MODULE_MASTER_FLASH_LOG_PATH = "platform/zynq/zynq_lib/src/CFpgaModuleMasterFlash";
constexpr std::uint32_t BUFFER_SIZE = 256;
}  // namespace

std::uint32_t CFpgaModuleMasterFlash::ReadStatus()
{
    std::uint32_t status = 0;
    (void)m_window.Read32(StatusRegisterOffset(), status);
    return status;
}

void CFpgaModuleMasterFlash::SetInterfaceEnable(bool enable)
{
    if (enable) {
        (void)m_window.SetBits32(StatusRegisterOffset(), STATUS_ACTIVE);
    } else {
        (void)m_window.ClearBits32(StatusRegisterOffset(), STATUS_ACTIVE);
    }
}

EStatus CFpgaModuleMasterFlash::WaitUntilReady()
{
    std::uint32_t status = ReadStatus();
    if ((status & STATUS_ACTIVE) == 0) {
        VRX_LOG(FPGA_MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "WaitUntilReady Error - Flash interface not active 0x%X", status);
        return CmdStatus::UnknownFault;
    }
    while ((status & STATUS_CMD_BUSY) != 0) {
        if ((status & STATUS_COMMAND_ERROR) != 0) {
            VRX_LOG(FPGA_MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Error waiting for CMD_Busy 0x%X", status);
            return CmdStatus::UnknownFault;
        }
        if ((status & STATUS_TIMEOUT) != 0) {
            VRX_LOG(FPGA_MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Timeout waiting for CMD_Busy 0x%X", status);
            return CmdStatus::Timeout;
        }
        status = ReadStatus();
    }
    return STATUS_SUCCESS;
}

EStatus CFpgaModuleMasterFlash::SendCommand(std::uint32_t command)
{
    (void)m_window.Write32(CommandRegisterOffset(), command);
    const EStatus ready = WaitUntilReady();
    if (ready != STATUS_SUCCESS) {
        return ready;
    }
    const std::uint32_t status = ReadStatus();
    if ((status & STATUS_COMMAND_ERROR) != 0) {
        VRX_LOG(FPGA_MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "SendCommand Error - command 0x%X status 0x%X", command, status);
        return CmdStatus::UnknownFault;
    }
    if ((status & STATUS_RFI_BUSY) != 0) {
        VRX_LOG(FPGA_MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Flash_Rfi_Busy after command %d status 0x%X",
                static_cast<int>(command), status);
        return CmdStatus::UnknownFault;
    }
    return STATUS_SUCCESS;
}

void CFpgaModuleMasterFlash::LoadWriteBuffer(const std::uint8_t* data, std::uint32_t length)
{
    length = std::min(length, BUFFER_SIZE);
    for (std::uint32_t offset = 0; offset < length; offset += 4) {
        std::uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        std::memcpy(bytes, data + offset, std::min<std::uint32_t>(4, length - offset));
        std::uint32_t word = 0;
        std::memcpy(&word, bytes, sizeof(word));
        (void)m_window.Write32(WriteBufferOffset() + offset, word);
    }
}

void CFpgaModuleMasterFlash::WriteArgument(std::uint32_t argument)
{
    (void)m_window.Write32(WriteBufferOffset(), argument);
}

void CFpgaModuleMasterFlash::ReadReadBuffer(std::uint8_t* destination, std::uint32_t length)
{
    (void)m_window.ReadBlock32(ReadBufferOffset(), destination, std::min(length, BUFFER_SIZE));
}
