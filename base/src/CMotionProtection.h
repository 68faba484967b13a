// The parties that currently own an axis (fieldbus 0x2, automatic homing 0x4,
// safe brake test 0x8, gantry 0x10, ...): every guarded axis operation checks
// its requester's source against this mask first.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CMotionProtection
{
public:
    // Requester codes.
    static constexpr std::uint16_t SOURCE_SERVICE = 1;
    static constexpr std::uint16_t SOURCE_FIELDBUS = 2;
    static constexpr std::uint16_t SOURCE_AUTO_HOMING = 4;
    static constexpr std::uint16_t SOURCE_GANTRY = 16;
    // The action table's clear of faults that keeps the axis enabled. It is
    // the service channel's request otherwise: its check is that of 1.
    static constexpr std::uint16_t SOURCE_KEEP_ENABLE = 32;
    // Owner bits.
    static constexpr std::uint16_t OWNER_SAFE_BRAKE_TEST = 0x8;
    static constexpr std::uint16_t OWNER_GANTRY = 0x10;

    virtual ~CMotionProtection() = default;

    // A requester is refused only by an owner bit that is not its own and is
    // at least as high as its own code (SOURCE_KEEP_ENABLE is checked as
    // SOURCE_SERVICE).
    EStatus Check(std::uint16_t requester) const;

    std::uint16_t GetMask() const { return m_motion_protection; }
    void SetMask(std::uint16_t mask) { m_motion_protection = mask; }
    void AddOwner(std::uint16_t bits) { m_motion_protection = static_cast<std::uint16_t>(m_motion_protection | bits); }
    void RemoveOwner(std::uint16_t bits)
    {
        m_motion_protection = static_cast<std::uint16_t>(m_motion_protection & ~bits);
    }
    std::uint16_t* GetMaskAddress() { return &m_motion_protection; }

private:
    std::uint16_t m_motion_protection = 0;
};
