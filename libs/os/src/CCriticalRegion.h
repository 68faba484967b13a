// Keeps other tasks out of a short stretch on the drive; inert in this
// program, where nothing preempts the code that uses it.
#pragma once

namespace vrx {

class CCriticalRegion
{
public:
    CCriticalRegion() = default;
    ~CCriticalRegion() = default;
    CCriticalRegion(const CCriticalRegion&) = delete;
    CCriticalRegion& operator=(const CCriticalRegion&) = delete;
};

}  // namespace vrx
