// Sine/cosine encoders with or without Hall signals: the FPGA interpolates
// 2^24 counts per line. Lines, mechanical type and pitches come from the
// channel's user parameters and are sent to the FPGA when they change.
#pragma once

#include <cstdint>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CUniFeedback.h"

class CFeedbackUserParameters;

class CSinCosFeedback : public CUniFeedback
{
public:
    // type: 20 (with Halls) or 21.
    CSinCosFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& parameters, bool has_halls,
                    std::uint8_t resolution_format);

    bool Initialize() override;
    std::uint64_t GetResolution() const override;
    std::uint64_t GetPositionResolution() const override;
    bool RequiresWakeAndShake() const override { return !HasHalls(); }
    bool UsesUserResolution() const override { return true; }
    void Reconfigure() override;
    EStatus SetResolution() override;

private:
    // Runs on the thread that changes the user parameter.
    void OnParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    CFeedbackParameterObserver m_observer;
};
