// The command and feedback signals of one axis in the block-model drive: 13
// signal pointers, pointed at the record's own model-output cells until a
// model binds them; the value cells through which the control-loop keywords
// and the block model exchange the loop signals; the signal pointers of the
// loop resets, which the control loops point at their own cells; the fieldbus
// values the models exchange with the fieldbus, the axis's model-failure
// marks, and the model bound to the axis (its empty model until a model
// drives it).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Tessaform/CModel.h"

class CAxis;
class CCommand;
class CTessaformDrive;

struct AxisModelSignals
{
    static constexpr std::size_t SIGNAL_COUNT = 13;
    static constexpr std::size_t FIELDBUS_VALUES = 16;
    static constexpr std::size_t OUTPUT_BLOCK_COUNTERS = 29;

    std::array<std::int64_t*, SIGNAL_COUNT> signals{};
    std::array<std::int64_t, SIGNAL_COUNT> own_outputs{};
    // The empty model bound by the axis at construction.
    bool empty_model_bound = false;

    // Set when a factory or user model failed to load or link for the axis;
    // bit n of the mask for the model of slot n.
    std::uint8_t factoryModelFailed = 0;
    std::uint8_t userModelFailed = 0;
    std::uint16_t failedModelMask = 0;
    // Written by the fieldbus and the models; entry n (1-16) at index n - 1.
    std::array<std::int32_t, FIELDBUS_VALUES> fieldbusValues{};
    // Counters of the output-block checks, one per loop signal.
    std::array<std::uint8_t, OUTPUT_BLOCK_COUNTERS> outputBlockCounters{};
    // The axis's current-loop offset keyword, set when the model keywords
    // are registered; the axis reads it.
    CCommand* currentOffsetKeyword = nullptr;
    // The axis that built its empty model through this record.
    CAxis* axis = nullptr;
    // The block-model drive that holds the record.
    CTessaformDrive* drive = nullptr;
    std::shared_ptr<Tessaform::CModel> boundModel;
    std::shared_ptr<Tessaform::CModelEmpty> emptyModel;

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

    // Runs on main while the axis is built: creates the axis's empty model
    // for slot 0 of the drive, remembers the axis and binds the empty model.
    void CreateEmptyModel(CAxis* owner)
    {
        emptyModel = std::make_shared<Tessaform::CModelEmpty>(0, drive);
        axis = owner;
        empty_model_bound = true;
        BindEmptyModel();
    }
    // Clears the output-block counters and binds the empty model.
    void BindEmptyModel()
    {
        outputBlockCounters.fill(0);
        boundModel = emptyModel;
    }
};
