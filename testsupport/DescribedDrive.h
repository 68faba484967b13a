// Gives a drive core built in a test the board descriptions a started drive
// has: the generated description files of a model, with the power board's
// files held in memory and shown as present in its file table. Call it as
// the preparation step of a StartedDriveCore, before data storage.
#pragma once

#include "CDriveCore.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "CTessaformModelLoader.h"
#include "GenerateHardwareDescription.h"
#include "MemoryPowerBoardFiles.h"

inline void DescribeDrive(CDriveCore& core, MemoryPowerBoardFiles& files, const char* model)
{
    CHwInterface& hw = core.GetHwInterface();
    hw.GetSystemInfo().SetPowerBoard(&files);
    (void)hw.GetRmmFake().Connect(0);
    offline::GenerateHardwareDescription(hw, CModelNumber(model));
    // The power board's description files have been read through its module
    // flash: its file table shows them.
    hw.BuildPowerBoardFileTable();
    CModuleMasterFlash& flash = hw.GetPowerBoard().GetFlash();
    flash.SetFileValid("ParamPowerFactory", true);
    flash.SetFileValid("ParamPowerUpdateable", true);
    // The built-in block models are in the control board's flash, as the
    // offline host puts them there.
    if (CFlashDriver* control_flash = hw.GetFlashDriver()) {
        (void)CTessaformModelLoader::PreloadModels(*control_flash);
    }
}
