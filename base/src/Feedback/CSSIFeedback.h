// SSI absolute encoders: bit counts and resolution as for BiSS-C from the
// channel's user parameters, plus the FPGA's special modes for the SSI
// variant the user selects (FB#.SSITYPE).
#pragma once

#include <cstdint>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CUniFeedback.h"

class CFeedbackUserParameters;

class CSSIFeedback : public CUniFeedback
{
public:
    static constexpr std::uint32_t TIMEOUT_SET_TYPE_SSI = 3200;

    CSSIFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters, std::uint8_t resolution_format = 1);

    // Fails also when called a second time: the device observes once.
    bool Initialize() override;
    std::uint64_t GetResolution() const override;
    std::uint64_t GetPositionResolution() const override;
    bool IsSsi() const override { return true; }
    void PrintIdentity(CCharBuf& out) override;
    void Reconfigure() override;
    EStatus SetResolution() override;

private:
    EStatus SetPositionBits();
    EStatus SetSpecialModes();
    // Runs on the thread that changes the user parameter.
    void OnParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    CFeedbackParameterObserver m_observer;
};
