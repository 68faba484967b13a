// Stores the drive's four built-in block models in the simulated control
// board's flash before the drive core loads its model slots. Runs on main
// while the offline host starts a drive.
#pragma once

#include <cstdint>
#include <string>

#include "EStatus.h"

class CFlashDriver;

class CTessaformModelLoader
{
public:
    static constexpr EStatus STATUS_OPEN_FAILED = CmdStatus::UnknownFault;

    // Writes the action, both loop and the sequencer models, in that order;
    // the first failure ends it. 0 when all four were written.
    static EStatus PreloadModels(CFlashDriver& flash);
    // Writes one model file of the given text.
    static EStatus PreloadModel(CFlashDriver& flash, const char* name, const std::string& text);
};
