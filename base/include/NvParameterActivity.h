// The process-wide flag of the non-volatile parameter manager: true while no
// parameter load or save runs (true from the start). The manager clears it
// for the duration of a load or save; keywords that must not take the
// manager's own accesses for a client's read it.
#pragma once

namespace NvParameters {

bool IsNoLoadOrSaveRunning();
void SetNoLoadOrSaveRunning(bool idle);

}  // namespace NvParameters
