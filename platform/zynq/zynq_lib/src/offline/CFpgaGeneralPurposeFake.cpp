#include "CFpgaGeneralPurposeFake.h"

void CFpgaGeneralPurposeFake::WriteBlock(std::uint32_t address, const void* source, std::uint32_t length)
{
    if (m_writeBank.StoreBlock(address, source, length)) {
        m_notifier.Notify(WriteNotification{address, WRITE_BLOCK, 0});
    }
}

void CFpgaGeneralPurposeFake::ReadBlock(void* destination, std::uint32_t address, std::uint32_t length)
{
    m_readBank.LoadBlock(destination, address, length);
}

std::uint8_t CFpgaGeneralPurposeFake::Read8(std::uint32_t address) { return m_readBank.Load<std::uint8_t>(address); }

void CFpgaGeneralPurposeFake::Write8(std::uint32_t address, std::uint8_t value)
{
    FirmwareWrite(address, value, WRITE_U8, value);
}

std::uint16_t CFpgaGeneralPurposeFake::Read16(std::uint32_t address)
{
    return m_readBank.Load<std::uint16_t>(address);
}

void CFpgaGeneralPurposeFake::Write16(std::uint32_t address, std::uint16_t value)
{
    FirmwareWrite(address, value, WRITE_U16, value);
}

void CFpgaGeneralPurposeFake::SetBits16(std::uint32_t address, std::uint16_t mask)
{
    Write16(address, static_cast<std::uint16_t>(Read16(address) | mask));
}

void CFpgaGeneralPurposeFake::ClearBits16(std::uint32_t address, std::uint16_t mask)
{
    Write16(address, static_cast<std::uint16_t>(Read16(address) & ~mask));
}

bool CFpgaGeneralPurposeFake::TestBits16(std::uint32_t address, std::uint16_t mask)
{
    return (Read16(address) & mask) == mask;
}

std::int16_t CFpgaGeneralPurposeFake::ReadS16(std::uint32_t address)
{
    return m_readBank.Load<std::int16_t>(address);
}

void CFpgaGeneralPurposeFake::WriteS16(std::uint32_t address, std::int16_t value)
{
    FirmwareWrite(address, value, WRITE_S16, static_cast<std::uint16_t>(value));
}

std::uint32_t CFpgaGeneralPurposeFake::Read32(std::uint32_t address)
{
    return m_readBank.Load<std::uint32_t>(address);
}

void CFpgaGeneralPurposeFake::Write32(std::uint32_t address, std::uint32_t value)
{
    FirmwareWrite(address, value, WRITE_U32, value);
}

void CFpgaGeneralPurposeFake::SetBits32(std::uint32_t address, std::uint32_t mask)
{
    Write32(address, Read32(address) | mask);
}

void CFpgaGeneralPurposeFake::ClearBits32(std::uint32_t address, std::uint32_t mask)
{
    Write32(address, Read32(address) & ~mask);
}

void CFpgaGeneralPurposeFake::ModifyBits32(std::uint32_t address, std::uint32_t mask, std::uint32_t value)
{
    Write32(address, (Read32(address) & ~mask) | value);
}

bool CFpgaGeneralPurposeFake::TestBits32(std::uint32_t address, std::uint32_t mask)
{
    return (Read32(address) & mask) == mask;
}

std::int32_t CFpgaGeneralPurposeFake::ReadS32(std::uint32_t address)
{
    return m_readBank.Load<std::int32_t>(address);
}

void CFpgaGeneralPurposeFake::WriteS32(std::uint32_t address, std::int32_t value)
{
    FirmwareWrite(address, value, WRITE_S32, static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

std::uint64_t CFpgaGeneralPurposeFake::Read64(std::uint32_t address)
{
    return m_readBank.Load<std::uint64_t>(address);
}

void CFpgaGeneralPurposeFake::Write64(std::uint32_t address, std::uint64_t value)
{
    FirmwareWrite(address, value, WRITE_U64, value);
}

std::int64_t CFpgaGeneralPurposeFake::ReadS64(std::uint32_t address)
{
    return m_readBank.Load<std::int64_t>(address);
}

void CFpgaGeneralPurposeFake::WriteS64(std::uint32_t address, std::int64_t value)
{
    FirmwareWrite(address, value, WRITE_S64, static_cast<std::uint64_t>(value));
}

void CFpgaGeneralPurposeFake::SimWrite8(std::uint32_t address, std::uint8_t value) { m_readBank.Store(address, value); }
std::uint8_t CFpgaGeneralPurposeFake::SimRead8(std::uint32_t address)
{
    return m_writeBank.Load<std::uint8_t>(address);
}
void CFpgaGeneralPurposeFake::SimWrite16(std::uint32_t address, std::uint16_t value)
{
    m_readBank.Store(address, value);
}
std::uint16_t CFpgaGeneralPurposeFake::SimRead16(std::uint32_t address)
{
    return m_writeBank.Load<std::uint16_t>(address);
}
void CFpgaGeneralPurposeFake::SimWriteS16(std::uint32_t address, std::int16_t value)
{
    m_readBank.Store(address, value);
}
std::int16_t CFpgaGeneralPurposeFake::SimReadS16(std::uint32_t address)
{
    return m_writeBank.Load<std::int16_t>(address);
}
void CFpgaGeneralPurposeFake::SimWrite32(std::uint32_t address, std::uint32_t value)
{
    m_readBank.Store(address, value);
}
void CFpgaGeneralPurposeFake::SimWriteBlock(std::uint32_t address, const void* source, std::uint32_t length)
{
    (void)m_readBank.StoreBlock(address, source, length);
}
std::uint32_t CFpgaGeneralPurposeFake::SimRead32(std::uint32_t address)
{
    return m_writeBank.Load<std::uint32_t>(address);
}
void CFpgaGeneralPurposeFake::SimWriteS32(std::uint32_t address, std::int32_t value)
{
    m_readBank.Store(address, value);
}
std::int32_t CFpgaGeneralPurposeFake::SimReadS32(std::uint32_t address)
{
    return m_writeBank.Load<std::int32_t>(address);
}
void CFpgaGeneralPurposeFake::SimWrite64(std::uint32_t address, std::uint64_t value)
{
    m_readBank.Store(address, value);
}
std::uint64_t CFpgaGeneralPurposeFake::SimRead64(std::uint32_t address)
{
    return m_writeBank.Load<std::uint64_t>(address);
}
void CFpgaGeneralPurposeFake::SimWriteS64(std::uint32_t address, std::int64_t value)
{
    m_readBank.Store(address, value);
}
std::int64_t CFpgaGeneralPurposeFake::SimReadS64(std::uint32_t address)
{
    return m_writeBank.Load<std::int64_t>(address);
}
