#include "CLogPublisher.h"

#include "SteadyClock.h"

std::uint64_t CLogPublisher::TimeStampNow() const
{
    return GetSteadyClockNs64() + GetTimeOffset();
}
