// What the keywords of every serial-link safety card share: the safe inputs
// shown from byte 3 of the module's cyclic data, and the names of the module
// values both cards read (identity, temperature, error and the per-axis FSoE
// connection values).
#pragma once

#include <cstdint>

namespace Safety {

// A keyword of a bit field of the cyclic data: keyword number, name, byte,
// first bit and width.
struct SafetyStateKeyword
{
    std::uint16_t id;
    const char* name;
    std::uint8_t byte;
    std::uint8_t bit;
    std::uint8_t width;
};

inline constexpr SafetyStateKeyword SAFE_INPUT_KEYWORDS[] = {
    {1338, "SIN1.STATE", 3, 0, 1},     {1339, "SIN2.STATE", 3, 1, 1},     {1340, "SIN3.STATE", 3, 2, 1},
    {1341, "SIN4.STATE", 3, 3, 1},     {1342, "SINDUAL1.STATE", 3, 4, 1}, {1343, "SINDUAL2.STATE", 3, 5, 1},
};

// The keyword name of a module value number.
struct SafetyValueName
{
    std::uint32_t number;
    const char* name;
};

inline constexpr SafetyValueName MODULE_VALUE_NAMES[] = {
    {4, "SAFE.ERROR"},
    {6, "SAFE.SWITCH"},
    {10, "HW.SMMTEMP1"},
    {19, "SAFE.SMMHWREVISION"},
    {20, "SAFE.ERRORINSTANCE"},
    {224, "AXIS#.SAFE.FSOE.LASTERROR"},
    {225, "AXIS#.SAFE.FSOE.PROTOCOLVERSION"},
    {226, "AXIS#.SAFE.FSOE.SAFETYADDR"},
    {227, "AXIS#.SAFE.FSOE.CONNECTIONID"},
    {228, "AXIS#.SAFE.FSOE.WATCHDOGTIME"},
    {230, "AXIS#.SAFE.FSOE.CONNECTIONTYPE"},
    {231, "AXIS#.SAFE.FSOE.COMMPARAMLENGTH"},
    {232, "AXIS#.SAFE.FSOE.APPLPARAMLENGTH"},
    {233, "AXIS#.SAFE.FSOE.SRACRC"},
};

}  // namespace Safety
