// The process-wide flag of the non-volatile parameter manager: true while no
// parameter load or save runs (true from the start). The manager clears it
// for the duration of a load or save; keywords that must not take the
// manager's own accesses for a client's read it.
#pragma once

namespace NvParameters {

bool IsNoLoadOrSaveRunning();
void SetNoLoadOrSaveRunning(bool idle);

// Marks a parameter load (or reset) for its lifetime and leaves the mark as
// it found it: a load, reset or file applied inside another load (a card
// file's DRV.NVLOAD or DRV.RSTVAR line) keeps the outer load's mark for the
// lines after it.
class CLoadRunning
{
public:
    CLoadRunning() : m_idle_before(IsNoLoadOrSaveRunning()) { SetNoLoadOrSaveRunning(false); }
    ~CLoadRunning() { SetNoLoadOrSaveRunning(m_idle_before); }
    CLoadRunning(const CLoadRunning&) = delete;
    CLoadRunning& operator=(const CLoadRunning&) = delete;

private:
    bool m_idle_before;
};

}  // namespace NvParameters
