// The base of the interpolated motions of an axis: a ring of eight buffered
// points and the step interface that the fieldbus's interpolated position
// mode would call once per control step.
#pragma once

#include <array>
#include <cstdint>

#include "CInterpolation.h"
#include "EStatus.h"

struct SInterpolationPoint
{
    std::int64_t position = 0;
    std::int32_t velocity = 0;
    std::uint32_t time = 0;  // steps
};

class CInterpolatedMotion
{
public:
    static constexpr std::uint8_t RING_SIZE = 8;
    static constexpr std::uint32_t KIND_STANDARD = 0;
    static constexpr std::uint32_t KIND_PT = 1;
    static constexpr std::uint32_t KIND_PVT = 2;
    static constexpr EStatus STATUS_NOT_SUPPORTED = CmdStatus::DataNotFound;

    CInterpolatedMotion(std::uint16_t axis, std::uint32_t kind) : m_axis(axis), m_kind(kind) {}
    virtual ~CInterpolatedMotion() = default;
    CInterpolatedMotion(const CInterpolatedMotion&) = delete;
    CInterpolatedMotion& operator=(const CInterpolatedMotion&) = delete;

    virtual void Reset() {}
    virtual EStatus AddPoint(const SInterpolationPoint& /*point*/) { return STATUS_NOT_SUPPORTED; }
    virtual EStatus Begin(std::int64_t /*start*/) { return STATUS_NOT_SUPPORTED; }
    // One control step; runs in the control task and allocates nothing.
    virtual EStatus Step(SInterpolationOutput& /*out*/) { return STATUS_NOT_SUPPORTED; }
    virtual void Configure(CInterpolation& /*interpolation*/, std::int64_t /*position*/, std::int32_t /*velocity*/,
                           std::uint32_t /*step*/)
    {
    }

    std::uint32_t GetKind() const { return m_kind; }
    std::uint8_t GetCount() const { return m_count; }

protected:
    // The buffered-point operations PT and PVT share.
    void ClearPoints()
    {
        m_read = 0;
        m_write = 0;
        m_count = 0;
    }
    EStatus AppendPoint(const SInterpolationPoint& point);

    std::uint16_t m_axis;
    std::array<SInterpolationPoint, RING_SIZE> m_points{};
    std::uint8_t m_read = 0;
    std::uint8_t m_write = 0;
    std::uint8_t m_count = 0;
    std::uint32_t m_kind;
};
