// Position-time motion: straight segments from a buffer of up to eight
// points, each reached in its own number of steps.
#pragma once

#include "CInterpolatedMotion.h"

class CPTMotion : public CInterpolatedMotion
{
public:
    static constexpr EStatus STATUS_LAST_SEGMENT_DONE = CmdStatus::UnknownFault;
    static constexpr EStatus STATUS_RUNNING = CmdStatus::ReadOnly;
    static constexpr EStatus STATUS_NO_POINT = CmdStatus::TooManyCharacters;
    static constexpr EStatus STATUS_NOT_RUNNING = CmdStatus::WriteProtected;
    static constexpr EStatus STATUS_SEGMENT_ENDED = CmdStatus::OutOfDataRange;

    explicit CPTMotion(std::uint16_t axis) : CInterpolatedMotion(axis, KIND_PT) {}

    void Reset() override { ClearPoints(); }
    EStatus AddPoint(const SInterpolationPoint& point) override { return AppendPoint(point); }
    EStatus Begin(std::int64_t start) override;
    EStatus Step(SInterpolationOutput& out) override;

    bool IsRunning() const { return m_running != 0; }

private:
    void StartSegment(std::int64_t start);

    std::int64_t m_segment_start = 0;
    std::int64_t m_segment_end = 0;
    std::int64_t m_current = 0;
    std::int32_t m_step_velocity = 0;
    std::uint32_t m_segment_time = 0;
    std::uint32_t m_counter = 0;
    std::uint8_t m_running = 0;
};
