// The motion task table of one axis: per task its target position,
// velocity, acceleration and deceleration. Tasks 33 (cogging teach move) and
// 34 (move to the teach start) are reached by no user keyword. The task
// keywords, control words, chaining and execution join with the motion tasks.
#pragma once

#include <array>
#include <cstdint>

class CMotionTask
{
public:
    static constexpr std::uint16_t TASK_COUNT = 128;
    static constexpr std::uint16_t TASK_COGGING_TEACH = 33;
    static constexpr std::uint16_t TASK_COGGING_START = 34;

    struct STask
    {
        std::int64_t position = 0;
        std::uint32_t velocity = 0;
        std::uint32_t acceleration = 0;
        std::uint32_t deceleration = 0;
    };

    explicit CMotionTask(std::uint16_t axis_id) : m_axis_id(axis_id) {}

    // The task of a number below TASK_COUNT (others take task 0's place).
    STask& GetTask(std::uint16_t number) { return m_tasks[number < TASK_COUNT ? number : 0]; }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    // The settle windows of a task's end (position, and velocity stored as
    // four times the internal velocity) and the modulo direction mode used to
    // place modulo targets.
    std::int64_t& SettlePosition() { return m_settle_position; }
    std::int32_t& SettleVelocity() { return m_settle_velocity; }
    std::uint8_t& ModuloDirection() { return m_modulo_direction; }

private:
    std::uint16_t m_axis_id;
    std::int64_t m_settle_position = 0x80000000LL;
    std::int32_t m_settle_velocity = 1073741;
    std::uint8_t m_modulo_direction = 0;
    std::array<STask, TASK_COUNT> m_tasks{};
};
