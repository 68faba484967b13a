// Status codes answered by the unit conversions, range checks and filters.
#pragma once

#include "EStatus.h"

namespace ConvertStatus {

inline constexpr EStatus UNKNOWN_FAULT = 1;
inline constexpr EStatus ARGUMENT_GREATER_THAN_MAXIMUM = 4;
inline constexpr EStatus TOO_MANY_CHARACTERS = 5;
inline constexpr EStatus ARGUMENT_LESS_THAN_MINIMUM = 6;
inline constexpr EStatus ARGUMENT_OUT_OF_DATA_RANGE = 9;
inline constexpr EStatus FILTER_FREQUENCY_TOO_HIGH = 337;

}  // namespace ConvertStatus
