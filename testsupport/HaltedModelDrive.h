// A started drive of a model, its safety module marked and identified as the
// host does, then halted: the test runs the drive's steps on its own thread
// and reads the state they leave.
#pragma once

#include "CDriveCore.h"
#include "CModelNumber.h"
#include "COffline.h"
#include "DescribedDrive.h"
#include "MemoryPowerBoardFiles.h"
#include "StartedDriveCore.h"

class HaltedModelDrive
{
public:
    explicit HaltedModelDrive(const char* model)
        : m_drive([this, model](CDriveCore& core) { DescribeDrive(core, m_files, model); },
                  [model](CDriveCore&) { offline::COffline::MarkSafetyModule(CModelNumber(model).m_safety); },
                  [model](CDriveCore& core) {
                      offline::COffline::FillSafetyModuleIdentity(core, CModelNumber(model).m_safety, "1.04");
                  })
    {
        m_drive.Core().Shutdown();
    }
    // The pin is process-wide; later drives of this program start without a module.
    ~HaltedModelDrive() { offline::COffline::MarkSafetyModule(0); }
    HaltedModelDrive(const HaltedModelDrive&) = delete;
    HaltedModelDrive& operator=(const HaltedModelDrive&) = delete;

    CDriveCore& Core() { return m_drive.Core(); }

private:
    MemoryPowerBoardFiles m_files;
    StartedDriveCore m_drive;
};
