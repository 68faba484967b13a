// A register window on the control board's own FPGA: it adds its start (the
// module offset plus the block's offset in the module) to every firmware-side
// access. The register space cannot fail, so every operation answers 0.
#pragma once

#include <cstdint>

#include "CFpgaModule.h"
#include "CIndex.h"

class CFpgaGeneralPurposeDouble;

class CFpgaControlModule : public CFpgaModule
{
public:
    // The module base must be 0 or at least 0x40000 (a module boundary or
    // beyond); anything between is a broken invariant.
    CFpgaControlModule(CFpgaGeneralPurposeDouble& fpga, std::uint32_t moduleBase, std::uint32_t blockOffset);
    CFpgaControlModule(CFpgaGeneralPurposeDouble& fpga, CIndex moduleIndex, std::uint32_t blockOffset);

    std::uint32_t GetStart() const { return m_start; }

    EStatus Read8(std::uint32_t offset, std::uint8_t& value) override;
    EStatus Read8To32(std::uint32_t offset, std::uint32_t& value) override;
    EStatus Write8(std::uint32_t offset, std::uint8_t value) override;
    EStatus Read16(std::uint32_t offset, std::uint16_t& value) override;
    EStatus Write16(std::uint32_t offset, std::uint16_t value) override;
    EStatus SetBits16(std::uint32_t offset, std::uint16_t mask) override;
    EStatus Write16FromIsr(std::uint32_t offset, std::uint16_t value) override;
    EStatus Read16Alt(std::uint32_t offset, std::uint16_t& value) override;
    EStatus Write16Alt(std::uint32_t offset, std::uint16_t value) override;
    EStatus Read32(std::uint32_t offset, std::uint32_t& value) override;
    EStatus Read32FromIsr(std::uint32_t offset, std::uint32_t& value) override;
    EStatus TestBits32(std::uint32_t offset, std::uint32_t mask, bool& allSet) override;
    EStatus Write32(std::uint32_t offset, std::uint32_t value) override;
    EStatus SetBits32(std::uint32_t offset, std::uint32_t mask) override;
    EStatus ClearBits32(std::uint32_t offset, std::uint32_t mask) override;
    EStatus ModifyBits32(std::uint32_t offset, std::uint32_t mask, std::uint32_t value) override;
    EStatus Read64(std::uint32_t offset, std::uint64_t& value) override;
    EStatus Write64(std::uint32_t offset, std::uint64_t value) override;
    EStatus Write64Alt(std::uint32_t offset, std::uint64_t value) override;
    EStatus ReadBlock32(std::uint32_t offset, std::uint8_t* destination, std::uint32_t length) override;

    // The simulator-side accesses of the register space, addressed with the
    // caller's offset as it is: the window start is not added here.
    void Write8OrAssert(std::uint32_t offset, std::uint8_t value) override;
    void Write32OrAssert(std::uint32_t offset, std::uint32_t value) override;
    std::uint16_t Read16OrAssert(std::uint32_t offset) override;
    std::uint32_t Read32OrAssert(std::uint32_t offset) override;

private:
    static std::uint32_t CheckedStart(std::uint32_t moduleBase, std::uint32_t blockOffset);
    // Absolute address of a window offset; an offset that would wrap around
    // the 32-bit address range gives an address outside every register space.
    std::uint32_t Address(std::uint32_t offset) const;

    std::uint32_t m_start;
    CFpgaGeneralPurposeDouble& m_fpga;
};
