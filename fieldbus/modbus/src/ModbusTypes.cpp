#include "ModbusTypes.h"

#include "CmdStatus.h"

namespace Modbus {

namespace {

struct SModbusTypesName
{
    std::uint8_t code;
    const char* name;
};

constexpr SModbusTypesName kModbusTypesNames[] = {
    {Ok, "Ok"},
    {IllegalFunction, "Illegal Function"},
    {IllegalDataAddress, "Illegal Data Address"},
    {IllegalDataValue, "Illegal Data Value"},
    {SlaveDeviceFailure, "Slave Device Failure"},
    {Acknowledge, "Acknowledge"},
    {ServerDeviceBusy, "Server Device Busy"},
    {MemoryParityError, "Memory Parity Error"},
    {GatewayPathUnavailable, "Gateway Path Unavailable"},
    {GatewayTargetDeviceFailedToResponse, "Gateway Target Device Failed To Response"},
    {RegisterNotMapped, "Register Not Mapped"},
    {CommandError, "Command Error"},
    {InvalidLength, "Invalid Length"},
    {DeferredError, "Deferred Error"},
};

constexpr const char* kModbusTypesUnknownName = "Unknown Modbus::ErrorCode";

}  // namespace

const char* ErrorCodeName(std::uint8_t code)
{
    for (const SModbusTypesName& entry : kModbusTypesNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return kModbusTypesUnknownName;
}

ErrorCode StatusToErrorCode(EStatus status)
{
    switch (status) {
    case STATUS_SUCCESS: return Ok;
    case CmdStatus::AboveMaximum:
    case CmdStatus::TooManyCharacters:
    case CmdStatus::BelowMinimum:
    case CmdStatus::NotOdd: return IllegalDataValue;
    default: return CommandError;
    }
}

}  // namespace Modbus
