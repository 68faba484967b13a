#include "CFpgaCyclicFake.h"

#include <cstring>

template <typename T>
T CFpgaCyclicFake::Load(const Area& area, std::uint16_t index)
{
    constexpr std::size_t words = sizeof(T) / sizeof(std::uint16_t);
    T value{};
    if (index <= WORD_COUNT - words) {
        std::memcpy(&value, &area[index], sizeof(T));
    }
    return value;
}

template <typename T>
void CFpgaCyclicFake::Store(Area& area, std::uint16_t index, T value)
{
    constexpr std::size_t words = sizeof(T) / sizeof(std::uint16_t);
    if (index <= WORD_COUNT - words) {
        std::memcpy(&area[index], &value, sizeof(T));
    }
}

std::uint16_t CFpgaCyclicFake::Read16(std::uint16_t index) { return Load<std::uint16_t>(m_readArea, index); }
std::int16_t CFpgaCyclicFake::ReadS16(std::uint16_t index) { return Load<std::int16_t>(m_readArea, index); }
std::uint32_t CFpgaCyclicFake::Read32(std::uint16_t index) { return Load<std::uint32_t>(m_readArea, index); }
std::int32_t CFpgaCyclicFake::ReadS32(std::uint16_t index) { return Load<std::int32_t>(m_readArea, index); }
std::uint64_t CFpgaCyclicFake::Read64(std::uint16_t index) { return Load<std::uint64_t>(m_readArea, index); }
std::int64_t CFpgaCyclicFake::ReadS64(std::uint16_t index) { return Load<std::int64_t>(m_readArea, index); }

void CFpgaCyclicFake::SetBits16(std::uint16_t index, std::uint16_t mask)
{
    Store<std::uint16_t>(m_writeArea, index, static_cast<std::uint16_t>(ReadBack16(index) | mask));
}

void CFpgaCyclicFake::ClearBits16(std::uint16_t index, std::uint16_t mask)
{
    Store<std::uint16_t>(m_writeArea, index, static_cast<std::uint16_t>(ReadBack16(index) & ~mask));
}

void CFpgaCyclicFake::Write16(std::uint16_t index, std::uint16_t value) { Store(m_writeArea, index, value); }
void CFpgaCyclicFake::WriteS16(std::uint16_t index, std::int16_t value) { Store(m_writeArea, index, value); }
void CFpgaCyclicFake::Write32(std::uint16_t index, std::uint32_t value) { Store(m_writeArea, index, value); }
void CFpgaCyclicFake::WriteS32(std::uint16_t index, std::int32_t value) { Store(m_writeArea, index, value); }
void CFpgaCyclicFake::Write64(std::uint16_t index, std::uint64_t value) { Store(m_writeArea, index, value); }
void CFpgaCyclicFake::WriteS64(std::uint16_t index, std::int64_t value) { Store(m_writeArea, index, value); }

void CFpgaCyclicFake::SetBits32(std::uint16_t index, std::uint32_t mask)
{
    Store<std::uint32_t>(m_writeArea, index, ReadBack32(index) | mask);
}

void CFpgaCyclicFake::ClearBits32(std::uint16_t index, std::uint32_t mask)
{
    Store<std::uint32_t>(m_writeArea, index, ReadBack32(index) & ~mask);
}

std::uint16_t CFpgaCyclicFake::ReadBack16(std::uint16_t index) { return Load<std::uint16_t>(m_writeArea, index); }
std::int16_t CFpgaCyclicFake::ReadBackS16(std::uint16_t index) { return Load<std::int16_t>(m_writeArea, index); }
std::uint32_t CFpgaCyclicFake::ReadBack32(std::uint16_t index) { return Load<std::uint32_t>(m_writeArea, index); }
std::int32_t CFpgaCyclicFake::ReadBackS32(std::uint16_t index) { return Load<std::int32_t>(m_writeArea, index); }
std::uint64_t CFpgaCyclicFake::ReadBack64(std::uint16_t index) { return Load<std::uint64_t>(m_writeArea, index); }
std::int64_t CFpgaCyclicFake::ReadBackS64(std::uint16_t index) { return Load<std::int64_t>(m_writeArea, index); }

void CFpgaCyclicFake::SimWrite8(std::uint16_t index, std::uint8_t value)
{
    // Only the low byte of the word changes.
    if (index < WORD_COUNT) {
        m_readArea[index] = static_cast<std::uint16_t>((m_readArea[index] & 0xFF00u) | value);
    }
}

void CFpgaCyclicFake::SimWrite16(std::uint16_t index, std::uint16_t value) { Store(m_readArea, index, value); }
void CFpgaCyclicFake::SimWriteS16(std::uint16_t index, std::int16_t value) { Store(m_readArea, index, value); }
void CFpgaCyclicFake::SimWrite32(std::uint16_t index, std::uint32_t value) { Store(m_readArea, index, value); }
void CFpgaCyclicFake::SimWrite64(std::uint16_t index, std::uint64_t value) { Store(m_readArea, index, value); }
void CFpgaCyclicFake::SimWriteS64(std::uint16_t index, std::int64_t value) { Store(m_readArea, index, value); }

std::uint16_t* CFpgaCyclicFake::ChannelPointer(std::uint16_t channel)
{
    constexpr std::size_t FIRST_CHANNEL_BYTE = 32;
    constexpr std::size_t CHANNEL_BYTES = 4;
    const std::size_t byteOffset = FIRST_CHANNEL_BYTE + (channel <= 4 ? channel : 0) * CHANNEL_BYTES;
    return m_readArea.data() + byteOffset / sizeof(std::uint16_t);
}
