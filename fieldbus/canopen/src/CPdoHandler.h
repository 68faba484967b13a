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

    CPdoHandler(CCanOpenStack& stack, std::uint32_t comm_type);
    CPdoHandler(const CPdoHandler&) = delete;
    CPdoHandler& operator=(const CPdoHandler&) = delete;

    std::uint16_t GetPdoCount() const { return m_pdo_count; }
    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

private:
    CCanOpenStack& m_stack;
    std::uint16_t m_pdo_count;
    CCommandList* m_command_handler = nullptr;
};
