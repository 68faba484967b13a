#include "CFpgaModuleMasterModule.h"

#include "AssertException.h"
#include "CExternalModuleMaster.h"
#include "CRemoteModuleMaster.h"
#include "CmdStatus.h"

namespace {
constexpr const char* FPGA_MODULE_MASTER_MODULE_SOURCE_PATH = "platform/zynq/zynq_lib/src/CFpgaModuleMasterModule";
constexpr const char* HEADER_PATH = "platform/zynq/zynq_lib/include/CFpgaModuleMasterModule";
constexpr std::uint32_t FIRST_MODULE_BOUNDARY = 0x40000;

std::uint32_t Lane(std::uint32_t address) { return address & 0x3u; }
std::uint32_t Aligned(std::uint32_t address) { return address & ~0x3u; }
}  // namespace

CFpgaModuleMasterModule::CFpgaModuleMasterModule(CModuleMaster& master, std::uint32_t module_base,
                                                 std::uint32_t register_offset)
    : m_base(module_base + register_offset), m_master(master)
{
}

EStatus CFpgaModuleMasterModule::Read16(std::uint32_t offset, std::uint16_t& value)
{
    vrx::CMutexLock lock(m_mutex);
    const std::uint32_t address = m_base + offset;
    m_read_buffer = 0;
    const EStatus status = m_master.Read(Aligned(address), m_read_buffer);
    if (status == STATUS_SUCCESS) {
        value = static_cast<std::uint16_t>(m_read_buffer >> (8 * Lane(address)));
    }
    return status;
}

EStatus CFpgaModuleMasterModule::Read8(std::uint32_t offset, std::uint8_t& value)
{
    std::uint16_t half = 0;
    const EStatus status = Read16(offset, half);
    if (status == STATUS_SUCCESS) {
        value = static_cast<std::uint8_t>(half);
    }
    return status;
}

EStatus CFpgaModuleMasterModule::Read8To32(std::uint32_t offset, std::uint32_t& value)
{
    // The link reads whole words: ask for the aligned word, as Read8 does.
    const std::uint32_t address = m_base + offset;
    const EStatus status = m_master.ReadFromIsr(Aligned(address), value);
    if (status == STATUS_SUCCESS) {
        value = (value >> (8 * Lane(address))) & 0xFFu;
    }
    return status;
}

EStatus CFpgaModuleMasterModule::Write8(std::uint32_t offset, std::uint8_t value)
{
    const std::uint32_t address = m_base + offset;
    return m_master.WriteMasked(Aligned(address), value, static_cast<std::uint8_t>(1u << Lane(address)));
}

EStatus CFpgaModuleMasterModule::WriteHalfWord(std::uint32_t offset, std::uint16_t value, bool from_isr)
{
    const std::uint32_t address = m_base + offset;
    const std::uint32_t lane = Lane(address);
    if (lane > 2) {
        return CmdStatus::InvalidData;
    }
    const auto enables = static_cast<std::uint8_t>(0x3u << lane);
    return from_isr ? m_master.WriteMaskedFromIsr(Aligned(address), value, enables)
                    : m_master.WriteMasked(Aligned(address), value, enables);
}

EStatus CFpgaModuleMasterModule::Write16(std::uint32_t offset, std::uint16_t value)
{
    return WriteHalfWord(offset, value, false);
}

EStatus CFpgaModuleMasterModule::Write16FromIsr(std::uint32_t offset, std::uint16_t value)
{
    return WriteHalfWord(offset, value, true);
}

EStatus CFpgaModuleMasterModule::SetBits16(std::uint32_t offset, std::uint16_t mask)
{
    std::uint16_t old = 0;
    const EStatus status = Read16(offset, old);
    return status != STATUS_SUCCESS ? status : Write16(offset, static_cast<std::uint16_t>(old | mask));
}

EStatus CFpgaModuleMasterModule::Read16Alt(std::uint32_t offset, std::uint16_t& value) { return Read16(offset, value); }
EStatus CFpgaModuleMasterModule::Write16Alt(std::uint32_t offset, std::uint16_t value) { return Write16(offset, value); }

EStatus CFpgaModuleMasterModule::Read32(std::uint32_t offset, std::uint32_t& value)
{
    vrx::CMutexLock lock(m_mutex);
    m_read_buffer = 0;
    const EStatus status = m_master.Read(m_base + offset, m_read_buffer);
    if (status == STATUS_SUCCESS) {
        value = m_read_buffer;
    }
    return status;
}

EStatus CFpgaModuleMasterModule::Read32FromIsr(std::uint32_t offset, std::uint32_t& value)
{
    return m_master.ReadFromIsr(m_base + offset, value);
}

EStatus CFpgaModuleMasterModule::TestBits32(std::uint32_t offset, std::uint32_t mask, bool& allSet)
{
    std::uint32_t old = 0;
    const EStatus status = Read32(offset, old);
    if (status == STATUS_SUCCESS) {
        allSet = (old & mask) == mask;
    }
    return status;
}

EStatus CFpgaModuleMasterModule::Write32(std::uint32_t offset, std::uint32_t value)
{
    return m_master.Write(m_base + offset, value);
}

EStatus CFpgaModuleMasterModule::SetBits32(std::uint32_t offset, std::uint32_t mask)
{
    std::uint32_t old = 0;
    const EStatus status = Read32(offset, old);
    return status != STATUS_SUCCESS ? status : Write32(offset, old | mask);
}

EStatus CFpgaModuleMasterModule::ClearBits32(std::uint32_t offset, std::uint32_t mask)
{
    std::uint32_t old = 0;
    const EStatus status = Read32(offset, old);
    return status != STATUS_SUCCESS ? status : Write32(offset, old & ~mask);
}

EStatus CFpgaModuleMasterModule::ModifyBits32(std::uint32_t offset, std::uint32_t mask, std::uint32_t value)
{
    std::uint32_t old = 0;
    const EStatus status = Read32(offset, old);
    return status != STATUS_SUCCESS ? status : Write32(offset, value | (old & ~mask));
}

EStatus CFpgaModuleMasterModule::Read64(std::uint32_t /*offset*/, std::uint64_t& /*value*/)
{
    return CmdStatus::UnknownFault;
}

EStatus CFpgaModuleMasterModule::Write64(std::uint32_t offset, std::uint64_t value)
{
    const EStatus status = Write32(offset, static_cast<std::uint32_t>(value));
    return status != STATUS_SUCCESS ? status : Write32(offset + 4, static_cast<std::uint32_t>(value >> 32));
}

EStatus CFpgaModuleMasterModule::Write64Alt(std::uint32_t offset, std::uint64_t value)
{
    const EStatus status = m_master.Write(m_base + offset, static_cast<std::uint32_t>(value));
    return status != STATUS_SUCCESS ? status
                                    : m_master.Write(m_base + offset + 4, static_cast<std::uint32_t>(value >> 32));
}

void CFpgaModuleMasterModule::Write8OrAssert(std::uint32_t offset, std::uint8_t value)
{
    VRX_ASSERT_AT(Write8(offset, value) == STATUS_SUCCESS, HEADER_PATH, 51);
}

void CFpgaModuleMasterModule::Write32OrAssert(std::uint32_t offset, std::uint32_t value)
{
    VRX_ASSERT_AT(Write32(offset, value) == STATUS_SUCCESS, HEADER_PATH, 58);
}

std::uint16_t CFpgaModuleMasterModule::Read16OrAssert(std::uint32_t offset)
{
    std::uint16_t value = 0;
    VRX_ASSERT_AT(Read16(offset, value) == STATUS_SUCCESS, HEADER_PATH, 66);
    return value;
}

std::uint32_t CFpgaModuleMasterModule::Read32OrAssert(std::uint32_t offset)
{
    std::uint32_t value = 0;
    VRX_ASSERT_AT(Read32(offset, value) == STATUS_SUCCESS, HEADER_PATH, 75);
    return value;
}

CFpgaEmmModule::CFpgaEmmModule(CExternalModuleMaster& master, std::uint32_t module_base,
                               std::uint32_t register_offset)
    : CFpgaModuleMasterModule(master, module_base, register_offset)
{
    VRX_ASSERT_AT(module_base == 0 || module_base >= FIRST_MODULE_BOUNDARY, FPGA_MODULE_MASTER_MODULE_SOURCE_PATH, 326);
}

CFpgaRmmModule::CFpgaRmmModule(CRemoteModuleMaster& master, std::uint32_t module_base,
                               std::uint32_t register_offset)
    : CFpgaModuleMasterModule(master, module_base, register_offset)
{
}
