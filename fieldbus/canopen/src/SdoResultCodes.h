// The three code mappings between the drive's status codes, the protocol
// core's result codes and the SDO abort codes that a client sees.
#pragma once

#include <cstdint>

#include "EStatus.h"

// The SDO abort code of a core result code (0x0800000A for every code
// without one of its own).
std::uint32_t SdoAbortCodeFromResult(std::uint8_t result);
// The core result code of a status (29 for every status without one).
std::uint8_t SdoResultFromStatus(EStatus status);
// The status of a core result code (1 "Unknown Fault!" for every code
// without one).
EStatus StatusFromSdoResult(std::uint8_t result);
