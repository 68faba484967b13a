// The drive's safety system as the axes and brakes see it. The safety cards
// (safe motion monitor, pass-through variants) and their keywords join with
// the safety subsystem; the base class does nothing on a brake change.
#pragma once

#include <cstdint>

namespace Safety {

class CSafetySystem
{
public:
    static constexpr std::uint16_t ID_STOP = 1222;

    virtual ~CSafetySystem() = default;
    // A brake changed its axis assignment or settings.
    virtual void OnBrakeChanged(std::uint16_t /*brake_number*/) {}
};

}  // namespace Safety
