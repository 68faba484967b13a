// The small shared vocabulary of the Modbus server: the exception and
// diagnostic codes a register operation answers, with their display names,
// the word order of 32-bit register pairs and the server's error mode.
#pragma once

#include <cstdint>

#include "EStatus.h"

namespace Modbus {

enum ErrorCode : std::uint8_t
{
    Ok = 0,
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    SlaveDeviceFailure = 4,
    Acknowledge = 5,
    ServerDeviceBusy = 6,
    MemoryParityError = 7,
    GatewayPathUnavailable = 8,
    GatewayTargetDeviceFailedToResponse = 9,
    RegisterNotMapped = 33,
    CommandError = 34,
    InvalidLength = 35,
    DeferredError = 36,
};

// Word order of a 32-bit value on a register pair: 0 puts the high word on
// the first register, 1 the low word.
enum Endian : std::uint8_t
{
    HighWordFirst = 0,
    LowWordFirst = 1,
};

// The server's reaction to errors; 1 sets each connection's error-mode flag.
enum ErrorMode : std::uint8_t
{
    ErrorModeOff = 0,
    ErrorModeOn = 1,
};

// The display name of a code; "Unknown Modbus::ErrorCode" outside the table.
const char* ErrorCodeName(std::uint8_t code);

// The code a register operation answers for a failed keyword access: 0 for
// success, "Illegal Data Value" for a value out of the keyword's range or too
// long, "Command Error" for every other status.
ErrorCode StatusToErrorCode(EStatus status);

}  // namespace Modbus
