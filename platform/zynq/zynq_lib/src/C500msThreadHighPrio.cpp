#include "C500msThreadHighPrio.h"

#include "CWatchdogMonitors.h"

C500msThreadHighPrio::C500msThreadHighPrio() : m_watchdog(WATCHDOG_RELOAD, 0, WATCHDOG_ID, 0) {}

std::uint16_t C500msThreadHighPrio::RegisterWatchdog(CWatchdogMonitors& monitors)
{
    return monitors.Register(m_watchdog);
}

void C500msThreadHighPrio::BeforeCycle()
{
    m_watchdog.Kick();
}
