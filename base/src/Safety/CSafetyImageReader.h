// Reads the module parameter image of a serial-link card for upload; the
// reading joins with the safe motion monitor's parameter files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Safety {

class CSafetyImageReader
{
};

}  // namespace Safety
