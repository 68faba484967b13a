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
    std::int8_t GetDirectionSign() const { return m_direction_sign; }
    // The sensorless observer's estimated angle is used while it is active.
    bool IsSensorlessObserverActive() const { return m_sensorless_active; }
    std::uint16_t GetSensorlessAngle() const { return m_sensorless_angle; }
    std::uint16_t GetCommutationAngle() const { return m_commutation_angle; }

private:
    SPowerStageState m_power_stage;
    std::int32_t m_d_current_command = 0;
    std::int8_t m_direction_sign = 1;
    bool m_sensorless_active = false;
    std::uint16_t m_sensorless_angle = 0;
    std::uint16_t m_commutation_angle = 0;
    SHardwareEnable m_hardware_enable;
    std::array<SChannelEntry, CHANNEL_COUNT> m_channels{};
};
