// The device profile of a central power supply (device kind 40). For now it
// keeps the references it is built with and creates no objects.
#pragma once

#include "CProfile.h"

class CDigitalIoManager;
class CSystemInfo;

namespace CanOpen {

class CPowerSupplyProfile : public CProfile
{
public:
    CPowerSupplyProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io);

    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;
    void SetCommandHandler(CCommandList& handler) override { m_command_handler = &handler; }

    CDigitalIoManager* GetDigitalIoManager() const { return m_digital_io; }

private:
    CSystemInfo& m_system_info;
    CDigitalIoManager* m_digital_io;
    CCommandList* m_command_handler = nullptr;
};

}  // namespace CanOpen
