// The FPGA side of the remote module master, the block that links the control
// board to the power board. It has no auxiliary request bits.
#pragma once

#include <cstdint>

#include "IFpgaModuleMaster.h"

class CFpgaRemoteModuleMaster : public IFpgaModuleMaster
{
public:
    // Register offsets from the block's base.
    static constexpr std::uint32_t CONTROL = 0x2C00;
    static constexpr std::uint32_t REQUEST = 0x2C0C;
    static constexpr std::uint32_t REQUEST_ADDRESS = 0x2C10;
    static constexpr std::uint32_t WRITE_DATA = 0x2C14;
    static constexpr std::uint32_t READ_DATA = 0x2C18;

    CFpgaRemoteModuleMaster(std::uint16_t instance, std::uint32_t base, CFpgaGeneralPurposeDouble& fpga)
        : IFpgaModuleMaster(instance, base, fpga, {CONTROL, REQUEST, REQUEST_ADDRESS, WRITE_DATA, READ_DATA})
    {
    }

    const char* GetName() const override { return "RMM"; }
    EStatus SetAuxiliaryBit(bool) override { return CmdStatus::UnknownFault; }
    bool IsAuxiliaryBitClear() override { return false; }
    EStatus SetAuxiliaryField(std::uint8_t) override { return CmdStatus::UnknownFault; }
    std::uint8_t GetAuxiliaryField() override { return 0; }
};
