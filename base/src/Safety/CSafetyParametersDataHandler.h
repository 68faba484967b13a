// The handler of the safety link's parameter channel (0xA4); its uploads,
// validation and password requests join with the safe motion monitor's
// parameter files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Safety/CSmmFileDataHandler.h"

namespace Safety {

class CSafetyParametersDataHandler : public CSmmFileDataHandler
{
};

}  // namespace Safety
