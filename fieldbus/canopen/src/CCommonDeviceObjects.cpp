#include "CCommonDeviceObjects.h"

namespace CanOpen {

CCommonDeviceObjects::CCommonDeviceObjects(CSystemInfo& system_info, CDigitalIoManager& digital_io)
    : m_system_info(system_info), m_digital_io(digital_io)
{
}

CCommonDeviceObjects::~CCommonDeviceObjects() = default;

void CCommonDeviceObjects::CreateObjects(CObjectDictionary& /*dictionary*/, CCommandList& /*list*/) {}

}  // namespace CanOpen
