// A fixed-size block of simulated register memory. Values are stored
// little-endian at any byte offset (no alignment needed); an access that does
// not fit inside the bank as a whole is refused: a read gives 0 and a write
// changes nothing, so no address can reach memory outside the bank. The bank
// starts zeroed and takes memory only for the pages that are written.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "CZeroedMemory.h"

static_assert(std::endian::native == std::endian::little,
              "the simulated FPGA stores its registers in host byte order");

template <std::size_t SIZE>
class CFpgaMemoryBank
{
public:
    static constexpr std::size_t SIZE_BYTES = SIZE;

    // True when the bytes [address, address + length) lie inside the bank.
    static constexpr bool Fits(std::uint64_t address, std::uint64_t length)
    {
        return address <= SIZE && length <= SIZE - address;
    }

    template <typename T>
    T Load(std::uint64_t address) const
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (Fits(address, sizeof(T))) {
            std::memcpy(&value, m_bytes.Data() + address, sizeof(T));
        }
        return value;
    }

    // Returns false (and stores nothing) when the value does not fit.
    template <typename T>
    bool Store(std::uint64_t address, T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!Fits(address, sizeof(T))) {
            return false;
        }
        std::memcpy(m_bytes.Data() + address, &value, sizeof(T));
        return true;
    }

    // Copies a range out of the bank; a range that does not fit reads as 0.
    void LoadBlock(void* destination, std::uint64_t address, std::uint64_t length) const
    {
        if (destination == nullptr || length == 0) {
            return;
        }
        if (Fits(address, length)) {
            std::memcpy(destination, m_bytes.Data() + address, length);
        } else {
            std::memset(destination, 0, length);
        }
    }

    bool StoreBlock(std::uint64_t address, const void* source, std::uint64_t length)
    {
        if (source == nullptr || !Fits(address, length)) {
            return false;
        }
        if (length != 0) {
            std::memcpy(m_bytes.Data() + address, source, length);
        }
        return true;
    }

    std::uint8_t* Data() { return m_bytes.Data(); }
    const std::uint8_t* Data() const { return m_bytes.Data(); }

private:
    CZeroedMemory m_bytes{SIZE};
};
