// The ideal, simulated encoder: the FPGA module runs as the ideal feedback,
// and the motor data come from the ideal motor data file instead of an
// encoder memory.
#pragma once

#include <cstdint>

#include "Feedback/CMemoryFeedback.h"

class CIdealFeedback : public CMemoryFeedback
{
public:
    // simulated_hardware_bits: the hardware interface's description of the
    // simulated hardware, read whenever the motor data are asked for.
    CIdealFeedback(CFpgaFeedback& fpga, const std::uint32_t& simulated_hardware_bits);

    bool Initialize() override { return CUniFeedback::Initialize(); }
    std::uint64_t GetResolution() const override { return 1ULL << 32; }
    std::uint64_t GetPositionResolution() const override { return 1ULL << 32; }
    bool WasMemoryRead() const override { return true; }
    bool HasValidMotorData() const override { return true; }
};
