#include "CModuleMaster.h"

#include <memory>
#include <string>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CGetCommandData.h"
#include "CModuleMasterRegCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CmdStatus.h"
#include "IFpgaModuleMaster.h"

namespace {
constexpr std::uint32_t CONNECT_CHECK_PERIOD_MS = 10;
}  // namespace

CModuleMaster::CModuleMaster(IFpgaModuleMaster& fpga_side) : m_fpga_side(fpga_side), m_channel(fpga_side) {}

bool CModuleMaster::IsLinkUp() { return m_fpga_side.IsLinkUp(); }
void CModuleMaster::EnableRun() { m_fpga_side.SetRunEnable(true); }
void CModuleMaster::DisableRun() { m_fpga_side.SetRunEnable(false); }
bool CModuleMaster::IsRunEnabled() { return m_fpga_side.IsRunEnabled(); }

EStatus CModuleMaster::Read(std::uint32_t address, std::uint32_t& destination)
{
    return m_channel.Request(address, &destination, 0, false, 0);
}

EStatus CModuleMaster::Write(std::uint32_t address, std::uint32_t value)
{
    return m_channel.Request(address, nullptr, value, false, 0xF);
}

EStatus CModuleMaster::WriteMasked(std::uint32_t address, std::uint32_t value, std::uint8_t byte_enables)
{
    return m_channel.Request(address, nullptr, value, false, byte_enables);
}

EStatus CModuleMaster::ReadFromIsr(std::uint32_t address, std::uint32_t& destination)
{
    return m_channel.Request(address, &destination, 0, true, 0);
}

EStatus CModuleMaster::WriteFromIsr(std::uint32_t address, std::uint32_t value)
{
    return m_channel.Request(address, nullptr, value, true, 0xF);
}

EStatus CModuleMaster::WriteMaskedFromIsr(std::uint32_t address, std::uint32_t value, std::uint8_t byte_enables)
{
    return m_channel.Request(address, nullptr, value, true, byte_enables);
}

void CModuleMaster::Service()
{
    if (IsLinkUp()) {
        m_channel.Process();
    } else {
        m_channel.AbortPendingRequests();
    }
}

bool CModuleMaster::IsFaulted() { return m_channel.IsFaulted(); }
void CModuleMaster::ClearFaults() { m_channel.ClearFaults(); }

EStatus CModuleMaster::Connect(std::uint16_t timeout_ms) { return ConnectSequence(timeout_ms); }

EStatus CModuleMaster::ConnectSequence(std::uint16_t timeout_ms)
{
    EnableLink();
    if (IsLinkUp()) {
        return STATUS_SUCCESS;
    }
    for (std::uint32_t waited = 0; waited < timeout_ms; waited += CONNECT_CHECK_PERIOD_MS) {
        if (IsLinkUp()) {
            return STATUS_SUCCESS;
        }
    }
    return CmdStatus::CommunicationError;
}

bool CModuleMaster::EnableLink()
{
    m_fpga_side.SetLinkEnable(true);
    return true;
}

bool CModuleMaster::DisableLink()
{
    m_fpga_side.SetLinkEnable(false);
    return false;
}

bool CModuleMaster::IsLinkEnabled() { return m_fpga_side.IsLinkEnabled(); }
bool CModuleMaster::IsRequestError() { return m_fpga_side.IsRequestError(); }
bool CModuleMaster::IsRequestBusy() { return m_fpga_side.IsRequestBusy(); }

void CModuleMaster::RegisterCommands(CCommandList& list)
{
    const std::string name = m_fpga_side.GetName();
    const std::uint16_t instance = m_fpga_side.GetInstance();
    const std::string test_name = "TEST." + name + "#";
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        CCommandList::AUTOMATIC_ID, test_name.c_str(), instance, IsRequestEnabled() ? 1 : 0, ATT_GROUPED,
        static_cast<std::uint32_t>(ATT_SUPERUSER >> 32), 0, false,
        std::make_shared<CGetCmdDataReturnType<CModuleMaster, std::uint8_t>>(
            this, [](CModuleMaster* master) { return static_cast<std::uint8_t>(master->IsRequestEnabled() ? 1 : 0); }),
        std::make_shared<CSetCmdDataReturnEStatus<CModuleMaster, std::uint8_t>>(
            this, [](CModuleMaster* master, std::uint8_t value) { return master->SetRequestEnabled(value != 0); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1)));
    const std::string reg_name = name + "#.REG";
    list.RegisterCommand(new CModuleMasterRegCommand(reg_name.c_str(), instance, *this));
}
