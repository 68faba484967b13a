#include "CCountingSemaphore.h"

#include <chrono>

namespace vrx {

bool CCountingSemaphore::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_count >= m_maximum) {
            return false;
        }
        ++m_count;
    }
    m_cv.notify_one();
    return true;
}

bool CCountingSemaphore::Acquire(std::uint32_t timeout_ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (timeout_ms == 0) {
        m_cv.wait(lock, [this] { return m_count > 0; });
    } else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return m_count > 0; })) {
        return false;
    }
    --m_count;
    return true;
}

}  // namespace vrx
