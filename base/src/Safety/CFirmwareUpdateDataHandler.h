// The handler of the safety link's firmware channel (0x84); the firmware
// transfer joins with the safe motion monitor's firmware upgrade.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Safety/CSmmFileDataHandler.h"

namespace Safety {

class CFirmwareUpdateDataHandler : public CSmmFileDataHandler
{
};

}  // namespace Safety
