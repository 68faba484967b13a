// The process-wide operational notification: observers (Modbus, the emulated
// encoder output channels) are told once, with true, when the drive core has
// finished starting operation.
#pragma once

#include "CNotifier.h"

using COperationalNotifier = CNotifier<bool, 4>;

// The one notifier (room for 4 observers; a fifth is refused).
COperationalNotifier& OperationalNotifier();
// Calls every observer in the notifier's order with true.
void NotifyOperational();
// Deletes every observer (a new drive core starts with an empty notifier).
void ResetOperationalNotifier();
