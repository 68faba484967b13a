// The current regulator of one axis. Its power-stage state carries the
// axis's enabled flag, which the axis reads for every enabled test; the flag
// is atomic because the cyclic side sets it while keywords read it. The
// regulation itself, its FPGA current loop and its keywords join with the
// control loops.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class CCurrentRegulator
{
public:
    // One entry per feedback channel the regulator can take its commutation from.
    static constexpr std::size_t CHANNEL_COUNT = 5;

    struct SPowerStageState
    {
        std::atomic<bool> enabled{false};
        std::uint8_t flag_1 = 0;
        std::uint8_t flag_2 = 0;
    };
    struct SHardwareEnable
    {
        bool input_active = false;
        std::uint8_t mode = 0;
        bool first_condition = false;
        bool second_condition = false;
        bool third_condition = false;
    };
    struct SChannelEntry
    {
        std::uint16_t value = 0;
        std::uint8_t flag = 0;
    };

    SPowerStageState& GetPowerStageState() { return m_power_stage; }
    const SPowerStageState& GetPowerStageState() const { return m_power_stage; }
    SHardwareEnable& GetHardwareEnable() { return m_hardware_enable; }
    // The per-channel entry of a feedback index; null outside the table.
    SChannelEntry* GetChannelEntry(std::uint32_t index)
    {
        return index < m_channels.size() ? &m_channels[index] : nullptr;
    }

    // The d-axis current command and the sign of the axis direction it is
    // shown with.
    std::int32_t GetDCurrentCommand() const { return m_d_current_command; }
    void SetDCurrentCommand(std::int32_t current) { m_d_current_command = current; }
    std::int8_t GetDirectionSign() const { return m_direction_sign; }
    // The sensorless observer's estimated angle is used while it is active.
    bool IsSensorlessObserverActive() const { return m_sensorless_active; }
    std::uint16_t GetSensorlessAngle() const { return m_sensorless_angle; }
    std::uint16_t GetCommutationAngle() const { return m_commutation_angle; }

    // ---- what the axis's current scaling and fault handling set and read ----
    // The peak current limited to the drive's entry, the peak and continuous
    // currents and the dynamic-brake stage's limit, all in counts.
    void UpdateDriveCurrentLimit(std::int32_t drive_peak_counts) { m_drive_peak_counts = drive_peak_counts; }
    std::int32_t GetDrivePeakCounts() const { return m_drive_peak_counts; }
    void SetPeakCurrent(std::int32_t counts) { m_peak_current = counts; }
    std::int32_t GetPeakCurrent() const { return m_peak_current; }
    void SetContinuousCurrentLimit(std::int32_t counts)
    {
        m_continuous_limit = counts;
        m_continuous_changed = 0;
    }
    std::int32_t GetContinuousCurrentLimit() const { return m_continuous_limit; }
    std::uint8_t& ContinuousLimitChanged() { return m_continuous_changed; }
    void SetDynamicBrakeLimit(std::int32_t counts) { m_dynamic_brake_limit = counts; }
    std::int32_t GetDynamicBrakeLimit() const { return m_dynamic_brake_limit; }
    // The current scale pairs in the packed mantissa-and-shift form: counts
    // per milliampere, and milliamperes per count with its 16-bit reciprocal.
    void SetScalePairs(std::uint32_t counts_per_ma, std::uint32_t ma_per_count, std::uint16_t reciprocal)
    {
        m_scale_counts_per_ma = counts_per_ma;
        m_scale_ma_per_count = ma_per_count;
        m_scale_reciprocal = reciprocal;
    }
    std::uint32_t GetScaleCountsPerMilliamp() const { return m_scale_counts_per_ma; }
    std::uint32_t GetScaleMilliampPerCount() const { return m_scale_ma_per_count; }
    std::uint16_t GetScaleReciprocal() const { return m_scale_reciprocal; }
    void SetSensorless(bool on) { m_sensorless = on; }
    bool IsSensorless() const { return m_sensorless; }
    void SetPoleValue(std::uint16_t value) { m_pole_value = value; }
    std::uint16_t GetPoleValue() const { return m_pole_value; }
    // The regulator's own reaction to a motor-parameter change.
    void OnMotorParametersChanged(std::uint32_t low, std::uint32_t high)
    {
        ++m_motor_changes;
        m_last_change_low = low;
        m_last_change_high = high;
    }
    std::uint32_t GetMotorChangeCount() const { return m_motor_changes; }
    // The current-loop gains and the gain lookup table written to the FPGA.
    void WriteCurrentLoopGains() { ++m_gain_writes; }
    void WriteKpLookupTable() { ++m_table_writes; }
    std::uint32_t GetGainWriteCount() const { return m_gain_writes; }
    std::uint32_t GetTableWriteCount() const { return m_table_writes; }
    // The commutation's phase offset (65536 = 360 degrees) and the number of
    // samples of the motor foldback's thermal filter.
    void SetCommutationOffset(std::uint16_t phase) { m_commutation_offset = phase; }
    std::uint16_t GetCommutationOffset() const { return m_commutation_offset; }
    void SetMotorThermalFilterSamples(std::uint32_t samples) { m_thermal_filter_samples = samples; }
    std::uint32_t GetMotorThermalFilterSamples() const { return m_thermal_filter_samples; }
    // The regulator's warning word and its motor model (1 sensorless).
    std::uint32_t& WarningWord() { return m_warning_word; }
    std::uint8_t& MotorModel() { return m_motor_model; }
    // The current loop's fault word and its latched fault state bits.
    static constexpr std::uint32_t LATCHED_FAULT_STATE = 0x3000;
    std::uint32_t& CurrentLoopFaultWord() { return m_current_loop_faults; }
    std::uint32_t& FaultState() { return m_fault_state; }
    void ClearLatchedFaultState()
    {
        m_fault_state &= ~LATCHED_FAULT_STATE;
        for (SChannelEntry& channel : m_channels) {
            channel.flag = 0;
        }
    }

private:
    SPowerStageState m_power_stage;
    std::int32_t m_d_current_command = 0;
    std::int8_t m_direction_sign = 1;
    bool m_sensorless_active = false;
    std::uint16_t m_sensorless_angle = 0;
    std::uint16_t m_commutation_angle = 0;
    SHardwareEnable m_hardware_enable;
    std::array<SChannelEntry, CHANNEL_COUNT> m_channels{};
    std::int32_t m_drive_peak_counts = 0;
    std::int32_t m_peak_current = 0;
    std::int32_t m_continuous_limit = 0;
    std::uint8_t m_continuous_changed = 0;
    std::int32_t m_dynamic_brake_limit = 0;
    std::uint32_t m_scale_counts_per_ma = 0;
    std::uint32_t m_scale_ma_per_count = 0;
    std::uint16_t m_scale_reciprocal = 0;
    bool m_sensorless = false;
    std::uint16_t m_pole_value = 0;
    std::uint32_t m_motor_changes = 0;
    std::uint32_t m_last_change_low = 0;
    std::uint32_t m_last_change_high = 0;
    std::uint32_t m_warning_word = 0;
    std::uint8_t m_motor_model = 0;
    std::uint32_t m_current_loop_faults = 0;
    std::uint32_t m_fault_state = 0;
    std::uint32_t m_gain_writes = 0;
    std::uint32_t m_table_writes = 0;
    std::uint16_t m_commutation_offset = 0;
    std::uint32_t m_thermal_filter_samples = 0;
};
