// A position feedback for axis tests: its type, number, absolute and
// multi-turn properties, faults and warnings are set by the test, and it
// records what the axis hands it.
#pragma once

#include <cstdint>
#include <vector>

#include "CUnits.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CNoFeedback.h"
#include "IPositionFeedback.h"

// The device of a fake feedback: whether it requires a commutation search
// is set by the test.
class FakeFeedbackDevice : public CNoFeedback
{
public:
    bool RequiresWakeAndShake() const override { return wake_and_shake; }
    bool wake_and_shake = false;
};

class FakePositionFeedback : public IPositionFeedback
{
public:
    // The user parameters allow the fake's type as well, so that a test can
    // select it.
    FakePositionFeedback(std::uint16_t type, std::uint8_t number)
        : user_parameters(std::vector<std::int16_t>{-1, 1, static_cast<std::int16_t>(type)}), m_type(type),
          m_number(number)
    {
    }
    void AttachReset(FeedbackResetNotifier::SRegistration* registration) override
    {
        reset_notifier.Attach(registration);
        reset_kinds.push_back(registration->kind);
    }
    void DetachReset(FeedbackResetNotifier::SRegistration* registration) override
    {
        reset_notifier.Detach(registration);
    }
    void UseChanged() override {}
    void SetAxis(IAxis*) override {}
    std::int64_t* GetPositionAddress() override { return &position; }
    std::int32_t* GetCurrentLoopValueAddress() override { return &m_current; }
    std::uint16_t GetType() const override { return m_type; }
    std::uint8_t GetNumber() const override { return m_number; }
    CFeedbackUserParameters& GetUserParameters() override { return user_parameters; }
    CUnits* GetUnits() override { return &units; }
    std::uint32_t GetResolution() const override
    {
        ++resolution_reads;
        return resolution;
    }
    void SetPitch(std::uint32_t value) override
    {
        pitch = value;
        ++pitch_writes;
    }
    void SetPoles(std::uint16_t value) override { poles = value; }
    // As a channel does: its user parameters take the type.
    void SetMechanics(std::uint8_t type) override
    {
        (void)user_parameters.SetMechType(static_cast<CFeedbackUserParameters::MechType>(type));
    }
    std::uint32_t GetFaultBits() const override { return faults; }
    void AfterNvLoad() override {}
    std::uint8_t GetDeviceState() const override { return device_state; }
    CFeedback* GetDevice() override { return &device; }
    bool IsAbsoluteMultiturn() const override { return multiturn; }
    bool IsAbsolute() const override { return absolute || multiturn; }
    std::uint32_t GetWarningBits() const override { return warnings; }
    bool ClearFeedbackFaults(bool /*used_by_axis*/) override
    {
        ++resets;
        return false;
    }
    void Reconfigure() override {}
    bool IsDriveInterfaceSelected() const override { return true; }

    std::int64_t position = 0;
    CFeedbackUserParameters user_parameters;
    CUnits units;
    std::uint32_t resolution = 0;
    mutable int resolution_reads = 0;
    bool absolute = false;
    bool multiturn = false;
    std::uint32_t faults = 0;
    std::uint32_t warnings = 0;
    std::uint8_t device_state = 2;
    FakeFeedbackDevice device;
    std::uint32_t pitch = 0;
    int pitch_writes = 0;
    std::uint16_t poles = 0;
    int resets = 0;
    // The registrations the axis handed over, and their roles in order.
    FeedbackResetNotifier reset_notifier;
    std::vector<std::uint32_t> reset_kinds;

private:
    std::uint16_t m_type;
    std::uint8_t m_number;
    std::int32_t m_current = 0;
};
