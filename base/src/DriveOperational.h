// The process-wide drive-operational state: a flag set once the drive core
// has completed its start-up, and the notifier that tells observers (the
// emulated encoder output channels) about it. A new drive core resets both,
// so that a second start in the same process begins as the first.
#pragma once

#include "CNotifier.h"

namespace DriveOperational {

using Notifier = CNotifier<bool, 4>;

bool IsDriveOperational();
// Sets the flag and then notifies the observers with true.
void SetDriveOperational();
// Clears the flag and deletes the observers of an earlier core.
void Reset();
Notifier& GetNotifier();

}  // namespace DriveOperational
