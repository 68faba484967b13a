// The smart feedback device (SFD, and SFD3): the FPGA presents its motor
// memory in the data window and its motor temperature in a register.
#pragma once

#include "Feedback/CMemoryFeedback.h"

class CSfdFeedback : public CMemoryFeedback
{
public:
    static constexpr std::uint32_t REG_TEMPERATURE = 48;
    static constexpr std::uint32_t TIMEOUT_SET_TYPE_SFD = 3200;

    // type: 41 (SFD) or 45 (SFD3).
    CSfdFeedback(CFpgaFeedback& fpga, std::int16_t type) : CMemoryFeedback(fpga, type) {}

    bool Initialize() override;
    std::uint64_t GetResolution() const override { return 1ULL << 24; }
    std::uint64_t GetPositionResolution() const override { return 1ULL << 32; }
    void ReadMotorTemperature(std::uint32_t& value, bool& valid, bool& supported) override;
    EStatus ReadMotorMemory() override;
    bool OnMotorMemoryLoaded() override { return true; }
    void ConfigureMotorDataLayout() override;
};
