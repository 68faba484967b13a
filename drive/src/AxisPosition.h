// The position record of one axis, shared by the axis and its motion part:
// offsets, the homing-offset limit, the direction factor and the addresses
// of the position-loop and velocity-loop feedback positions.
#pragma once

#include <cstdint>

class CHoming;

struct SAxisPosition
{
    static constexpr std::int64_t HOMING_OFFSET_LIMIT = 119304647;  // 2^32 / 36 counts

    std::uint16_t axis_id = 0;
    std::int64_t home_offset = 0;
    std::int64_t user_homing_offset = 0;
    std::int64_t homing_offset_limit = HOMING_OFFSET_LIMIT;
    std::int64_t user_offset = 0;
    std::int8_t direction = 1;
    const std::int64_t* pl_feedback_position = nullptr;
    const std::int64_t* vl_feedback_position = nullptr;
    // The homing status word of the axis in charge of homing (the axis's own
    // homing block, or its homing source axis's in mode 19 and the gantry):
    // the user homing offset counts only while its homed bits are set.
    const std::uint32_t* homing_status = nullptr;
};
