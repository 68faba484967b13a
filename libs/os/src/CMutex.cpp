#include "CMutex.h"

#include <system_error>

namespace vrx {

bool CMutex::Lock(std::uint32_t /*timeout_ms*/)
{
    if (m_enabled) {
        const std::thread::id self = std::this_thread::get_id();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        }
        m_mutex.lock();
        m_owner.store(self, std::memory_order_relaxed);
    }
    return true;
}

void CMutex::Unlock()
{
    if (m_enabled) {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }
}

}  // namespace vrx
