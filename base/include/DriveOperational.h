// The process-wide drive-operational flag: false until the drive core has
// finished starting operation. The core sets it as the last start-up step
// and clears it when a new core is constructed.
#pragma once

#include <cstddef>

bool IsDriveOperational();
void SetDriveOperational(bool operational);

// The drive's two fallback-mode flags (a drive started from its fallback
// image runs restricted). Nothing in this program sets them at start-up.
bool IsDriveInFallbackMode();
void SetDriveFallbackMode(std::size_t which, bool set);

// The process-wide simulation flag, set with the drive core's simulation
// mode (simulated hardware readings at start-up).
bool IsDriveSimulated();
void SetDriveSimulated(bool simulated);
