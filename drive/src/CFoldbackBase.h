// The common part of the two current-foldback models: peak, continuous and
// fold current in counts, the warning and fault levels (fold currents) and
// the linear scaling that turns the fold current into a load percentage.
#pragma once

#include <cstdint>

class FlashDataStorage;

class CFoldbackBase
{
public:
    CFoldbackBase(std::uint16_t axis_id, FlashDataStorage* storage) : m_axis_id(axis_id), m_storage(storage) {}
    virtual ~CFoldbackBase() = default;
    CFoldbackBase(const CFoldbackBase&) = delete;
    CFoldbackBase& operator=(const CFoldbackBase&) = delete;

    // Derives the model's parameters from peak and continuous current.
    virtual void Recalculate() = 0;
    // Intercept and slope of the load percentage over the fold current.
    virtual void UpdateScaling();
    // Load in thousandths of a percent from the current fold state.
    virtual void UpdateLoadPercent();

    std::int32_t GetPeakCurrent() const { return m_i_peak; }
    void SetPeakCurrent(std::int32_t counts) { m_i_peak = counts; }
    std::int32_t GetContinuousCurrent() const { return m_i_continuous; }
    void SetContinuousCurrent(std::int32_t counts) { m_i_continuous = counts; }
    std::int32_t GetFoldCurrent() const { return m_i_fold; }
    void SetFoldCurrent(std::int32_t counts) { m_i_fold = counts; }
    std::int32_t GetLoadPercent() const { return m_load_percent; }
    float GetScalingIntercept() const { return m_intercept; }
    float GetScalingSlope() const { return m_slope; }
    std::int32_t GetWarningLevel() const { return m_warning_level; }
    void SetWarningLevel(std::int32_t level) { m_warning_level = level; }
    std::int32_t GetFaultLevel() const { return m_fault_level; }
    void SetFaultLevel(std::int32_t level) { m_fault_level = level; }
    std::uint16_t GetAxisId() const { return m_axis_id; }

    // Value slots of the data store that keep an axis's foldback states
    // across power cycles: the drive integrator (in counts, before the
    // model's shift) and the motor filter state.
    static std::uint8_t DriveStateSlot(std::uint16_t axis_id) { return static_cast<std::uint8_t>(2 * axis_id - 1); }
    static std::uint8_t MotorStateSlot(std::uint16_t axis_id) { return static_cast<std::uint8_t>(2 * axis_id); }

protected:
    // The state kept in the data store's slot, when the slot holds a valid
    // value from 0 to `maximum`; anything else counts as no stored state.
    bool ReadStoredState(std::uint8_t slot, std::int64_t maximum, std::int64_t& value) const;

    std::uint16_t m_axis_id;
    // Where stored foldback states come from (null: none).
    FlashDataStorage* m_storage;
    std::int32_t m_i_peak = 0;
    std::int32_t m_i_continuous = 0;
    std::int32_t m_i_fold = 0;
    std::int32_t m_load_percent = 0;
    float m_intercept = 0.0f;
    float m_slope = 0.0f;
    std::int32_t m_warning_level = 0;
    std::int32_t m_fault_level = 0;
    std::int32_t m_reserved_1 = 0;
    std::int32_t m_reserved_2 = 0;
};
