// BiSS-B encoders with sine/cosine tracks and a memory: the device reads the
// memory banks into its image (motor data and the ranges of known layouts),
// takes the position bits and signal cycles from a recognised layout, and
// otherwise from the channel's user parameters, which it then observes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Feedback/CBissBKnownLayoutMemory.h"
#include "Feedback/CEncoderMemory.h"
#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CMemoryFeedback.h"

class CFeedbackUserParameters;

class CBissBAnalogFeedback : public CMemoryFeedback
{
public:
    CBissBAnalogFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters, std::uint8_t resolution_format);

    bool Initialize() override;
    std::uint64_t GetResolution() const override { return m_cycles_per_revolution << 24; }
    std::uint64_t GetPositionResolution() const override { return 1ULL << 32; }
    bool UsesUserResolution() const override { return m_matched_layout == nullptr; }
    void PrintIdentity(CCharBuf& out) override;
    EStatus SetResolution() override;
    EStatus ReadMotorMemory() override;
    void ConfigureMotorDataLayout() override;

    const CEncoderMemory* GetMatchedLayout() const { return m_matched_layout; }
    std::uint64_t GetCyclesPerRevolution() const { return m_cycles_per_revolution; }

private:
    // Parses each known layout; the first that matches gives the bits and
    // cycles, else the user parameters give them and are observed.
    void RecogniseLayout();
    void TakeUserParameters();
    EStatus SetPositionBits();
    // Runs on the thread that changes the user parameter.
    void OnParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    std::vector<SEncoderMemoryReadRequest> m_read_requests;
    CBissBKnownLayoutMemory m_known_layout;
    std::array<CEncoderMemory*, 1> m_layouts{};
    CEncoderMemory* m_matched_layout = nullptr;
    std::uint64_t m_cycles_per_revolution = 0;
    CFeedbackParameterObserver m_observer;
};
