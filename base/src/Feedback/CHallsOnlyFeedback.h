// Hall sensors only: three signals per electrical revolution give the motor's
// pole count times three positions per revolution; the count follows the
// motor poles the axis copies into the user parameters.
#pragma once

#include <cstdint>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CUniFeedback.h"

class CFeedbackUserParameters;

class CHallsOnlyFeedback : public CUniFeedback
{
public:
    CHallsOnlyFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& parameters,
                       std::uint8_t resolution_format);

    // Fails also when called a second time: the device observes once.
    bool Initialize() override;
    std::uint64_t GetResolution() const override;
    std::uint64_t GetPositionResolution() const override { return 1ULL << 32; }
    EStatus SetResolution() override;

private:
    // Runs on the thread that changes the user parameter.
    void OnParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    CFeedbackParameterObserver m_observer;
};
