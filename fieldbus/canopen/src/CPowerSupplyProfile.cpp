#include "CPowerSupplyProfile.h"

namespace CanOpen {

CPowerSupplyProfile::CPowerSupplyProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io)
    : m_system_info(system_info), m_digital_io(digital_io)
{
}

void CPowerSupplyProfile::CreateObjects(CObjectDictionary& /*dictionary*/, CCommandList& /*list*/,
                                        SafetyContext /*context*/)
{
}

}  // namespace CanOpen
