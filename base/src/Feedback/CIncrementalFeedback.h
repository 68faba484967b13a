// A/B quadrature encoders with or without Hall signals, and the step/direction
// and CW/CCW pulse inputs. The whole configuration comes from the channel's
// user parameters; a change of lines, mechanical type or pitches is sent to
// the FPGA at once.
#pragma once

#include <cstdint>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CUniFeedback.h"

class CIncrementalFeedback : public CUniFeedback
{
public:
    static constexpr std::uint32_t MULTIPLIER_QUADRATURE = 4;
    static constexpr std::uint32_t MULTIPLIER_PULSES = 1;
    // The user-parameter changes that alter a line-based resolution: lines,
    // mechanical type, line pitch, motor pitch.
    static constexpr std::uint64_t RESOLUTION_CHANGE_BITS =
        CFeedbackUserParameters::CHANGE_ENCODER_LINES | CFeedbackUserParameters::CHANGE_MECH_TYPE |
        CFeedbackUserParameters::CHANGE_LINE_PITCH | CFeedbackUserParameters::CHANGE_MOTOR_PITCH;

    // type: 10 (with Halls), 11, 13 (step/direction) or 14 (CW/CCW).
    CIncrementalFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& parameters, bool has_halls,
                         std::uint32_t multiplier, std::uint8_t resolution_format);

    bool Initialize() override;
    std::uint64_t GetResolution() const override;
    std::uint64_t GetPositionResolution() const override;
    bool RequiresWakeAndShake() const override { return !HasHalls(); }
    bool UsesUserResolution() const override { return true; }
    void Reconfigure() override;
    EStatus SetResolution() override;

    // Position counts of an encoder whose resolution comes from the user
    // parameters: 2^32 per revolution of a rotary motor; for a linear one
    // 1000 x 2^32 per motor pitch while an axis uses the channel, else the
    // encoder's own resolution. A motor pitch of 0 gives 0.
    static std::uint64_t UserPositionResolution(const CFeedbackUserParameters& parameters, std::uint64_t resolution);
    // Lines per motor pitch of a linear encoder, motor pitch x 10^6 / line
    // pitch; 0 for a line pitch of 0.
    static std::uint64_t LinesPerMotorPitch(const CFeedbackUserParameters& parameters);

private:
    // Runs on the thread that changes the user parameter.
    void OnParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    std::uint32_t m_multiplier;
    CFeedbackParameterObserver m_observer;
};
