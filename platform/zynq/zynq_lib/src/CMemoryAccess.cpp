#include "CMemoryAccess.h"

#include <cstring>

#include "AssertException.h"

namespace {

template <typename T>
T MemoryAccessLoad(std::uintptr_t address)
{
    T value{};
    std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof(T));
    return value;
}

template <typename T>
void MemoryAccessStore(std::uintptr_t address, T value)
{
    std::memcpy(reinterpret_cast<void*>(address), &value, sizeof(T));
}

}  // namespace

std::uint32_t CMemoryAccess::Size(std::uint8_t type)
{
    switch (type) {
    case 1:
    case 2: return 1;
    case 3:
    case 4: return 2;
    case 5:
    case 6:
    case 13: return 4;
    case 7:
    case 8:
    case 14: return 8;
    default: return 0;
    }
}

bool CMemoryAccess::IsAligned(std::uintptr_t address, std::uint8_t type)
{
    switch (type) {
    case 1:
    case 2: return true;
    case 3:
    case 4: return (address & 1U) == 0U;
    case 5:
    case 6:
    case 7:
    case 8:
    case 13:
    case 14: return (address & 3U) == 0U;
    default: return false;
    }
}

std::uint64_t CMemoryAccess::Read(std::uint8_t type, std::uintptr_t address)
{
    switch (type) {
    case 1: return static_cast<std::uint64_t>(static_cast<std::int64_t>(MemoryAccessLoad<std::int8_t>(address)));
    case 2: return MemoryAccessLoad<std::uint8_t>(address);
    case 3: return static_cast<std::uint64_t>(static_cast<std::int64_t>(MemoryAccessLoad<std::int16_t>(address)));
    case 4: return MemoryAccessLoad<std::uint16_t>(address);
    case 5:
    case 13: return static_cast<std::uint64_t>(static_cast<std::int64_t>(MemoryAccessLoad<std::int32_t>(address)));
    case 6: return MemoryAccessLoad<std::uint32_t>(address);
    case 7:
    case 8:
    case 14: return MemoryAccessLoad<std::uint64_t>(address);
    default: throw AssertException(ASSERT_PATH, 98);
    }
}

bool CMemoryAccess::Write(std::uint64_t value, std::uint8_t type, std::uintptr_t address)
{
    switch (Size(type)) {
    case 1: MemoryAccessStore(address, static_cast<std::uint8_t>(value)); return true;
    case 2: MemoryAccessStore(address, static_cast<std::uint16_t>(value)); return true;
    case 4: MemoryAccessStore(address, static_cast<std::uint32_t>(value)); return true;
    case 8: MemoryAccessStore(address, value); return true;
    default: return false;
    }
}

std::uint32_t CMemoryAccess::ElementSize(std::uint8_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 9:
    case 15:
    case 17:
    case 18: return 1;
    case 3:
    case 4:
    case 19:
    case 20: return 2;
    case 5:
    case 6:
    case 13:
    case 21:
    case 22: return 4;
    case 7:
    case 8:
    case 12:
    case 14:
    case 16:
    case 23: return 8;
    default: return 0;
    }
}

bool CMemoryAccess::HasElementValue(std::uint8_t type)
{
    return ElementSize(type) != 0 && type != 9 && type != 15;
}

std::uint64_t CMemoryAccess::ReadElement(std::uint8_t type, std::uintptr_t base, std::uint16_t index)
{
    if (!HasElementValue(type)) {
        throw AssertException(ASSERT_PATH, 140);
    }
    const std::uint32_t size = ElementSize(type);
    const std::uintptr_t address = base + static_cast<std::uintptr_t>(index) * size;
    switch (type) {
    case 1:
    case 17: return static_cast<std::uint64_t>(static_cast<std::int64_t>(MemoryAccessLoad<std::int8_t>(address)));
    case 3:
    case 19: return static_cast<std::uint64_t>(static_cast<std::int64_t>(MemoryAccessLoad<std::int16_t>(address)));
    case 5:
    case 13:
    case 21: return static_cast<std::uint64_t>(static_cast<std::int64_t>(MemoryAccessLoad<std::int32_t>(address)));
    default: break;
    }
    switch (size) {
    case 1: return MemoryAccessLoad<std::uint8_t>(address);
    case 2: return MemoryAccessLoad<std::uint16_t>(address);
    case 4: return MemoryAccessLoad<std::uint32_t>(address);
    default: return MemoryAccessLoad<std::uint64_t>(address);
    }
}
