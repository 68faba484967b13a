#include "CFpgaRmmFake.h"

#include "CmdStatus.h"
#include "CyclicWriteEntry.h"
#include "IFpgaModuleMaster.h"

namespace {
constexpr EStatus STATUS_LINK_DOWN = CmdStatus::UnknownFault;
constexpr std::uint8_t PRIORITY_CLASS_HIGH = 2;
constexpr std::uint32_t MAX_HIGH_PRIORITY_ENTRIES = 6;
constexpr std::uint32_t MAX_ENTRIES = 32;
constexpr std::uint16_t MAX_REGISTER_INDEX = 23;
}  // namespace

CFpgaRmmFake::CFpgaRmmFake(IFpgaModuleMaster& fpgaSide) : CRemoteModuleMaster(fpgaSide) {}

bool CFpgaRmmFake::IsWriteToClear(std::uint32_t address)
{
    return address == 0x800 || address == 0x804 || address == 0x808 || address == 0x840;
}

bool CFpgaRmmFake::IsLinkUp() { return m_linkUp != 0; }
void CFpgaRmmFake::EnableRun() { m_runEnabled = 1; }
void CFpgaRmmFake::DisableRun() { m_runEnabled = 0; }

EStatus CFpgaRmmFake::Read(std::uint32_t address, std::uint32_t& destination)
{
    if (!IsLinkUp()) {
        return STATUS_LINK_DOWN;
    }
    const auto entry = m_registers.find(address);
    destination = entry == m_registers.end() ? 0 : entry->second;
    return STATUS_SUCCESS;
}

EStatus CFpgaRmmFake::Write(std::uint32_t address, std::uint32_t value)
{
    if (!IsLinkUp()) {
        return STATUS_LINK_DOWN;
    }
    std::uint32_t& stored = m_registers[address];
    stored = IsWriteToClear(address) ? (stored & ~value) : value;
    return STATUS_SUCCESS;
}

EStatus CFpgaRmmFake::WriteMasked(std::uint32_t address, std::uint32_t value, std::uint8_t byteEnables)
{
    if (!IsLinkUp()) {
        return STATUS_LINK_DOWN;
    }
    std::uint32_t& stored = m_registers[address];
    if ((byteEnables & 0xFu) == 0) {
        return STATUS_SUCCESS;
    }
    // Right-aligned data: its first byte belongs to the lowest enabled lane.
    unsigned lowest = 0;
    while ((byteEnables & (1u << lowest)) == 0) {
        ++lowest;
    }
    const std::uint32_t placed = value << (8 * lowest);
    for (unsigned lane = 0; lane < 4; ++lane) {
        if ((byteEnables & (1u << lane)) != 0) {
            const std::uint32_t laneMask = 0xFFu << (8 * lane);
            stored = (stored & ~laneMask) | (placed & laneMask);
        }
    }
    return STATUS_SUCCESS;
}

EStatus CFpgaRmmFake::ReadFromIsr(std::uint32_t address, std::uint32_t& destination)
{
    return Read(address, destination);
}

EStatus CFpgaRmmFake::WriteFromIsr(std::uint32_t address, std::uint32_t value) { return Write(address, value); }

EStatus CFpgaRmmFake::WriteMaskedFromIsr(std::uint32_t address, std::uint32_t value, std::uint8_t byteEnables)
{
    return WriteMasked(address, value, byteEnables);
}

EStatus CFpgaRmmFake::Connect(std::uint16_t timeoutMs)
{
    vrx::CMutexLock lock(GetMutex());
    return ConnectSequence(timeoutMs);
}

bool CFpgaRmmFake::EnableLink()
{
    m_started = 1;
    m_linkUp = 1;
    return true;
}

bool CFpgaRmmFake::DisableLink()
{
    m_started = 0;
    m_linkUp = 0;
    return false;
}

EStatus CFpgaRmmFake::ConfigureCyclicWritePriority(const CyclicWriteEntry* entries, std::uint32_t count,
                                                   std::uint8_t priorityClass)
{
    if (!IsLinkUp()) {
        return STATUS_LINK_DOWN;
    }
    const std::uint32_t maxCount = priorityClass == PRIORITY_CLASS_HIGH ? MAX_HIGH_PRIORITY_ENTRIES : MAX_ENTRIES;
    if (count > maxCount) {
        return CmdStatus::AboveMaximum;
    }
    if (count != 0 && entries == nullptr) {
        return CmdStatus::InvalidData;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (entries[i].registerIndex > MAX_REGISTER_INDEX) {
            return CmdStatus::AboveMaximum;
        }
    }
    return STATUS_SUCCESS;
}
