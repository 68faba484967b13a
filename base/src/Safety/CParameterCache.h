// One module value the drive keeps a copy of; the card keeps them by 16-bit
// parameter number. The cache operations join with the safe motion monitor.
#pragma once

#include <cstddef>
#include <cstdint>

#include <array>

namespace Safety {

struct CParameterCache
{
    std::uint8_t type = 0;
    std::uint8_t length = 0;
    bool valid = false;
    std::array<std::uint8_t, 32> data{};
};

}  // namespace Safety
