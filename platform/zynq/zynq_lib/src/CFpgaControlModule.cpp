#include "CFpgaControlModule.h"

#include <cstdint>

#include "AssertException.h"
#include "CFpga.h"
#include "CFpgaGeneralPurposeDouble.h"

std::uint32_t CFpgaControlModule::CheckedStart(std::uint32_t moduleBase, std::uint32_t blockOffset)
{
    VRX_ASSERT_AT(moduleBase == 0 || moduleBase >= FPGA_MODULE_SIZE, "platform/zynq/zynq_lib/include/CFpgaControlModule",
                  21);
    return moduleBase + blockOffset;
}

CFpgaControlModule::CFpgaControlModule(CFpgaGeneralPurposeDouble& fpga, std::uint32_t moduleBase,
                                       std::uint32_t blockOffset)
    : m_start(CheckedStart(moduleBase, blockOffset)), m_fpga(fpga)
{
}

CFpgaControlModule::CFpgaControlModule(CFpgaGeneralPurposeDouble& fpga, CIndex moduleIndex,
                                       std::uint32_t blockOffset)
    : m_start(CheckedStart(GetFpgaModuleOffset(moduleIndex.Get()), blockOffset)), m_fpga(fpga)
{
}

std::uint32_t CFpgaControlModule::Address(std::uint32_t offset) const
{
    const std::uint64_t address = static_cast<std::uint64_t>(m_start) + offset;
    return address > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(address);
}

EStatus CFpgaControlModule::Read8(std::uint32_t offset, std::uint8_t& value)
{
    value = m_fpga.Read8(Address(offset));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Read8To32(std::uint32_t offset, std::uint32_t& value)
{
    value = m_fpga.Read8(Address(offset));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Write8(std::uint32_t offset, std::uint8_t value)
{
    m_fpga.Write8(Address(offset), value);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Read16(std::uint32_t offset, std::uint16_t& value)
{
    value = m_fpga.Read16(Address(offset));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Write16(std::uint32_t offset, std::uint16_t value)
{
    m_fpga.Write16(Address(offset), value);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::SetBits16(std::uint32_t offset, std::uint16_t mask)
{
    m_fpga.SetBits16(Address(offset), mask);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Write16FromIsr(std::uint32_t offset, std::uint16_t value)
{
    m_fpga.Write16(Address(offset), value);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Read16Alt(std::uint32_t offset, std::uint16_t& value)
{
    value = static_cast<std::uint16_t>(m_fpga.ReadS16(Address(offset)));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Write16Alt(std::uint32_t offset, std::uint16_t value)
{
    m_fpga.WriteS16(Address(offset), static_cast<std::int16_t>(value));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Read32(std::uint32_t offset, std::uint32_t& value)
{
    value = m_fpga.Read32(Address(offset));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Read32FromIsr(std::uint32_t offset, std::uint32_t& value)
{
    value = m_fpga.Read32(Address(offset));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::TestBits32(std::uint32_t offset, std::uint32_t mask, bool& allSet)
{
    allSet = m_fpga.TestBits32(Address(offset), mask);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Write32(std::uint32_t offset, std::uint32_t value)
{
    m_fpga.Write32(Address(offset), value);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::SetBits32(std::uint32_t offset, std::uint32_t mask)
{
    m_fpga.SetBits32(Address(offset), mask);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::ClearBits32(std::uint32_t offset, std::uint32_t mask)
{
    m_fpga.ClearBits32(Address(offset), mask);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::ModifyBits32(std::uint32_t offset, std::uint32_t mask, std::uint32_t value)
{
    m_fpga.ModifyBits32(Address(offset), mask, value);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Read64(std::uint32_t offset, std::uint64_t& value)
{
    value = m_fpga.Read64(Address(offset));
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Write64(std::uint32_t offset, std::uint64_t value)
{
    m_fpga.Write64(Address(offset), value);
    return STATUS_SUCCESS;
}

EStatus CFpgaControlModule::Write64Alt(std::uint32_t offset, std::uint64_t value)
{
    m_fpga.WriteS64(Address(offset), static_cast<std::int64_t>(value));
    return STATUS_SUCCESS;
}

// One copy out of the register space; a block that runs past its end reads
// as 0 whole.
EStatus CFpgaControlModule::ReadBlock32(std::uint32_t offset, std::uint8_t* destination, std::uint32_t length)
{
    m_fpga.ReadBlock(destination, Address(offset), length);
    return STATUS_SUCCESS;
}

void CFpgaControlModule::Write8OrAssert(std::uint32_t offset, std::uint8_t value) { m_fpga.SimWrite8(offset, value); }

void CFpgaControlModule::Write32OrAssert(std::uint32_t offset, std::uint32_t value)
{
    m_fpga.SimWrite32(offset, value);
}

std::uint16_t CFpgaControlModule::Read16OrAssert(std::uint32_t offset) { return m_fpga.SimRead16(offset); }
std::uint32_t CFpgaControlModule::Read32OrAssert(std::uint32_t offset) { return m_fpga.SimRead32(offset); }
