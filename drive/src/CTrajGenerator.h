// The trajectory generator of one axis: turns a move (target, velocity,
// acceleration, deceleration, blend flag) into one position command per
// control step along a trapezoidal profile whose deceleration ramp is fitted
// to the remaining distance, so the position lands exactly on the target.
// The motion task table and the homing share the axis's one generator.
#pragma once

#include <cstdint>

// A move as handed to the generator; it is stored until the next load.
struct MoveCommand
{
    std::int64_t target = 0;
    std::uint32_t velocity = 0;  // magnitude; the direction follows the target
    std::uint32_t blend = 0;     // bit 0: pass the target without stopping
    std::uint32_t acceleration = 0;
    std::uint32_t deceleration = 0;
};

class CTrajGenerator
{
public:
    static constexpr const char* DEBUG_CLASS = "CTrajGenerator";
    static constexpr std::uint32_t BLEND_BIT = 0x1;
    static constexpr std::int32_t VELOCITY_LIMIT = 0x8000000;
    static constexpr std::uint32_t INITIAL_RATE = 44740;
    static constexpr std::uint16_t FEED_RATE_FULL = 0xFFFF;

    // Modes.
    static constexpr std::uint32_t MODE_IDLE = 0;
    static constexpr std::uint32_t MODE_RUNNING = 1;
    static constexpr std::uint32_t MODE_STOPPING = 2;
    static constexpr std::uint32_t MODE_FINISHED = 5;
    // State codes of a step (odd while moving).
    static constexpr std::uint32_t STATE_IDLE = 0;
    static constexpr std::uint32_t STATE_CHANGING = 1;
    static constexpr std::uint32_t STATE_DECELERATING = 3;
    static constexpr std::uint32_t STATE_FINISHED = 6;
    static constexpr std::uint32_t STATE_REACHED = 7;
    static constexpr std::uint32_t STATE_AT_VELOCITY = 9;
    // Phases.
    static constexpr std::uint8_t PHASE_REST = 0;
    static constexpr std::uint8_t PHASE_CHANGING = 1;
    static constexpr std::uint8_t PHASE_AT_VELOCITY = 2;
    static constexpr std::uint8_t PHASE_BRAKING = 3;
    // Exception cases.
    static constexpr std::uint8_t EXCEPTION_REVERSAL = 1;
    static constexpr std::uint8_t EXCEPTION_EARLY_BRAKE = 5;
    // Error and fault bits.
    static constexpr std::uint32_t ERROR_VELOCITY_LIMITED = 0x4;
    static constexpr std::uint32_t ERROR_OVERSHOOT = 0x400000;
    static constexpr std::uint32_t FAULT_OVERSHOOT = 0x20;

    explicit CTrajGenerator(std::uint16_t axis = 1);
    virtual ~CTrajGenerator();
    CTrajGenerator(const CTrajGenerator&) = delete;
    CTrajGenerator& operator=(const CTrajGenerator&) = delete;

    // Stores the move for the next load; answers false.
    virtual bool Start(MoveCommand move);
    virtual void SetFeedRate(std::uint16_t rate);
    virtual void SetPosition(std::int64_t position);
    // One control step (loads an armed move first); answers false.
    virtual bool Step(std::int32_t& velocity, std::int64_t& position, std::uint32_t& state);
    // Ends a move at once, velocity 0; true when the generator was idle.
    virtual bool Stop();
    // Ends a move with its deceleration (or lets it finish when it brakes
    // toward its target already); true when there was nothing to halt.
    virtual bool Halt();
    // Arms a stored move: false (accepted) when one is stored, else true.
    virtual bool CanStart();

    // ---- values its users read or write directly ----
    std::int64_t GetPositionCommand() const { return m_position_command; }
    std::int32_t GetVelocity() const { return m_velocity; }
    std::int32_t GetTargetVelocity() const { return m_target_velocity; }
    std::uint32_t GetMode() const { return m_mode; }
    std::uint32_t GetState() const { return m_state; }
    std::uint8_t GetPhase() const { return m_phase; }
    std::uint8_t& ExceptionFlag() { return m_exception; }
    std::uint8_t GetExceptionCase() const { return m_exception_case; }
    std::uint32_t& BlendFlags() { return m_blend; }
    MoveCommand& StoredMove() { return m_stored; }
    std::uint32_t& ErrorWord() { return m_error; }
    std::uint32_t& FaultWord() { return m_fault; }
    std::uint16_t GetFeedRate() const { return m_feed_rate; }
    std::uint8_t IsStartArmed() const { return m_start; }
    std::uint8_t HasNewMove() const { return m_new_move; }
    void SetVelocityLimits(std::int32_t positive, std::int32_t negative)
    {
        m_positive_limit = positive;
        m_negative_limit = negative;
    }
    // The negative limit is held as a magnitude.
    std::int32_t GetPositiveVelocityLimit() const { return m_positive_limit; }
    std::int32_t GetNegativeVelocityLimit() const { return m_negative_limit; }
    void SetOvershootSelector(std::uint8_t selector) { m_overshoot_selector = selector; }

private:
    void Load();
    // Steps 1 and 2 of a load: the flags, the stored move, the signed and
    // clamped velocity (returned), the distance and the direction.
    std::int32_t TakeStoredMove(std::int64_t& distance, std::int32_t& direction);
    void Replan();
    void StepRunning();
    void RampDown();
    void Overshoot();
    bool BrakingPointReached(std::int64_t rest) const;

    std::int32_t m_velocity = 0;
    std::int64_t m_position_command = 0;
    std::int32_t m_target_velocity = 0;
    std::int64_t m_brake = 0;
    std::uint8_t m_reverse_pending = 0;
    std::uint16_t m_axis;
    std::uint8_t m_exception_case = 0;
    std::uint32_t m_mode = MODE_IDLE;
    std::int32_t m_positive_limit = VELOCITY_LIMIT;
    std::int32_t m_negative_limit = VELOCITY_LIMIT;
    MoveCommand* m_move = &m_stored;
    MoveCommand m_stored;
    std::uint8_t m_start = 0;
    std::uint16_t m_feed_rate = FEED_RATE_FULL;
    std::uint32_t m_state = STATE_IDLE;
    std::uint32_t m_acceleration = INITIAL_RATE;
    std::uint32_t m_deceleration = INITIAL_RATE;
    std::int64_t m_target = 0;
    std::int32_t m_commanded_velocity = 0;
    std::uint32_t m_counter = 0;
    std::uint8_t m_new_move = 0;
    std::uint32_t m_blend = 0;
    std::uint8_t m_replan = 0;
    std::uint8_t m_exception = 0;
    std::uint8_t m_velocity_reached = 0;
    std::uint8_t m_phase = PHASE_REST;
    std::uint32_t m_error = 0;
    std::uint32_t m_fault = 0;
    std::uint8_t m_overshoot_selector = 0;
};
