// The program-wide status code (EStatus, 16 bits, 0 is success). The codes,
// their names and texts are the table of CmdStatus.h.
#pragma once

#include "CmdStatus.h"

inline constexpr EStatus STATUS_SUCCESS = CmdStatus::Success;
