// One entry of a cyclic-write list of a module master: the register index
// selects the remote register that the link refreshes every cycle.
#pragma once

#include <cstdint>

struct CyclicWriteEntry
{
    std::uint32_t first;
    std::uint16_t registerIndex;
    std::uint16_t last;
};
