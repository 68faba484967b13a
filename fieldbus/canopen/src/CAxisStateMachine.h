// The CiA 402 axis state machine of one axis as the axes see it: the type of
// the CiA 402 homing method. The state machine itself joins with the CANopen
// drive profile.
#pragma once

#include <cstdint>

namespace CanOpen {

class CAxisStateMachine
{
public:
    // A CiA 402 homing method (-4 to 37; the profile defines which exist).
    using DS402HomingMethod = std::int8_t;
};

}  // namespace CanOpen
