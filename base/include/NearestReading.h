// The search that stores a written user value as the internal value nearest
// to its conversion that reads as the written value: both conversions round,
// so a written value may convert to an internal value that reads as a
// neighbour of it, and a reading written back would then creep. Internal
// values are given as places, signed 64-bit numbers in their order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>

namespace NearestReading {

// Whether two doubles are shown alike: a double is shown with six decimals
// ("%f").
inline bool ShownAlike(double first, double second)
{
    // "%f" of the largest doubles needs over 300 characters.
    char first_text[400];
    char second_text[400];
    std::snprintf(first_text, sizeof(first_text), "%f", first);
    std::snprintf(second_text, sizeof(second_text), "%f", second);
    return std::strcmp(first_text, second_text) == 0;
}

// From `start` (whose reading lies on the side `start_side` of the written
// value: -1 below, +1 above) within `low` to `high`: the nearest place that
// reads as the written value, or none when none does. `side(place)` answers
// -1 or +1 for a reading below or above the written value, 0 for one that
// reads as it, 2 for a place without a reading; `beyond(place)` whether its
// reading, on the start's side, lies further from the written value than
// the start's. Readings grow monotonically with the place (either way), so a
// galloping search from the start finds it in a few conversions.
template <typename Side, typename Beyond>
std::optional<std::int64_t> Find(std::int64_t start, int start_side, std::int64_t low, std::int64_t high, Side side,
                                 Beyond beyond)
{
    const auto apart = [](std::int64_t a, std::int64_t b) {
        return a < b ? static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a)
                     : static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b);
    };
    for (const std::int64_t direction : {std::int64_t{1}, std::int64_t{-1}}) {
        std::int64_t near = start;
        for (std::int64_t reach = 1; near != (direction > 0 ? high : low);
             reach = reach > INT64_MAX / 2 ? INT64_MAX : reach * 2) {
            std::int64_t far = 0;
            if (__builtin_add_overflow(near, direction * reach, &far) || far > high || far < low) {
                far = direction > 0 ? high : low;
            }
            const int far_side = side(far);
            if (far_side == 2) {
                break;
            }
            if (far_side == start_side) {
                // A reading further from the written value: the other
                // direction leads to it.
                if (beyond(far)) {
                    break;
                }
                near = far;
                continue;
            }
            // Between near (still on the start's side) and far (at or past
            // the written value): the first value that reads as it, if any.
            while (apart(near, far) > 1) {
                const std::int64_t middle = std::midpoint(near, far);
                (side(middle) == start_side ? near : far) = middle;
            }
            if (side(far) == 0) {
                return far;
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// From `start` within `low` to `high`: the nearest place that reads as the
// written value, when the start does not and one does. `reading(place,
// shown)` gives a place's reading (false: it has none); `against(shown)`
// answers -1, 0 or +1 for a reading below, as or above the written value.
template <typename Shown, typename Reading, typename Against>
std::optional<std::int64_t> Nearest(std::int64_t start, std::int64_t low, std::int64_t high, Reading reading,
                                    Against against)
{
    Shown start_reading{};
    if (start < low || start > high || !reading(start, start_reading)) {
        return std::nullopt;
    }
    const int start_side = against(start_reading);
    if (start_side == 0) {
        return std::nullopt;
    }
    return Find(
        start, start_side, low, high,
        [&reading, &against](std::int64_t candidate) {
            Shown shown{};
            return reading(candidate, shown) ? against(shown) : 2;
        },
        [&reading, start_side, &start_reading](std::int64_t far) {
            Shown far_reading{};
            return !reading(far, far_reading) ||
                   (start_side < 0 ? far_reading < start_reading : start_reading < far_reading);
        });
}

}  // namespace NearestReading
