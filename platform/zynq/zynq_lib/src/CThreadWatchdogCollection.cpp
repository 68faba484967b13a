#include "CThreadWatchdogCollection.h"

#include <algorithm>

#include "CThreadWatchdog.h"
#include "Log.h"

CThreadWatchdogCollection::~CThreadWatchdogCollection()
{
    for (CThreadWatchdog* watchdog : m_watchdogs) {
        watchdog->Detach();
    }
}

void CThreadWatchdogCollection::Remove(CThreadWatchdog& watchdog)
{
    m_watchdogs.erase(std::remove(m_watchdogs.begin(), m_watchdogs.end(), &watchdog), m_watchdogs.end());
}

void CThreadWatchdogCollection::DisableAll()
{
    VRX_LOG_AT(146, "base/src/CThreadWatchdog", Log::Thread, Log::Info, "Turning off All Watchdogs.");
    for (CThreadWatchdog* watchdog : m_watchdogs) {
        watchdog->Disable();
    }
}
