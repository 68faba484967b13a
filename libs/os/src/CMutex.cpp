#include "CMutex.h"

namespace vrx {

bool CMutex::Lock(std::uint32_t /*timeout_ms*/)
{
    if (m_enabled) {
        m_mutex.lock();
    }
    return true;
}

void CMutex::Unlock()
{
    if (m_enabled) {
        m_mutex.unlock();
    }
}

}  // namespace vrx
