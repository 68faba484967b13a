// The program-wide status code: 16 bits, 0 is success. Texts live in
// CStatusMessage; codes are used by number throughout the drive.
#pragma once

#include <cstdint>

using EStatus = std::uint16_t;

inline constexpr EStatus STATUS_SUCCESS = 0;
