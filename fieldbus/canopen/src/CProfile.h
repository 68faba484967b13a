// A CANopen profile that fills the CoE object dictionary and takes part in
// the fieldbus's cyclic and background work. Only object creation is
// abstract; every other operation does nothing by default, so a profile that
// only creates objects overrides nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CId.h"

class CCaptureChannel;
class CCommandList;
namespace Safety {
class CSafetySystem;
}

namespace CanOpen {

class CAxisScaling;
class CObjectDictionary;

// One pending emergency (four bytes): its code, the value for the Error
// register (written first when not 0) and a manufacturer-specific byte.
struct SEmergencyEntry
{
    std::uint16_t code = 0;
    std::uint8_t error_register = 0;
    std::uint8_t data = 0;
};
static_assert(sizeof(SEmergencyEntry) == 4);

// The context handed to object creation: the place where the drive core
// keeps its safety-device reference.
using SafetyContext = std::unique_ptr<Safety::CSafetySystem>*;

class CProfile
{
public:
    // Entries of one list of pending emergencies; a code 0 ends a shorter one.
    static constexpr std::size_t MAX_EMERGENCIES = 16;

    // The operations in the order the fieldbus and the stack know them.
    virtual ~CProfile() = default;
    // The per-cycle step (fieldbus cycle).
    virtual void CyclicUpdate() {}
    // The low-priority step (fieldbus background).
    virtual void BackgroundUpdate() {}
    // Forget what was reported for the axis, so active faults are sent again.
    virtual void ResetAxisFaultReporting(CId /*axis*/) {}
    // Creates the profile's objects in the dictionary; once, at start-up.
    virtual void CreateObjects(CObjectDictionary& dictionary, CCommandList& list, SafetyContext context) = 0;
    // Registers the profile's own keywords (start-up).
    virtual void RegisterCommands(CCommandList& /*list*/) {}
    // The command handler through which keywords are later reached.
    virtual void SetCommandHandler(CCommandList& /*handler*/) {}
    // The fieldbus cycle in ticks of 62.5 us.
    virtual void SetCycleTime(std::uint16_t /*mode*/, std::uint32_t /*ticks*/) {}
    // The first entry of the list of pending emergencies, or null; `pending`
    // is set while a fault or warning of an axis is active.
    virtual const SEmergencyEntry* GetPendingEmergencies(bool& /*pending*/) { return nullptr; }
    virtual bool IsAnyAxisOperationEnabled() { return false; }
    virtual void InterpolateCommands() {}
    virtual void SetCaptureChannels(const std::vector<CCaptureChannel*>& /*channels*/) {}
    // The code of the emergency just sent (0 once the error state cleared).
    virtual void SetEmergencyErrorCode(std::uint16_t /*code*/) {}
    virtual std::uint8_t GetAxisModeClass(CId /*axis*/) { return 0; }
    virtual void OnCommandStateChanged(CId /*axis*/, std::uint32_t /*state*/) {}
    virtual CAxisScaling* GetAxisScaling(CId /*axis*/) { return nullptr; }
};

}  // namespace CanOpen
