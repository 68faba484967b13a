// The class-level side of the process data: per direction the PDOs whose
// mapping it turns into the process-data layout. For now it is built with
// its PDO count and command handler and keeps empty layouts.
#pragma once

#include <cstdint>

class CCanOpenStack;
class CCommandList;

class CPdoHandler
{
public:
    // PDOs per direction on EtherCAT (communication type 1) and on CAN.
    static constexpr std::uint16_t ETHERCAT_PDO_COUNT = 32;
    static constexpr std::uint16_t CAN_PDO_COUNT = 4;
    // The first communication parameter index of each direction.
    static constexpr std::uint16_t RX_COMMUNICATION_FIRST = 0x1400;
    static constexpr std::uint16_t TX_COMMUNICATION_FIRST = 0x1800;

    CPdoHandler(CCanOpenStack& stack, std::uint32_t comm_type);
    CPdoHandler(const CPdoHandler&) = delete;
    CPdoHandler& operator=(const CPdoHandler&) = delete;

    std::uint16_t GetPdoCount() const { return m_pdo_count; }
    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

    // Sets bit 31 (invalid) in the COB-ID of the four CAN PDOs whose
    // communication index starts at `first_index` (0x1400 or 0x1800) and
    // lets the protocol core apply it; a COB-ID the core refuses is put back.
    static void InvalidateCanPdos(std::uint16_t first_index);

private:
    CCanOpenStack& m_stack;
    std::uint16_t m_pdo_count;
    CCommandList* m_command_handler = nullptr;
};
