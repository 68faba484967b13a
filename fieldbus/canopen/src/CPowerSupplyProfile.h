// The device profile of a central power supply (device kind 40): no axes and
// no drive-level objects; its dictionary part is the common device objects.
#pragma once

#include <optional>

#include "CCommonDeviceObjects.h"
#include "CProfile.h"

class CDigitalIoManager;
class CSystemInfo;

namespace CanOpen {

class CPowerSupplyProfile : public CProfile
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CPowerSupplyProfile";

    // The common device objects are built over the same board description
    // and digital I/O manager; without a manager there are none to build.
    CPowerSupplyProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io);

    // The common device objects; the context is not used. A profile built
    // without a digital I/O manager cannot make them (assertion). Runs on
    // main while the stack builds its dictionary.
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;
    void SetCommandHandler(CCommandList& handler) override { m_command_handler = &handler; }

private:
    CCommandList* m_command_handler = nullptr;
    std::optional<CCommonDeviceObjects> m_common;
};

}  // namespace CanOpen
