// 64-bit range checks answering the program's range statuses, and the check
// that a value fits a keyword data type.
#pragma once

#include <cstdint>

#include "EStatus.h"

// 6 when value < minimum, else 4 when value > maximum, else 0.
EStatus CheckRangeInt64(std::int64_t value, std::int64_t minimum, std::int64_t maximum);
EStatus CheckRangeUInt64(std::uint64_t value, std::uint64_t minimum, std::uint64_t maximum);

// 9 when the value is outside the range of the data-type code (1 s8, 2 u8,
// 3 s16, 4 u16, 5 s32, 6 u32); 0 for every other code.
EStatus CheckValueFitsDataType(std::uint8_t type_code, std::int64_t value);
