// A known layout of a BiSS encoder's memory: the ranges it needs read, and,
// once read, whether the bytes are that layout and what they say about the
// encoder's position bits and signal cycles.
#pragma once

#include <cstdint>
#include <vector>

class CCharBuf;

// One range of a memory bank, read into `destination` (high - low + 1 bytes).
struct SEncoderMemoryReadRequest
{
    std::uint8_t bank = 0;
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    std::uint8_t* destination = nullptr;
};

class CEncoderMemory
{
public:
    virtual ~CEncoderMemory() = default;

    // Appends the ranges the layout needs to the device's list.
    virtual void AddReadRequests(std::vector<SEncoderMemoryReadRequest>& requests) = 0;
    // Decodes the bytes read.
    virtual void Parse() = 0;
    // True when the bytes read are this layout.
    virtual bool Matches() const = 0;
    virtual void Print(CCharBuf& out) const = 0;
    virtual std::uint8_t GetSingleTurnBits() const = 0;
    virtual std::uint8_t GetMultiTurnBits() const = 0;
    virtual std::uint64_t GetCyclesPerRevolution() const = 0;
};
