#include "C500msThreadLowPrio.h"

std::uint16_t C500msThreadLowPrio::RegisterWatchdog(CWatchdogMonitors& /*monitors*/)
{
    return 0;
}
