#pragma once

#include <cstddef>
#include <string>

// A whole count of 10^-decimals as the drive shows it: "-12.345" for
// -12345 with three decimals, "0.005" for 5.
inline std::string ShownNumberText(__int128 value, std::size_t decimals)
{
    const bool negative = value < 0;
    auto magnitude = static_cast<unsigned __int128>(negative ? -value : value);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (decimals > 0) {
        if (digits.size() <= decimals) {
            digits.insert(0, decimals + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - decimals, ".");
    }
    return (negative ? "-" : "") + digits;
}
