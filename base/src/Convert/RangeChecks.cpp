#include "RangeChecks.h"
#include "CmdStatus.h"


namespace {

template <typename T>
EStatus RangeChecksCheckRange(T value, T minimum, T maximum)
{
    if (value < minimum) {
        return CmdStatus::BelowMinimum;
    }
    if (value > maximum) {
        return CmdStatus::AboveMaximum;
    }
    return STATUS_SUCCESS;
}

}  // namespace

EStatus CheckRangeInt64(std::int64_t value, std::int64_t minimum, std::int64_t maximum)
{
    return RangeChecksCheckRange(value, minimum, maximum);
}

EStatus CheckRangeUInt64(std::uint64_t value, std::uint64_t minimum, std::uint64_t maximum)
{
    return RangeChecksCheckRange(value, minimum, maximum);
}

EStatus CheckValueFitsDataType(std::uint8_t type_code, std::int64_t value)
{
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    switch (type_code) {
    case 1: minimum = INT8_MIN; maximum = INT8_MAX; break;
    case 2: minimum = 0; maximum = UINT8_MAX; break;
    case 3: minimum = INT16_MIN; maximum = INT16_MAX; break;
    case 4: minimum = 0; maximum = UINT16_MAX; break;
    case 5: minimum = INT32_MIN; maximum = INT32_MAX; break;
    case 6: minimum = 0; maximum = UINT32_MAX; break;
    default: return STATUS_SUCCESS;
    }
    return value < minimum || value > maximum ? CmdStatus::OutOfDataRange : STATUS_SUCCESS;
}
