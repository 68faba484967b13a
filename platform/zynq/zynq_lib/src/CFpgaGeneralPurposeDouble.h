// The general-purpose register space of the control-board FPGA as the
// firmware sees it. Addresses are byte offsets. The firmware-side accesses are
// pure; the simulator-side accesses (Sim...) let a simulation play the
// hardware's part and do nothing on a real bus.
#pragma once

#include <cstdint>

class CFpgaGeneralPurposeDouble
{
public:
    virtual ~CFpgaGeneralPurposeDouble() = default;

    // Firmware side.
    virtual void WriteBlock(std::uint32_t address, const void* source, std::uint32_t length) = 0;
    virtual void ReadBlock(void* destination, std::uint32_t address, std::uint32_t length) = 0;
    virtual std::uint8_t Read8(std::uint32_t address) = 0;
    virtual void Write8(std::uint32_t address, std::uint8_t value) = 0;
    virtual std::uint16_t Read16(std::uint32_t address) = 0;
    virtual void Write16(std::uint32_t address, std::uint16_t value) = 0;
    virtual void SetBits16(std::uint32_t address, std::uint16_t mask) = 0;
    virtual void ClearBits16(std::uint32_t address, std::uint16_t mask) = 0;
    virtual bool TestBits16(std::uint32_t address, std::uint16_t mask) = 0;
    virtual std::int16_t ReadS16(std::uint32_t address) = 0;
    virtual void WriteS16(std::uint32_t address, std::int16_t value) = 0;
    virtual std::uint32_t Read32(std::uint32_t address) = 0;
    virtual void Write32(std::uint32_t address, std::uint32_t value) = 0;
    virtual void SetBits32(std::uint32_t address, std::uint32_t mask) = 0;
    virtual void ClearBits32(std::uint32_t address, std::uint32_t mask) = 0;
    virtual void ModifyBits32(std::uint32_t address, std::uint32_t mask, std::uint32_t value) = 0;
    virtual bool TestBits32(std::uint32_t address, std::uint32_t mask) = 0;
    virtual std::int32_t ReadS32(std::uint32_t address) = 0;
    virtual void WriteS32(std::uint32_t address, std::int32_t value) = 0;
    virtual std::uint64_t Read64(std::uint32_t address) = 0;
    virtual void Write64(std::uint32_t address, std::uint64_t value) = 0;
    virtual std::int64_t ReadS64(std::uint32_t address) = 0;
    virtual void WriteS64(std::uint32_t address, std::int64_t value) = 0;

    // Simulator side: writes change what the firmware reads, reads return what
    // the firmware wrote. Nothing on a real bus.
    virtual void SimWrite8(std::uint32_t, std::uint8_t) {}
    virtual std::uint8_t SimRead8(std::uint32_t) { return 0; }
    virtual void SimWrite16(std::uint32_t, std::uint16_t) {}
    virtual std::uint16_t SimRead16(std::uint32_t) { return 0; }
    virtual void SimWriteS16(std::uint32_t, std::int16_t) {}
    virtual std::int16_t SimReadS16(std::uint32_t) { return 0; }
    virtual void SimWrite32(std::uint32_t, std::uint32_t) {}
    virtual std::uint32_t SimRead32(std::uint32_t) { return 0; }
    virtual void SimWriteS32(std::uint32_t, std::int32_t) {}
    virtual std::int32_t SimReadS32(std::uint32_t) { return 0; }
    virtual void SimWrite64(std::uint32_t, std::uint64_t) {}
    virtual std::uint64_t SimRead64(std::uint32_t) { return 0; }
    virtual void SimWriteS64(std::uint32_t, std::int64_t) {}
    virtual std::int64_t SimReadS64(std::uint32_t) { return 0; }
};
