// The drive core's list of thread watchdogs, which the reboot keyword turns
// off together.
#pragma once

#include <vector>

class CThreadWatchdog;

class CThreadWatchdogCollection
{
public:
    CThreadWatchdogCollection() = default;
    // Detaches every listed watchdog.
    ~CThreadWatchdogCollection();
    CThreadWatchdogCollection(const CThreadWatchdogCollection&) = delete;
    CThreadWatchdogCollection& operator=(const CThreadWatchdogCollection&) = delete;

    void Add(CThreadWatchdog& watchdog) { m_watchdogs.push_back(&watchdog); }
    void Remove(CThreadWatchdog& watchdog);
    // Logs "Turning off All Watchdogs." and disables every listed watchdog.
    void DisableAll();
    const std::vector<CThreadWatchdog*>& Watchdogs() const { return m_watchdogs; }

private:
    std::vector<CThreadWatchdog*> m_watchdogs;
};
