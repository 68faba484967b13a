// Stores the safety module images a serial-link card receives; the storing
// joins with the safe motion monitor's parameter and firmware files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Safety {

class CSafetyImageWriter
{
};

}  // namespace Safety
