// The CiA 402 drive profile of a drive board: the device profile of device
// kinds 2, 3 and 4. For now it keeps the references it is built with and
// answers every operation with the profile default; it creates no objects.
#pragma once

#include <cstdint>

#include "CProfile.h"

class CDigitalIoManager;
class CSystemInfo;

namespace CanOpen {

class CDriveProfile : public CProfile
{
public:
    // `cycle_time`: the fieldbus's cycle in ticks of 62.5 us (the axis
    // context of the per-axis objects).
    CDriveProfile(CSystemInfo& system_info, CDigitalIoManager* digital_io, const std::uint32_t& cycle_time);

    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) override;

    CDigitalIoManager* GetDigitalIoManager() const { return m_digital_io; }
    const std::uint32_t& GetCycleTimeReference() const { return m_cycle_time; }

private:
    CSystemInfo& m_system_info;
    CDigitalIoManager* m_digital_io;
    const std::uint32_t& m_cycle_time;
};

}  // namespace CanOpen
