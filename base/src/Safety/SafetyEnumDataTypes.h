// The enumeration data types of the safety module (states, selections, units,
// encoder models): one constant table, keyed by an 8-bit key, that the safety
// keywords, the CANopen profile and the ESI generator read. Built during
// static initialisation and never changed, so readers need no lock.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "EnumDescription.h"
#include "Safety/SafetyModuleIdentifiers.h"

namespace Safety {

// One entry. Its title and value table are an enumeration description table,
// so a pointer to the entry attaches to a keyword as its enumeration texts
// (a value the entry lacks then reads "description not found").
struct SafetyEnumDataType : EnumDescription
{
    // The module identifiers of the safety modules whose description uses it.
    std::vector<std::uint32_t> moduleIdentifiers;
};

// Keys 1 to 16 and 18 to 30, in ascending key order; 0 and 17 are absent.
extern const std::map<std::uint8_t, SafetyEnumDataType> SafetyEnumDataTypes;

// The entry of a key, or nullptr when the key has none (0, 17, above 30):
// the keyword then stays without enumeration texts.
const SafetyEnumDataType* FindSafetyEnumDataType(std::uint8_t key);

}  // namespace Safety
