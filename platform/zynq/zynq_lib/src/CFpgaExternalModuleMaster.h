// The FPGA side of an external module master, the block that links the
// control board to a smart feedback adapter. Besides the request registers it
// has an auxiliary request bit and field, the adapter enable and the cyclic
// transfer tables.
#pragma once

#include <cstdint>

#include "IFpgaModuleMaster.h"

class CFpgaExternalModuleMaster : public IFpgaModuleMaster
{
public:
    // Register offsets from the block's base.
    static constexpr std::uint32_t CONTROL = 0x5C00;
    static constexpr std::uint32_t REQUEST = 0x5C04;
    static constexpr std::uint32_t REQUEST_ADDRESS = 0x5C08;
    static constexpr std::uint32_t ADAPTER_ENABLE = 0x5C0C;
    static constexpr std::uint32_t CYCLIC_COUNTS = 0x5C20;
    static constexpr std::uint32_t CYCLIC_WRITE_TABLE = 0x5C80;
    static constexpr std::uint32_t WRITE_DATA = 0x5E00;
    static constexpr std::uint32_t READ_DATA = 0x5F00;

    CFpgaExternalModuleMaster(std::uint16_t instance, std::uint32_t base, CFpgaGeneralPurposeDouble& fpga)
        : IFpgaModuleMaster(instance, base, fpga, {CONTROL, REQUEST, REQUEST_ADDRESS, WRITE_DATA, READ_DATA})
    {
    }

    const char* GetName() const override { return "EMM"; }
    EStatus SetAuxiliaryBit(bool set) override;
    bool IsAuxiliaryBitClear() override;
    // Values that are multiples of 8 only (3 otherwise); request bits 8-13.
    EStatus SetAuxiliaryField(std::uint8_t value) override;
    std::uint8_t GetAuxiliaryField() override;

    // Clears bit 0 of the adapter-enable register (a connect failed).
    void DisableAdapter();
};
