// The process-wide flag of the non-volatile parameter manager: true while no
// parameter load or save runs (true from the start). The manager clears it
// for the duration of a load or save; keywords that must not take the
// manager's own accesses for a client's read it.
#pragma once

#include <functional>

namespace NvParameters {

bool IsNoLoadOrSaveRunning();
void SetNoLoadOrSaveRunning(bool idle);

// Told each time the outermost parameter load or reset ends (the drive's NV
// files, a card or other parameter file, DRV.RSTVAR), once the flag reads
// idle again; runs on the thread that ran the load (main for the start-up
// restore, else service_thread). One listener, set by the drive core while
// it builds and taken away (an empty one) before it goes.
using LoadEndedListener = std::function<void()>;
void SetLoadEndedListener(LoadEndedListener listener);

// Marks a parameter load (or reset) for its lifetime and leaves the mark as
// it found it: a load, reset or file applied inside another load (a card
// file's DRV.NVLOAD or DRV.RSTVAR line) keeps the outer load's mark for the
// lines after it. The outermost mark tells the load-ended listener when it
// ends.
class CLoadRunning
{
public:
    CLoadRunning() : m_idle_before(IsNoLoadOrSaveRunning()) { SetNoLoadOrSaveRunning(false); }
    ~CLoadRunning();
    CLoadRunning(const CLoadRunning&) = delete;
    CLoadRunning& operator=(const CLoadRunning&) = delete;

private:
    bool m_idle_before;
};

}  // namespace NvParameters
