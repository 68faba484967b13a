#include "CRmmFlashSimulation.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "CFpga_offline.h"

namespace {
constexpr const char* RMM_FLASH_SIMULATION_SOURCE_PATH = "CRmmFlashSimulation";
constexpr std::uint32_t STATUS_KEPT_BITS = 0x10001;
constexpr std::uint32_t RMM_FLASH_SIMULATION_UNLOCK_FIRST = 0x55;
constexpr std::uint32_t RMM_FLASH_SIMULATION_UNLOCK_SECOND = 0xAA;
constexpr std::uint32_t UNLOCKED = 2;
constexpr std::uint32_t RMM_FLASH_SIMULATION_ARGUMENT_RESIDENT = 1;
constexpr std::uint32_t RMM_FLASH_SIMULATION_ARGUMENT_OPERATIONAL = 3;
constexpr std::uint32_t SECTOR_COUNT = CRmmFlashSimulation::MEMORY_SIZE / CFlashDriver::SECTOR_SIZE;
}  // namespace

CRmmFlashSimulation::CRmmFlashSimulation(vrx_offline::CFpga& fpga) : m_fpga(fpga), m_memory(MEMORY_SIZE, 0)
{
    CFpgaGeneralPurposeFake& bank = m_fpga.GeneralPurpose();
    bank.SimWrite32(STATUS_REGISTER, 0);
    (void)m_fpga.RmmFake().Connect(0);
    (void)m_fpga.RmmFake().Write(IDENTIFIER_REGISTER, IDENTIFIER_RESIDENT);
    VRX_ASSERT_AT(bank.Attach(*this, &CRmmFlashSimulation::OnWrite), RMM_FLASH_SIMULATION_SOURCE_PATH, 33);
}

CRmmFlashSimulation::~CRmmFlashSimulation()
{
    (void)m_fpga.GeneralPurpose().Detach(this);
}

void CRmmFlashSimulation::SetError(std::uint32_t status)
{
    m_fpga.GeneralPurpose().SimWrite32(STATUS_REGISTER, status);
}

void CRmmFlashSimulation::OnWrite(CFpgaGeneralPurposeFake::WriteNotification notification)
{
    const std::uint32_t address = notification.address;
    if (address < STATUS_REGISTER || address >= 0x3000) {
        return;
    }
    CFpgaGeneralPurposeFake& bank = m_fpga.GeneralPurpose();
    if (address == STATUS_REGISTER || (address >= WRITE_BUFFER && address < WRITE_BUFFER + CFlashDriver::PAGE_SIZE)) {
        bank.SimWrite32(address, bank.SimRead32(address));
        return;
    }
    if (address != COMMAND_REGISTER) {
        return;
    }
    const std::uint32_t command = bank.SimRead32(COMMAND_REGISTER);
    const std::uint32_t argument = bank.Read32(WRITE_BUFFER);
    bank.SimWrite32(STATUS_REGISTER, bank.Read32(STATUS_REGISTER) & STATUS_KEPT_BITS);
    ExecuteCommand(command, argument);
}

void CRmmFlashSimulation::ExecuteCommand(std::uint32_t command, std::uint32_t argument)
{
    CFpgaGeneralPurposeFake& bank = m_fpga.GeneralPurpose();
    // Page reads and programs must lie wholly inside the memory.
    const bool page_fits = argument <= MEMORY_SIZE - CFlashDriver::PAGE_SIZE;
    switch (command) {
    case 1:
        if (m_unlock_state != UNLOCKED) {
            SetError(STATUS_LOCKED);
            return;
        }
        if (argument == RMM_FLASH_SIMULATION_ARGUMENT_RESIDENT) {
            (void)m_fpga.RmmFake().Write(IDENTIFIER_REGISTER, IDENTIFIER_RESIDENT);
        } else if (argument == RMM_FLASH_SIMULATION_ARGUMENT_OPERATIONAL) {
            (void)m_fpga.RmmFake().Write(IDENTIFIER_REGISTER, IDENTIFIER_OPERATIONAL);
        }
        m_unlock_state = 0;
        m_fpga.RmmFake().DisableRun();
        m_fpga.RmmFake().DisableLink();
        return;
    case 2: bank.SimWrite32(READ_BUFFER, IDENTIFICATION_CODE); return;
    case 3:
        if (m_unlock_state == 1) {
            m_unlock_state = argument == RMM_FLASH_SIMULATION_UNLOCK_SECOND ? UNLOCKED : 0;
        } else {
            m_unlock_state = argument == RMM_FLASH_SIMULATION_UNLOCK_FIRST ? 1 : 0;
        }
        return;
    case 4: {
        if (m_unlock_state != UNLOCKED) {
            SetError(STATUS_LOCKED);
            return;
        }
        if ((argument & 1u) != 0) {
            std::fill(m_memory.begin(), m_memory.end(), 0xFF);
            return;
        }
        const std::uint32_t sector = (argument >> 1) & 0xFFu;
        if (sector >= SECTOR_COUNT) {
            SetError(STATUS_BAD_COMMAND);
            return;
        }
        std::fill_n(m_memory.begin() + static_cast<std::ptrdiff_t>(sector * CFlashDriver::SECTOR_SIZE),
                    CFlashDriver::SECTOR_SIZE, 0xFF);
        return;
    }
    case 5:
        if (!page_fits) {
            SetError(STATUS_BAD_COMMAND);
            return;
        }
        std::memcpy(m_read_buffer.data(), m_memory.data() + argument, CFlashDriver::PAGE_SIZE);
        return;
    case 6: bank.SimWriteBlock(READ_BUFFER, m_read_buffer.data(), CFlashDriver::PAGE_SIZE); return;
    case 7:
        if (!page_fits) {
            SetError(STATUS_BAD_COMMAND);
            return;
        }
        std::memcpy(m_memory.data() + argument, m_program_buffer.data(), CFlashDriver::PAGE_SIZE);
        return;
    case 8:
        for (std::uint32_t offset = 0; offset < CFlashDriver::PAGE_SIZE; offset += 4) {
            const std::uint32_t word = bank.Read32(WRITE_BUFFER + offset);
            std::memcpy(m_program_buffer.data() + offset, &word, sizeof(word));
        }
        return;
    default: SetError(STATUS_BAD_COMMAND); return;
    }
}
