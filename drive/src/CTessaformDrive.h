// The block-model drive as the axes see it: the gantry control and one
// signal record per axis, with the per-axis values the axes read. The model
// loader, the block library and the bindings join with the block-model
// component.
#pragma once

#include <array>
#include <cstdint>

#include "AxisModelSignals.h"
#include "CGantryControl.h"

class CTessaformDrive
{
public:
    static constexpr std::size_t AXIS_RECORDS = 4;
    static constexpr std::size_t MODEL_FEEDBACK_SLOTS = 5;

    // A position a model produces for a block-model feedback, valid once the
    // model drives it.
    struct SModelFeedback
    {
        std::int64_t position = 0;
        bool valid = false;
    };

    struct SAxisValues
    {
        std::int64_t raw_position = 0;
        std::uint8_t positive_limit = 0;
        std::uint8_t negative_limit = 0;
        std::uint8_t sw_limit_state = 0;
        std::uint8_t factory_model_failed = 0;
        std::uint8_t user_model_failed = 0;
        // The torque block a loaded model provides for the axis (none in the
        // empty model) and the warning raised when an enable finds none.
        bool torque_block_valid = false;
        bool torque_block_ready = false;
        bool torque_block_warning = false;
        // The torque block's load parameter (inertia over torque constant).
        double torque_block_load = 0.0;
    };

    CTessaformDrive()
    {
        for (AxisModelSignals& record : m_signals) {
            record.SelectOwnOutputs();
        }
    }

    CGantryControl& GetGantryControl() { return m_gantry; }
    // The record of a zero-based axis index (0 to 3).
    AxisModelSignals& GetAxisSignals(std::size_t index) { return m_signals.at(index); }
    SAxisValues& GetAxisValues(std::size_t index) { return m_values.at(index); }
    // The model-feedback slot 0 to 4 (feedback types 57 to 61).
    SModelFeedback& GetModelFeedback(std::size_t slot) { return m_model_feedbacks.at(slot); }

private:
    CGantryControl m_gantry;
    std::array<AxisModelSignals, AXIS_RECORDS> m_signals{};
    std::array<SAxisValues, AXIS_RECORDS> m_values{};
    std::array<SModelFeedback, MODEL_FEEDBACK_SLOTS> m_model_feedbacks{};
};
