#include "CWatchdogMonitors.h"

#include "CLogPublisherISR.h"
#include "CThreadMonitor.h"
#include "Log.h"

namespace {

constexpr std::uint32_t MESSAGE_CONCURRENT_FAULTS = 17;

}  // namespace

void CWatchdogMonitors::Check()
{
    unsigned faults = 0;
    for (std::uint8_t i = 0; i < m_count; ++i) {
        const std::uint8_t action = m_monitors[i]->Tick();
        if (action == CThreadMonitor::ActionCrash) {
            Trip(m_monitors[i]->Id());
            return;
        }
        if (action == CThreadMonitor::ActionFault) {
            if (m_first_fault_id == 0) {
                m_first_fault_id = m_monitors[i]->Id();
                m_fault_seen = 1;
            }
            ++faults;
        }
    }
    if (faults >= 2) {
        if (CLogPublisherISR* publisher = CLogPublisherISR::GetGlobalIfEnabled()) {
            publisher->Log(132, Log::ISR, Log::Error, MESSAGE_CONCURRENT_FAULTS);
        }
        Trip(m_first_fault_id);
    }
}
