// The device of a channel without an encoder: it tells the FPGA feedback
// module that no encoder is connected.
#pragma once

#include "Feedback/CUniFeedback.h"
#include "Feedback/FeedbackType.h"

class CUniFeedbackNone : public CUniFeedback
{
public:
    explicit CUniFeedbackNone(CFpgaFeedback& fpga) : CUniFeedback(fpga, FEEDBACK_NO_ENCODER, 1) {}

    bool Initialize() override;
    std::uint64_t GetResolution() const override { return 0; }
    std::uint64_t GetPositionResolution() const override { return 0; }
};
