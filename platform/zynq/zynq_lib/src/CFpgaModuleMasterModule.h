// A register window on a board behind a module master: it looks like any FPGA
// module window but turns each 8- to 64-bit access into one or two 32-bit
// requests of the module master's service channel. 8- and 16-bit writes go
// right-aligned with the byte enables of their lanes.
#pragma once

#include <cstdint>

#include "CFpgaModule.h"
#include "CMutex.h"

class CModuleMaster;

class CFpgaModuleMasterModule : public CFpgaModule
{
public:
    // Window base = module base + register offset in the remote register space.
    CFpgaModuleMasterModule(CModuleMaster& master, std::uint32_t module_base, std::uint32_t register_offset);

    std::uint32_t GetBase() const { return m_base; }

    EStatus Read8(std::uint32_t offset, std::uint8_t& value) override;
    EStatus Read8To32(std::uint32_t offset, std::uint32_t& value) override;
    EStatus Write8(std::uint32_t offset, std::uint8_t value) override;
    EStatus Read16(std::uint32_t offset, std::uint16_t& value) override;
    // 3 for offsets whose lane is 3 (the half-word would cross the word).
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
    // Not supported over a link: 1 without any request.
    EStatus Read64(std::uint32_t offset, std::uint64_t& value) override;
    EStatus Write64(std::uint32_t offset, std::uint64_t value) override;
    EStatus Write64Alt(std::uint32_t offset, std::uint64_t value) override;
    void Write8OrAssert(std::uint32_t offset, std::uint8_t value) override;
    void Write32OrAssert(std::uint32_t offset, std::uint32_t value) override;
    std::uint16_t Read16OrAssert(std::uint32_t offset) override;
    std::uint32_t Read32OrAssert(std::uint32_t offset) override;

private:
    EStatus WriteHalfWord(std::uint32_t offset, std::uint16_t value, bool from_isr);

    std::uint32_t m_base;
    CModuleMaster& m_master;
    vrx::CMutex m_mutex{false};
    std::uint32_t m_read_buffer = 0;
};

class CFpgaExternalModuleMaster;
class CExternalModuleMaster;

// A window on a smart feedback adapter; the module base is 0 or a module
// boundary (at least 0x40000).
class CFpgaEmmModule : public CFpgaModuleMasterModule
{
public:
    CFpgaEmmModule(CExternalModuleMaster& master, std::uint32_t module_base, std::uint32_t register_offset);
};

class CRemoteModuleMaster;

// A window on the power board.
class CFpgaRmmModule : public CFpgaModuleMasterModule
{
public:
    CFpgaRmmModule(CRemoteModuleMaster& master, std::uint32_t module_base, std::uint32_t register_offset);
};
