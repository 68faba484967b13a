#include "CFpgaFieldbusFake.h"

#include <cstring>

namespace {
constexpr std::uint8_t WRITE_U8 = 2;
constexpr std::uint8_t WRITE_U16 = 4;
constexpr std::uint8_t WRITE_U32 = 6;
}  // namespace

void CFpgaFieldbusFake::WriteControl(std::uint16_t value) { Write16(CONTROL_ADDRESS, value); }
std::uint16_t CFpgaFieldbusFake::ReadControl() { return m_readBank.Load<std::uint16_t>(CONTROL_ADDRESS); }

void CFpgaFieldbusFake::Write8(std::uint32_t address, std::uint8_t value) { FirmwareWrite(address, value, WRITE_U8); }
std::uint8_t CFpgaFieldbusFake::Read8(std::uint32_t address) { return m_readBank.Load<std::uint8_t>(address); }
std::uint16_t CFpgaFieldbusFake::Read16(std::uint32_t address) { return m_readBank.Load<std::uint16_t>(address); }
std::uint32_t CFpgaFieldbusFake::Read32(std::uint32_t address) { return m_readBank.Load<std::uint32_t>(address); }

void CFpgaFieldbusFake::Write16(std::uint32_t address, std::uint16_t value)
{
    FirmwareWrite(address, value, WRITE_U16);
}

void CFpgaFieldbusFake::Write32(std::uint32_t address, std::uint32_t value)
{
    FirmwareWrite(address, value, WRITE_U32);
}

void CFpgaFieldbusFake::WriteBlock(std::uint32_t address, const void* source, std::uint32_t length)
{
    // A block that does not fit inside the bank is refused as a whole (the
    // addresses of its pieces must not wrap around to the bank's start).
    if (source == nullptr || !Bank::Fits(address, length)) {
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    std::uint32_t done = 0;
    for (; length - done >= 4; done += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes + done, sizeof(word));
        Write32(address + done, word);
    }
    for (; done < length; ++done) {
        Write8(address + done, bytes[done]);
    }
}

void CFpgaFieldbusFake::ReadBlock(void* destination, std::uint32_t address, std::uint32_t length)
{
    if (destination == nullptr) {
        return;
    }
    auto* bytes = static_cast<std::uint8_t*>(destination);
    if (!Bank::Fits(address, length)) {
        std::memset(bytes, 0, length);
        return;
    }
    std::uint32_t done = 0;
    for (; length - done >= 4; done += 4) {
        const std::uint32_t word = Read32(address + done);
        std::memcpy(bytes + done, &word, sizeof(word));
    }
    for (; done < length; ++done) {
        bytes[done] = Read8(address + done);
    }
}

void CFpgaFieldbusFake::SimWrite8(std::uint32_t address, std::uint8_t value) { m_readBank.Store(address, value); }
void CFpgaFieldbusFake::SimWrite16(std::uint32_t address, std::uint16_t value) { m_readBank.Store(address, value); }
void CFpgaFieldbusFake::SimWrite32(std::uint32_t address, std::uint32_t value) { m_readBank.Store(address, value); }
std::uint16_t CFpgaFieldbusFake::SimRead16(std::uint32_t address) { return m_writeBank.Load<std::uint16_t>(address); }
std::uint8_t CFpgaFieldbusFake::SimRead8(std::uint32_t address) { return m_writeBank.Load<std::uint8_t>(address); }
std::uint32_t CFpgaFieldbusFake::SimRead32(std::uint32_t address) { return m_writeBank.Load<std::uint32_t>(address); }
