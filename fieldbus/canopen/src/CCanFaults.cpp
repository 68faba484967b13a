#include "CCanFaults.h"

namespace CanOpen {

void CCanFaults::CollectInBackground()
{
    if (m_forget_reported) {
        m_reported_faults = 0;
        m_reported_warnings = 0;
        m_forget_reported = false;
    }
}

const SEmergencyEntry* CCanFaults::GetNewEmergencies(bool& /*pending*/) { return nullptr; }

}  // namespace CanOpen
