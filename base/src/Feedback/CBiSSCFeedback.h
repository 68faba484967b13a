// BiSS-C digital absolute encoders: single-turn and multi-turn bits (or the
// total bits of a linear scale) come from the channel's user parameters and
// are sent to the FPGA again whenever one of them changes.
#pragma once

#include <cstdint>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CUniFeedback.h"

class CBiSSCFeedback : public CUniFeedback
{
public:
    // The user-parameter changes that alter the position bits or the count.
    static constexpr std::uint64_t POSITION_CHANGE_BITS =
        CFeedbackUserParameters::CHANGE_SINGLETURN_BITS | CFeedbackUserParameters::CHANGE_MULTITURN_BITS |
        CFeedbackUserParameters::CHANGE_MECH_TYPE | CFeedbackUserParameters::CHANGE_LINE_PITCH |
        CFeedbackUserParameters::CHANGE_BITS | CFeedbackUserParameters::CHANGE_MOTOR_PITCH;

    CBiSSCFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters, std::uint8_t resolution_format = 1);

    // Fails also when called a second time: the device observes once.
    bool Initialize() override;
    std::uint64_t GetResolution() const override { return SerialResolution(m_parameters); }
    std::uint64_t GetPositionResolution() const override;
    void PrintIdentity(CCharBuf& out) override { PrintMultiturnBits(out, m_multiturn_bits); }
    void Reconfigure() override;
    EStatus SetResolution() override;

    // Shared with the SSI device.
    // Single-turn and multi-turn bits: rotary from FB#.SINGLETURNBITS and
    // FB#.MULTITURNBITS; linear from FB#.BITS (beyond 31 bits the rest is
    // multi-turn); any other mechanical type none.
    static void PositionBits(const CFeedbackUserParameters& parameters, std::uint8_t& singleturn,
                             std::uint8_t& multiturn);
    // Counts per motor pitch of a linear scale used by an axis, 0 otherwise;
    // false (with count 0) for a line pitch of 0.
    static bool LinearCount(const CFeedbackUserParameters& parameters, std::uint64_t& count);
    // Linear: 10^9 / line pitch (0 for a line pitch of 0); else 2^FB#.BITS
    // (0 from 64 bits on).
    static std::uint64_t SerialResolution(const CFeedbackUserParameters& parameters);
    static void PrintMultiturnBits(CCharBuf& out, std::uint8_t bits);

private:
    EStatus SetPositionBits();
    // Runs on the thread that changes the user parameter.
    void OnParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    CFeedbackParameterObserver m_observer;
};
