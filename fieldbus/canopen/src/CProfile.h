// A CANopen profile that fills the CoE object dictionary and takes part in
// the fieldbus's cyclic and background work. Only object creation is
// abstract; every other operation does nothing by default.
#pragma once

#include <cstdint>

#include "CId.h"

class CCommandList;

namespace CanOpen {

class CObjectDictionary;

// One pending emergency: its code, the value for the Error register
// (written first when not 0) and a manufacturer-specific byte.
struct SEmergencyEntry
{
    std::uint16_t code = 0;
    std::uint8_t error_register = 0;
    std::uint8_t data = 0;
};

class CProfile
{
public:
    // Entries of one list of pending emergencies; a code 0 ends a shorter one.
    static constexpr std::size_t MAX_EMERGENCIES = 16;

    virtual ~CProfile() = default;
    virtual void CyclicUpdate() {}
    virtual void BackgroundUpdate() {}
    virtual void ResetAxisFaultReporting(CId /*axis*/) {}
    virtual void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, std::uint32_t context) = 0;
    virtual void RegisterCommands(CCommandList& /*list*/) {}
    virtual void SetCommandHandler(CCommandList& /*list*/) {}
    virtual void SetCycleTime(std::uint16_t /*mode*/, std::uint32_t /*ticks*/) {}
    // The first entry of the list of pending emergencies, or null; `pending`
    // is set while a fault or warning of an axis is active.
    virtual const SEmergencyEntry* GetPendingEmergencies(bool& /*pending*/) { return nullptr; }
    virtual bool IsAnyAxisOperationEnabled() { return false; }
    virtual void InterpolateCommands() {}
    virtual void SetEmergencyErrorCode(std::uint16_t /*code*/) {}
    virtual std::uint8_t GetAxisModeClass(CId /*axis*/) { return 0; }
    virtual void OnCommandStateChanged(CId /*axis*/, std::uint32_t /*state*/) {}
    // Marks the axes given by `value` (the fieldbus's mark-axes request).
    virtual void MarkAxes(std::uint32_t /*value*/) {}
};

// The device profile of the drive. So far it creates no objects and answers
// every query with its default.
class CDeviceProfile : public CProfile
{
public:
    void CreateObjects(CObjectDictionary& /*dictionary*/, CCommandList& /*list*/, std::uint32_t /*context*/) override {}
};

}  // namespace CanOpen
