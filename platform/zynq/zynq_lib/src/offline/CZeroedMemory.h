// A block of simulated memory that reads as zero from the start and costs
// nothing until it is touched: its pages come from the kernel, zero-filled,
// on first use, so a large bank that is hardly used stays small.
#pragma once

#include <cstddef>
#include <cstdint>

class CZeroedMemory
{
public:
    // Throws std::bad_alloc when the system has no room for the block.
    explicit CZeroedMemory(std::size_t size);
    ~CZeroedMemory();
    CZeroedMemory(const CZeroedMemory&) = delete;
    CZeroedMemory& operator=(const CZeroedMemory&) = delete;

    std::uint8_t* Data() { return m_data; }
    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    std::uint8_t* m_data;
    std::size_t m_size;
};
