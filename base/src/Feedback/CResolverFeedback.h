// Resolvers: the FPGA demodulates the two windings and counts 2^24 per pole
// pair. Poles, transformation ratio and reference phase come from the
// channel's user parameters; the board's resolver calibration gives the
// initial sine gain and a phase adjustment.
#pragma once

#include <cstdint>
#include <functional>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CUniFeedback.h"

class CFeedbackUserParameters;
struct SFeedbackConfig;

class CResolverFeedback : public CUniFeedback
{
public:
    // The board's feedback description with the resolver calibration, as
    // the channel chooses it. It is looked up at each use: the description
    // can be rewritten (and its list resized) while the device exists.
    using BoardEntry = std::function<const SFeedbackConfig&()>;

    // The initial sine gain is taken from the board at construction, the
    // phase adjustment at every reference-phase send.
    CResolverFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters, BoardEntry board,
                      std::uint8_t resolution_format);

    // Fails also when called a second time: the device observes once.
    bool Initialize() override;
    std::uint64_t GetResolution() const override;
    std::uint64_t GetPositionResolution() const override { return 1ULL << 32; }
    bool IsResolver() const override { return true; }
    EStatus SetResolution() override;

    using CUniFeedback::ExecuteFpgaCommand;
    // A command without response.
    EStatus ExecuteFpgaCommand(std::uint32_t command, std::uint32_t data, std::uint32_t timeout);

    // The transformation ratio, reference phase and initial sine gain from
    // the user parameters to the FPGA.
    EStatus SetTransformationRatio();
    EStatus SetReferencePhase();
    EStatus SetInitialSineGain();

private:
    // Runs on the thread that changes the user parameter.
    void OnParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    BoardEntry m_board;
    CFeedbackParameterObserver m_observer;
};
