// The cyclic data area that the FPGA exchanges with the processor every
// control cycle: a read area and a write area of 256 16-bit words. Every
// index is a word index; a 32-bit access covers two words, a 64-bit one four.
#pragma once

#include <cstdint>

class CFpgaCyclicDouble
{
public:
    virtual ~CFpgaCyclicDouble() = default;

    virtual std::uint16_t Read16(std::uint16_t index) = 0;
    virtual std::int16_t ReadS16(std::uint16_t index) = 0;
    virtual std::uint32_t Read32(std::uint16_t index) = 0;
    virtual std::int32_t ReadS32(std::uint16_t index) = 0;
    virtual std::uint64_t Read64(std::uint16_t index) = 0;
    virtual std::int64_t ReadS64(std::uint16_t index) = 0;
    virtual void SetBits16(std::uint16_t index, std::uint16_t mask) = 0;
    virtual void ClearBits16(std::uint16_t index, std::uint16_t mask) = 0;
    virtual void Write16(std::uint16_t index, std::uint16_t value) = 0;
    virtual void WriteS16(std::uint16_t index, std::int16_t value) = 0;
    virtual void Write32(std::uint16_t index, std::uint32_t value) = 0;
    virtual void WriteS32(std::uint16_t index, std::int32_t value) = 0;
    virtual void Write64(std::uint16_t index, std::uint64_t value) = 0;
    virtual void WriteS64(std::uint16_t index, std::int64_t value) = 0;
    virtual void SetBits32(std::uint16_t index, std::uint32_t mask) = 0;
    virtual void ClearBits32(std::uint16_t index, std::uint32_t mask) = 0;
    virtual std::uint16_t ReadBack16(std::uint16_t index) = 0;
    virtual std::int16_t ReadBackS16(std::uint16_t index) = 0;
    virtual std::uint32_t ReadBack32(std::uint16_t index) = 0;
    virtual std::int32_t ReadBackS32(std::uint16_t index) = 0;
    virtual std::uint64_t ReadBack64(std::uint16_t index) = 0;
    virtual std::int64_t ReadBackS64(std::uint16_t index) = 0;
    virtual std::uint16_t* WriteAreaPointer() = 0;
    virtual std::uint16_t* ReadAreaPointer() = 0;

    // Simulator side: writes into the read area.
    virtual void SimWrite8(std::uint16_t, std::uint8_t) {}
    virtual void SimWrite16(std::uint16_t, std::uint16_t) {}
    virtual void SimWriteS16(std::uint16_t, std::int16_t) {}
    virtual void SimWrite32(std::uint16_t, std::uint32_t) {}
    virtual void SimWriteS32(std::uint16_t, std::int32_t) {}
    virtual void SimWrite64(std::uint16_t, std::uint64_t) {}
    virtual void SimWriteS64(std::uint16_t, std::int64_t) {}

    // The cyclic record of a feedback channel (0 to 4) inside the read area.
    virtual std::uint16_t* ChannelPointer(std::uint16_t channel) = 0;
};
