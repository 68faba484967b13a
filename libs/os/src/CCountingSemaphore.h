// Counting semaphore with a maximum count, the stand-in for the platform
// semaphore behind vrx::CSemaphore and vrx::CFastSemaphore.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vrx {

class CCountingSemaphore
{
public:
    CCountingSemaphore(std::uint32_t initial, std::uint32_t maximum) : m_count(initial), m_maximum(maximum) {}

    // Adds one; false when the count is already at its maximum.
    bool Release();
    // Takes one; 0 waits without limit, otherwise at most timeout_ms.
    bool Acquire(std::uint32_t timeout_ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::uint32_t m_count;
    std::uint32_t m_maximum;
};

}  // namespace vrx
