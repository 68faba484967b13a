// The power board's serial flash behind the flash command interface of the
// control-board FPGA (window 0x2C00): the simulation watches the firmware's
// writes to the command registers, executes the flash commands on a 1 MiB
// memory and answers through the read buffer and the status register. A
// reconfiguration changes the power-board FPGA identifier and takes the link
// down, as a real power board restarting its FPGA would. The memory lives on
// the heap.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CFlashDriver.h"
#include "CFpgaGeneralPurposeFake.h"

namespace vrx_offline {
class CFpga;
}

class CRmmFlashSimulation
{
public:
    static constexpr std::uint32_t MEMORY_SIZE = 0x100000;
    static constexpr std::uint32_t WRITE_BUFFER = 0x2E00;
    static constexpr std::uint32_t READ_BUFFER = 0x2F00;
    static constexpr std::uint32_t STATUS_REGISTER = 0x2C28;
    static constexpr std::uint32_t COMMAND_REGISTER = 0x2C2C;
    static constexpr std::uint32_t IDENTIFIER_REGISTER = 0x400;
    static constexpr std::uint32_t IDENTIFICATION_CODE = 19;
    static constexpr std::uint32_t IDENTIFIER_RESIDENT = 0xB01C;
    static constexpr std::uint32_t IDENTIFIER_OPERATIONAL = 0x1C;
    static constexpr std::uint32_t STATUS_LOCKED = 0x2000000;
    static constexpr std::uint32_t STATUS_BAD_COMMAND = 0x800000;

    // Connects the power-board link, writes the resident identifier and
    // attaches to the FPGA's write notifications.
    explicit CRmmFlashSimulation(vrx_offline::CFpga& fpga);
    // Detaches from the write notifications.
    ~CRmmFlashSimulation();
    CRmmFlashSimulation(const CRmmFlashSimulation&) = delete;
    CRmmFlashSimulation& operator=(const CRmmFlashSimulation&) = delete;

    // Runs on the thread that writes the FPGA register (main or service_thread).
    void OnWrite(CFpgaGeneralPurposeFake::WriteNotification notification);

    const std::vector<std::uint8_t>& Memory() const { return m_memory; }
    std::uint32_t GetUnlockState() const { return m_unlock_state; }

private:
    void ExecuteCommand(std::uint32_t command, std::uint32_t argument);
    void SetError(std::uint32_t status);

    vrx_offline::CFpga& m_fpga;
    std::vector<std::uint8_t> m_memory;
    std::array<std::uint8_t, CFlashDriver::PAGE_SIZE> m_program_buffer{};
    std::array<std::uint8_t, CFlashDriver::PAGE_SIZE> m_read_buffer{};
    std::uint32_t m_unlock_state = 0;
};
