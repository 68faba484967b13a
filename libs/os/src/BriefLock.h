// Locking of a mutex that its holders keep for a few instructions only (a
// queue's or a pool's bookkeeping): a short spin on try_lock before the
// blocking lock keeps two busy threads from putting each other to sleep on
// every hand-over.
#pragma once

#include <mutex>

namespace vrx {

// One processor pause inside a spin loop.
inline void SpinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

inline std::unique_lock<std::mutex> LockBriefly(std::mutex& mutex)
{
    constexpr int SPINS = 64;
    for (int spin = 0; spin < SPINS; ++spin) {
        if (mutex.try_lock()) {
            return std::unique_lock<std::mutex>(mutex, std::adopt_lock);
        }
        SpinPause();
    }
    return std::unique_lock<std::mutex>(mutex);
}

}  // namespace vrx
