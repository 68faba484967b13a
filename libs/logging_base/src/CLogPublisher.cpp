#include "CLogPublisher.h"

#include <chrono>

std::uint64_t CLogPublisher::TimeStampNow() const
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ns = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return ns + GetTimeOffset();
}
