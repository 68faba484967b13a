#include "CDriveProfile.h"

namespace CanOpen {

CDriveProfile::CDriveProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io, const std::uint32_t& cycle_time)
    : m_system_info(system_info), m_digital_io(digital_io), m_cycle_time(cycle_time)
{
}

void CDriveProfile::CreateObjects(CObjectDictionary& /*dictionary*/, CCommandList& /*list*/, SafetyContext /*context*/)
{
}

}  // namespace CanOpen
