// The process-wide drive-operational flag: false until the drive core has
// finished starting operation. The core sets it as the last start-up step
// and clears it when a new core is constructed.
#pragma once

bool IsDriveOperational();
void SetDriveOperational(bool operational);
