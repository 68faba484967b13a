#include "IFpgaModuleMaster.h"

#include "CFpgaGeneralPurposeDouble.h"

void IFpgaModuleMaster::SetOrClear(std::uint32_t offset, std::uint32_t bits, bool set)
{
    if (set) {
        m_fpga.SetBits32(m_base + offset, bits);
    } else {
        m_fpga.ClearBits32(m_base + offset, bits);
    }
}

void IFpgaModuleMaster::SetLinkEnable(bool enable) { SetOrClear(m_registers.control, CONTROL_LINK_ENABLE, enable); }
bool IFpgaModuleMaster::IsLinkEnabled() { return m_fpga.TestBits32(m_base + m_registers.control, CONTROL_LINK_ENABLE); }
void IFpgaModuleMaster::SetRunEnable(bool enable) { SetOrClear(m_registers.control, CONTROL_RUN_ENABLE, enable); }
bool IFpgaModuleMaster::IsRunEnabled() { return m_fpga.TestBits32(m_base + m_registers.control, CONTROL_RUN_ENABLE); }
bool IFpgaModuleMaster::IsLinkUp() { return m_fpga.TestBits32(m_base + m_registers.control, CONTROL_LINK_UP); }

void IFpgaModuleMaster::SetByteEnables(std::uint8_t value)
{
    m_fpga.ModifyBits32(RequestRegister(), REQUEST_BYTE_ENABLES, value & REQUEST_BYTE_ENABLES);
}

std::uint8_t IFpgaModuleMaster::GetByteEnables()
{
    return static_cast<std::uint8_t>(m_fpga.Read32(RequestRegister()) & REQUEST_BYTE_ENABLES);
}

void IFpgaModuleMaster::StartRequest() { m_fpga.SetBits32(RequestRegister(), REQUEST_START); }
bool IFpgaModuleMaster::IsRequestBusy() { return m_fpga.TestBits32(RequestRegister(), REQUEST_START); }
bool IFpgaModuleMaster::IsRequestError() { return m_fpga.TestBits32(RequestRegister(), REQUEST_ERROR); }
void IFpgaModuleMaster::RetryRequest() { StartRequest(); }

void IFpgaModuleMaster::SetRequestAddress(std::uint32_t address)
{
    m_fpga.Write32(m_base + m_registers.request_address, address);
}

std::uint32_t IFpgaModuleMaster::GetRequestAddress() { return m_fpga.Read32(m_base + m_registers.request_address); }
void IFpgaModuleMaster::SetWriteData(std::uint32_t value) { m_fpga.Write32(m_base + m_registers.write_data, value); }
std::uint32_t IFpgaModuleMaster::GetWriteData() { return m_fpga.Read32(m_base + m_registers.write_data); }
void IFpgaModuleMaster::SetReadData(std::uint32_t value) { m_fpga.Write32(m_base + m_registers.read_data, value); }
std::uint32_t IFpgaModuleMaster::GetReadData() { return m_fpga.Read32(m_base + m_registers.read_data); }
