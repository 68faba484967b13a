// A drive core built in a test without the board descriptions (no model
// generated them): the control board keeps its five initial feedback
// channels, but its FPGA description was never read and counts no feedback
// modules, so the build would stop at the first channel. Call it after the
// data storage read the descriptions and before the system objects are
// built: the FPGA then counts a feedback module for every channel number.
#pragma once

#include <cstdint>

#include "CControlFactoryParams.h"
#include "CControlFpgaParams.h"
#include "CDriveCore.h"
#include "CFeedbackCfgGroup.h"
#include "CHwInterface.h"
#include "CSystemInfo.h"
#include "ParameterFileTypes.h"

inline void CountFeedbackModulesOfAnUndescribedDrive(CDriveCore& core)
{
    CSystemInfo& info = core.GetHwInterface().GetSystemInfo();
    if (info.GetControlFpgaParams().GetFeedbackCount() != 0) {
        return;
    }
    std::uint8_t count = 0;
    for (const SFeedbackConfig& record : info.GetControlFactoryParams().Feedback()) {
        if (record.Id.Get() > count) {
            count = static_cast<std::uint8_t>(record.Id.Get());
        }
    }
    (void)info.GetControlFpgaParams().SetFromRecord("FB#", ParamType::U8, 1, &count);
}
