// A register window: the view of one FPGA function block that a driver works
// through, whether the block sits on the control board's FPGA or on a remote
// board behind a module master. Offsets are relative to the window; results
// come back through the reference arguments.
#pragma once

#include <cstdint>
#include <cstring>

#include "EStatus.h"

class CFpgaModule
{
public:
    virtual ~CFpgaModule() = default;

    virtual EStatus Read8(std::uint32_t offset, std::uint8_t& value) = 0;
    virtual EStatus Read8To32(std::uint32_t offset, std::uint32_t& value) = 0;
    virtual EStatus Write8(std::uint32_t offset, std::uint8_t value) = 0;
    virtual EStatus Read16(std::uint32_t offset, std::uint16_t& value) = 0;
    virtual EStatus Write16(std::uint32_t offset, std::uint16_t value) = 0;
    virtual EStatus SetBits16(std::uint32_t offset, std::uint16_t mask) = 0;
    virtual EStatus Write16FromIsr(std::uint32_t offset, std::uint16_t value) = 0;
    virtual EStatus Read16Alt(std::uint32_t offset, std::uint16_t& value) = 0;
    virtual EStatus Write16Alt(std::uint32_t offset, std::uint16_t value) = 0;
    virtual EStatus Read32(std::uint32_t offset, std::uint32_t& value) = 0;
    virtual EStatus Read32FromIsr(std::uint32_t offset, std::uint32_t& value) = 0;
    virtual EStatus TestBits32(std::uint32_t offset, std::uint32_t mask, bool& allSet) = 0;
    virtual EStatus Write32(std::uint32_t offset, std::uint32_t value) = 0;
    virtual EStatus SetBits32(std::uint32_t offset, std::uint32_t mask) = 0;
    virtual EStatus ClearBits32(std::uint32_t offset, std::uint32_t mask) = 0;
    virtual EStatus ModifyBits32(std::uint32_t offset, std::uint32_t mask, std::uint32_t value) = 0;
    virtual EStatus Read64(std::uint32_t offset, std::uint64_t& value) = 0;
    virtual EStatus Write64(std::uint32_t offset, std::uint64_t value) = 0;
    virtual EStatus Write64Alt(std::uint32_t offset, std::uint64_t value) = 0;
    virtual void Write8OrAssert(std::uint32_t offset, std::uint8_t value) = 0;
    virtual void Write32OrAssert(std::uint32_t offset, std::uint32_t value) = 0;
    virtual std::uint16_t Read16OrAssert(std::uint32_t offset) = 0;
    virtual std::uint32_t Read32OrAssert(std::uint32_t offset) = 0;

    // Reads consecutive 32-bit registers from `offset` into `destination`,
    // `length` bytes in register order (a partial last register gives its
    // low bytes): the same as one Read32 per register, a register that fails
    // reading as 0. Answers the first failure. A window over plain register
    // memory serves it with one copy.
    virtual EStatus ReadBlock32(std::uint32_t offset, std::uint8_t* destination, std::uint32_t length)
    {
        EStatus result = 0;
        for (std::uint32_t done = 0; done < length; done += 4) {
            std::uint32_t word = 0;
            const EStatus status = Read32(offset + done, word);
            if (status != 0) {
                word = 0;
                if (result == 0) {
                    result = status;
                }
            }
            std::memcpy(destination + done, &word, length - done < 4 ? length - done : 4);
        }
        return result;
    }
};
