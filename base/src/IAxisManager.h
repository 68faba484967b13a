// The drive's axes (numbered from 1) as the base components walk them:
// capture, compare, the emulated encoder output, the digital I/O connection
// and the action table. The drive's axis manager implements it.
#pragma once

#include <cstdint>

#include "CId.h"

class IAxis;

class IAxisManager
{
public:
    virtual ~IAxisManager() = default;
    virtual std::uint8_t GetAxisCount() const = 0;
    // The axis of a number from 1 to the count (a number beyond them breaks
    // an invariant and throws).
    virtual IAxis* Axis(CId axis) = 0;
    // More than one axis and the slave's command word has the gantry bit.
    virtual bool IsGantryActive() const = 0;
};
