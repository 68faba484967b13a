// The command and feedback signals of one axis in the block-model drive: 13
// signal pointers, pointed at the record's own model-output cells until a
// model binds them; the value cells through which the control-loop keywords
// and the block model exchange the loop signals; and the signal pointers of
// the loop resets, which the control loops point at their own cells.
#pragma once

#include <array>
#include <cstdint>

struct AxisModelSignals
{
    static constexpr std::size_t SIGNAL_COUNT = 13;

    std::array<std::int64_t*, SIGNAL_COUNT> signals{};
    std::array<std::int64_t, SIGNAL_COUNT> own_outputs{};
    // The empty model bound by the axis at construction.
    bool empty_model_bound = false;

    void SelectOwnOutputs()
    {
        for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
            signals[i] = &own_outputs[i];
        }
    }
    // ---- value cells of the loop signals (the block model writes or reads
    // them; the control-loop keywords show or set them) ----
    std::int32_t velocity_command = 0;
    std::int32_t velocity_feedback = 0;
    std::int32_t velocity_error = 0;
    std::int32_t velocity_feedforward = 0;
    std::int64_t position_loop_feedback = 0;
    std::int64_t position_error = 0;
    std::int64_t position_command_offset = 0;
    std::int64_t tf_position_command_offset = 0;
    std::int64_t tf_position_feedback_offset = 0;
    double position_integrator_output = 0.0;
    double trajectory_velocity_command = 0.0;
    double tf_current_feedforward = 0.0;
    double tf_velocity_feedforward = 0.0;
    double tf_velocity_feedback_offset = 0.0;
    std::int32_t pre_bode_current = 0;
    std::int32_t open_loop_velocity_feedback = 0;
    std::int32_t velocity_pi_output = 0;
    std::int32_t position_pi_output = 0;
    std::int32_t fieldbus_current_feedforward = 0;
    std::int32_t fieldbus_velocity_feedforward = 0;
    std::int64_t fieldbus_position_command_offset = 0;
    // The current feed-forward of the current loop ("AXIS#.IL.FF").
    std::int32_t current_feedforward = 0;

    // ---- signal pointers of the loop resets and the observer type ----
    double* observer_type = nullptr;
    double* position_integrator_reset = nullptr;
    double* velocity_integrator_reset = nullptr;
    double* position_reset_first = nullptr;
    double* position_reset_second = nullptr;
    double* acceleration_reset = nullptr;

    // The direct-access address of "AXIS#.PL.CMD".
    std::int64_t* GetPositionCommand() { return signals[0]; }
};
