// A register window that serves nothing: every access answers 1 (an unknown
// fault) so that a test notices a path it did not expect, and the asserting
// accesses do nothing and read 0. Fakes derive from it and override only the
// accesses they serve.
#pragma once

#include <cstdint>

#include "CFpgaModule.h"
#include "CmdStatus.h"

class RefusingFpgaModule : public CFpgaModule
{
public:
    EStatus Read8(std::uint32_t, std::uint8_t&) override { return CmdStatus::UnknownFault; }
    EStatus Read8To32(std::uint32_t, std::uint32_t&) override { return CmdStatus::UnknownFault; }
    EStatus Write8(std::uint32_t, std::uint8_t) override { return CmdStatus::UnknownFault; }
    EStatus Read16(std::uint32_t, std::uint16_t&) override { return CmdStatus::UnknownFault; }
    EStatus Write16(std::uint32_t, std::uint16_t) override { return CmdStatus::UnknownFault; }
    EStatus SetBits16(std::uint32_t, std::uint16_t) override { return CmdStatus::UnknownFault; }
    EStatus Write16FromIsr(std::uint32_t, std::uint16_t) override { return CmdStatus::UnknownFault; }
    EStatus Read16Alt(std::uint32_t, std::uint16_t&) override { return CmdStatus::UnknownFault; }
    EStatus Write16Alt(std::uint32_t, std::uint16_t) override { return CmdStatus::UnknownFault; }
    EStatus Read32(std::uint32_t, std::uint32_t&) override { return CmdStatus::UnknownFault; }
    EStatus Read32FromIsr(std::uint32_t, std::uint32_t&) override { return CmdStatus::UnknownFault; }
    EStatus TestBits32(std::uint32_t, std::uint32_t, bool&) override { return CmdStatus::UnknownFault; }
    EStatus Write32(std::uint32_t, std::uint32_t) override { return CmdStatus::UnknownFault; }
    EStatus SetBits32(std::uint32_t, std::uint32_t) override { return CmdStatus::UnknownFault; }
    EStatus ClearBits32(std::uint32_t, std::uint32_t) override { return CmdStatus::UnknownFault; }
    EStatus ModifyBits32(std::uint32_t, std::uint32_t, std::uint32_t) override { return CmdStatus::UnknownFault; }
    EStatus Read64(std::uint32_t, std::uint64_t&) override { return CmdStatus::UnknownFault; }
    EStatus Write64(std::uint32_t, std::uint64_t) override { return CmdStatus::UnknownFault; }
    EStatus Write64Alt(std::uint32_t, std::uint64_t) override { return CmdStatus::UnknownFault; }
    void Write8OrAssert(std::uint32_t, std::uint8_t) override {}
    void Write32OrAssert(std::uint32_t, std::uint32_t) override {}
    std::uint16_t Read16OrAssert(std::uint32_t) override { return 0; }
    std::uint32_t Read32OrAssert(std::uint32_t) override { return 0; }
};
