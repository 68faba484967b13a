#include "CModularDeviceProfile.h"

namespace CanOpen {

CModularDeviceProfile::CModularDeviceProfile(CSystemInfo& system_info) : m_system_info(system_info) {}

void CModularDeviceProfile::CreateObjects(CObjectDictionary& /*dictionary*/, CCommandList& /*list*/,
                                          SafetyContext /*context*/)
{
}

}  // namespace CanOpen
