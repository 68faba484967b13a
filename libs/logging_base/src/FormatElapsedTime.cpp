#include "FormatElapsedTime.h"

SElapsedTime FormatElapsedTime(std::uint64_t nanoseconds)
{
    // Through double precision, as the drive does: the microsecond count is the
    // truncated quotient.
    const auto us = static_cast<std::uint64_t>(static_cast<double>(nanoseconds) / 1000.0);
    constexpr std::uint64_t kUsPerDay = 86'400'000'000ull;
    constexpr std::uint64_t kUsPerHour = 3'600'000'000ull;
    constexpr std::uint64_t kUsPerMinute = 60'000'000ull;
    constexpr std::uint64_t kUsPerSecond = 1'000'000ull;
    constexpr std::uint64_t kUsPerMillisecond = 1'000ull;

    SElapsedTime t{};
    std::uint64_t rest = us;
    t.days = static_cast<std::int32_t>(rest / kUsPerDay);
    rest %= kUsPerDay;
    t.hours = static_cast<std::int32_t>(rest / kUsPerHour);
    rest %= kUsPerHour;
    t.minutes = static_cast<std::int32_t>(rest / kUsPerMinute);
    rest %= kUsPerMinute;
    t.seconds = static_cast<std::int32_t>(rest / kUsPerSecond);
    rest %= kUsPerSecond;
    t.milliseconds = static_cast<std::int32_t>(rest / kUsPerMillisecond);
    t.microseconds = static_cast<std::int32_t>(rest % kUsPerMillisecond);
    return t;
}
