#include "CThreadMonitorCollection.h"

#include "CThreadMonitor.h"

void CThreadMonitorCollection::Check()
{
    for (std::uint8_t i = 0; i < m_count; ++i) {
        if (m_monitors[i]->Tick() == CThreadMonitor::ActionCrash) {
            Trip(m_monitors[i]->Id());
            return;
        }
    }
}

std::uint16_t CThreadMonitorCollection::Register(CThreadMonitor& monitor)
{
    vrx::CMutexLock lock(m_mutex);
    if (m_count >= CAPACITY) {
        return 1;
    }
    m_monitors[m_count++] = &monitor;
    return 0;
}
