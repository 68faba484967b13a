// A stand-in axis for tests of the parts that hand feedbacks to axes or ask
// whether an axis is enabled.
#pragma once

#include <cstdint>

#include "CAxisLimits.h"
#include "IAxis.h"
#include "IPositionFeedback.h"

// An axis that records the feedbacks it is handed; a test can make it
// enabled or let it refuse the current-loop channel.
class FakeAxis : public IAxis
{
public:
    explicit FakeAxis(std::uint16_t id) : m_id(id) {}
    EStatus SetIlFeedback(IPositionFeedback* feedback) override
    {
        if (refuse_il) {
            return CmdStatus::InvalidData;
        }
        il = feedback;
        return STATUS_SUCCESS;
    }
    void SetPlFeedback(IPositionFeedback* feedback) override { pl = feedback; }
    void SetVlFeedback(IPositionFeedback* feedback) override { vl = feedback; }
    void SetGearFeedback(IPositionFeedback* feedback) override { gear = feedback; }
    bool IsGearFeedbackNone() const override { return gear == nullptr; }
    bool IsGearFeedbackIl() const override { return false; }
    bool IsGearFeedbackVl() const override { return false; }
    bool IsGearFeedbackPl() const override { return false; }
    CBrakeControl* GetBrakeControl(std::uint16_t) override { return nullptr; }
    bool IsEnabled() const override { return enabled; }
    bool IsInDisabledState() const override { return !enabled; }
    CUnits* GetUnits() override { return nullptr; }
    std::uint32_t UpdateWarnings() override { return 0; }
    bool IsLinearMotor() const override { return false; }
    bool IsFeedbackMotorType() const override { return true; }
    EStatus ClearFaults(std::uint16_t, bool) override { return STATUS_SUCCESS; }
    EStatus ClearFaults(std::uint16_t) override { return STATUS_SUCCESS; }
    CCommandState* GetCommandState() override { return nullptr; }
    std::uint16_t GetAxisId() const override { return m_id; }
    std::uint8_t GetMotorTypeCode() const override { return motor_type; }
    std::uint32_t GetWarningWord() const override { return warnings; }
    const std::int64_t* GetAxisPositionAddress() const override { return &position; }
    IPositionFeedback* GetPlFeedback() const override { return pl; }
    std::uint8_t UpdatePositionFeedback() override { return 0; }
    CAxisLimits& GetAxisLimits() override { return limits; }
    std::uint8_t GetBrakeUserCommand() const override { return 0; }
    bool AnyFaultActive() override { return false; }
    bool IsDisableImmediatelyRequested() const override { return false; }
    bool IsReadyToOperate() const override { return false; }
    void RaiseActionTableFault() override {}
    std::uint8_t& MotionTaskSelectBits() override { return select_bits; }

    IPositionFeedback* il = nullptr;
    IPositionFeedback* pl = nullptr;
    IPositionFeedback* vl = nullptr;
    IPositionFeedback* gear = nullptr;
    bool enabled = false;
    bool refuse_il = false;
    std::uint8_t motor_type = 0;
    std::uint32_t warnings = 0;
    std::int64_t position = 0;
    CAxisLimits limits;
    std::uint8_t select_bits = 0;

private:
    std::uint16_t m_id;
};
