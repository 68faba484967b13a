// The device a channel holds while no encoder is identified, and the device
// of the placeholder channel: no FPGA access, resolution 1.
#pragma once

#include "Feedback/CFeedback.h"

class CNoFeedback : public CFeedback
{
public:
    std::uint64_t GetResolution() const override { return 1; }
    std::uint64_t GetPositionResolution() const override { return 1; }
};
