// The command and feedback signals of one axis in the block-model drive: 13
// signal pointers, pointed at the record's own model-output cells until a
// model binds them (the control loops point the sources of the position,
// integrator and acceleration resets at their own cells); the value cells
// through which the control-loop keywords and the block model exchange the
// loop signals; the fieldbus values the models exchange with the fieldbus,
// the axis's model-failure marks, and the model bound to the axis (its empty
// model until a model drives it).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "Tessaform/CModel.h"

class CCommand;
class IAxis;
class IModelHost;

struct AxisModelSignals
{
    static constexpr std::size_t SIGNAL_COUNT = 13;
    static constexpr std::size_t FIELDBUS_VALUES = 16;
    static constexpr std::size_t OUTPUT_BLOCK_COUNTERS = 29;

    // The routed cells, by index in `signals` and `sources`. A cell holds the
    // signal in its low bytes when the signal is narrower than 64 bits.
    static constexpr std::size_t POSITION_COMMAND = 0;
    static constexpr std::size_t VELOCITY_COMMAND = 1;
    static constexpr std::size_t POSITION_RESET_FIRST = 2;
    static constexpr std::size_t POSITION_RESET_SECOND = 3;
    static constexpr std::size_t POSITION_MODE_SELECTOR = 4;
    static constexpr std::size_t TORQUE_MODE_SELECTOR = 5;
    static constexpr std::size_t BODE_TORQUE = 6;
    static constexpr std::size_t BODE_VELOCITY = 7;
    static constexpr std::size_t ACCELERATION_RESET = 8;
    static constexpr std::size_t POSITION_INTEGRATOR_RESET = 9;
    static constexpr std::size_t VELOCITY_INTEGRATOR_RESET = 10;
    static constexpr std::size_t FURTHER_CELL = 11;
    static constexpr std::size_t FURTHER_FLAG = 12;

    AxisModelSignals()
    {
        for (std::size_t i = 0; i < SIGNAL_COUNT; ++i) {
            sources[i] = &own_outputs[i];
        }
    }
    AxisModelSignals(const AxisModelSignals&) = delete;
    AxisModelSignals& operator=(const AxisModelSignals&) = delete;

    // The routed cells the axis reads (copies of `sources`).
    std::array<std::int64_t*, SIGNAL_COUNT> signals{};
    std::array<std::int64_t, SIGNAL_COUNT> own_outputs{};
    // The sources of the routed cells: the record's own cells until the axis
    // and its control loops point them at their variables; the drive core
    // routes them when it links the models.
    std::array<std::int64_t*, SIGNAL_COUNT> sources{};
    // Direct references to axis quantities that model input blocks read; each
    // starts at a zero cell of its own.
    const double* currentCommand = &zero_double;
    const double* axisCurrentCommand = &zero_double;
    const std::int64_t* positionFeedback = &zero_s64;
    const std::int32_t* velocityFeedback = &zero_s32;
    const std::int16_t* currentSaturated = &zero_s16;
    const std::int16_t* velocitySaturated = &zero_s16;
    // The control loops' observer type.
    const double* observerType = &zero_double;
    // Model value cells written by the model's output blocks.
    double torqueOutput = 0.0;
    double torqueOutputDirect = 0.0;
    std::int64_t tf_position_feedforward = 0;
    // Three state flags the axis reads.
    std::array<std::uint8_t, 3> stateFlags{};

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
    IAxis* axis = nullptr;
    // The block-model drive that holds the record.
    IModelHost* drive = nullptr;
    std::shared_ptr<Tessaform::CModel> boundModel;
    std::shared_ptr<Tessaform::CModelEmpty> emptyModel;

    // Copies the thirteen source references into the routed cells.
    void SelectOwnOutputs() { signals = sources; }

    // The keyword id of the drive keyword that a loop-signal block type
    // stands for; 0 for every other type.
    static std::uint16_t LoopSignalKeywordId(std::int16_t type)
    {
        switch (type) {
        case 79: case 114: return 796;
        case 78: case 113: return 782;
        case 77: case 112: return 798;
        case 99: return 749;
        case 87: return 799;
        case 100: return 775;
        case 88: return 778;
        case 73: return 729;
        case 74: return 732;
        case 96: return 771;
        case 76: return 741;
        case 97: return 772;
        case 75: return 139;
        case 98: return 141;
        default: return 0;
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

    // The direct-access address of "AXIS#.PL.CMD".
    std::int64_t* GetPositionCommand() { return signals[POSITION_COMMAND]; }

private:
    // The zero cells the direct references start at.
    static constexpr double zero_double = 0.0;
    static constexpr std::int64_t zero_s64 = 0;
    static constexpr std::int32_t zero_s32 = 0;
    static constexpr std::int16_t zero_s16 = 0;

public:

    // Runs on main while the axis is built: creates the axis's empty model
    // for slot 0 of the drive, remembers the axis and binds the empty model.
    void CreateEmptyModel(IAxis* owner)
    {
        emptyModel = std::make_shared<Tessaform::CModelEmpty>(0, drive);
        axis = owner;
        BindEmptyModel();
    }
    // Clears the output-block counters and binds the empty model.
    void BindEmptyModel()
    {
        outputBlockCounters.fill(0);
        boundModel = emptyModel;
    }
};
