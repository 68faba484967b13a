// The command and feedback signals of one axis in the block-model drive: 13
// signal pointers, pointed at the record's own model-output cells until a
// model binds them.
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
    // The direct-access address of "AXIS#.PL.CMD".
    std::int64_t* GetPositionCommand() { return signals[0]; }
};
