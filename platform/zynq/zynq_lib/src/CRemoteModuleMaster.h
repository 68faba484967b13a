// The link object of the remote module master, the power board's link: a
// module master that also sends tables of cyclic register writes.
#pragma once

#include <cstdint>

#include "CModuleMaster.h"

struct CyclicWriteEntry;

class CRemoteModuleMaster : public CModuleMaster
{
public:
    using CModuleMaster::CModuleMaster;

    // Registers one list of cyclic writes of a priority class; 1 while the
    // link is down, 4 for too many entries or a register index above 23.
    virtual EStatus ConfigureCyclicWritePriority(const CyclicWriteEntry* entries, std::uint32_t count,
                                                 std::uint8_t priority_class) = 0;
};
