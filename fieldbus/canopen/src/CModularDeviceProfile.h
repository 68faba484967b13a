// The modular device profile of the EtherCAT slave (the module ident list of
// the plugged modules). For now it keeps the hardware description and
// creates no objects.
#pragma once

#include "CProfile.h"

class CSystemInfo;

namespace CanOpen {

class CModularDeviceProfile : public CProfile
{
public:
    explicit CModularDeviceProfile(CSystemInfo& system_info);

    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;

private:
    CSystemInfo& m_system_info;
};

}  // namespace CanOpen
