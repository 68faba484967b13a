// Describes the control board as a device kind without PDO defaults, before
// a CANopen stack is built: the default PDOs would map drive objects that a
// dictionary without the drive's profile does not hold, and the EEPROM image
// then lists no PDO entries.
#pragma once

#include <cstdint>

#include "CControlFactoryParams.h"
#include "CHwInterface.h"
#include "CSystemInfo.h"
#include "ParameterFileTypes.h"

inline bool DescribeBoardWithoutPdos(CHwInterface& hw)
{
    const std::uint8_t kind = 0;
    return hw.GetSystemInfo().GetControlFactoryParams().FindItem("BoardType")->SetFromRecord(ParamType::U8, 1, &kind) ==
           STATUS_SUCCESS;
}
