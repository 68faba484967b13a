// The placeholder channel the feedback manager creates for a channel number
// without hardware, so that every axis always has a feedback object: its
// position is a zero of its own, it has no faults and does nothing. It holds
// its own user parameters (No Encoder the only type) and units (the feedback
// defaults), so a source on it reads as any other channel's.
#pragma once

#include <cstdint>
#include <vector>

#include "CUnits.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CNoFeedback.h"
#include "IPositionFeedback.h"

class CNullPositionFeedback : public IPositionFeedback
{
public:
    static constexpr std::uint16_t TYPE_NO_ENCODER = 1;

    explicit CNullPositionFeedback(std::uint16_t id) : m_id(id) { m_units.SetFeedbackDefaults(); }

    void AttachReset(FeedbackResetNotifier::SRegistration* /*registration*/) override {}
    void DetachReset(FeedbackResetNotifier::SRegistration* /*registration*/) override {}
    void UseChanged() override {}
    void SetAxis(IAxis* /*axis*/) override {}
    std::int64_t* GetPositionAddress() override { return &m_position; }
    std::int32_t* GetCurrentLoopValueAddress() override { return &m_current; }
    std::uint16_t GetType() const override { return TYPE_NO_ENCODER; }
    std::uint8_t GetNumber() const override { return static_cast<std::uint8_t>(m_id); }
    CFeedbackUserParameters& GetUserParameters() override { return m_user_parameters; }
    CUnits* GetUnits() override { return &m_units; }
    std::uint32_t GetResolution() const override { return 0; }
    void SetPitch(std::uint32_t /*pitch*/) override {}
    void SetPoles(std::uint16_t /*poles*/) override {}
    void SetMechanics(std::uint8_t /*type*/) override {}
    std::uint32_t GetFaultBits() const override { return 0; }
    void AfterNvLoad() override {}
    std::uint8_t GetDeviceState() const override { return 0; }
    bool IsAbsoluteMultiturn() const override { return false; }
    // Its own device without an encoder.
    CFeedback* GetDevice() override { return &m_device; }
    // Nothing to configure.
    void Reconfigure() override {}
    // No adapter serves a channel without hardware.
    bool IsDriveInterfaceSelected() const override { return true; }

private:
    std::uint16_t m_id;
    // Never written: the axes read a position of zero.
    std::int64_t m_position = 0;
    std::int32_t m_current = 0;
    CNoFeedback m_device;
    CFeedbackUserParameters m_user_parameters{std::vector<std::int16_t>{static_cast<std::int16_t>(TYPE_NO_ENCODER)}};
    CUnits m_units;
};
